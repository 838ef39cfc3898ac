#include "xlsx/CellRef.h"

#include "format/Errors.h"

namespace vesk::xlsx {

int columnNumber(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        n = n * 26 + (u - u'A' + 1);
    }
    return n <= MaxColumns ? n : 0;
}

QString columnLetters(int column)
{
    if (column < 1 || column > MaxColumns)
        return {};
    QString s;
    while (column > 0) {
        const int d = (column - 1) % 26;
        s.prepend(QChar(u'A' + d));
        column = (column - 1) / 26;
    }
    return s;
}

CellRef parseCellName(QStringView name)
{
    const auto fail = [&] { return Error(QStringLiteral("Неверный адрес ячейки «%1»").arg(name)); };
    qsizetype i = 0;
    if (i < name.size() && name[i] == u'$')
        ++i;
    const qsizetype lettersStart = i;
    while (i < name.size() && name[i].isLetter())
        ++i;
    const int column = columnNumber(name.mid(lettersStart, i - lettersStart));
    if (i < name.size() && name[i] == u'$')
        ++i;
    if (column == 0 || i >= name.size())
        throw fail();
    qint64 row = 0;
    for (; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        if (u < u'0' || u > u'9')
            throw fail();
        row = row * 10 + (u - u'0');
        if (row > MaxRows)
            throw fail();
    }
    if (row < 1)
        throw fail();
    return {int(row), column};
}

QString cellName(int row, int column)
{
    return columnLetters(column) + QString::number(row);
}

CellRange CellRange::fromCorners(CellRef a, CellRef b)
{
    return {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row),
            std::max(a.column, b.column)};
}

CellRange CellRange::parse(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        const CellRef c = parseCellName(text);
        return fromCorners(c, c);
    }
    return fromCorners(parseCellName(text.left(colon)), parseCellName(text.mid(colon + 1)));
}

QString CellRange::toString() const
{
    const QString a = cellName(firstRow, firstColumn);
    if (firstRow == lastRow && firstColumn == lastColumn)
        return a;
    return a + u':' + cellName(lastRow, lastColumn);
}

} // namespace vesk::xlsx
