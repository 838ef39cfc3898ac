/*
 * Describes each staging table as data and builds the SQL for it from that description. An edit's
 * object name is split into a prefix, which picks the column, and a number, which picks the row;
 * VremUpdate then writes the edit's value and VremTotals reads the sums back. Both run on the
 * shared query SQL->qUpdate and touch only the rows of the signed-in operator.
 */
#include "forms/Staging.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/NumberFormat.h"

#include <QLineEdit>

namespace vesk::forms {

const StagingTable& vremExpense()
{
    static const StagingTable t{u"vrem_expense"_qs, u"indx"_qs, {{u"mes"_qs, u"value"_qs}},
                                {u"balance"_qs, u"value"_qs}};
    return t;
}

const StagingTable& vremCounter()
{
    static const StagingTable t{u"vrem_counter"_qs, u"indx"_qs,
                                {{u"mes"_qs, u"value"_qs}, {u"temp"_qs, u"t"_qs}, {u"pres"_qs, u"pressure"_qs}},
                                {}};
    return t;
}

const StagingTable& vremPlanned()
{
    static const StagingTable t{u"vrem_planned"_qs, u"mes"_qs, {{u"mes"_qs, u"value"_qs}}, {}};
    return t;
}

const StagingTable& vremTGsmPlan()
{
    static const StagingTable t{u"vrem_tGsmPlan"_qs, u"mes"_qs, {{u"mes"_qs, u"value"_qs}}, {}};
    return t;
}

std::optional<int> stagingKeyOf(const QObject* edit, QStringView prefix)
{
    const QString name = edit->objectName();
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return std::nullopt;
    // toInt alone would also take a sign, so the characters are checked first: "mes-5" gives none,
    // not -5.
    const QStringView digits = QStringView(name).mid(prefix.size());
    for (QChar ch : digits)
        if (!ch.isDigit())
            return std::nullopt;
    // Digits can still overflow int: "mes99999999999" passes the loop, but toInt fails and the
    // result is none.
    bool ok = false;
    const int key = digits.toInt(&ok);
    return ok ? std::optional(key) : std::nullopt;
}

void VremUpdate(const StagingTable& staging, const QLineEdit* edit)
{
    // The longest prefix first, so that no prefix hides a longer one.
    const std::pair<QString, QString>* member = nullptr;
    std::optional<int> key;
    // With prefixes "mes" and "mes1", the name "mes12" would fit both, as keys 12 and 2; the
    // longer prefix wins whatever the order of the list.
    for (const auto& e : staging.edits)
        if (const auto k = stagingKeyOf(edit, e.first); k && (!member || e.first.size() > member->first.size())) {
            member = &e;
            key = k;
        }
    if (!member)
        return;
    const QString text = edit->text().trimmed();
    const double value = parseFloat(text).value_or(0.0); // "", "-" and "," are 0
    vesk::Query& q = SQL->qUpdate;
    q.close();
    // Table and column names cannot be bound as parameters, so they are joined in from the
    // StagingTable; the value, operator and key are bound.
    q.setSql(u"UPDATE "_qs + staging.table + u" SET "_qs + member->second + u" = :value WHERE code_operator = :user AND "_qs
             + staging.rowKey + u" = :key"_qs);
    q.paramByName(u"value") = value;
    q.paramByName(u"user") = OperatorContext.UserCode;
    q.paramByName(u"key") = *key;
    q.execSql();
}

std::vector<double> VremTotals(const StagingTable& staging)
{
    if (staging.totals.empty())
        return {};
    QStringList sums;
    // TOTAL gives 0 over no rows where SUM would give null. The alias keeps the column's own name,
    // by which the result is read below.
    for (const QString& column : staging.totals)
        sums << u"TOTAL("_qs + column + u") AS "_qs + column;
    vesk::Query& q = SQL->qUpdate;
    q.close();
    q.setSql(u"SELECT "_qs + sums.join(u", "_qs) + u" FROM "_qs + staging.table + u" WHERE code_operator = :user"_qs);
    q.paramByName(u"user") = OperatorContext.UserCode;
    q.open();
    std::vector<double> out;
    for (const QString& column : staging.totals)
        out.push_back(q.isEmpty() ? 0.0 : q.fieldByName(column).asFloat());
    q.close();
    return out;
}

} // namespace vesk::forms
