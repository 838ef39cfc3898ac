// Procedures of the main window and the About box: the branches a
// workstation may choose, and the program version with the help-desk
// telephones.

#include "server/core/CoreFamilies.h"

namespace vesk::server::core {

using FT = FieldType;

namespace {

// Branches a workstation may see: the head office (0) sees itself and
// every branch, a branch sees itself.
void usp_org(ProcedureContext& c)
{
    const qint64 org = c.integer("@org").value_or(0);
    c.select(u"SELECT code, name, full_name FROM org WHERE ? = 0 OR code = ? ORDER BY code"_qs, {org, org});
}

void usp_ver(ProcedureContext& c)
{
    c.select(u"SELECT data, phone_fuel, phone_ts, phone FROM version WHERE id = 1"_qs, {});
}

} // namespace

void registerMainWindowProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_org"_qs, {in("@org", FT::Integer)}, Access::Read, usp_org},
        {u"usp_ver"_qs, {}, Access::Read, usp_ver},
    });
}

} // namespace vesk::server::core
