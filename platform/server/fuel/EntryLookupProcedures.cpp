// Procedures the fuel entry cards share: the settlements and objects a
// movement can come from and go to, the fuels two objects both keep, and the
// stock of one object and fuel over the main window's period.

#include "server/fuel/FuelFamilies.h"
#include "server/fuel/Stock.h"

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// Settlements of the branch (every branch for 0) with an active object that
// keeps a fuel: the sources of a movement.
void usp_city_out(ProcedureContext& c)
{
    c.select(u"SELECT DISTINCT ci.code, ci.name AS city FROM city ci "
             "JOIN storage s ON s.city = ci.code AND s.active = 1 "
             "WHERE (?1 = 0 OR ci.org = ?1) AND EXISTS (SELECT 1 FROM storage_fuel sf WHERE sf.storage = s.code) "
             "ORDER BY ci.name, ci.code"_qs,
             {c.integer("@org").value_or(0)});
}

// Settlements of the branch (every branch for 0) with an active object.
void usp_city(ProcedureContext& c)
{
    c.select(u"SELECT DISTINCT ci.code, ci.name AS city FROM city ci "
             "JOIN storage s ON s.city = ci.code AND s.active = 1 "
             "WHERE (?1 = 0 OR ci.org = ?1) ORDER BY ci.name, ci.code"_qs,
             {c.integer("@org").value_or(0)});
}

// Active objects of a settlement of the branch that keep a fuel.
void usp_storage_out(ProcedureContext& c)
{
    c.select(u"SELECT s.code, s.name FROM storage s "
             "WHERE s.active = 1 AND s.city = ?2 AND (?1 = 0 OR s.org = ?1) "
             "AND EXISTS (SELECT 1 FROM storage_fuel sf WHERE sf.storage = s.code) ORDER BY s.name, s.code"_qs,
             {c.integer("@org").value_or(0), c.raw("@city")});
}

// Active objects of a settlement of the branch, with the first fuel each keeps.
void usp_storage(ProcedureContext& c)
{
    c.select(u"SELECT s.code, s.name AS full_name, f.fuel_type AS code_fuel_type, f.code AS code_fuel "
             "FROM storage s "
             "LEFT JOIN fuel f ON f.code = (SELECT MIN(sf.fuel) FROM storage_fuel sf WHERE sf.storage = s.code) "
             "WHERE s.active = 1 AND s.city = ?2 AND (?1 = 0 OR s.org = ?1) ORDER BY s.name, s.code"_qs,
             {c.integer("@org").value_or(0), c.raw("@city")},
             {{u"code_fuel_type"_qs, FT::Integer}, {u"code_fuel"_qs, FT::Integer}});
}

// @vid 0: the kinds of fuel that the destination @storage_in keeps and the
// source @storage keeps too; @vid 1: the fuels of kind @type among them. A
// source that is empty or 0 (a delivery from outside) or the destination
// itself leaves the destination's own fuels. @vid 2: the kinds of natural
// gas (3) the object @storage_in keeps; @vid 3: its fuels of kind @type.
void usp_fuels(ProcedureContext& c)
{
    const qint64 source = c.integer("@storage").value_or(0);
    const qint64 destination = c.integer("@storage_in").value_or(0);
    // The destination's fuels that the source keeps too.
    const QString shared = u"FROM storage_fuel sf JOIN fuel f ON f.code = sf.fuel "
                           "JOIN fuel_type ft ON ft.code = f.fuel_type "
                           "WHERE sf.storage = ?2 AND (?1 = 0 OR ?1 = ?2 OR EXISTS (SELECT 1 FROM storage_fuel o "
                           "WHERE o.storage = ?1 AND o.fuel = sf.fuel))"_qs;
    const qint64 vid = c.integer("@vid").value_or(0);
    if (vid == 2 || vid == 3) {
        // The gas-meter card: the object's own kinds of natural gas (2), its
        // fuels of kind @type (3).
        const QString own = u"FROM storage_fuel sf JOIN fuel f ON f.code = sf.fuel "
                            "JOIN fuel_type ft ON ft.code = f.fuel_type WHERE sf.storage = ?1"_qs;
        if (vid == 2)
            c.select(u"SELECT DISTINCT ft.code, ft.name "_qs + own + u" AND ft.code = 3 ORDER BY ft.code"_qs,
                     {destination});
        else
            c.select(u"SELECT f.code, f.name "_qs + own + u" AND f.fuel_type = ?2 ORDER BY f.name, f.code"_qs,
                     {destination, c.integer("@type").value_or(0)});
        return;
    }
    if (vid == 0)
        c.select(u"SELECT DISTINCT ft.code, ft.name "_qs + shared + u" ORDER BY ft.code"_qs, {source, destination});
    else
        c.select(u"SELECT f.code, f.name "_qs + shared + u" AND f.fuel_type = ?3 ORDER BY f.name, f.code"_qs,
                 {source, destination, c.integer("@type").value_or(0)});
}

