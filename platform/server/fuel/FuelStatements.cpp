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
