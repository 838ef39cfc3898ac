// Procedures of the delivery card: the write of one movement of fuel from a
// source object to a destination object.

#include "format/Clock.h"
#include "server/fuel/EntryRules.h"
#include "server/fuel/FuelFamilies.h"

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// Writes one movement. @vid "i" adds it; "u" changes the quantity of a
// movement, "d" deletes it. The movement of "u" and "d" is the one whose
// @code is given, and it must still be of the source, destination, fuel and
// date-time (to the second) sent: two movements may share all four (two
// entries of the same second), so only the code tells them apart. Without a
// code it is the movement with those four, the one entered last when several
// match. A source that is empty or 0 is a delivery from outside (stored empty).
//
// Refused (-1, nothing written): a negative quantity; a destination, or a
// source, that does not keep the fuel; "u" or "d" with no such movement (the
// code of none, or of one of other objects, fuel or date-time); any other
// @vid. A viewer operator is refused by the server before this runs.
void usp_insert_coming(ProcedureContext& c)
{
    const QVariant source = c.integer("@storage_out").value_or(0) == 0 ? QVariant() : c.raw("@storage_out");
    const QVariant destination = c.raw("@storage_in");
    const QVariant fuel = c.raw("@fuel");
    const QDateTime when = c.requireDateTime("@data");
    const double value = c.number("@value").value_or(0);
    const QString vid = c.text("@vid");
    const QVariant user = c.raw("@user");
    if (value < 0 || !keepsFuel(c.db, destination, fuel) || (!source.isNull() && !keepsFuel(c.db, source, fuel))) {
        c.setReturn(-1);
        return;
    }
    if (vid == u"i") {
        Statement st = c.sql(u"INSERT INTO coming (storage_out, storage_in, fuel, data, value, user, entered) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"_qs);
        st.bindAll({source, destination, fuel, when, value, user, entryTime()});
        st.run();
        return;
    }
    if (vid != u"u" && vid != u"d") {
        c.setReturn(-1);
        return;
    }
    const std::optional<qint64> given = c.integer("@code");
    Statement find = given ? c.sql(u"SELECT code FROM coming WHERE code = ? AND storage_out IS ? AND storage_in = ? "
                                   "AND fuel = ? AND data = ?"_qs)
                           : c.sql(u"SELECT MAX(code) FROM coming WHERE storage_out IS ? AND storage_in = ? "
                                   "AND fuel = ? AND data = ?"_qs);
    if (given)
        find.bindAll({*given, source, destination, fuel, when});
    else
        find.bindAll({source, destination, fuel, when});
    if (!find.step() || find.isNull(0)) {
        c.setReturn(-1);
        return;
    }
    const qint64 code = find.integer(0);
    if (vid == u"u") {
        Statement st = c.sql(u"UPDATE coming SET value = ?, user = ?, entered = ? WHERE code = ?"_qs);
        st.bindAll({value, user, entryTime(), code});
        st.run();
    } else {
        Statement st = c.sql(u"DELETE FROM coming WHERE code = ?"_qs);
        st.bindAll({code});
        st.run();
    }
}

} // namespace

void registerComingProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_insert_coming"_qs,
         {in("@storage_out", FT::Integer), in("@storage_in", FT::Integer), in("@fuel", FT::Integer),
          in("@data", FT::Text, 20), in("@value", FT::Text, 50), in("@vid", FT::Text, 1), in("@user", FT::Integer),
          in("@code", FT::Integer)},
         Access::Write, usp_insert_coming},
    });
}

} // namespace vesk::server::fuel
