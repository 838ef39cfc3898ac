// Procedures of the objects list and card: the objects of a branch with
// everything the card shows, the kinds of object, and the write of an
// object.

#include "server/fuel/FuelFamilies.h"

#include "format/Errors.h"
#include "server/fuel/RowChecks.h"

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// The objects of a branch (every branch for 0) by region, settlement and
// name. `full_name` is the name as the limits card lists objects (the same
// as usp_storage gives); `active` is "Да" or "Нет".
void usp_storage_obj(ProcedureContext& c)
{
    c.select(u"SELECT s.code, s.type AS code_type, t.name AS name_type, s.name, "
             "s.name AS full_name, s.num, ci.region AS code_region, r.name AS region, "
             "s.city AS code_city, ci.name AS city, f.fuel_type AS code_fuel_type, s.fuel AS code_fuel, "
             "f.name AS fuel, s.ed AS code_ed, s.master AS code_master, s.zone, "
             "CASE WHEN s.active = 1 THEN 'Да' ELSE 'Нет' END AS active "
             "FROM storage s JOIN storage_type t ON t.code = s.type JOIN city ci ON ci.code = s.city "
             "LEFT JOIN region r ON r.code = ci.region LEFT JOIN fuel f ON f.code = s.fuel "
             "WHERE ?1 = 0 OR s.org = ?1 ORDER BY r.name, ci.name, s.name, s.code"_qs,
             {c.integer("@org").value_or(0)},
             {{u"code"_qs, FT::Integer}, {u"code_type"_qs, FT::Integer}, {u"code_region"_qs, FT::Integer},
              {u"code_city"_qs, FT::Integer}, {u"code_fuel_type"_qs, FT::Integer}, {u"code_fuel"_qs, FT::Integer},
              {u"code_ed"_qs, FT::Integer}, {u"code_master"_qs, FT::Integer}, {u"zone"_qs, FT::Float}});
}

void usp_storage_type(ProcedureContext& c)
{
    c.select(u"SELECT code, name FROM storage_type ORDER BY code"_qs, {});
}

// Whether anything of the account names the object.
bool objectInUse(ProcedureContext& c, qint64 object)
{
    return rowExists(c,
                     u"SELECT 1 WHERE EXISTS (SELECT 1 FROM coming WHERE storage_in = ?1 OR storage_out = ?1) "
                     "OR EXISTS (SELECT 1 FROM expense WHERE storage = ?1) "
                     "OR EXISTS (SELECT 1 FROM correction WHERE storage = ?1) "
                     "OR EXISTS (SELECT 1 FROM counter WHERE storage = ?1) "
                     "OR EXISTS (SELECT 1 FROM planned WHERE storage = ?1)"_qs,
                     {object});
}

// Whether anything of the account names the object with that fuel.
bool objectFuelInUse(ProcedureContext& c, qint64 object, qint64 fuel)
{
    return rowExists(c,
                     u"SELECT 1 WHERE EXISTS (SELECT 1 FROM coming WHERE (storage_in = ?1 OR storage_out = ?1) "
                     "AND fuel = ?2) OR EXISTS (SELECT 1 FROM expense WHERE storage = ?1 AND fuel = ?2) "
                     "OR EXISTS (SELECT 1 FROM correction WHERE storage = ?1 AND fuel = ?2) "
                     "OR EXISTS (SELECT 1 FROM counter WHERE storage = ?1 AND fuel = ?2) "
                     "OR EXISTS (SELECT 1 FROM planned WHERE storage = ?1 AND fuel = ?2)"_qs,
                     {object, fuel});
}

// The object keeps its fuel among its fuels (the overview's rows), last in
// the branch's order when it is new there.
void keepFuel(ProcedureContext& c, qint64 object, qint64 org, qint64 fuel)
{
    c.db.run(u"INSERT INTO storage_fuel (storage, fuel, sort) SELECT ?1, ?3, "
             "COALESCE((SELECT MAX(sf.sort) FROM storage_fuel sf JOIN storage s ON s.code = sf.storage "
             "WHERE s.org = ?2), 0) + 1 WHERE NOT EXISTS (SELECT 1 FROM storage_fuel WHERE storage = ?1 AND fuel = ?3)"_qs,
             {object, org, fuel});
}

