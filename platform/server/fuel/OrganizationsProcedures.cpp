// Procedures of the organizations list. There is no outside register of
// organizations to draw on: the list is the enterprise's own, the head
// office and its branches, and the refresh brings it in line with the
// branches as they stand (new branches added, names brought up to date,
// branches no longer there removed; a taxpayer number once entered is kept).

#include "server/fuel/FuelFamilies.h"

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

void usp_organizations(ProcedureContext& c)
{
    c.select(u"SELECT organization, name, full_name, type_organization, inn FROM organizations "
             "ORDER BY type_organization, name"_qs,
             {});
}

// The organization of branch N is "ORG-N"; the head office's is "ORG-0".
void usp_update_organizations(ProcedureContext& c)
{
    c.db.run(u"DELETE FROM organizations WHERE organization NOT IN (SELECT 'ORG-' || code FROM org)"_qs, {});
    c.db.run(u"INSERT INTO organizations (organization, name, full_name, type_organization) "
             "SELECT 'ORG-' || code, name, full_name, "
             "CASE code WHEN 0 THEN 'Головное предприятие' ELSE 'Филиал' END FROM org WHERE true "
             "ON CONFLICT (organization) DO UPDATE SET name = excluded.name, full_name = excluded.full_name, "
             "type_organization = excluded.type_organization"_qs,
             {});
}

} // namespace

void registerOrganizationsProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_organizations"_qs, {}, Access::Read, usp_organizations},
        {u"usp_update_organizations"_qs, {}, Access::Write, usp_update_organizations},
    });
}

} // namespace vesk::server::fuel
