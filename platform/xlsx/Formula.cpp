#include "xlsx/Formula.h"

#include "xlsx/CellRef.h"

#include <cmath>
#include <vector>

namespace vesk::xlsx {

namespace {

// Formulas nest (parentheses, function calls, formulas that refer to other
// formula cells) at most this deep, counted across the cells of one
// computation; a range holds at most this many cells. Past either the formula
// is left for the spreadsheet program, so no template's formula can exhaust
// the stack or the memory of the save.
constexpr int MaxNesting = 512;
constexpr qint64 MaxRangeCells = 100000;
thread_local int nesting = 0;

struct Nest {
    const bool ok = ++nesting <= MaxNesting;
    ~Nest() { --nesting; }
};

struct Reference {
    int row = 0, column = 0;
    bool rowFixed = false, columnFixed = false;
};

// Reads a cell reference at `i` ("$A$1", "AG12"); advances `i` on success.
bool readReference(QStringView s, qsizetype& i, Reference& ref)
{
    qsizetype j = i;
    if (j < s.size() && s[j] == u'$') {
        ref.columnFixed = true;
        ++j;
    }
    const qsizetype letters = j;
    while (j < s.size() && s[j].isLetter() && s[j].unicode() < 128)
        ++j;
    const int column = columnNumber(s.mid(letters, j - letters));
    if (column == 0)
        return false;
    if (j < s.size() && s[j] == u'$') {
        ref.rowFixed = true;
        ++j;
    }
    const qsizetype digits = j;
    while (j < s.size() && s[j].isDigit())
        ++j;
    if (j == digits || (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j] == u'(' || s[j] == u'!')))
        return false;
    ref.row = s.mid(digits, j - digits).toInt();
    ref.column = column;
    if (ref.row < 1 || ref.row > MaxRows)
        return false;
    i = j;
    return true;
}

class Parser {
public:
    Parser(QStringView s, const CellValueLookup& lookup) : s_(s), lookup_(lookup) {}

    FormulaValue run()
    {
        FormulaValue v = expression();
        skipBlanks();
        if (unsupported_ || i_ != s_.size())
            return {FormulaValue::Unsupported};
        return v;
    }

private:
    using Values = std::vector<FormulaValue>;

