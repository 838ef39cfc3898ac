// The transport lookups the register's cards share: vehicle kinds, the
// types and kinds of activity of a kind, transport fuel types and fuels,
// the regions and settlements of a branch, and the vehicles of a kind in a
// branch.

#include "server/transport/RegisterWrites.h"

namespace vesk::server::transport {

using FT = FieldType;

void registerTransportLookupProcedures(ProcedureTable& t)
{
    const auto kinds = [](ProcedureContext& c) { c.select(u"SELECT code, name FROM vid_ts ORDER BY code"_qs, {}); };
    t.add({u"usp_tVid_ts_lkcmbx"_qs, {}, Access::Read, kinds});
    t.add({u"usp_tVid_ts"_qs, {}, Access::Read, kinds});

    t.add({u"usp_tVid_deyat"_qs, {in("@type", FT::Integer)}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT code, name FROM vid_deyat WHERE code_vid_ts = ? ORDER BY code"_qs,
                        {c.integer("@type").value_or(0)});
           }});
    t.add({u"usp_type_transport"_qs, {in("@type", FT::Integer)}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT code, name FROM type_ts WHERE code_vid_ts = ? ORDER BY code"_qs,
                        {c.integer("@type").value_or(0)});
           }});

    // Fuel types with "Нет" (0, the trailers' fuel) last, so a new model or
    // vehicle starts on a real fuel.
    t.add({u"usp_tFuel_type"_qs, {}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT code, name FROM tfuel_type ORDER BY code = 0, code"_qs, {});
           }});
    t.add({u"usp_tFuel"_qs, {in("@type", FT::Integer)}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT code, name FROM tfuel WHERE code_fuel_type = ? ORDER BY code"_qs,
                        {c.integer("@type").value_or(0)});
           }});

    // Regions holding settlements of the branch (every region for 0), and
    // the settlements of a region.
    t.add({u"usp_regions"_qs, {in("@org", FT::Integer)}, Access::Read, [](ProcedureContext& c) {
               const qint64 org = c.integer("@org").value_or(0);
               c.select(u"SELECT r.code, r.name FROM region r WHERE EXISTS (SELECT 1 FROM city c "
                        "WHERE c.region = r.code AND (?1 = 0 OR c.org = ?1)) ORDER BY r.name, r.code"_qs,
                        {org});
           }});
    t.add({u"usp_cities"_qs, {in("@region", FT::Integer)}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT code, name FROM city WHERE region = ? ORDER BY name, code"_qs,
                        {c.integer("@region").value_or(0)});
           }});

    // The vehicles of one kind in one branch, with what the cost card and
    // the norm card take from the vehicle. `model` is the model with the
    // registration number, so two vehicles of one model can be told apart;
    // the year comes as its four digits, `rab` is 1 for a technical vehicle.
    t.add({u"usp_ts_lkmbx"_qs, {in("@org", FT::Integer), in("@type", FT::Integer)}, Access::Read,
           [](ProcedureContext& c) {
               c.select(u"SELECT t.code, m.name || ' ' || t.gos_num AS model, t.code_vid_ts, t.code_fuel_type, "
                        "t.code_fuel, t.inv_num, t.gos_num, t.norma, t.rab, printf('%04d', t.god) AS god, t.massa, "
                        "t.stoim FROM transport t JOIN tmodel m ON m.code = t.code_model "
                        "WHERE t.code_org = ? AND t.code_vid_ts = ? ORDER BY m.name, t.gos_num, t.code"_qs,
                        {c.integer("@org").value_or(0), c.integer("@type").value_or(0)},
                        {{u"model"_qs, FT::Text}, {u"god"_qs, FT::Text}});
           }});
}

} // namespace vesk::server::transport
