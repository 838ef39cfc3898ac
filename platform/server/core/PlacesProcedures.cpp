// The lookups of regions and settlements that the object card and the
// vehicle card share: the regions of a branch and the settlements of a region.

#include "server/core/CoreFamilies.h"

namespace vesk::server::core {

using FT = FieldType;

namespace {

// The regions in which the branch has settlements (every region for 0).
void usp_regions(ProcedureContext& c)
{
    c.select(u"SELECT r.code, r.name FROM region r WHERE ?1 = 0 "
             "OR EXISTS (SELECT 1 FROM city ci WHERE ci.region = r.code AND ci.org = ?1) ORDER BY r.name, r.code"_qs,
             {c.integer("@org").value_or(0)});
}

void usp_cities(ProcedureContext& c)
{
    c.select(u"SELECT code, name FROM city WHERE region = ? ORDER BY name, code"_qs, {c.raw("@region")});
}

} // namespace

void registerPlacesProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_regions"_qs, {in("@org", FT::Integer)}, Access::Read, usp_regions},
        {u"usp_cities"_qs, {in("@region", FT::Integer)}, Access::Read, usp_cities},
    });
}

} // namespace vesk::server::core
