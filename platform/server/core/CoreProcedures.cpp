// Procedures of the application core: sign-in, branches, settings, version,
// the overview's row order, the loading information.

#include "format/Errors.h"
#include "server/Catalogue.h"
#include "server/Procedure.h"

#include <QDateTime>

namespace vesk::server {

using FT = FieldType;

void registerCoreProcedures(ProcedureTable& t)
{
    t.add({u"usp_role"_qs, {}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT kod, name FROM role ORDER BY kod"_qs, {});
           }});

    // The operators of a branch in a role. The password never leaves the server.
    t.add({u"usp_users"_qs, {in("@org", FT::Integer), in("@role", FT::Integer)}, Access::Read,
           [](ProcedureContext& c) {
               c.select(u"SELECT kod, name FROM users WHERE org = ? AND role = ? AND active = 1 "
                        "ORDER BY name, kod"_qs,
                        {c.integer("@org").value_or(0), c.integer("@role").value_or(0)});
           }});

    // Returns 1 when the typed text is the operator's password exactly, else 0.
    t.add({u"usp_check_pass"_qs, {in("@kod", FT::Integer), in("@pass", FT::Text, 10)}, Access::Read,
           [](ProcedureContext& c) {
               const auto kod = c.integer("@kod");
               if (!kod || c.isNull("@pass")) {
                   c.setReturn(0);
                   return;
               }
               Statement st = c.sql(u"SELECT pass_hash FROM users WHERE kod = ? AND active = 1"_qs);
               st.bind(1, *kod);
               c.setReturn(st.step() && verifyPassword(st.text(0), c.text("@pass")) ? 1 : 0);
           }});

    // Branches a workstation may see: the head office (0) sees itself and
    // every branch, a branch sees itself.
    t.add({u"usp_org"_qs, {in("@org", FT::Integer)}, Access::Read, [](ProcedureContext& c) {
               const qint64 org = c.integer("@org").value_or(0);
               c.select(u"SELECT code, name, full_name FROM org WHERE ? = 0 OR code = ? ORDER BY code"_qs,
                        {org, org});
           }});

