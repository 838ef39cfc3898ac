// Procedures of the settings box: the shared settings row (the signatories,
// the contacts, the overview's thresholds) and its write.

#include "server/core/CoreFamilies.h"

namespace vesk::server::core {

using FT = FieldType;

namespace {

// Returns the one shared row, id 1, so it takes no parameters; if that row is absent the result
// has no rows.
void usp_ispolnitel(ProcedureContext& c)
{
    // The seven settings that usp_up_ispolnitel writes as integers go out as text, so a stored 5
    // reaches the caller as "5". Each cast column is named again in the type list, because a CAST
    // expression carries no declared column type in SQLite.
    c.select(u"SELECT dir, inj, buh, eko, isp, tel, email, por1, por2, por3, fuel1, fuel2, "
             "CAST(tab AS TEXT) AS tab, CAST(tip AS TEXT) AS tip, CAST(region AS TEXT) AS region, "
             "CAST(post_mes AS TEXT) AS post_mes, CAST(den AS TEXT) AS den, "
             "CAST(ost AS TEXT) AS ost, CAST(zone AS TEXT) AS zone "
             "FROM ispolnitel WHERE id = 1"_qs,
             {},
             {{u"tab"_qs, FT::Text}, {u"tip"_qs, FT::Text}, {u"region"_qs, FT::Text}, {u"post_mes"_qs, FT::Text},
              {u"den"_qs, FT::Text}, {u"ost"_qs, FT::Text}, {u"zone"_qs, FT::Text}});
}

// Overwrites all nineteen settings at once, so a caller changing one must send the others with
// their current values: an integer parameter without a value is stored as 0. Row 1 must already
// exist, since an UPDATE adds none.
void usp_up_ispolnitel(ProcedureContext& c)
{
    Statement st = c.sql(u"UPDATE ispolnitel SET dir = ?, inj = ?, buh = ?, eko = ?, isp = ?, "
                         "tel = ?, email = ?, por1 = ?, por2 = ?, por3 = ?, fuel1 = ?, fuel2 = ?, "
                         "tab = ?, tip = ?, region = ?, post_mes = ?, den = ?, ost = ?, zone = ? "
                         "WHERE id = 1"_qs);
    // Values bind by position, so this order must follow the SET list: @por1 is eighth in both.
    st.bindAll({c.text("@dir"), c.text("@inj"), c.text("@buh"), c.text("@eko"), c.text("@isp"), c.text("@tel"),
                c.text("@email"), c.text("@por1"), c.text("@por2"), c.text("@por3"), c.text("@fuel1"),
                c.text("@fuel2"), c.integer("@tab").value_or(0), c.integer("@tip").value_or(0),
                c.integer("@region").value_or(0), c.integer("@post_mes").value_or(0), c.integer("@den").value_or(0),
                c.integer("@ost").value_or(0), c.integer("@zone").value_or(0)});
    st.run();
}

} // namespace

void registerSettingsProcedures(ProcedureTable& t)
{
    // A new setting has to be added here as well as in the SELECT, the SET list and the bound
    // values.
    t.add({
        {u"usp_ispolnitel"_qs, {}, Access::Read, usp_ispolnitel},
        {u"usp_up_ispolnitel"_qs,
         {in("@dir", FT::Text, 100), in("@inj", FT::Text, 100), in("@buh", FT::Text, 100), in("@eko", FT::Text, 100),
          in("@isp", FT::Text, 100), in("@tel", FT::Text, 50), in("@email", FT::Text, 100), in("@por1", FT::Text, 20),
          in("@por2", FT::Text, 20), in("@por3", FT::Text, 20), in("@fuel1", FT::Text, 100),
          in("@fuel2", FT::Text, 100), in("@tab", FT::Integer), in("@tip", FT::Integer), in("@region", FT::Integer),
          in("@post_mes", FT::Integer), in("@den", FT::Integer), in("@ost", FT::Integer), in("@zone", FT::Integer)},
         Access::Write, usp_up_ispolnitel},
    });
}

} // namespace vesk::server::core
