#pragma once
// A1 cell names: column letters (A..Z, AA..XFD) followed by the row number.
// Rows and columns are 1-based everywhere in this library.

#include <QString>
#include <QStringView>

namespace vesk::xlsx {

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384; // XFD

// "A" -> 1, "Z" -> 26, "AA" -> 27; 0 for anything that is not column letters.
int columnNumber(QStringView letters);
// 1 -> "A", 27 -> "AA"; empty for a number outside 1..MaxColumns.
QString columnLetters(int column);

struct CellRef {
    int row = 0;
    int column = 0;
};

// "B7", "$AG$12", "dy5"; throws vesk::Error naming the text when it is not a cell.
CellRef parseCellName(QStringView name);
QString cellName(int row, int column);

// A block of cells, its corners ordered (first is upper-left).
struct CellRange {
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;

    static CellRange fromCorners(CellRef a, CellRef b);
    // "A1:B2", or one cell name for a one-cell range.
    static CellRange parse(QStringView text);
    QString toString() const;
    int rows() const { return lastRow - firstRow + 1; }
    int columns() const { return lastColumn - firstColumn + 1; }
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool intersects(const CellRange& o) const
    {
        return firstRow <= o.lastRow && o.firstRow <= lastRow && firstColumn <= o.lastColumn
            && o.firstColumn <= lastColumn;
    }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

} // namespace vesk::xlsx
