#pragma once
// The condition an operator types in a column's cell of the filter row (or a
// form sets in code). Syntax, in full (docs/notes-grid.md has examples):
//
//   condition := alternative { " OR " alternative }
//   alternative := term { " AND " term }
//   term := [operator] value | quoted
//   operator := "=" | "<>" | "<" | "<=" | ">" | ">="
//
// A bare value matches a cell whose shown text equals it exactly; with "*" in
// it, it is a pattern ("Маз*", "*уголь*") matched regardless of case. "=" and
// "<>" compare the shown text ("=" alone: empty cells, "<>" alone: filled
// ones). "<", "<=", ">", ">=" compare values: numbers with the decimal comma
// on number columns, dates "d.m.yyyy [h:nn[:ss]]" on date columns, text
// regardless of case elsewhere; a Null is below every value. A value in single
// or double quotes is taken as it stands (no operator, no pattern, OR and AND
// inside are text). OR, AND are matched regardless of case and need a blank
// on each side. Blanks around terms are dropped.

#include "wire/FieldType.h"
#include "wire/ResultSet.h"

#include <QString>
#include <vector>

namespace vesk {

class ColumnFilter {
public:
    // An empty or blank text is no condition. A text that does not parse
    // throws ConversionError with a message naming the column and the term.
    static ColumnFilter parse(const QString& text, FieldType type, const QString& columnTitle);

    bool isEmpty() const { return alternatives_.empty(); }
    // `shown` is the cell's text as the grid shows it.
    bool matches(const ResultSet& rows, int storageRow, int column, const QString& shown) const;

private:
    enum class Op : quint8 { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Pattern };
    struct Term {
        Op op = Op::Equal;
        QString text;            // Equal, NotEqual, Pattern, and text comparisons
        QStringList pieces;      // Pattern: the parts between the stars
        bool anchoredStart = true;
        bool anchoredEnd = true;
        double number = 0;       // comparisons on number columns
        qint64 wallClock = 0;    // comparisons on date columns
    };
    bool matchesTerm(const Term& term, const ResultSet& rows, int storageRow, int column,
                     const QString& shown) const;
    static bool matchesPattern(const Term& term, const QString& shown);

    FieldType type_ = FieldType::Text;
    std::vector<std::vector<Term>> alternatives_;
};

} // namespace vesk