struct ObjectRecord {
    QString name, num;
    QVariant type, city, fuelType, fuel, ed, master;
    qint64 org = 0;
    double zone = 0;
    bool active = true;
};

QVariant keyOrNull(const ProcedureContext& c, const char* name, bool zeroIsNone)
{
    const auto v = c.integer(name);
    if (!v || (zeroIsNone && *v == 0))
        return {};
    return *v;
}

// The values are sound: a name, a branch, an existing kind and settlement,
// an existing fuel of the kind, an existing unit and, when one is named, a
// master of the branch.
bool soundRecord(ProcedureContext& c, const ObjectRecord& r)
{
    if (r.name.isEmpty() || r.org == 0 || r.type.isNull() || r.city.isNull() || r.fuel.isNull() || r.ed.isNull())
        return false;
    return rowExists(c, u"SELECT 1 FROM org WHERE code = ?"_qs, {r.org})
           && rowExists(c, u"SELECT 1 FROM storage_type WHERE code = ?"_qs, {r.type})
           && rowExists(c, u"SELECT 1 FROM city WHERE code = ?"_qs, {r.city})
           && rowExists(c, u"SELECT 1 FROM fuel WHERE code = ?1 AND (?2 IS NULL OR fuel_type = ?2)"_qs,
                        {r.fuel, r.fuelType})
           && rowExists(c, u"SELECT 1 FROM ed WHERE code = ?"_qs, {r.ed})
           && (r.master.isNull()
               || rowExists(c, u"SELECT 1 FROM masters WHERE code = ? AND org = ?"_qs, {r.master, r.org}));
}

// Another object of the branch with the same kind, settlement and name, or
// with the same identification code.
bool duplicate(ProcedureContext& c, const ObjectRecord& r, qint64 self)
{
    return nameTaken(c, u"SELECT name FROM storage WHERE org = ? AND type = ? AND city = ? AND code <> ?"_qs,
                     {r.org, r.type, r.city, self}, r.name)
           || (!r.num.isEmpty()
               && nameTaken(c, u"SELECT num FROM storage WHERE org = ? AND code <> ?"_qs, {r.org, self}, r.num));
}

