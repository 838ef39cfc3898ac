// Procedures of the masters list: the masters of a branch, and the write
// of a master. The object card lists the same masters with a first entry
// for "no master".

#include "server/fuel/FuelFamilies.h"

#include "format/Errors.h"
#include "server/fuel/RowChecks.h"

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// The masters of a branch (every branch for 0), by name. @vid 0 is the
// masters list itself; @vid 1 is the object card's lookup, which starts
// with the entry "(не назначен)" of code 0 so that an object may have no
// master.
void usp_masters(ProcedureContext& c)
{
    const qint64 org = c.integer("@org").value_or(0);
    const bool lookup = c.integer("@vid").value_or(0) == 1;
    c.select(u"SELECT code, name FROM ("
             "SELECT 0 AS code, '(не назначен)' AS name, 0 AS k WHERE ?2 = 1 "
             "UNION ALL SELECT code, name, 1 AS k FROM masters WHERE ?1 = 0 OR org = ?1) "
             "ORDER BY k, name, code"_qs,
             {org, lookup ? 1 : 0}, {{u"code"_qs, FT::Integer}});
}

// Adds ('i'), renames ('u') or deletes ('d') a master of the branch @org.
// Refused (-1): an empty name, no branch, a name the branch already has, a
// master that is not there, a branch workstation (@punkt not 0) writing
// another branch's master, and the delete of a master an object names. An
// add returns the new code, a rename the master's code, a delete 0.
void usp_up_masters(ProcedureContext& c)
{
    const QString vid = c.text("@vid");
    const qint64 code = c.integer("@code").value_or(0);
    const qint64 punkt = c.integer("@punkt").value_or(0);
    auto refuse = [&c] { c.setReturn(-1); };
    if (vid == u"d") {
        if (!rowExists(c, u"SELECT 1 FROM masters WHERE code = ?1 AND (?2 = 0 OR org = ?2)"_qs, {code, punkt})
            || rowExists(c, u"SELECT 1 FROM storage WHERE master = ?"_qs, {code}))
            return refuse();
        c.db.run(u"DELETE FROM masters WHERE code = ?"_qs, {code});
        return;
    }
    if (vid != u"i" && vid != u"u")
        throw DatabaseError(u"usp_up_masters: @vid '%1' is none of 'i', 'u', 'd'."_qs.arg(vid));
    const QString name = c.text("@name").trimmed();
    const qint64 org = c.integer("@org").value_or(0);
    if (name.isEmpty() || org == 0 || (punkt != 0 && punkt != org)
        || !rowExists(c, u"SELECT 1 FROM org WHERE code = ?"_qs, {org})
        || nameTaken(c, u"SELECT name FROM masters WHERE org = ? AND code <> ?"_qs,
                     {org, vid == u"u" ? code : qint64(-1)}, name))
        return refuse();
    if (vid == u"i") {
        c.db.run(u"INSERT INTO masters (name, org) VALUES (?, ?)"_qs, {name, org});
        c.setReturn(int(c.db.lastInsertId()));
        return;
    }
    if (!rowExists(c, u"SELECT 1 FROM masters WHERE code = ? AND org = ?"_qs, {code, org}))
        return refuse();
    c.db.run(u"UPDATE masters SET name = ? WHERE code = ?"_qs, {name, code});
    c.setReturn(int(code));
}

} // namespace

void registerMastersProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_masters"_qs, {in("@org", FT::Integer), in("@vid", FT::Integer)}, Access::Read, usp_masters},
        {u"usp_up_masters"_qs,
         {in("@code", FT::Integer), in("@name", FT::Text, 150), in("@org", FT::Integer), in("@punkt", FT::Integer),
          in("@vid", FT::Text, 1)},
         Access::Write, usp_up_masters},
    });
}

} // namespace vesk::server::fuel
