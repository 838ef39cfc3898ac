#pragma once
// How a cell of a workbook prints: the text a spreadsheet program shows for
// its value and format, and whether that text fits the room the sheet gives
// it (its merged range, or the empty cells a text runs on into), measured
// from the sheet's column widths and row heights and the cell's font.
//
// The sheet's layout is read by openpyxl (a reader that is not ours):
// `layoutScript()` takes workbook paths and prints, per workbook and sheet,
// the column widths, the custom row heights, the merges, the print area and,
// per cell holding a value, the value, its type and its style.

#include <QDate>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <cmath>
#include <optional>
#include <vector>

namespace printed {

inline const char* layoutScript()
{
    return R"PY(
import json, re, sys, datetime
from openpyxl import load_workbook
from openpyxl.utils import column_index_from_string, range_boundaries
def plain(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    return v
books = []
for path in sys.argv[1:]:
    wb = load_workbook(path)
    cached = load_workbook(path, data_only=True)
    sheets = []
    for ws in wb.worksheets:
        widths = {}
        for key, d in ws.column_dimensions.items():
            if d.width:
                first = d.min or column_index_from_string(key)
                for c in range(first, (d.max or first) + 1):
                    widths[str(c)] = d.width
        heights = {str(r): d.height for r, d in ws.row_dimensions.items() if d.customHeight and d.height}
        area = None
        if ws.print_area:
            m = re.search(r"\$?([A-Z]+)\$?(\d*):\$?([A-Z]+)\$?(\d*)$", str(ws.print_area))
            if m:
                area = [column_index_from_string(m.group(1)), int(m.group(2) or 1),
                        column_index_from_string(m.group(3)), int(m.group(4) or 1048576)]
        cells = []
        values = cached[ws.title]
        for row in ws.iter_rows():
            for c in row:
                value, kind = c.value, c.data_type
                if kind == "f":  # a formula prints its result
                    value = values[c.coordinate].value
                    kind = "n" if isinstance(value, (int, float)) else "s"
                if value is None or value == "":
                    continue
                a, f = c.alignment, c.font
                cells.append({"row": c.row, "col": c.column, "ref": c.coordinate, "v": plain(value),
                              "t": kind, "font": f.name, "size": f.sz or 11, "bold": bool(f.b),
                              "italic": bool(f.i), "wrap": bool(a.wrap_text), "shrink": bool(a.shrink_to_fit),
                              "h": a.horizontal or "general", "rotate": a.text_rotation or 0,
                              "fmt": c.number_format})
        sheets.append({"name": ws.title, "widths": widths, "heights": heights,
                       "default_width": ws.sheet_format.defaultColWidth or 8.43,
                       "merges": [list(range_boundaries(str(m))) for m in ws.merged_cells.ranges],
                       "area": area, "cells": cells})
    books.append({"path": path, "sheets": sheets})
print(json.dumps(books, ensure_ascii=False))
)PY";
}

// The characters a date or date-time cell shows under its format, in the
// operators' locale: "20.01.2027", "20.01.2027 10:00", "20.01.2027 10:00:00".
inline int shownDateLength(const QString& format)
{
    QString code = format;
    code.remove(QRegularExpression(u"\"[^\"]*\"|\\[[^\\]]*\\]"_qs)); // quoted texts, colours and locales
    const bool date = code.contains(u'y', Qt::CaseInsensitive) || code.contains(u'd', Qt::CaseInsensitive);
    const bool time = code.contains(u'h', Qt::CaseInsensitive);
    const bool seconds = code.contains(u's', Qt::CaseInsensitive);
    return (date ? 10 : 0) + (date && time ? 1 : 0) + (time ? 5 : 0) + (seconds ? 3 : 0);
}

// The text a cell shows: a text as it stands, a number under its format
// (grouping and decimals; the longer Russian separators), a date as its
// longest Russian form (all digits: "00.00.0000 00:00").
inline QString shownText(const QJsonObject& cell)
{
    const QJsonValue v = cell[u"v"];
    const QString type = cell[u"t"].toString();
    const QString format = cell[u"fmt"].toString();
    if (type == u"d" || (type == u"n" && v.isString()))
        return u"00.00.0000 00:00:00"_qs.left(shownDateLength(format));
    if (v.isDouble()) {
        const double x = v.toDouble();
        const QRegularExpressionMatch decimals = QRegularExpression(u"\\.(0+)"_qs).match(format);
        if (format == u"General" || format.isEmpty())
            return QLocale::c().toString(x, 'g', 10).replace(u'.', u',');
        QLocale ru(QLocale::Russian);
        ru.setNumberOptions(format.contains(u',') ? QLocale::NumberOptions{} : QLocale::OmitGroupSeparator);
        return ru.toString(x, 'f', decimals.hasMatch() ? int(decimals.captured(1).size()) : 0);
    }
    if (v.isBool())
        return v.toBool() ? u"ИСТИНА"_qs : u"ЛОЖЬ"_qs;
    return v.toString();
}

// The font LibreOffice prints a cell's font with: Arial in its
// metric-compatible Liberation Sans.
inline QFont printFont(const QJsonObject& cell)
{
    const QString name = cell[u"font"].toString();
    QFont font(name == u"Arial" || name.isEmpty() || name == u"Calibri" ? u"Liberation Sans"_qs : name);
    font.setPixelSize(1000); // measured in thousandths of an em
    font.setBold(cell[u"bold"].toBool());
    font.setItalic(cell[u"italic"].toBool());
    return font;
}

// Whether the fonts the measure needs are there.
inline bool fontsPresent() { return QFontDatabase::families().contains(u"Liberation Sans"_qs); }

// A width of the sheet's columns in points: a unit is a digit of the
// workbook's standard font, Calibri 11, which LibreOffice prints in Carlito
// (0.507 em); without that font it takes a wider one, and the columns grow.
constexpr double kPointsPerUnit = 5.58;
// The cell's inner margins, left and right together.
constexpr double kMargins = 2.0;
// The height of a row without a height of its own, and a text line's height
// for a font size.
constexpr double kDefaultRowHeight = 12.75;
inline double lineHeight(double size) { return size * 1.15; }

class SheetRoom {
public:
    explicit SheetRoom(const QJsonObject& sheet) : sheet_(sheet)
    {
        for (const QJsonValue m : sheet[u"merges"].toArray()) {
            const QJsonArray b = m.toArray(); // min col, min row, max col, max row
            merges_.push_back({b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt()});
        }
        for (const QJsonValue c : sheet[u"cells"].toArray())
            filled_.insert(key(c[u"row"].toInt(), c[u"col"].toInt()));
        const QJsonArray area = sheet[u"area"].toArray();
        if (!area.isEmpty())
            area_ = {area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt()};
    }

