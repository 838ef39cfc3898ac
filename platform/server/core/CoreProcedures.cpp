// Procedures of the application core: sign-in, branches, settings, version.

#include "server/Catalogue.h"
#include "server/Procedure.h"

namespace vesk::server {

using FT = FieldType;

void registerCoreProcedures(ProcedureTable& t)
{
    t.add({u"usp_role"_qs, {}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT kod, name FROM role ORDER BY kod"_qs, {});
           }});

    // The operators of a branch in a role. The password never leaves the server.
    t.add({u"usp_users"_qs, {in("@org", FT::Integer), in("@role", FT::Integer)}, Access::Read,
           [](ProcedureContext& c) {
               c.select(u"SELECT kod, name FROM users WHERE org = ? AND role = ? AND active = 1 "
                        "ORDER BY name, kod"_qs,
                        {c.integer("@org").value_or(0), c.integer("@role").value_or(0)});
           }});

    // Returns 1 when the typed text is the operator's password exactly, else 0.
    t.add({u"usp_check_pass"_qs, {in("@kod", FT::Integer), in("@pass", FT::Text, 10)}, Access::Read,
           [](ProcedureContext& c) {
               const auto kod = c.integer("@kod");
               if (!kod || c.isNull("@pass")) {
                   c.setReturn(0);
                   return;
               }
               Statement st = c.sql(u"SELECT pass_hash FROM users WHERE kod = ? AND active = 1"_qs);
               st.bind(1, *kod);
               c.setReturn(st.step() && verifyPassword(st.text(0), c.text("@pass")) ? 1 : 0);
           }});

    // Branches a workstation may see: the head office (0) sees itself and
    // every branch, a branch sees itself.
    t.add({u"usp_org"_qs, {in("@org", FT::Integer)}, Access::Read, [](ProcedureContext& c) {
               const qint64 org = c.integer("@org").value_or(0);
               c.select(u"SELECT code, name, full_name FROM org WHERE ? = 0 OR code = ? ORDER BY code"_qs,
                        {org, org});
           }});

    t.add({u"usp_ver"_qs, {}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT data, phone_fuel, phone_ts, phone FROM version WHERE id = 1"_qs, {});
           }});

    t.add({u"usp_ispolnitel"_qs, {}, Access::Read, [](ProcedureContext& c) {
               c.select(u"SELECT dir, inj, buh, eko, isp, tel, email, por1, por2, por3, fuel1, fuel2, "
                        "CAST(tab AS TEXT) AS tab, CAST(tip AS TEXT) AS tip, CAST(region AS TEXT) AS region, "
                        "CAST(post_mes AS TEXT) AS post_mes, CAST(den AS TEXT) AS den, "
                        "CAST(ost AS TEXT) AS ost, CAST(zone AS TEXT) AS zone "
                        "FROM ispolnitel WHERE id = 1"_qs,
                        {},
                        {{u"tab"_qs, FT::Text}, {u"tip"_qs, FT::Text}, {u"region"_qs, FT::Text},
                         {u"post_mes"_qs, FT::Text}, {u"den"_qs, FT::Text}, {u"ost"_qs, FT::Text},
                         {u"zone"_qs, FT::Text}});
           }});

    t.add({u"usp_up_ispolnitel"_qs,
           {in("@dir", FT::Text, 100), in("@inj", FT::Text, 100), in("@buh", FT::Text, 100),
            in("@eko", FT::Text, 100), in("@isp", FT::Text, 100), in("@tel", FT::Text, 50),
            in("@email", FT::Text, 100), in("@por1", FT::Text, 20), in("@por2", FT::Text, 20),
            in("@por3", FT::Text, 20), in("@fuel1", FT::Text, 100), in("@fuel2", FT::Text, 100),
            in("@tab", FT::Integer), in("@tip", FT::Integer), in("@region", FT::Integer),
            in("@post_mes", FT::Integer), in("@den", FT::Integer), in("@ost", FT::Integer),
            in("@zone", FT::Integer)},
           Access::Write, [](ProcedureContext& c) {
               Statement st = c.sql(u"UPDATE ispolnitel SET dir = ?, inj = ?, buh = ?, eko = ?, isp = ?, "
                                    "tel = ?, email = ?, por1 = ?, por2 = ?, por3 = ?, fuel1 = ?, fuel2 = ?, "
                                    "tab = ?, tip = ?, region = ?, post_mes = ?, den = ?, ost = ?, zone = ? "
                                    "WHERE id = 1"_qs);
               st.bindAll({c.text("@dir"), c.text("@inj"), c.text("@buh"), c.text("@eko"), c.text("@isp"),
                           c.text("@tel"), c.text("@email"), c.text("@por1"), c.text("@por2"),
                           c.text("@por3"), c.text("@fuel1"), c.text("@fuel2"),
                           c.integer("@tab").value_or(0), c.integer("@tip").value_or(0),
                           c.integer("@region").value_or(0), c.integer("@post_mes").value_or(0),
                           c.integer("@den").value_or(0), c.integer("@ost").value_or(0),
                           c.integer("@zone").value_or(0)});
               st.run();
           }});
}

} // namespace vesk::server
