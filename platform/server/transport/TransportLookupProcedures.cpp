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
    // The regions and settlements are the core's (core/PlacesProcedures.cpp).

    // The vehicles of one kind in one branch, with what the cost card and
    // the norm card take from the vehicle (and the waybill card its type and
    // kind of activity). `model` is the model with the
    // registration number, so two vehicles of one model can be told apart;
    // the year comes as its four digits, `rab` is 1 for a technical vehicle.
    t.add({u"usp_ts_lkmbx"_qs, {in("@org", FT::Integer), in("@type", FT::Integer)}, Access::Read,
           [](ProcedureContext& c) {
               c.select(u"SELECT t.code, m.name || ' ' || t.gos_num AS model, t.code_vid_ts, t.code_type_ts, t.code_vid_deyat, t.code_fuel_type, "
                        "t.code_fuel, t.inv_num, t.gos_num, t.norma, t.rab, printf('%04d', t.god) AS god, t.massa, "
                        "t.stoim FROM transport t JOIN tmodel m ON m.code = t.code_model "
                        "WHERE t.code_org = ? AND t.code_vid_ts = ? ORDER BY m.name, t.gos_num, t.code"_qs,
                        {c.integer("@org").value_or(0), c.integer("@type").value_or(0)},
                        {{u"model"_qs, FT::Text}, {u"god"_qs, FT::Text}});
           }});
}

} // namespace vesk::server::transport
