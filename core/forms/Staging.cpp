#include "forms/Staging.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/NumberFormat.h"
#include "forms/BatchRows.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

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
    for (const auto& e : staging.edits)
        if (const auto k = stagingKeyOf(edit, e.first); k && (!member || e.first.size() > member->first.size())) {
            member = &e;
            key = k;
        }
    if (member)
        VremUpdate(staging, member->first, *key, edit->text());
}

void VremUpdate(const StagingTable& staging, QStringView prefix, int key, QStringView text)
{
    const auto member = std::find_if(staging.edits.begin(), staging.edits.end(),
                                     [&](const auto& e) { return e.first == prefix; });
    if (member == staging.edits.end())
        return;
    vesk::Query& q = SQL->qUpdate;
    q.close();
    q.setSql(u"UPDATE "_qs + staging.table + u" SET "_qs + member->second + u" = :value WHERE code_operator = :user AND "_qs
             + staging.rowKey + u" = :key"_qs);
    q.paramByName(u"value") = stagedNumber(text);
    q.paramByName(u"user") = OperatorContext.UserCode;
    q.paramByName(u"key") = key;
    q.execSql();
}

double stagedNumber(QStringView text)
{
    return parseFloat(text.trimmed()).value_or(0.0); // "", "-" and "," are 0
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

StagedRows::StagedRows(const StagingTable& staging, const BatchRowView& box) : staging_(staging), box_(box) {}

void StagedRows::rowsBuilt()
{
    held_.clear();
    for (int key : box_.keys())
        for (int column : box_.valueColumns())
            held_[{key, column}] = stagedNumber(box_.text(key, column));
}

void StagedRows::write(int key, int column)
{
    const QString text = box_.text(key, column);
    VremUpdate(staging_, box_.column(column).prefix, key, text);
    held_[{key, column}] = stagedNumber(text);
}

int StagedRows::writeShown()
{
    int written = 0;
    for (int key : box_.keys())
        for (int column : box_.valueColumns()) {
            const auto held = held_.find({key, column});
            if (held != held_.end() && held->second == stagedNumber(box_.text(key, column)))
                continue;
            write(key, column);
            ++written;
        }
    return written;
}

double StagedRows::heldSum(int column) const
{
    double sum = 0;
    for (const auto& [cell, value] : held_)
        if (cell.second == column)
            sum += value;
    return sum;
}

StagedEdits::StagedEdits(const StagingTable& staging, QStringView prefix)
    : staging_(staging), prefix_(prefix.toString())
{
}

void StagedEdits::add(int key, QLineEdit* edit) { edits_[key] = edit; }

void StagedEdits::show(int key, double value, int decimals)
{
    const auto edit = edits_.find(key);
    if (edit == edits_.end())
        return;
    const double scale = std::pow(10.0, decimals);
    edit->second->setText(floatToStr(std::round(value * scale) / scale));
    held_[key] = value;
}

void StagedEdits::write(int key)
{
    const auto edit = edits_.find(key);
    if (edit == edits_.end())
        return;
    const QString text = edit->second->text();
    VremUpdate(staging_, prefix_, key, text);
    held_[key] = stagedNumber(text);
}

void StagedEdits::write(const QLineEdit* edit)
{
    for (const auto& [key, e] : edits_)
        if (e == edit)
            write(key);
}

int StagedEdits::writeShown()
{
    int written = 0;
    for (const auto& [key, edit] : edits_) {
        const auto held = held_.find(key);
        if (held != held_.end() && held->second == stagedNumber(edit->text()))
            continue;
        write(key);
        ++written;
    }
    return written;
}

} // namespace vesk::forms
