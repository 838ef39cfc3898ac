/*
 * Turns the text of a column condition into a list of alternatives, each a list of terms, and
 * tests cells against it. Parsing does the costly work once: quotes are stripped, numbers and
 * dates are converted, patterns are cut at their stars, and what cannot be read throws. Matching
 * then runs cell by cell on the prepared terms and throws nothing of its own. Text tests use the
 * shown text, while orderings on number and date columns read the stored value from the result
 * set.
 */
#include "grid/GridFilter.h"

#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "format/NumberFormat.h"

namespace vesk {

namespace {

// Splits at a separator word (" OR ", " AND ") outside quotes.
QStringList splitOutsideQuotes(const QString& text, QStringView separator)
{
    // `quote` holds the quote character that is open, or null outside quotes, so a " inside '...'
    // is plain text. Quotes count wherever they stand, which also covers a quoted value after an
    // operator, as in <>'a OR b'. A quote left open swallows the rest of the text.
    QStringList parts;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        // The separator includes its blanks. In "a OR b" it is found at 1, `i` moves to 4, the
        // loop's step takes it to 5, and `start` is 5, where "b" begins.
        if (QStringView(text).mid(i).startsWith(separator, Qt::CaseInsensitive)) {
            parts << text.mid(start, i - start);
            i += separator.size() - 1;
            start = i + 1;
        }
    }
    // The tail is added even when empty, so "a OR " yields "a" and "", and parse can refuse the
    // empty term.
    parts << text.mid(start);
    return parts;
}

bool isQuoted(const QString& term)
{
    // Two characters at least, or a lone quote would count as both its opening and its closing
    // one.
    return term.size() >= 2 && (term.front() == u'\'' || term.front() == u'"') && term.back() == term.front();
}

} // namespace

ColumnFilter ColumnFilter::parse(const QString& text, FieldType type, const QString& columnTitle)
{
    ColumnFilter filter;
    filter.type_ = type;
    if (text.trimmed().isEmpty())
        return filter;
    // Does not return: the code after a failed check relies on this, for instance when it
    // dereferences `number` or `date`.
    auto fail = [&](const QString& term, const QString& why) {
        throw ConversionError(u"Фильтр столбца \"%1\": условие \"%2\" %3"_qs.arg(columnTitle, shownInput(term), why));
    };
    for (const QString& alternative : splitOutsideQuotes(text, u" OR ")) {
        std::vector<Term> terms;
        for (const QString& raw : splitOutsideQuotes(alternative, u" AND ")) {
            const QString written = raw.trimmed();
            // The whole condition goes into the message here, since the term itself has nothing to
            // show.
            if (written.isEmpty())
                fail(text.trimmed(), u"пусто: между OR и AND нужно значение"_qs);
            Term term;
            // Goes in with the default operator Equal before operators and stars are looked at, so
            // '<5' in quotes matches a cell showing <5.
            if (isQuoted(written)) {
                term.text = written.mid(1, written.size() - 2);
                terms.push_back(term);
                continue;
            }
            if ((written.front() == u'\'' || written.front() == u'"'))
                fail(written, u"не закрывает кавычку"_qs);
            // The two-character signs come first: with "<" ahead of "<=", the text "<=5" would be
            // read as less than "=5".
            static const std::pair<QStringView, Op> operators[] = {
                {u"<>", Op::NotEqual}, {u"<=", Op::LessEqual}, {u">=", Op::GreaterEqual},
                {u"<", Op::Less},      {u">", Op::Greater},    {u"=", Op::Equal},
            };
            QString value = written;
            bool hasOperator = false;
            for (const auto& [sign, op] : operators) {
                if (written.startsWith(sign)) {
                    term.op = op;
                    value = written.mid(sign.size()).trimmed();
                    hasOperator = true;
                    break;
                }
            }
            // The blanks were trimmed before the quotes come off, so blanks inside the quotes
            // remain part of the value.
            if (hasOperator && isQuoted(value))
                value = value.mid(1, value.size() - 2);
            term.text = value;
            const bool ordering = term.op == Op::Less || term.op == Op::LessEqual || term.op == Op::Greater
                                  || term.op == Op::GreaterEqual;
            if (ordering) {
                // Only orderings need a value. A bare "=" or "<>" goes through with an empty text
                // and so tests for empty or filled cells.
                if (value.isEmpty())
                    fail(written, u"без значения для сравнения"_qs);
                // Integer columns take a fractional bound too, since the comparison is done in
                // doubles.
                if (type == FieldType::Float || type == FieldType::Integer) {
                    const auto number = parseFloat(value);
                    if (!number)
                        fail(written, u"сравнивает не с числом: \"%1\""_qs.arg(value));
                    term.number = *number;
                } else if (type == FieldType::DateTime) {
                    const auto date = parseDateTime(value);
                    if (!date)
                        fail(written, u"сравнивает не с датой: \"%1\""_qs.arg(value));
                    term.wallClock = toWallClock(*date);
                }
            } else if (!hasOperator && value.contains(u'*')) {
                // "Маз*" gives one piece anchored at the start only. "*" alone gives no pieces and
                // no anchors and so matches any text, the empty one included. Skipping empty parts
                // makes "a**b" the same as "a*b".
                term.op = Op::Pattern;
                term.anchoredStart = !value.startsWith(u'*');
                term.anchoredEnd = !value.endsWith(u'*');
                term.pieces = value.split(u'*', Qt::SkipEmptyParts);
            }
            terms.push_back(term);
        }
        filter.alternatives_.push_back(std::move(terms));
    }
    return filter;
}

