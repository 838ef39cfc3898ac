/*
 * Turns a statement's text into a parameter list and runs it on the dataset's connection. setSql()
 * scans the text; fetchRows() and execSql() then send the unchanged text with name and value
 * pairs, and throw before that when there is no connection. Only fetchRows() keeps rows, those of
 * the first result set.
 */
#include "data/Query.h"

#include "data/Connection.h"
#include "format/Errors.h"

namespace vesk {

Query::Query(const QString& name, QObject* parent) : Dataset(name, parent) {}

// Rebuilding the list discards the values set before, so parameters are filled after this call.
// For "a = ':x' and b::int = :id and c = :id" it declares just one, id: the quoted name and the
// cast are skipped, and the repeat is found already present.
void Query::setSql(const QString& sql)
{
    sql_ = sql;
    params_.clear();
    // ":name" outside quoted text; "::" is not a parameter.
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c != u':' || i + 1 >= sql.size())
            continue;
        if (sql[i + 1] == u':') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
            ++j;
        if (j == i + 1)
            continue;
        const QString name = sql.mid(i + 1, j - i - 1);
        if (!params_.find(name))
            params_.add(ParamDecl{name, FieldType::Text, ParamDirection::Input, 0});
        i = j - 1;
    }
}

ResultSet Query::fetchRows()
{
    if (!connection())
        throw DatabaseError(u"%1: no connection"_qs.arg(this->name()));
    NamedValues values;
    for (const Parameter& p : params_)
        values.emplace_back(p.name(), p.value());
    CallResult result = connection()->session().runStatement(sql_, values, commandTimeout());
    if (result.resultSets.empty())
        return ResultSet();
    return std::move(result.resultSets.front());
}

void Query::execSql()
{
    if (!connection())
        throw DatabaseError(u"%1: no connection"_qs.arg(this->name()));
    NamedValues values;
    for (const Parameter& p : params_)
        values.emplace_back(p.name(), p.value());
    connection()->session().runStatement(sql_, values, commandTimeout());
}

} // namespace vesk