// One row: the stock figures of object @storage and fuel @fuel over the
// period (saldo_n, nach, post, perem, saldo_k), computed as the overview
// computes them. No row for an empty object or fuel, or for an object of
// another branch than @org (0: any branch).
void usp_balance_af(ProcedureContext& c)
{
    const QDateTime ds = c.requireDateTime("@data_s");
    const QDateTime dpo = c.requireDateTime("@data_po");
    const qint64 org = c.integer("@org").value_or(0);
    ResultSet rs;
    const int saldoN = rs.addColumn(u"saldo_n"_qs, FT::Float), nach = rs.addColumn(u"nach"_qs, FT::Float),
              post = rs.addColumn(u"post"_qs, FT::Float), perem = rs.addColumn(u"perem"_qs, FT::Float),
              saldoK = rs.addColumn(u"saldo_k"_qs, FT::Float);
    const StockPeriod period(c, ds, dpo);
    Statement st = c.sql(u"SELECT "_qs + period.columns()
                         + u" FROM (SELECT s.code AS storage, :fuel AS fuel FROM storage s "
                           "WHERE s.code = :storage AND (:org = 0 OR s.org = :org) AND :fuel IS NOT NULL) p"_qs
                         + period.join() + period.groupBy());
    st.bind(":storage", c.raw("@storage")).bind(":fuel", c.raw("@fuel")).bind(":org", org);
    period.bind(st);
    if (st.step()) {
        const Stock s = readStock(st, 0);
        rs.appendRow();
        rs.setReal(0, saldoN, s.saldoN);
        rs.setReal(0, nach, s.nach);
        rs.setReal(0, post, s.post);
        rs.setReal(0, perem, s.perem);
        rs.setReal(0, saldoK, s.saldoK);
    }
    c.addResult(std::move(rs));
}

} // namespace

void registerEntryLookupProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_city_out"_qs, {in("@org", FT::Integer)}, Access::Read, usp_city_out},
        {u"usp_city"_qs, {in("@org", FT::Integer)}, Access::Read, usp_city},
        {u"usp_storage_out"_qs, {in("@org", FT::Integer), in("@city", FT::Integer)}, Access::Read, usp_storage_out},
        {u"usp_storage"_qs, {in("@org", FT::Integer), in("@city", FT::Integer)}, Access::Read, usp_storage},
        {u"usp_fuels"_qs,
         {in("@storage", FT::Integer), in("@storage_in", FT::Integer), in("@vid", FT::Integer),
          in("@type", FT::Integer)},
         Access::Read, usp_fuels},
        {u"usp_balance_af"_qs,
         {in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20), in("@org", FT::Integer),
          in("@storage", FT::Integer), in("@fuel", FT::Integer)},
         Access::Read, usp_balance_af},
    });
}

} // namespace vesk::server::fuel
