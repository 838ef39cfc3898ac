// Procedures of the row order dialog: the overview's rows of a branch with
// their order numbers and visibility (storage_fuel), the moves and the
// renumbering, and the write of one edited row.

#include "format/Errors.h"
#include "server/fuel/FuelFamilies.h"

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// The overview groups its rows by settlement (its totals follow each
// settlement's rows): the settlements in the order of their smallest row
// number, the rows of each by number. The dialog lists and renumbers the
// rows in the same order, so what it shows is what the overview shows.
const QString kCityFirst = u"(SELECT MIN(sf2.sort) FROM storage_fuel sf2 JOIN storage s2 ON s2.code = sf2.storage "
                           "WHERE s2.org = s.org AND s2.city = s.city AND s2.active = 1)"_qs;

// The branch's overview rows with their order numbers and visibility.
void usp_sort(ProcedureContext& c)
{
    c.select(u"SELECT sf.sort, ci.name AS city, s.name, f.name AS fuel, sf.visible, "
             "sf.storage AS code_storage, sf.fuel AS code_fuel "
             "FROM storage_fuel sf JOIN storage s ON s.code = sf.storage "
             "JOIN city ci ON ci.code = s.city JOIN fuel f ON f.code = sf.fuel "
             "WHERE s.active = 1 AND (?1 = 0 OR s.org = ?1) "
             "ORDER BY s.org, "_qs + kCityFirst + u", s.city, sf.sort, s.name, f.name"_qs,
             {c.integer("@org").value_or(0)}, {{u"code_storage"_qs, FT::Integer}, {u"code_fuel"_qs, FT::Integer}});
}

// The overview's row order of a branch (the rows of usp_sort: active
// objects and their fuels). @vid "v": the row numbered @sort moves up, so
// the rows numbered @sort - 1 take @sort; "d": it moves down, the rows
// numbered @sort + 1 take @sort. The client then writes the moved row's new
// number itself (usp_up_sort_row). "u": every row is numbered 1, 2, ... in
// the order the list shows (number, object, fuel), each branch on its own
// when @org is 0. Moves need a branch: with @org 0 they change nothing.
void usp_up_sort(ProcedureContext& c)
{
    const qint64 org = c.integer("@org").value_or(0);
    const qint64 sort = c.integer("@sort").value_or(0);
    const QString vid = c.text("@vid");
    const QString branchRows = u"storage IN (SELECT code FROM storage WHERE org = ?2 AND active = 1)"_qs;
    if (vid == u"v" || vid == u"d") {
        if (org == 0)
            return;
        Statement st = c.sql(u"UPDATE storage_fuel SET sort = ?1 WHERE sort = ?3 AND "_qs + branchRows);
        st.bindAll({sort, org, vid == u"v" ? sort - 1 : sort + 1});
        st.run();
    } else if (vid == u"u") {
        Statement st = c.sql(u"WITH numbered AS (SELECT sf.storage, sf.fuel, ROW_NUMBER() OVER ("
                             "PARTITION BY s.org ORDER BY "_qs + kCityFirst + u", s.city, sf.sort, s.name, f.name) AS n "
                             "FROM storage_fuel sf JOIN storage s ON s.code = sf.storage "
                             "JOIN fuel f ON f.code = sf.fuel WHERE s.active = 1 AND (?1 = 0 OR s.org = ?1)) "
                             "UPDATE storage_fuel SET sort = numbered.n FROM numbered "
                             "WHERE storage_fuel.storage = numbered.storage AND storage_fuel.fuel = numbered.fuel"_qs);
        st.bind(1, org);
        st.run();
    } else {
        throw DatabaseError(u"usp_up_sort: @vid '%1' is none of 'v', 'd', 'u'."_qs.arg(vid));
    }
}

// Writes back one row of usp_sort as the order dialog edited it: its number
// and whether the overview shows it. The row must belong to the branch @org
// (any branch for 0). A viewer operator is refused (-1).
void usp_up_sort_row(ProcedureContext& c)
{
    const qint64 org = c.integer("@org").value_or(0);
    const qint64 storage = c.requireInteger("@storage");
    const qint64 fuel = c.requireInteger("@fuel");
    Statement st = c.sql(u"UPDATE storage_fuel SET sort = ?1, visible = ?2 WHERE storage = ?3 AND fuel = ?4 "
                         "AND (?5 = 0 OR storage IN (SELECT code FROM storage WHERE org = ?5))"_qs);
    st.bindAll(
        {c.integer("@sort").value_or(0), c.integer("@visible").value_or(0) != 0 ? 1 : 0, storage, fuel, org});
    st.run();
    if (c.db.changes() == 0)
        throw DatabaseError(u"usp_up_sort_row: branch %1 has no object %2 with fuel %3."_qs.arg(
            QString::number(org), QString::number(storage), QString::number(fuel)));
}

} // namespace

void registerRowOrderProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_sort"_qs, {in("@org", FT::Integer)}, Access::Read, usp_sort},
        {u"usp_up_sort"_qs, {in("@org", FT::Integer), in("@sort", FT::Integer), in("@vid", FT::Text, 1)},
         Access::Write, usp_up_sort},
        {u"usp_up_sort_row"_qs,
         {in("@org", FT::Integer), in("@storage", FT::Integer), in("@fuel", FT::Integer), in("@sort", FT::Integer),
          in("@visible", FT::Integer), in("@user", FT::Integer)},
         Access::Write, usp_up_sort_row},
    });
}

} // namespace vesk::server::fuel