    void skipBlanks()
    {
        while (i_ < s_.size() && s_[i_] == u' ')
            ++i_;
    }
    bool take(QChar c)
    {
        skipBlanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    static bool toNumber(const FormulaValue& v, double& out, FormulaValue& error)
    {
        switch (v.kind) {
        case FormulaValue::Number: out = v.number; return true;
        case FormulaValue::Boolean: out = v.number; return true;
        case FormulaValue::Empty: out = 0; return true;
        case FormulaValue::Error: error = v; return false;
        default: error = FormulaValue::error("#VALUE!"); return false;
        }
    }

    FormulaValue arithmetic(const FormulaValue& a, const FormulaValue& b, QChar op)
    {
        double x = 0, y = 0;
        FormulaValue err;
        if (!toNumber(a, x, err) || !toNumber(b, y, err))
            return err;
        double r = 0;
        switch (op.unicode()) {
        case u'+': r = x + y; break;
        case u'-': r = x - y; break;
        case u'*': r = x * y; break;
        case u'/':
            if (y == 0)
                return FormulaValue::error("#DIV/0!");
            r = x / y;
            break;
        case u'^': r = std::pow(x, y); break;
        }
        if (!std::isfinite(r))
            return FormulaValue::error("#NUM!");
        return {FormulaValue::Number, r};
    }

    FormulaValue expression()
    {
        FormulaValue v = term();
        while (!unsupported_) {
            if (take(u'+')) v = arithmetic(v, term(), u'+');
            else if (take(u'-')) v = arithmetic(v, term(), u'-');
            else break;
        }
        return v;
    }
    FormulaValue term()
    {
        FormulaValue v = power();
        while (!unsupported_) {
            if (take(u'*')) v = arithmetic(v, power(), u'*');
            else if (take(u'/')) v = arithmetic(v, power(), u'/');
            else break;
        }
        return v;
    }
    FormulaValue power()
    {
        FormulaValue v = unary();
        while (!unsupported_ && take(u'^'))
            v = arithmetic(v, unary(), u'^');
        return v;
    }
    FormulaValue unary()
    {
        if (take(u'-'))
            return arithmetic({FormulaValue::Number, 0}, unary(), u'-');
        if (take(u'+'))
            return unary();
        return primary(nullptr);
    }

    // A primary; when `range` is given, a range reference fills it instead
    // of being an error (function arguments).
    FormulaValue primary(Values* range)
    {
        skipBlanks();
        if (i_ >= s_.size()) {
            unsupported_ = true;
            return {};
        }
        if (take(u'(')) {
            const Nest nest;
            if (!nest.ok) {
                unsupported_ = true;
                return {};
            }
            FormulaValue v = expression();
            if (!take(u')'))
                unsupported_ = true;
            return v;
        }
        const QChar c = s_[i_];
        if (c.isDigit() || c == u'.') {
            const qsizetype start = i_;
            while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == u'.'))
                ++i_;
            if (i_ < s_.size() && (s_[i_] == u'E' || s_[i_] == u'e')) {
                ++i_;
                if (i_ < s_.size() && (s_[i_] == u'+' || s_[i_] == u'-'))
                    ++i_;
                while (i_ < s_.size() && s_[i_].isDigit())
                    ++i_;
            }
            bool ok = false;
            const double d = s_.mid(start, i_ - start).toDouble(&ok);
            if (!ok)
                unsupported_ = true;
            return {FormulaValue::Number, d};
        }
        if (c == u'"') {
            const qsizetype close = s_.indexOf(u'"', i_ + 1);
            if (close < 0) {
                unsupported_ = true;
                return {};
            }
            FormulaValue v{FormulaValue::Text, 0, s_.mid(i_ + 1, close - i_ - 1).toString()};
            i_ = close + 1;
            return v;
        }
        Reference first;
        qsizetype at = i_;
        if (readReference(s_, at, first)) {
            i_ = at;
            if (i_ < s_.size() && s_[i_] == u':') {
                Reference last;
                ++i_;
                if (!readReference(s_, i_, last)) {
                    unsupported_ = true;
                    return {};
                }
                if (!range)
                    return FormulaValue::error("#VALUE!");
                const CellRange r = CellRange::fromCorners({first.row, first.column}, {last.row, last.column});
                if (qint64(r.rows()) * r.columns() > MaxRangeCells) {
                    unsupported_ = true;
                    return {};
                }
                for (int row = r.firstRow; row <= r.lastRow && !unsupported_; ++row)
                    for (int col = r.firstColumn; col <= r.lastColumn; ++col) {
                        range->push_back(lookup_(row, col));
                        if (range->back().kind == FormulaValue::Unsupported) {
                            unsupported_ = true; // a cell this one needs is not computed
                            return {};
                        }
                    }
                return {FormulaValue::Empty};
            }
            FormulaValue v = lookup_(first.row, first.column);
            if (v.kind == FormulaValue::Unsupported) {
                unsupported_ = true;
                return {};
            }
            if (range) {
                range->push_back(v);
                return {FormulaValue::Empty};
            }
            return v;
        }
        if (c.isLetter()) {
            const qsizetype start = i_;
            while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'.'))
                ++i_;
            const QString name = s_.mid(start, i_ - start).toString().toUpper();
            if (!take(u'(')) {
                unsupported_ = true;
                return {};
            }
            const Nest nest;
            if (!nest.ok) {
                unsupported_ = true;
                return {};
            }
            return function(name);
        }
        unsupported_ = true;
        return {};
    }

    FormulaValue function(const QString& name)
    {
        // Arguments: each a list of values; a range argument gives many.
        std::vector<Values> args;
        if (!take(u')')) {
            do {
                Values values;
                const qsizetype before = i_;
                skipBlanks();
                Reference probe;
                qsizetype at = i_;
                const bool isReference = readReference(s_, at, probe);
                skipBlanks();
                if (isReference && (at >= s_.size() || s_[at] == u':' || s_[at] == u',' || s_[at] == u')'
                                    || s_[at] == u' ')) {
                    primary(&values);
                    skipBlanks();
                    if (i_ < s_.size() && s_[i_] != u',' && s_[i_] != u')') {
                        // A reference inside an expression: reparse as one.
                        i_ = before;
                        values.clear();
                        values.push_back(expression());
                    } else {
                        // Cell references in functions skip texts and empties;
                        // mark them as coming from cells.
                        for (auto& v : values)
                            if (v.kind == FormulaValue::Text)
                                v.kind = FormulaValue::Empty;
                    }
                } else {
                    values.push_back(expression());
                }
                args.push_back(std::move(values));
                if (unsupported_)
                    return {};
            } while (take(u','));
            if (!take(u')')) {
                unsupported_ = true;
                return {};
            }
        }
        std::vector<double> numbers;
        for (const Values& a : args)
            for (const FormulaValue& v : a) {
                if (v.kind == FormulaValue::Error)
                    return v;
                if (v.kind == FormulaValue::Number || (v.kind == FormulaValue::Boolean && a.size() == 1))
                    numbers.push_back(v.number);
                else if (v.kind == FormulaValue::Text && a.size() == 1)
                    return FormulaValue::error("#VALUE!");
            }
        // A result past what a number holds is #NUM!, as in spreadsheets.
        const auto number = [](double d) {
            return std::isfinite(d) ? FormulaValue{FormulaValue::Number, d} : FormulaValue::error("#NUM!");
        };
        if (name == u"SUM") {
            double s = 0;
            for (double d : numbers) s += d;
            return number(s);
        }
        if (name == u"MIN" || name == u"MAX") {
            if (numbers.empty())
                return number(0);
            double m = numbers.front();
            for (double d : numbers) m = name == u"MIN" ? std::min(m, d) : std::max(m, d);
            return number(m);
        }
        if (name == u"AVERAGE") {
            if (numbers.empty())
                return FormulaValue::error("#DIV/0!");
            double s = 0;
            for (double d : numbers) s += d;
            return number(s / double(numbers.size()));
        }
        if (name == u"COUNT")
            return number(double(numbers.size()));
        if (name == u"ABS" && args.size() == 1 && numbers.size() == 1)
            return number(std::fabs(numbers[0]));
        if (name == u"ROUND" && args.size() == 2 && numbers.size() == 2) {
            const double f = std::pow(10.0, std::trunc(numbers[1]));
            const double x = numbers[0] * f;
            // Half away from zero, as spreadsheets round.
            return number((x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5)) / f);
        }
        unsupported_ = true;
        return {};
    }

    QStringView s_;
    const CellValueLookup& lookup_;
    qsizetype i_ = 0;
    bool unsupported_ = false;
};

} // namespace

FormulaValue evaluateFormula(QStringView formula, const CellValueLookup& lookup)
{
    if (formula.startsWith(u'='))
        formula = formula.mid(1);
    const Nest nest;
    if (!nest.ok)
        return {FormulaValue::Unsupported};
    return Parser(formula, lookup).run();
}

QString shiftFormula(QStringView formula, int rows, int columns)
{
    QString out;
    qsizetype i = 0;
    bool quoted = false;
    while (i < formula.size()) {
        const QChar c = formula[i];
        if (c == u'"') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        const bool startsName = i == 0 || !(formula[i - 1].isLetterOrNumber() || formula[i - 1] == u'_'
                                           || formula[i - 1] == u'.');
        Reference ref;
        qsizetype at = i;
        if (!quoted && startsName && readReference(formula, at, ref)) {
            const int row = ref.rowFixed ? ref.row : ref.row + rows;
            const int col = ref.columnFixed ? ref.column : ref.column + columns;
            if (row < 1 || col < 1) {
                out += u"#REF!";
            } else {
                if (ref.columnFixed) out += u'$';
                out += columnLetters(col);
                if (ref.rowFixed) out += u'$';
                out += QString::number(row);
            }
            i = at;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace vesk::xlsx
