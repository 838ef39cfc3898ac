#pragma once
// The cells of an .xls workbook (BIFF8, as Excel 97 to 2003 and LibreOffice
// write it), read from the file's bytes: the compound document's sector
// tables and directory, the workbook stream's sheet list, shared strings,
// cell formats and date system, and each worksheet's cell records (numbers,
// texts, booleans, errors, and the results stored for formula cells). Bounded
// by the file itself: no count or size the file declares is allocated before
// it is read, and every record is checked against the stream.

#include <QByteArray>
#include <QString>
#include <vector>

namespace vesk::xlsx::xls {

struct CellValue {
    enum Kind { Number, Text, Boolean, Error };
    int row = 0, column = 0; // 1-based
    Kind kind = Number;
    double number = 0;       // Number; Boolean as 0 or 1
    QString text;            // Text, or the error code ("#DIV/0!")
    int formatId = 0;        // the cell's number format: id and code
    QString formatCode;      // empty for a built-in format
};

struct SheetValues {
    QString name;
    std::vector<CellValue> cells; // in file order; a later one replaces an earlier
};

struct WorkbookValues {
    bool date1904 = false;
    std::vector<SheetValues> sheets; // the worksheets, in file order
};

enum class ReadResult { Ok, OldFormat, Encrypted, Damaged };

// Fills `out` from the file's bytes. OldFormat for a workbook older than
// BIFF8 (Excel 5.0/95 and before); Encrypted for a workbook protected by a
// password (an .xls with FILEPASS, an encrypted .xlsx); Damaged with `error` set when the file is
// not a compound document or its workbook stream is broken.
ReadResult readWorkbook(const QByteArray& file, WorkbookValues& out, QString& error);

} // namespace vesk::xlsx::xls
