// Procedures of the vehicle register: a branch's vehicles with their kind,
// model, numbers, fuel, documents, settlement and responsible person.

#include "server/transport/RegisterWrites.h"

namespace vesk::server::transport {

using FT = FieldType;

namespace {

// The vehicles of a branch (every branch for 0) by kind, model and
// registration number. The year comes as its four digits; model_w is the
// model with the registration number, as the cost form lists vehicles.
void vehicles(ProcedureContext& c)
{
    // Kind, model, type, activity, fuel and city are inner joins, so a vehicle lacking one of
    // those rows drops out of the list; region and responsible person are left joins, so a vehicle
    // without them still shows, with Null names. ?1 stands twice in the condition but takes one
    // bound value. A missing @org reads as 0 and so lists every branch.
    c.select(u"SELECT t.code, t.code_vid_ts, k.name AS vid_ts, t.code_model, m.name AS model, "
             "m.name || ' ' || t.gos_num AS model_w, t.code_type_ts, ty.name AS type_ts, "
             "t.code_vid_deyat, a.name AS vid_deyat, printf('%04d', t.god) AS god, t.inv_num, "
             "t.code_fuel_type, t.code_fuel, f.name AS fuel, t.vin, t.dvig, t.shassi, t.kuzov, t.mosh, t.massa, "
             "t.norma, t.rab, t.spis, t.ser_pts, t.data_pts, t.sor, t.data_sor, t.polis, t.data_polis, t.gos_num, "
             "t.stoim, ci.region AS code_region, rg.name AS region, t.code_city, ci.name AS city, t.code_matlico, "
             "ml.name AS matlico, t.prim, t.code_org "
             "FROM transport t JOIN vid_ts k ON k.code = t.code_vid_ts JOIN tmodel m ON m.code = t.code_model "
             "JOIN type_ts ty ON ty.code = t.code_type_ts JOIN vid_deyat a ON a.code = t.code_vid_deyat "
             "JOIN tfuel f ON f.code = t.code_fuel JOIN city ci ON ci.code = t.code_city "
             "LEFT JOIN region rg ON rg.code = ci.region LEFT JOIN matlico ml ON ml.code = t.code_matlico "
             "WHERE ?1 = 0 OR t.code_org = ?1 ORDER BY t.code_vid_ts, m.name, t.gos_num, t.code"_qs,
             {c.integer("@org").value_or(0)},
             {{u"model_w"_qs, FT::Text}, {u"god"_qs, FT::Text}, {u"code_region"_qs, FT::Integer}});
}

// Ends the write with an exception instead of the -1 answer that upVehicle gives for a refusal.
// The procedure name goes in front and the full stop at the end, so callers pass only the middle
// of the sentence, as in "usp_up_transport: model 12 is not of kind 2."
[[noreturn]] void inconsistent(const QString& what)
{
    throw DatabaseError(u"usp_up_transport: "_qs + what + u'.');
}

// What a vehicle refers to must hang together: the model, the type and the
// activity of its kind, the fuel of its fuel type, the person of its branch.
void checkReferences(ProcedureContext& c, qint64 org)
{
    const qint64 kind = keyOf(c, "@code_vid_ts");
    // Branch 0 is turned down even if org has such a row, because 0 means every branch when
    // vehicles are listed and cannot own one.
    if (!found(c, u"SELECT 1 FROM org WHERE code = ? AND code <> 0"_qs, {org}))
        inconsistent(u"branch %1 does not exist"_qs.arg(org));
    // Key and kind are tested in one query, so a model that does not exist fails just like one of
    // another kind. With model 12 stored under kind 1 and the vehicle sent as kind 2, no row
    // matches and the write stops. The type and the activity below follow the same pattern.
    if (!found(c, u"SELECT 1 FROM tmodel WHERE code = ? AND code_vid_ts = ?"_qs, {keyOf(c, "@code_model"), kind}))
        inconsistent(u"model %1 is not of kind %2"_qs.arg(keyOf(c, "@code_model")).arg(kind));
    if (!found(c, u"SELECT 1 FROM type_ts WHERE code = ? AND code_vid_ts = ?"_qs, {keyOf(c, "@code_type_ts"), kind}))
        inconsistent(u"vehicle type %1 is not of kind %2"_qs.arg(keyOf(c, "@code_type_ts")).arg(kind));
    if (!found(c, u"SELECT 1 FROM vid_deyat WHERE code = ? AND code_vid_ts = ?"_qs, {keyOf(c, "@code_vid_deyat"), kind}))
        inconsistent(u"kind of activity %1 is not of kind %2"_qs.arg(keyOf(c, "@code_vid_deyat")).arg(kind));
    // The vehicle row stores both the fuel and its fuel type, so the pair has to agree before it
    // is written.
    if (!found(c, u"SELECT 1 FROM tfuel WHERE code = ? AND code_fuel_type = ?"_qs,
               {keyOf(c, "@code_fuel"), keyOf(c, "@code_fuel_type")}))
        inconsistent(u"fuel %1 is not of fuel type %2"_qs.arg(keyOf(c, "@code_fuel")).arg(keyOf(c, "@code_fuel_type")));
    // Null and 0 both mean no responsible person and skip the check. Otherwise the person must
    // belong to the branch being saved, so moving a vehicle to another branch while keeping a
    // person of the old one throws.
    if (const auto person = c.integer("@code_matlico"); person && *person != 0
        && !found(c, u"SELECT 1 FROM matlico WHERE code = ? AND code_org = ?"_qs, {*person, org}))
        inconsistent(u"responsible person %1 is not of branch %2"_qs.arg(*person).arg(org));
}

// Drops the time of day, so 14:30 becomes 00:00 of the same day. An absent date stays an empty
// QVariant and is stored as NULL.
QVariant day(const std::optional<QDateTime>& v) { return v ? QVariant(QDateTime(v->date(), QTime(0, 0))) : QVariant(); }

// Adds ('i'), changes ('u') or deletes ('d') a vehicle. Refused (-1): an
// inventory number another vehicle of the branch has ("Отсутствует" and an
// empty one excepted), a vehicle that is gone, and the delete of a vehicle
// that waybills (also as their trailer), fuel-use norms or cost changes
// name. An add or a change answers the vehicle's key and records the operator.
void upVehicle(ProcedureContext& c)
{
    const WriteAction action = writeAction(c, u"usp_up_transport"_qs);
    const qint64 code = keyOf(c, "@code");
    // An UPDATE or DELETE that matches no row raises no SQL error, so without this test a change
    // to a vanished vehicle would answer its key as if saved. An insert has no row to look for
    // yet.
    if (action != WriteAction::Insert && !found(c, u"SELECT 1 FROM transport WHERE code = ?"_qs, {code})) {
        c.setReturn(kRefused);
        return;
    }
    // Deletion is settled before the other fields are read, so it needs none of the card's values.
    if (action == WriteAction::Delete) {
        if (found(c, u"SELECT 1 FROM troute WHERE code_ts = ?1 OR pricep = ?1 UNION ALL "
                     "SELECT 1 FROM tgsm_plan WHERE code_ts = ?1 UNION ALL SELECT 1 FROM tworth WHERE code_ts = ?1"_qs,
                  {code})) {
            c.setReturn(kRefused);
            return;
        }
        c.db.run(u"DELETE FROM transport WHERE code = ?"_qs, {code});
        return;
    }
    const qint64 org = keyOf(c, "@code_org");
    // The trimmed number is both compared and stored, so "15" and " 15 " count as the same number.
    const QString invNum = c.text("@inv_num").trimmed();
    // An update leaves its own row out of the search, otherwise saving a vehicle with its number
    // unchanged would be refused. An insert has no key yet and passes 0. The search is limited to
    // one branch, so two branches may use the same number.
    if (!invNum.isEmpty() && invNum != u"Отсутствует"
        && found(c, u"SELECT 1 FROM transport WHERE code_org = ? AND inv_num = ? AND code <> ?"_qs,
                 {org, invNum, action == WriteAction::Update ? code : 0})) {
        c.setReturn(kRefused);
        return;
    }
    // Runs before the statement is built, so a mismatch throws with nothing written.
    checkReferences(c, org);
    const auto person = c.integer("@code_matlico");
    // Both statements name the same thirty columns in the same order, which lets one bindAll serve
    // either. A new column has to go into both lists, their placeholders and the bound values at
    // the same position, and the key's ?31 in the UPDATE moves up with it.
    Statement st = c.sql(
        action == WriteAction::Insert
            ? u"INSERT INTO transport (code_org, code_city, code_vid_ts, code_model, code_type_ts, code_vid_deyat, god, "
              "inv_num, gos_num, code_fuel_type, code_fuel, vin, dvig, shassi, kuzov, mosh, massa, norma, rab, spis, "
              "ser_pts, data_pts, sor, data_sor, polis, data_polis, stoim, code_matlico, prim, user) VALUES (?1, ?2, "
              "?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, "
              "?25, ?26, ?27, ?28, ?29, ?30)"_qs
            : u"UPDATE transport SET (code_org, code_city, code_vid_ts, code_model, code_type_ts, code_vid_deyat, god, "
              "inv_num, gos_num, code_fuel_type, code_fuel, vin, dvig, shassi, kuzov, mosh, massa, norma, rab, spis, "
              "ser_pts, data_pts, sor, data_sor, polis, data_polis, stoim, code_matlico, prim, user) = (?1, ?2, ?3, "
              "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, "
              "?26, ?27, ?28, ?29, ?30) WHERE code = ?31"_qs);
    // Values are bound by position, in the order of the column lists. The year is required, while
    // a missing norma or stoim becomes 0. Any nonzero @rab or @spis is stored as 1, and a person
    // of 0 is stored as NULL, which the list's left join shows as no person.
    st.bindAll({org, keyOf(c, "@code_city"), keyOf(c, "@code_vid_ts"), keyOf(c, "@code_model"),
                keyOf(c, "@code_type_ts"), keyOf(c, "@code_vid_deyat"), c.requireInteger("@god"), invNum,
                c.text("@gos_num").trimmed(), keyOf(c, "@code_fuel_type"), keyOf(c, "@code_fuel"), c.text("@vin"),
                c.text("@dvig"), c.text("@shassi"), c.text("@kuzov"), c.text("@mosh"), c.text("@massa"),
                c.number("@norma").value_or(0), c.integer("@rab").value_or(0) != 0 ? 1 : 0,
                c.integer("@spis").value_or(0) != 0 ? 1 : 0, c.text("@ser_pts"), day(c.dateTime("@data_pts")),
                c.text("@sor"), day(c.dateTime("@data_sor")), c.text("@polis"), day(c.dateTime("@data_polis")),
                c.integer("@stoim").value_or(0), person && *person != 0 ? QVariant(*person) : QVariant(),
                c.text("@txt"), c.raw("@user")});
    // Only the UPDATE text has a thirty-first placeholder, so the key is bound apart from the
    // shared values.
    if (action == WriteAction::Update)
        st.bind(31, code);
    st.run();
    // The new key exists only once the insert has run, and has to be read before another insert on
    // this connection replaces it.
    c.setReturn(int(action == WriteAction::Insert ? c.db.lastInsertId() : code));
}

} // namespace

void registerVehicleProcedures(ProcedureTable& t)
{
    t.add({u"usp_transport"_qs, {in("@org", FT::Integer)}, Access::Read, vehicles});
    // upVehicle fetches its values by these names, so a parameter renamed here must be renamed
    // there too. The order here is independent of the column order in the SQL.
    t.add({u"usp_up_transport"_qs,
           {in("@code", FT::Integer),         in("@code_model", FT::Integer),   in("@code_vid_ts", FT::Integer),
            in("@code_vid_deyat", FT::Integer), in("@code_type_ts", FT::Integer), in("@god", FT::Integer),
            in("@inv_num", FT::Text, 255),    in("@code_fuel_type", FT::Integer), in("@code_fuel", FT::Integer),
            in("@vin", FT::Text, 255),        in("@dvig", FT::Text, 255),        in("@shassi", FT::Text, 255),
            in("@kuzov", FT::Text, 255),      in("@mosh", FT::Text, 255),        in("@massa", FT::Text, 255),
            in("@norma", FT::Float),          in("@rab", FT::Integer),           in("@spis", FT::Integer),
            in("@pts", FT::Integer),          in("@ser_pts", FT::Text, 255),     in("@data_pts", FT::DateTime),
            in("@sor", FT::Text, 255),        in("@data_sor", FT::DateTime),     in("@polis", FT::Text, 255),
            in("@data_polis", FT::DateTime),  in("@gos_num", FT::Text, 255),     in("@stoim", FT::Integer),
            in("@code_org", FT::Integer),     in("@code_city", FT::Integer),     in("@code_matlico", FT::Integer),
            in("@txt", FT::Text, 255),        in("@punkt", FT::Integer),         in("@vid", FT::Text, 1),
            in("@user", FT::Integer)},
           Access::Write, upVehicle});
}

} // namespace vesk::server::transport
