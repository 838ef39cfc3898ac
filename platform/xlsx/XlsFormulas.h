#pragma once
// The results an .xls file (BIFF8, as Excel 97 to 2003 and LibreOffice write
// it) stores for its formula cells. libfreexl, which reads the other cells,
// passes formula cells over; this reads them from the file's compound
// document: the workbook stream's sheet list, cell formats and date system,
// and each worksheet's FORMULA records with the STRING records that follow
// text results. Bounded by the file itself: no size the file declares is
// allocated before it is read.

#include <QByteArray>
#include <QString>
#include <vector>

namespace vesk::xlsx::xls {

struct FormulaResult {
    enum Kind { Number, Text, Boolean, Error };
    int row = 0, column = 0; // 1-based
    Kind kind = Number;
    double number = 0;       // Number; Boolean as 0 or 1
    QString text;            // Text, or the error code ("#DIV/0!")
    int formatId = 0;        // the cell's number format: id and code
    QString formatCode;      // empty for a built-in format
};

struct SheetResults {
    QString name;
    std::vector<FormulaResult> results;
};

struct FormulaResults {
    bool date1904 = false;
    std::vector<SheetResults> sheets; // worksheets only, in file order
};

// Fills `out` from the file's bytes. False with `error` set when the file is
// not a compound document or its workbook stream is broken; a file of an
// older BIFF version gives no results (true, nothing filled).
bool readFormulaResults(const QByteArray& file, FormulaResults& out, QString& error);

} // namespace vesk::xlsx::xls