    bool inArea(int row, int col) const
    {
        return !area_ || (col >= area_->c0 && col <= area_->c1 && row >= area_->r0 && row <= area_->r1);
    }

    // Empty when the cell's text fits its room, else what it needs and has.
    QString misfit(const QJsonObject& cell) const
    {
        const int row = cell[u"row"].toInt(), col = cell[u"col"].toInt();
        if (!inArea(row, col))
            return {};
        const Range range = rangeOf(row, col);
        if (range.r0 != row || range.c0 != col)
            return {}; // hidden under a merge: nothing of it prints
        const QString text = shownText(cell);
        // A date is measured as its longest form, and named by its value.
        const QString named = cell[u"t"].toString() == u"d" ? cell[u"v"].toString() : text;
        // A text that shrinks to fit its cell must still be legible at three quarters of its size.
        const bool shrinks = cell[u"shrink"].toBool();
        const double size = cell[u"size"].toDouble(11) * (shrinks ? 0.75 : 1.0);
        const QFontMetricsF metrics(printFont(cell));
        const auto width = [&](const QString& t) { return metrics.horizontalAdvance(t) / 1000.0 * size; };
        const int rotate = cell[u"rotate"].toInt();
        double room = widthOf(range.c0, range.c1);
        const bool isText = cell[u"t"].toString() == u"s";
        const QString h = cell[u"h"].toString();
        if (rotate == 90 || rotate == 180 || rotate == 255) {
            const double need = width(text) + kMargins, has = heightOf(range.r0, range.r1);
            return need > has ? describe(named, need, has, u"high"_qs) : QString();
        }
        if (cell[u"wrap"].toBool()) {
            const int lines = linesOf(text, room - kMargins, width);
            const bool fixed = range.r1 > range.r0 || sheet_[u"heights"].toObject().contains(QString::number(row));
            const double need = lines * lineHeight(size), has = heightOf(range.r0, range.r1);
            if (lines < 0) {
                double widest = 0;
                for (const QString& word : text.split(QRegularExpression(u"[\\s]+|(?<=-)"_qs), Qt::SkipEmptyParts))
                    widest = std::max(widest, width(word));
                return describe(named, widest + kMargins, room, u"wide for its longest word"_qs);
            }
            return fixed && need > has + 0.5 ? describe(named, need, has, u"high"_qs) : QString();
        }
        if (isText && !shrinks && range.c0 == range.c1 && range.r0 == range.r1) {
            // A text runs on into empty cells beside it, within the printed columns.
            const int last = area_ ? area_->c1 : 16384, first = area_ ? area_->c0 : 1;
            double right = 0, left = 0;
            for (int c = col + 1; c <= last && free(row, c); ++c)
                right += widthOf(c, c);
            for (int c = col - 1; c >= first && free(row, c); --c)
                left += widthOf(c, c);
            if (h == u"general" || h == u"left")
                room += right;
            else if (h == u"right")
                room += left;
            else if (h == u"center" || h == u"centerContinuous")
                room += 2 * std::min(left, right);
        }
        const double need = width(text) + kMargins;
        return need > room + 0.01 ? describe(named, need, room, u"wide"_qs) : QString();
    }

private:
    struct Range {
        int c0, r0, c1, r1;
    };
    QJsonObject sheet_;
    std::vector<Range> merges_;
    QSet<qint64> filled_;
    std::optional<Range> area_;