bool ColumnFilter::matches(const ResultSet& rows, int storageRow, int column, const QString& shown) const
{
    if (alternatives_.empty())
        return true;
    // One alternative whose terms all hold is enough; the first failing term ends its alternative.
    for (const auto& terms : alternatives_) {
        bool all = true;
        for (const Term& term : terms) {
            if (!matchesTerm(term, rows, storageRow, column, shown)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

bool ColumnFilter::matchesPattern(const Term& term, const QString& shown)
{
    // The anchored pieces claim the two ends first, and the inner ones must then fit in order
    // between `from` and `end`. Taking the leftmost place for each inner piece leaves the most
    // room for those after it, so no backtracking is needed.
    const QStringList& pieces = term.pieces;
    qsizetype from = 0;
    qsizetype end = shown.size();
    qsizetype firstInner = 0;
    qsizetype lastInner = pieces.size();
    if (term.anchoredStart && !pieces.isEmpty()) {
        if (!shown.startsWith(pieces.front(), Qt::CaseInsensitive))
            return false;
        from = pieces.front().size();
        firstInner = 1;
    }
    if (term.anchoredEnd && lastInner > firstInner) {
        const QString& tail = pieces.back();
        // The tail may not reuse characters of the head: "a*a" on "a" has `from` 1 but only 0
        // characters before the tail, and fails.
        if (!shown.endsWith(tail, Qt::CaseInsensitive) || shown.size() - tail.size() < from)
            return false;
        end = shown.size() - tail.size();
        --lastInner;
    }
    for (qsizetype i = firstInner; i < lastInner; ++i) {
        const qsizetype found = shown.indexOf(pieces[i], from, Qt::CaseInsensitive);
        if (found < 0 || found + pieces[i].size() > end)
            return false;
        from = found + pieces[i].size();
    }
    return true;
}

bool ColumnFilter::matchesTerm(const Term& term, const ResultSet& rows, int storageRow, int column,
                               const QString& shown) const
{
    switch (term.op) {
    case Op::Equal:
        return shown == term.text;
    case Op::NotEqual:
        return shown != term.text;
    case Op::Pattern:
        return matchesPattern(term, shown);
    default:
        break;
    }
    // Orderings: a Null (and a missing field) is below every value.
    int order = -1;
    // With `order` left at -1, a Null passes "<" and "<=" whatever the bound, and fails ">" and
    // ">=".
    if (column >= 0 && !rows.isNull(storageRow, column)) {
        if (type_ == FieldType::Float || type_ == FieldType::Integer) {
            const double v = rows.real(storageRow, column);
            order = v < term.number ? -1 : (term.number < v ? 1 : 0);
        } else if (type_ == FieldType::DateTime) {
            const qint64 v = rows.integer(storageRow, column);
            order = v < term.wallClock ? -1 : (term.wallClock < v ? 1 : 0);
        } else {
            order = shown.compare(term.text, Qt::CaseInsensitive);
        }
    }
    switch (term.op) {
    case Op::Less:
        return order < 0;
    case Op::LessEqual:
        return order <= 0;
    case Op::Greater:
        return order > 0;
    case Op::GreaterEqual:
        return order >= 0;
    default:
        return false;
    }
}

} // namespace vesk
