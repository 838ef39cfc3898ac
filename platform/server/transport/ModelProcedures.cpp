// Procedures of the makes and models: a list common to every branch, each
// model of one vehicle kind with the defaults a new vehicle of it takes.

#include "server/transport/RegisterWrites.h"

namespace vesk::server::transport {

using FT = FieldType;

namespace {

// The models of a kind (every kind for 0), by kind and name.
void models(ProcedureContext& c)
{
    c.select(u"SELECT m.code, m.name AS model, m.code_vid_ts, k.name AS vid_ts, m.code_type_ts, t.name AS type_ts, "
             "m.code_vid_deyat, a.name AS vid_deyat, m.code_fuel_type, m.code_fuel, f.name AS fuel, "
             "m.mosh, m.massa, m.norma "
             "FROM tmodel m JOIN vid_ts k ON k.code = m.code_vid_ts JOIN type_ts t ON t.code = m.code_type_ts "
             "JOIN vid_deyat a ON a.code = m.code_vid_deyat JOIN tfuel f ON f.code = m.code_fuel "
             "WHERE ?1 = 0 OR m.code_vid_ts = ?1 ORDER BY m.code_vid_ts, m.name, m.code"_qs,
             {c.integer("@vid_ts").value_or(0)});
}

// The type and the activity must be of the model's kind, the fuel of its fuel type.
void checkDefaults(ProcedureContext& c, qint64 kind)
{
    if (!found(c, u"SELECT 1 FROM type_ts WHERE code = ? AND code_vid_ts = ?"_qs, {keyOf(c, "@code_type_ts"), kind}))
        throw DatabaseError(u"usp_up_tModel: vehicle type %1 is not of kind %2."_qs.arg(keyOf(c, "@code_type_ts")).arg(kind));
    if (!found(c, u"SELECT 1 FROM vid_deyat WHERE code = ? AND code_vid_ts = ?"_qs, {keyOf(c, "@code_vid_deyat"), kind}))
        throw DatabaseError(
            u"usp_up_tModel: kind of activity %1 is not of kind %2."_qs.arg(keyOf(c, "@code_vid_deyat")).arg(kind));
    if (!found(c, u"SELECT 1 FROM tfuel WHERE code = ? AND code_fuel_type = ?"_qs,
               {keyOf(c, "@code_fuel"), keyOf(c, "@code_fuel_type")}))
        throw DatabaseError(u"usp_up_tModel: fuel %1 is not of fuel type %2."_qs.arg(keyOf(c, "@code_fuel"))
                                .arg(keyOf(c, "@code_fuel_type")));
}

// Adds ('i'), changes ('u') or deletes ('d') a model. Refused (-1): an
// empty name, a name its kind already has, a model that is gone, and the
// delete of a model a vehicle still has. An add or a change answers the
// model's key and records the operator.
void upModel(ProcedureContext& c)
{
    const WriteAction action = writeAction(c, u"usp_up_tModel"_qs);
    const qint64 code = keyOf(c, "@code");
    if (action != WriteAction::Insert && !found(c, u"SELECT 1 FROM tmodel WHERE code = ?"_qs, {code})) {
        c.setReturn(kRefused);
        return;
    }
    if (action == WriteAction::Delete) {
        if (found(c, u"SELECT 1 FROM transport WHERE code_model = ?"_qs, {code})) {
            c.setReturn(kRefused);
            return;
        }
        c.db.run(u"DELETE FROM tmodel WHERE code = ?"_qs, {code});
        return;
    }
    const QString name = c.text("@model").trimmed();
    const qint64 kind = keyOf(c, "@code_vid_ts");
    if (name.isEmpty()
        || found(c, u"SELECT 1 FROM tmodel WHERE code_vid_ts = ? AND name = ? AND code <> ?"_qs,
                 {kind, name, action == WriteAction::Update ? code : 0})) {
        c.setReturn(kRefused);
        return;
    }
    checkDefaults(c, kind);
    const QString mosh = c.text("@mosh").trimmed();
    const QString massa = c.text("@massa").trimmed();
    const std::initializer_list<QVariant> values = {
        name, kind, keyOf(c, "@code_type_ts"), keyOf(c, "@code_vid_deyat"), keyOf(c, "@code_fuel_type"),
        keyOf(c, "@code_fuel"), mosh.isEmpty() ? u"0"_qs : mosh, massa.isEmpty() ? u"0"_qs : massa,
        c.number("@norma").value_or(0), c.raw("@user")};
    if (action == WriteAction::Insert) {
        Statement st = c.sql(u"INSERT INTO tmodel (name, code_vid_ts, code_type_ts, code_vid_deyat, code_fuel_type, "
                             "code_fuel, mosh, massa, norma, user) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        st.bindAll(values);
        st.run();
        c.setReturn(int(c.db.lastInsertId()));
    } else {
        Statement st = c.sql(u"UPDATE tmodel SET name = ?1, code_vid_ts = ?2, code_type_ts = ?3, code_vid_deyat = ?4, "
                             "code_fuel_type = ?5, code_fuel = ?6, mosh = ?7, massa = ?8, norma = ?9, user = ?10 "
                             "WHERE code = ?11"_qs);
        st.bindAll(values);
        st.bind(11, code);
        st.run();
        c.setReturn(int(code));
    }
}

} // namespace

void registerModelProcedures(ProcedureTable& t)
{
    t.add({u"usp_tModel"_qs, {in("@vid_ts", FT::Integer)}, Access::Read, models});
    t.add({u"usp_up_tModel"_qs,
           {in("@code", FT::Integer), in("@code_vid_ts", FT::Integer), in("@model", FT::Text, 150),
            in("@code_type_ts", FT::Integer), in("@code_vid_deyat", FT::Integer), in("@mosh", FT::Text, 150),
            in("@massa", FT::Text, 150), in("@norma", FT::Float), in("@code_fuel_type", FT::Integer),
            in("@code_fuel", FT::Integer), in("@punkt", FT::Integer), in("@vid", FT::Text, 1),
            in("@user", FT::Integer)},
           Access::Write, upModel});
}

} // namespace vesk::server::transport