    static qint64 key(int row, int col) { return qint64(row) << 20 | col; }
    Range rangeOf(int row, int col) const
    {
        for (const Range& m : merges_)
            if (col >= m.c0 && col <= m.c1 && row >= m.r0 && row <= m.r1)
                return m;
        return {col, row, col, row};
    }
    bool free(int row, int col) const
    {
        if (filled_.contains(key(row, col)))
            return false;
        const Range r = rangeOf(row, col);
        return r.c0 == r.c1 && r.r0 == r.r1;
    }
    double widthOf(int c0, int c1) const
    {
        const QJsonObject widths = sheet_[u"widths"].toObject();
        double units = 0;
        for (int c = c0; c <= c1; ++c)
            units += widths.contains(QString::number(c)) ? widths[QString::number(c)].toDouble()
                                                         : sheet_[u"default_width"].toDouble(8.43);
        return units * kPointsPerUnit;
    }
    double heightOf(int r0, int r1) const
    {
        const QJsonObject heights = sheet_[u"heights"].toObject();
        double points = 0;
        for (int r = r0; r <= r1; ++r)
            points += heights.contains(QString::number(r)) ? heights[QString::number(r)].toDouble() : kDefaultRowHeight;
        return points;
    }
    // The lines a wrapped text takes in a width, breaking between words;
    // -1 when a word alone is wider.
    template <class Width>
    static int linesOf(const QString& text, double room, Width width)
    {
        int lines = 0;
        for (const QString& paragraph : text.split(u'\n')) {
            QString line;
            ++lines;
            QStringList words;
            for (const QString& spaced : paragraph.split(u' ', Qt::SkipEmptyParts))
                for (const QString& part : QString(spaced).replace(u"-"_qs, u"-\n"_qs).split(u'\n', Qt::SkipEmptyParts))
                    words << part;
            for (const QString& word : words) {
                if (width(word) > room)
                    return -1;
                const QString longer = line.isEmpty() ? word : line + u' ' + word;
                if (width(longer) > room) {
                    ++lines;
                    line = word;
                } else {
                    line = longer;
                }
            }
        }
        return lines;
    }
    static QString describe(const QString& text, double need, double has, const QString& what)
    {
        return u"«%1» needs %2 pt, the cell is %3 pt %4"_qs.arg(text, QString::number(need, 'f', 1),
                                                                QString::number(has, 'f', 1), what);
    }
};

} // namespace printed
