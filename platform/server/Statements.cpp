/*
 * Finds the registered statement for a client's text and lists the parameters a text names. add
 * and find both pass the text through normalizedStatement, so layout does not affect a match. The
 * shared table is filled by three registrations on first use.
 */
#include "server/Statements.h"

namespace vesk::server {

QString normalizedStatement(const QString& text) { return text.simplified(); }

QStringList statementParameters(const QString& text)
{
    QStringList names;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'') {
            // A doubled quote inside a literal toggles twice, so the scan stays in quoted text.
            quoted = !quoted;
            continue;
        }
        if (quoted || c != u':' || i + 1 >= text.size())
            continue;
        if (text[i + 1] == u':') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < text.size() && (text[j].isLetterOrNumber() || text[j] == u'_'))
            ++j;
        if (j == i + 1)
            continue;
        const QString name = text.mid(i + 1, j - i - 1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names.push_back(name);
        // The loop's own increment then lands on the character after the name.
        i = j - 1;
    }
    return names;
}

void StatementTable::add(ClientStatement statement)
{
    const QString key = normalizedStatement(statement.text);
    Q_ASSERT(!index_.contains(key));
    // A position is kept, not a pointer, because the vector may move its elements as it grows.
    index_.insert(key, statements_.size());
    statements_.push_back(std::move(statement));
}

const ClientStatement* StatementTable::find(const QString& text) const
{
    const auto it = index_.constFind(normalizedStatement(text));
    // The pointer holds until the next add.
    return it == index_.cend() ? nullptr : &statements_[*it];
}

namespace {
StatementTable& table()
{
    static StatementTable t = [] {
        StatementTable all;
        registerCoreStatements(all);
        registerFuelStatements(all);
        registerTransportStatements(all);
        return all;
    }();
    return t;
}
} // namespace

const StatementTable& clientStatements() { return table(); }

void addStatementForTesting(ClientStatement statement) { table().add(std::move(statement)); }

} // namespace vesk::server
