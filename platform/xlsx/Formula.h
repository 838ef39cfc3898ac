#pragma once
// The formulas the reports write, computed so that the saved cell carries its
// value for readers that do not recalculate. Supported: numbers, cell
// references on the same sheet (relative or $-fixed), + - * / ^, unary minus,
// parentheses, and SUM, MIN, MAX, AVERAGE, COUNT, ABS, ROUND over numbers,
// cells and ranges. Anything else is left for the spreadsheet program to
// compute (the cell is saved with its formula and no value): other functions,
// other sheets, a formula that needs such a cell, one nested past 512 levels
// (counted through the formula cells it refers to), a range of more than
// 100000 cells. Results no number holds are #NUM!.

#include <QString>
#include <QStringView>
#include <functional>

namespace vesk::xlsx {

struct FormulaValue {
    enum Kind { Number, Text, Boolean, Error, Empty, Unsupported };
    FormulaValue() = default;
    FormulaValue(Kind k, double n = 0, QString t = {}) : kind(k), number(n), text(std::move(t)) {}

    Kind kind = Empty;
    double number = 0;
    QString text; // Text, or the error code ("#DIV/0!")

    static FormulaValue error(const char* code) { return {Error, 0, QString::fromLatin1(code)}; }
};

using CellValueLookup = std::function<FormulaValue(int row, int column)>;

// `formula` is given without its leading '='.
FormulaValue evaluateFormula(QStringView formula, const CellValueLookup& lookup);

// The formula as it reads from a cell `rows` below and `columns` right of
// the one it was written for: relative references move, $-fixed ones stay.
QString shiftFormula(QStringView formula, int rows, int columns);

} // namespace vesk::xlsx
