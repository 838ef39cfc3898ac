#pragma once
// A workbook held in memory: opened from a template or a workbook (.xltx,
// .xlsx, .xlsm; .xls read-only), changed cell by cell, saved as a new .xlsx.
// Everything of the file this class does not change (column widths, page
// set-up, print areas, drawings, the theme, sheet views, ...) is written back
// as it was read. Opening reads the whole file and closes it at once.
//
// Reading gives what the file stores: a formula cell reads as the result the
// spreadsheet program saved with it (nothing is recomputed on reading).

#include "xlsx/CellRef.h"
#include "xlsx/Formula.h"
#include "xlsx/Styles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace vesk::xlsx {

// The most one part of a package (a sheet, the shared strings) may hold once
// unpacked, and the whole package; an .xls file is read up to MaxPartBytes.
// A file past these is refused as damaged, whatever its directory declares.
// So is one that stores more rows and cells than MaxCellsRead (rows counted
// up to the last one a sheet uses), which would cost memory out of all
// proportion to the file.
constexpr qint64 MaxPartBytes = qint64(128) << 20;
constexpr qint64 MaxPackageBytes = qint64(256) << 20;
constexpr qint64 MaxCellsRead = qint64(8) << 20;

enum class CellType : quint8 { Empty, Number, SharedText, Text, Boolean, Error };

struct Cell {
    int column = 0;
    int style = 0;
    CellType type = CellType::Empty;
    double number = 0;      // Number; Boolean as 0 or 1
    int sharedString = -1;  // SharedText
    QString text;           // Text; Error code; a formula's text result
    QString formula;        // without '='; empty when the cell has none
    QByteArray formulaAttributes; // a template formula's own <f> attributes
};

struct Row {
    QByteArray attributes; // height, style, hidden ... as the file has them
    int style = -1;        // the row's own format when it has one
    std::vector<Cell> cells; // ordered by column
};

class Sheet {
public:
    const QString& name() const { return name_; }
    const Cell* find(int row, int column) const;
    // The number of the last row holding a value; 0 for an empty sheet.
    int lastRowWithValue() const;
    const QList<CellRange>& merges() const { return merges_; }
    // Every row up to the last one stored, index = row - 1.
    const std::vector<Row>& rows() const { return rows_; }

private:
    friend class Workbook;
    Cell& at(int row, int column);
    int defaultStyle(int row, int column) const;

    QString name_;
    QString part_;   // path of the part in the package
    QString head_;   // the part's XML before <sheetData>
    QString tail_;   // after </sheetData>, without <mergeCells>
    qsizetype mergesAt_ = -1; // where <mergeCells> goes in tail_
    std::vector<Row> rows_;   // index = row - 1
    QList<CellRange> merges_;
    struct ColumnStyle { int first, last, style; };
    std::vector<ColumnStyle> columnStyles_;
};

enum class Alignment { Horizontal, Vertical };
// The border lines of a range, as Excel numbers them in its Borders collection.
enum class Edge { Left = 7, Top = 8, Bottom = 9, Right = 10, InsideVertical = 11, InsideHorizontal = 12 };

class Workbook {
public:
    // Throws vesk::Error with a message naming the file when it is missing,
    // damaged or not a workbook; nothing stays open either way.
    static std::unique_ptr<Workbook> open(const QString& path);
    ~Workbook();

    const QString& sourcePath() const { return source_; }
    bool isTemplate() const { return template_; }

    int sheetCount() const { return int(sheets_.size()); }
    // 1-based; throws for a position the workbook does not have.
    Sheet& sheet(int index);
    const Sheet& sheet(int index) const;

    // A cell's value as the file stores it: null when empty, double, QString,
    // bool, QDateTime for numbers under a date format (a time-only value is
    // that time on 30.12.1899), an error as its code ("#DIV/0!"). A formula
    // gives the result saved with it, or null when the file holds none (as
    // for a formula this program set and has not saved).
    QVariant value(const Sheet& sheet, int row, int column) const;

    // Writing. Every range operation touches each cell of the range.
    // A value: null or an empty text clears the cell (its format stays);
    // numbers, booleans and texts are stored as such; a date or time is
    // stored as its serial number under a date format. What a workbook
    // cannot hold clears the cell too: a number that is not finite (nan,
    // inf), an invalid date or time, a date outside 1900..9999 (1904..9999
    // in the 1904 date system).
    void setValue(Sheet& sheet, const CellRange& range, const QVariant& value);
    // Row by row: values[i] goes into the range's i-th column; columns past
    // `count` are cleared; values past the range's width are not written.
    void setRowValues(Sheet& sheet, const CellRange& range, const QVariant* values, int count);
    void setFormula(Sheet& sheet, const CellRange& range, const QString& formula);
    void merge(Sheet& sheet, const CellRange& range);
    void setBold(Sheet& sheet, const CellRange& range);
    void setAlignment(Sheet& sheet, const CellRange& range, Alignment which, const QByteArray& value);
    // `code` is the workbook's own format code ("#,##0.000").
    void setNumberFormat(Sheet& sheet, const CellRange& range, const QString& code);
    void setFill(Sheet& sheet, const CellRange& range, quint32 rgb);
    // Thin lines on every edge of every cell of the range.
    void setGrid(Sheet& sheet, const CellRange& range, LineWeight weight = LineWeight::Thin);
    // One line of the range's outline or its inside lines.
    void setEdge(Sheet& sheet, const CellRange& range, Edge edge, LineWeight weight);

    // Saves as a new .xlsx workbook: the file appears complete or not at all
    // (written beside the target under a temporary name, then renamed).
    // Throws vesk::Error; nothing is left at `path` on failure.
    void save(const QString& path) const;

private:
    Workbook() = default;
    void load(const QString& path);
    void loadOoxml(const QString& path);
    void loadXls(const QString& path);
    // Counts rows and cells read against MaxCellsRead; throws past it.
    void reserveCells(const QString& path, qint64 count);
    void parseSheet(Sheet& sheet, const QByteArray& xml);
    using FormulaCache = QHash<qint64, FormulaValue>;
    QByteArray sheetXml(const Sheet& sheet, FormulaCache& cache) const;
    FormulaValue cellFormulaValue(const Sheet& sheet, int row, int column, FormulaCache& cache,
                                  int depth) const;
    int sharedString(const QString& text);
    void setCellValue(Sheet& sheet, int row, int column, const QVariant& value);
    template <typename Derive> void restyle(Sheet& sheet, const CellRange& range, Derive derive);

    struct Part {
        QString name;
        QByteArray data;
    };
    QString source_;
    bool template_ = false;
    bool date1904_ = false;
    bool hasFormulas_ = false;
    qint64 cellsRead_ = 0;
    std::vector<Part> parts_;
    QString workbookPart_, stylesPart_, sharedStringsPart_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    std::unique_ptr<Styles> styles_;
    struct SharedString {
        QByteArray xml;  // the <si> element's content
        QString text;
    };
    std::vector<SharedString> strings_;
    QHash<QString, int> stringIndex_;
};

// Excel's default palette, colour index 1..56 to RGB; 0 for other numbers.
quint32 paletteColor(int colorIndex);

} // namespace vesk::xlsx
