// Procedures of the entry log: how many entries each operator made on each
// day of a period, for deliveries and transfers, consumption and corrections.
//
// An entry is one row of `coming`, `expense` or `correction` as an operator
// wrote it: it counts on the day it was entered (`entered`, not the day it
// is for), for the operator who entered it (`user`) and for the branch of its
// object (a movement's destination). A row that is changed later counts once,
// on the day of its last write. Rows with no entry time (none are written
// so) are not counted. @org 0 (the head office) counts every branch.

#include "server/fuel/FuelFamilies.h"

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// The rows of one table: `table` its name, `object` its column naming the object.
void countEntries(ProcedureContext& c, const char* table, const char* object)
{
    const QString sql =
        u"SELECT u.name AS operator, substr(t.entered, 1, 10) || ' 00:00:00' AS data, COUNT(*) AS kol_zapis, "
        "o.name AS filial FROM %1 t JOIN storage s ON s.code = t.%2 JOIN org o ON o.code = s.org "
        "LEFT JOIN users u ON u.kod = t.user "
        "WHERE t.entered >= ?1 AND t.entered <= ?2 AND (?3 = 0 OR s.org = ?3) "
        "GROUP BY t.user, substr(t.entered, 1, 10), s.org ORDER BY data, operator, filial"_qs.arg(
            QLatin1String(table), QLatin1String(object));
    c.select(sql, {c.requireDateTime("@data_s"), c.requireDateTime("@data_po"), c.integer("@org").value_or(0)},
             {{u"data"_qs, FT::DateTime}, {u"kol_zapis"_qs, FT::Integer}});
}

void usp_kolComing(ProcedureContext& c) { countEntries(c, "coming", "storage_in"); }
void usp_kolExpense(ProcedureContext& c) { countEntries(c, "expense", "storage"); }
void usp_kolCorrection(ProcedureContext& c) { countEntries(c, "correction", "storage"); }

} // namespace

void registerEntryLogProcedures(ProcedureTable& t)
{
    const std::vector<ParamDecl> params{in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20),
                                        in("@org", FT::Integer)};
    t.add({
        {u"usp_kolComing"_qs, params, Access::Read, usp_kolComing},
        {u"usp_kolExpense"_qs, params, Access::Read, usp_kolExpense},
        {u"usp_kolCorrection"_qs, params, Access::Read, usp_kolCorrection},
    });
}

} // namespace vesk::server::fuel
