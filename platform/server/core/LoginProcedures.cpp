// Procedures of the sign-in box: the roles, the operators of a branch in a
// role, and the check of a typed password.

#include "server/Catalogue.h"
#include "server/core/CoreFamilies.h"

namespace vesk::server::core {

using FT = FieldType;

namespace {

void usp_role(ProcedureContext& c) { c.select(u"SELECT kod, name FROM role ORDER BY kod"_qs, {}); }

// The operators of a branch in a role. The password never leaves the server.
void usp_users(ProcedureContext& c)
{
    c.select(u"SELECT kod, name FROM users WHERE org = ? AND role = ? AND active = 1 ORDER BY name, kod"_qs,
             {c.integer("@org").value_or(0), c.integer("@role").value_or(0)});
}

// Returns 1 when the typed text is the operator's password exactly, else 0.
void usp_check_pass(ProcedureContext& c)
{
    const auto kod = c.integer("@kod");
    if (!kod || c.isNull("@pass")) {
        c.setReturn(0);
        return;
    }
    Statement st = c.sql(u"SELECT pass_hash FROM users WHERE kod = ? AND active = 1"_qs);
    st.bind(1, *kod);
    c.setReturn(st.step() && verifyPassword(st.text(0), c.text("@pass")) ? 1 : 0);
}

} // namespace

void registerLoginProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_role"_qs, {}, Access::Read, usp_role},
        {u"usp_users"_qs, {in("@org", FT::Integer), in("@role", FT::Integer)}, Access::Read, usp_users},
        {u"usp_check_pass"_qs, {in("@kod", FT::Integer), in("@pass", FT::Text, 10)}, Access::Read, usp_check_pass},
    });
}

} // namespace vesk::server::core
