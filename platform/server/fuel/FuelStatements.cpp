// Statements of the fuel subsystem that the client sends as text: the entry
// forms' writes into the operator's own staging rows (VremUpdate) and their
// totals (VremTotals), and the limits import's emptying of the operator's
// staging rows and its matches added and removed one by one. Each names its
// operator, which must be the one signed in.

#include "server/Statements.h"

namespace vesk::server {

void registerFuelStatements(StatementTable& t)
{
    const QString user = u"user"_qs;
    t.add({u"UPDATE vrem_expense SET value = :value WHERE code_operator = :user AND indx = :key"_qs, Access::Write,
           user, {}});
    t.add({u"SELECT TOTAL(balance) AS balance, TOTAL(value) AS value FROM vrem_expense WHERE code_operator = :user"_qs,
           Access::Read, user, {}});
    for (const char* column : {"value", "t", "pressure"})
        t.add({u"UPDATE vrem_counter SET %1 = :value WHERE code_operator = :user AND indx = :key"_qs.arg(
                   QLatin1String(column)),
               Access::Write, user, {}});
    // The report filter (fuel/fmFilter.cpp): its kinds with their marks, the
    // operator's chosen values, and the value lists a kind names.
    t.add({u"SELECT f.code, f.name, f.query, CASE WHEN EXISTS (SELECT 1 FROM vrem_filter v WHERE v.code = f.code "
           "AND v.otch = f.otch AND v.kod_operator = :user) THEN 1 ELSE 0 END AS chek FROM spr_filter f "
           "WHERE f.otch = :otch ORDER BY f.code"_qs,
           Access::Read, user, {}});
    t.add({u"SELECT code FROM vrem_filter WHERE code = :code AND kod_operator = :user AND name = :value "
           "AND otch = :otch"_qs,
           Access::Read, user, {}});
    t.add({u"SELECT code FROM vrem_filter WHERE code = :code AND otch = :otch AND kod_operator = :user"_qs,
           Access::Read, user, {}});
    t.add({u"INSERT INTO vrem_filter (code, name, otch, kod_operator) SELECT :code, :name, :otch, :user "
           "WHERE NOT EXISTS (SELECT 1 FROM vrem_filter WHERE code = :code AND name = :name AND otch = :otch "
           "AND kod_operator = :user)"_qs,
           Access::Write, user, {}});
    t.add({u"DELETE FROM vrem_filter WHERE code = :code AND name = :name AND otch = :otch AND kod_operator = :user"_qs,
           Access::Write, user, {}});
    t.add({u"DELETE FROM vrem_filter WHERE kod_operator = :user AND otch = :otch"_qs, Access::Write, user, {}});
    for (const char* list : {"SELECT name FROM org WHERE code <> 0 ORDER BY code",
                             "SELECT name FROM city ORDER BY name, code",
                             "SELECT name FROM fuel_type ORDER BY code",
                             "SELECT name FROM fuel ORDER BY name, code",
                             "SELECT name FROM storage_type ORDER BY code"})
        t.add({QString::fromLatin1(list), Access::Read, {}, {}});
    t.add({u"UPDATE vrem_planned SET value = :value WHERE code_operator = :user AND mes = :key"_qs, Access::Write,
           user, {}});
    t.add({u"DELETE FROM vrem_excel WHERE code_operator = :user"_qs, Access::Write, user, {}});
    t.add({u"DELETE FROM vrem_chekExcel WHERE code_operator = :user"_qs, Access::Write, user, {}});
    t.add({u"INSERT INTO vrem_chekExcel (code, name_old, num_old, name_new, num_new, code_operator, storage) "
           "VALUES (:code, :name_old, :num_old, :name_new, :num_new, :user, :storage)"_qs,
           Access::Write, user, {}});
    t.add({u"DELETE FROM vrem_chekExcel WHERE code_operator = :user AND indx = :key"_qs, Access::Write, user, {}});
}

} // namespace vesk::server