// Adds ('i'), changes ('u') or deletes ('d') an object. An add returns the
// new object's code, a change the object's code, a delete 0; a refusal -1.
//
// An add is refused for values that are not sound (see soundRecord) and
// for a duplicate (see duplicate); a change likewise, and for an object
// that is not there. A branch workstation (@punkt not 0) neither adds nor
// deletes, and its change keeps everything but the master, the unit and
// the dead zone, of its own branch's objects only. A delete is refused for
// an object that any movement, entry, reading or limit names.
//
// The object's fuel is kept among its fuels (storage_fuel, the overview's
// rows). When a change gives it another fuel, the old one stays among its
// fuels while anything names the object with it, and goes otherwise.
void usp_up_storage(ProcedureContext& c)
{
    const QString vid = c.text("@vid");
    const qint64 code = c.integer("@code").value_or(0);
    const qint64 punkt = c.integer("@punkt").value_or(0);
    auto refuse = [&c] { c.setReturn(-1); };
    if (vid != u"i" && vid != u"u" && vid != u"d")
        throw DatabaseError(u"usp_up_storage: @vid '%1' is none of 'i', 'u', 'd'."_qs.arg(vid));

    qint64 oldOrg = 0;
    QVariant oldFuel;
    if (vid != u"i") {
        Statement st = c.sql(u"SELECT org, fuel FROM storage WHERE code = ?"_qs);
        st.bind(1, code);
        if (!st.step())
            return refuse();
        oldOrg = st.integer(0);
        oldFuel = st.value(1);
    }
    if (vid == u"d") {
        if (punkt != 0 || objectInUse(c, code))
            return refuse();
        c.db.run(u"DELETE FROM storage_fuel WHERE storage = ?"_qs, {code});
        c.db.run(u"DELETE FROM storage WHERE code = ?"_qs, {code});
        return;
    }

    ObjectRecord r;
    r.name = c.text("@name").trimmed();
    r.num = c.text("@num").trimmed();
    r.type = keyOrNull(c, "@type", false);
    r.org = c.integer("@org").value_or(0);
    r.city = keyOrNull(c, "@city", false);
    r.fuelType = keyOrNull(c, "@fuel_type", false);
    r.fuel = keyOrNull(c, "@fuel", false);
    r.ed = keyOrNull(c, "@code_ed", false);
    r.master = keyOrNull(c, "@master", true);
    r.zone = c.number("@zone").value_or(0);
    r.active = c.integer("@active").value_or(0) != 0;

    if (vid == u"i") {
        if (punkt != 0 || !soundRecord(c, r) || duplicate(c, r, -1))
            return refuse();
        c.db.run(u"INSERT INTO storage (name, num, org, city, type, fuel, ed, master, zone, active) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs,
                 {r.name, r.num, r.org, r.city, r.type, r.fuel, r.ed, r.master, r.zone, r.active ? 1 : 0});
        const qint64 added = c.db.lastInsertId();
        keepFuel(c, added, r.org, r.fuel.toLongLong());
        c.setReturn(int(added));
        return;
    }

    if (punkt != 0) {
        // A branch changes only the master, the unit and the dead zone of its own objects.
        if (oldOrg != punkt || r.ed.isNull() || !rowExists(c, u"SELECT 1 FROM ed WHERE code = ?"_qs, {r.ed})
            || (!r.master.isNull()
                && !rowExists(c, u"SELECT 1 FROM masters WHERE code = ? AND org = ?"_qs, {r.master, oldOrg})))
            return refuse();
        c.db.run(u"UPDATE storage SET master = ?, ed = ?, zone = ? WHERE code = ?"_qs,
                 {r.master, r.ed, r.zone, code});
        c.setReturn(int(code));
        return;
    }
    if (!soundRecord(c, r) || duplicate(c, r, code))
        return refuse();
    c.db.run(u"UPDATE storage SET name = ?, num = ?, org = ?, city = ?, type = ?, fuel = ?, ed = ?, master = ?, "
             "zone = ?, active = ? WHERE code = ?"_qs,
             {r.name, r.num, r.org, r.city, r.type, r.fuel, r.ed, r.master, r.zone, r.active ? 1 : 0, code});
    const qint64 fuel = r.fuel.toLongLong();
    if (!oldFuel.isNull() && oldFuel.toLongLong() != fuel && !objectFuelInUse(c, code, oldFuel.toLongLong()))
        c.db.run(u"DELETE FROM storage_fuel WHERE storage = ? AND fuel = ?"_qs, {code, oldFuel});
    keepFuel(c, code, r.org, fuel);
    c.setReturn(int(code));
}

} // namespace

void registerObjectsProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_storage_obj"_qs, {in("@org", FT::Integer)}, Access::Read, usp_storage_obj},
        {u"usp_storage_type"_qs, {}, Access::Read, usp_storage_type},
        {u"usp_up_storage"_qs,
         {in("@code", FT::Integer), in("@name", FT::Text, 150), in("@num", FT::Text, 50), in("@type", FT::Integer),
          in("@org", FT::Integer), in("@city", FT::Integer), in("@fuel_type", FT::Integer), in("@fuel", FT::Integer),
          in("@punkt", FT::Integer), in("@active", FT::Integer), in("@zone", FT::Float),
          in("@code_ed", FT::Integer), in("@vid", FT::Text, 1), in("@master", FT::Integer)},
         Access::Write, usp_up_storage},
    });
}

} // namespace vesk::server::fuel
