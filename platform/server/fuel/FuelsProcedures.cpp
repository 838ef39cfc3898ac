// Procedures of the fuels list and card: the kinds of fuel, the fuels of a
// kind with their unit and conversion factors, the units, and the write of
// a fuel. Fuels are the same for every branch.

#include "server/fuel/FuelFamilies.h"

#include "format/Errors.h"
#include "server/fuel/RowChecks.h"

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

void usp_fuel_type(ProcedureContext& c) { c.select(u"SELECT code, name FROM fuel_type ORDER BY code"_qs, {}); }

// The fuels of a kind (every fuel for Null). `f_name` is the fuel's own
// name, as the card edits it; `name` is what lists show: the own name and,
// when the fuel has a unit, the unit after a comma.
void usp_fuel(ProcedureContext& c)
{
    const QVariant type = c.isNull("@type") ? QVariant() : QVariant(c.integer("@type").value());
    c.select(u"SELECT f.code, CASE WHEN e.name IS NULL THEN f.name ELSE f.name || ', ' || e.name END AS name, "
             "f.name AS f_name, f.ed AS code_ed, f.fuel_type AS code_type, f.tnt, f.tut "
             "FROM fuel f LEFT JOIN ed e ON e.code = f.ed "
             "WHERE ?1 IS NULL OR f.fuel_type = ?1 ORDER BY f.name, f.code"_qs,
             {type},
             {{u"code"_qs, FT::Integer}, {u"code_ed"_qs, FT::Integer}, {u"code_type"_qs, FT::Integer},
              {u"tnt"_qs, FT::Float}, {u"tut"_qs, FT::Float}});
}

void usp_ed(ProcedureContext& c) { c.select(u"SELECT code, name FROM ed ORDER BY code"_qs, {}); }

// Whether anything of the account names the fuel.
bool fuelInUse(ProcedureContext& c, qint64 fuel)
{
    return rowExists(c,
                  u"SELECT 1 WHERE EXISTS (SELECT 1 FROM storage_fuel WHERE fuel = ?1) "
                  "OR EXISTS (SELECT 1 FROM storage WHERE fuel = ?1) OR EXISTS (SELECT 1 FROM coming WHERE fuel = ?1) "
                  "OR EXISTS (SELECT 1 FROM expense WHERE fuel = ?1) "
                  "OR EXISTS (SELECT 1 FROM correction WHERE fuel = ?1) "
                  "OR EXISTS (SELECT 1 FROM counter WHERE fuel = ?1) OR EXISTS (SELECT 1 FROM planned WHERE fuel = ?1)"_qs,
                  {fuel});
}

// Adds ('i'), changes ('u') or deletes ('d') a fuel. Refused (-1): an empty
// name, a name another fuel of the kind already has, a unit or kind that
// does not exist, a fuel that is not there, and the delete of a fuel that
// any object, entry or limit names. An add returns the new fuel's code, a
// change the fuel's code, a delete 0.
void usp_up_fuel(ProcedureContext& c)
{
    const QString vid = c.text("@vid");
    const qint64 code = c.integer("@code").value_or(0);
    if (vid == u"d") {
        if (!rowExists(c, u"SELECT 1 FROM fuel WHERE code = ?"_qs, {code}) || fuelInUse(c, code)) {
            c.setReturn(-1);
            return;
        }
        c.db.run(u"DELETE FROM fuel WHERE code = ?"_qs, {code});
        return;
    }
    if (vid != u"i" && vid != u"u")
        throw DatabaseError(u"usp_up_fuel: @vid '%1' is none of 'i', 'u', 'd'."_qs.arg(vid));
    const QString name = c.text("@name").trimmed();
    const qint64 ed = c.integer("@ed").value_or(0);
    const qint64 type = c.integer("@type").value_or(0);
    const double tnt = c.number("@tnt").value_or(0);
    const double tut = c.number("@tut").value_or(0);
    const bool refusedWrite = name.isEmpty() || !rowExists(c, u"SELECT 1 FROM ed WHERE code = ?"_qs, {ed})
                              || !rowExists(c, u"SELECT 1 FROM fuel_type WHERE code = ?"_qs, {type})
                              || (vid == u"u" && !rowExists(c, u"SELECT 1 FROM fuel WHERE code = ?"_qs, {code}))
                              || nameTaken(c, u"SELECT name FROM fuel WHERE fuel_type = ? AND code <> ?"_qs,
                                           {type, vid == u"u" ? code : qint64(-1)}, name);
    if (refusedWrite) {
        c.setReturn(-1);
        return;
    }
    if (vid == u"i") {
        c.db.run(u"INSERT INTO fuel (name, fuel_type, ed, tnt, tut) VALUES (?, ?, ?, ?, ?)"_qs,
                 {name, type, ed, tnt, tut});
        c.setReturn(int(c.db.lastInsertId()));
    } else {
        c.db.run(u"UPDATE fuel SET name = ?, fuel_type = ?, ed = ?, tnt = ?, tut = ? WHERE code = ?"_qs,
                 {name, type, ed, tnt, tut, code});
        c.setReturn(int(code));
    }
}

} // namespace

void registerFuelsProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_fuel_type"_qs, {}, Access::Read, usp_fuel_type},
        {u"usp_fuel"_qs, {in("@type", FT::Integer)}, Access::Read, usp_fuel},
        {u"usp_ed"_qs, {}, Access::Read, usp_ed},
        {u"usp_up_fuel"_qs,
         {in("@code", FT::Integer), in("@name", FT::Text, 150), in("@ed", FT::Integer), in("@type", FT::Integer),
          in("@tnt", FT::Float), in("@tut", FT::Float), in("@vid", FT::Text, 1)},
         Access::Write, usp_up_fuel},
    });
}

} // namespace vesk::server::fuel
