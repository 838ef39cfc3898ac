// Procedures of the correction card: the kinds of correction, their
// reasons, and the write of one correction.

#include "format/Clock.h"
#include "server/fuel/EntryRules.h"
#include "server/fuel/FuelFamilies.h"

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

void usp_correction_type(ProcedureContext& c)
{
    c.select(u"SELECT code, name FROM correction_type ORDER BY code"_qs, {});
}

// The reasons of a kind of correction, those of every kind included; the
// reason in words (5) comes last.
void usp_correction(ProcedureContext& c)
{
    c.select(u"SELECT code, name FROM correction_reason WHERE type = ? OR type IS NULL "
             "ORDER BY code = 5, code"_qs,
             {c.raw("@type")});
}

// Records a signed correction of one component (@type 1 opening stock,
// 2 deliveries, 3 consumption, 4 transfers) of an object's fuel on the
// calendar day of @data, with its reason @txt. Refused (-1, nothing
// written): a type outside 1 to 4, a fuel that is not of @fuel_type, an
// object that does not keep the fuel, an empty reason.
void usp_insert_correction(ProcedureContext& c)
{
    const qint64 type = c.integer("@type").value_or(0);
    const QVariant storage = c.raw("@storage");
    const QVariant fuel = c.raw("@fuel");
    const QDateTime day = dayOf(c.requireDateTime("@data"));
    const double value = c.number("@value").value_or(0);
    const QString reason = c.text("@txt").trimmed();
    bool fuelOfType = false;
    {
        Statement st = c.sql(u"SELECT 1 FROM fuel WHERE code = ? AND fuel_type = ?"_qs);
        st.bindAll({fuel, c.raw("@fuel_type")});
        fuelOfType = st.step();
    }
    if (type < 1 || type > 4 || !fuelOfType || !keepsFuel(c.db, storage, fuel) || reason.isEmpty()) {
        c.setReturn(-1);
        return;
    }
    Statement st = c.sql(u"INSERT INTO correction (type, storage, fuel, data, value, reason, user, entered) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_qs);
    st.bindAll({type, storage, fuel, day, value, reason, c.raw("@User"), entryTime()});
    st.run();
}

} // namespace

void registerCorrectionProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_correction_type"_qs, {}, Access::Read, usp_correction_type},
        {u"usp_correction"_qs, {in("@type", FT::Integer)}, Access::Read, usp_correction},
        {u"usp_insert_correction"_qs,
         {in("@type", FT::Integer), in("@storage", FT::Integer), in("@fuel_type", FT::Integer),
          in("@fuel", FT::Integer), in("@data", FT::Text, 20), in("@value", FT::Text, 50), in("@txt", FT::Text, 255),
          in("@User", FT::Integer)},
         Access::Write, usp_insert_correction},
    });
}

} // namespace vesk::server::fuel