    t.add({u"usp_ver"_qs, {}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT data, phone_fuel, phone_ts, phone FROM version WHERE id = 1"_qs, {});
           }});

    t.add({u"usp_ispolnitel"_qs, {}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT dir, inj, buh, eko, isp, tel, email, por1, por2, por3, fuel1, fuel2, "
                        "CAST(tab AS TEXT) AS tab, CAST(tip AS TEXT) AS tip, CAST(region AS TEXT) AS region, "
                        "CAST(post_mes AS TEXT) AS post_mes, CAST(den AS TEXT) AS den, "
                        "CAST(ost AS TEXT) AS ost, CAST(zone AS TEXT) AS zone "
                        "FROM ispolnitel WHERE id = 1"_qs,
                        {},
                        {{u"tab"_qs, FT::Text}, {u"tip"_qs, FT::Text}, {u"region"_qs, FT::Text},
                         {u"post_mes"_qs, FT::Text}, {u"den"_qs, FT::Text}, {u"ost"_qs, FT::Text},
                         {u"zone"_qs, FT::Text}});
           }});

    t.add({u"usp_up_ispolnitel"_qs,
           {in("@dir", FT::Text, 100), in("@inj", FT::Text, 100), in("@buh", FT::Text, 100),
            in("@eko", FT::Text, 100), in("@isp", FT::Text, 100), in("@tel", FT::Text, 50),
            in("@email", FT::Text, 100), in("@por1", FT::Text, 20), in("@por2", FT::Text, 20),
            in("@por3", FT::Text, 20), in("@fuel1", FT::Text, 100), in("@fuel2", FT::Text, 100),
            in("@tab", FT::Integer), in("@tip", FT::Integer), in("@region", FT::Integer),
            in("@post_mes", FT::Integer), in("@den", FT::Integer), in("@ost", FT::Integer),
            in("@zone", FT::Integer)},
           Access::Write, [](ProcedureContext& c) {
               Statement st = c.sql(u"UPDATE ispolnitel SET dir = ?, inj = ?, buh = ?, eko = ?, isp = ?, "
                                    "tel = ?, email = ?, por1 = ?, por2 = ?, por3 = ?, fuel1 = ?, fuel2 = ?, "
                                    "tab = ?, tip = ?, region = ?, post_mes = ?, den = ?, ost = ?, zone = ? "
                                    "WHERE id = 1"_qs);
               st.bindAll({c.text("@dir"), c.text("@inj"), c.text("@buh"), c.text("@eko"), c.text("@isp"),
                           c.text("@tel"), c.text("@email"), c.text("@por1"), c.text("@por2"),
                           c.text("@por3"), c.text("@fuel1"), c.text("@fuel2"),
                           c.integer("@tab").value_or(0), c.integer("@tip").value_or(0),
                           c.integer("@region").value_or(0), c.integer("@post_mes").value_or(0),
                           c.integer("@den").value_or(0), c.integer("@ost").value_or(0),
                           c.integer("@zone").value_or(0)});
               st.run();
           }});
    // The overview's row order of a branch (the rows of usp_sort: active
    // objects and their fuels). @vid "v": the row numbered @sort moves up,
    // so the rows numbered @sort - 1 take @sort; "d": it moves down, the rows
    // numbered @sort + 1 take @sort. The client then writes the moved row's
    // new number itself (usp_up_sort_row). "u": every row is numbered 1, 2, ...
    // in the order the list shows (number, object, fuel), each branch on its
    // own when @org is 0. Moves need a branch: with @org 0 they change nothing.
    t.add({u"usp_up_sort"_qs, {in("@org", FT::Integer), in("@sort", FT::Integer), in("@vid", FT::Text, 1)},
           Access::Write, [](ProcedureContext& c) {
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
                   Statement st = c.sql(
                       u"WITH numbered AS (SELECT sf.storage, sf.fuel, ROW_NUMBER() OVER ("
                       "PARTITION BY s.org ORDER BY sf.sort, s.name, f.name) AS n "
                       "FROM storage_fuel sf JOIN storage s ON s.code = sf.storage "
                       "JOIN fuel f ON f.code = sf.fuel WHERE s.active = 1 AND (?1 = 0 OR s.org = ?1)) "
                       "UPDATE storage_fuel SET sort = numbered.n FROM numbered "
                       "WHERE storage_fuel.storage = numbered.storage AND storage_fuel.fuel = numbered.fuel"_qs);
                   st.bind(1, org);
                   st.run();
               } else {
                   throw DatabaseError(u"usp_up_sort: @vid '%1' is none of 'v', 'd', 'u'."_qs.arg(vid));
               }
           }});

    // Writes back one row of usp_sort as the order dialog edited it: its
    // number and whether the overview shows it. The row must belong to the
    // branch @org (any branch for 0). A viewer operator is refused (-1).
    t.add({u"usp_up_sort_row"_qs,
           {in("@org", FT::Integer), in("@storage", FT::Integer), in("@fuel", FT::Integer), in("@sort", FT::Integer),
            in("@visible", FT::Integer), in("@user", FT::Integer)},
           Access::Write, [](ProcedureContext& c) {
               const qint64 org = c.integer("@org").value_or(0);
               const qint64 storage = c.requireInteger("@storage");
               const qint64 fuel = c.requireInteger("@fuel");
               Statement st = c.sql(u"UPDATE storage_fuel SET sort = ?1, visible = ?2 WHERE storage = ?3 AND fuel = ?4 "
                                    "AND (?5 = 0 OR storage IN (SELECT code FROM storage WHERE org = ?5))"_qs);
               st.bindAll({c.integer("@sort").value_or(0), c.integer("@visible").value_or(0) != 0 ? 1 : 0, storage,
                           fuel, org});
               st.run();
               if (c.db.changes() == 0)
                   throw DatabaseError(u"usp_up_sort_row: branch %1 has no object %2 with fuel %3."_qs.arg(
                       QString::number(org), QString::number(storage), QString::number(fuel)));
           }});

    // Every branch with its last load into this database and last unload.
    t.add({u"usp_data"_qs, {}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT code, name, data_in, data_out FROM org WHERE code <> 0 ORDER BY code"_qs, {});
           }});

    // The import of a branch's data. On a central server the branch's
    // unloaded data is taken in here; the embedded server keeps one
    // database and has no branch unloads to take in, so it stands in for the
    // import: it checks that the branch exists and records the load time in
    // the branch's data_in (which the client stamps once more after the call).
    t.add({u"usp_import_data"_qs, {in("@org", FT::Integer)}, Access::Write, [](ProcedureContext& c) {
               const qint64 org = c.requireInteger("@org");
               Statement st = c.sql(u"UPDATE org SET data_in = ? WHERE code = ? AND code <> 0"_qs);
               st.bindAll({toStoredDateTime(QDateTime::currentDateTime()), org});
               st.run();
               if (c.db.changes() == 0)
                   throw DatabaseError(u"usp_import_data: branch %1 does not exist."_qs.arg(QString::number(org)));
           }});
}

} // namespace vesk::server
