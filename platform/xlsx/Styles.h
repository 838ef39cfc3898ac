#pragma once
// The cell formats of a workbook (styles.xml). The template's own fonts,
// fills, borders, number formats and cell formats are kept as they are; a
// change to a cell's format derives a new cell format from the one it has,
// and equal formats are stored once.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace vesk::xlsx {

enum class BorderSide { Left, Right, Top, Bottom };

// Line styles as the file names them.
enum class LineWeight { None, Hair, Thin, Medium, Thick };

struct BorderLine {
    QByteArray style;  // "thin", "medium", ... or empty
    QByteArray color;  // the raw <color .../> element, or empty
    friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

struct Border {
    BorderLine left, right, top, bottom, diagonal, vertical, horizontal;
    QByteArray attributes; // diagonalUp and the like, raw
    QByteArray toXml() const;
};

using Attributes = QList<QPair<QByteArray, QByteArray>>;

// One entry of cellXfs.
struct CellFormat {
    Attributes attributes;  // numFmtId, fontId, fillId, borderId, xfId, apply*, ...
    Attributes alignment;   // attributes of <alignment>, empty when none
    QByteArray protection;  // raw <protection/> element, or empty

    int number(const char* name) const;
    void set(const char* name, int value);
    void setAlignment(const char* name, const QByteArray& value);
    QByteArray toXml() const;
};

class Styles {
public:
    // An empty `xml` gives the least a workbook needs (one font, the two
    // required fills, one border, one cell format).
    explicit Styles(const QByteArray& xml = {});

    int formatCount() const { return int(formats_.size()); }
    const CellFormat& format(int index) const;
    // The number format code of a cell format (built-in codes included).
    QString numberFormatCode(int formatIndex) const;
    bool isDateFormat(int formatIndex) const;

    // Derived formats; each returns the index of a format equal to `base`
    // but for the one change, adding it when it is new.
    int withBold(int base);
    int withAlignment(int base, const char* attribute, const QByteArray& value);
    int withNumberFormat(int base, const QString& code);
    int withSolidFill(int base, quint32 rgb);
    int withBorderLines(int base, const std::function<void(Border&)>& change);
    // The same, remembered under `changeKey`, which names the change (equal
    // keys stand for equal changes): a change met again on the same base
    // costs one look-up.
    int withBorderLines(int base, const QByteArray& changeKey, const std::function<void(Border&)>& change);

    QByteArray toXml() const;

private:
    int addFormat(CellFormat f);
    int boldOf(int base);
    int solidFillOf(int base, quint32 rgb);
    int addFont(QByteArray xml);
    int addFill(QByteArray xml);
    int addBorder(const Border& b);
    int numberFormatId(const QString& code);
    // The format derived from `base` by the change named `change`, made by
    // `make` the first time only. A format never changes once added, nor do
    // the fonts, fills and borders it names, so a derivation's answer holds
    // for the workbook's life.
    int derived(QByteArray change, int base, const std::function<int()>& make);

    // The XML around the parts this class rewrites, kept byte for byte.
    QByteArray xml_;
    std::vector<QByteArray> fonts_, fills_;
    std::vector<Border> borders_;
    std::vector<CellFormat> formats_;
    QList<QPair<int, QString>> numberFormats_;
    mutable std::vector<signed char> dateMemo_; // per format: -1 unknown, 0, 1
    QHash<QByteArray, int> fontIndex_, fillIndex_, borderIndex_, formatIndex_;
    QHash<QByteArray, int> derived_; // by the change's name and the base format
};

} // namespace vesk::xlsx
