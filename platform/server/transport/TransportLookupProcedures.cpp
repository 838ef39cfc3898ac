// The transport lookups the register's cards share: vehicle kinds, the
// types and kinds of activity of a kind, transport fuel types and fuels,
// and the regions and settlements of a branch.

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
}

} // namespace vesk::server::transport
