// Procedures of the fuel page: the overview with its stock arithmetic and
// total rows, and the detail lists of its current row.

#include "server/fuel/FuelFamilies.h"
#include "server/fuel/Stock.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <map>

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// Answers the fuel page in two ways. The overview is calculated in C++ by overviewRows, and
// toResultSet copies its rows cell by cell into a result set; the three detail lists are each one
// SQL select whose rows go out as the database gives them. The details are narrowed by object, by
// period and, except for meter readings, by fuel. Period bounds are read through requireDateTime
// and both ends are inclusive. The registration at the end ties each procedure name to its
// parameters and handler.
ResultSet toResultSet(const std::vector<OverviewRow>& rows)
{
    ResultSet rs;
    // The declarators are initialised left to right, so their order here is also the order in
    // which the columns are added. Cells are written through the returned indexes, so a new column
    // needs both a declarator here and a set call in the loop.
    const int code = rs.addColumn(u"code"_qs, FT::Integer), codeFuel = rs.addColumn(u"code_fuel"_qs, FT::Integer),
              codeOrg = rs.addColumn(u"code_org"_qs, FT::Integer), codeCity = rs.addColumn(u"code_city"_qs, FT::Integer),
              type = rs.addColumn(u"type"_qs, FT::Integer), tip = rs.addColumn(u"tip"_qs, FT::Text),
              region = rs.addColumn(u"region"_qs, FT::Text), city = rs.addColumn(u"city"_qs, FT::Text),
              name = rs.addColumn(u"name"_qs, FT::Text), fuel = rs.addColumn(u"fuel"_qs, FT::Text),
              data = rs.addColumn(u"data"_qs, FT::DateTime), saldoN = rs.addColumn(u"saldo_n"_qs, FT::Float),
              planMes = rs.addColumn(u"plan_mes"_qs, FT::Float), planDay = rs.addColumn(u"plan_day"_qs, FT::Float),
              nach = rs.addColumn(u"nach"_qs, FT::Float), perem = rs.addColumn(u"perem"_qs, FT::Float),
              post = rs.addColumn(u"post"_qs, FT::Float), postMes = rs.addColumn(u"post_mes"_qs, FT::Float),
              saldoK = rs.addColumn(u"saldo_k"_qs, FT::Float), den = rs.addColumn(u"den"_qs, FT::Float),
              ost = rs.addColumn(u"ost"_qs, FT::Float), zone = rs.addColumn(u"zone"_qs, FT::Float);
    rs.reserve(int(rows.size()));
    for (const OverviewRow& r : rows) {
        rs.appendRow();
        const int i = rs.rowCount() - 1;
        // A total row stands for no single object and fuel, so its code, code_fuel and tip are
        // left unset, while its branch, type, names and figures are filled as for an ordinary row.
        if (!r.total) {
            rs.setInteger(i, code, r.code);
            rs.setInteger(i, codeFuel, r.codeFuel);
            rs.setText(i, tip, r.tip);
        }
        rs.setInteger(i, codeOrg, r.codeOrg);
        // Code 0 means no settlement here, and the cell is left unset instead of carrying a 0 that
        // looks like a key.
        if (r.codeCity)
            rs.setInteger(i, codeCity, r.codeCity);
        rs.setInteger(i, type, r.type);
        // The test is for a null string, not an empty one: a region that is "" but not null is
        // still written.
        if (!r.region.isNull())
            rs.setText(i, region, r.region);
        if (!r.city.isNull())
            rs.setText(i, city, r.city);
        rs.setText(i, name, r.name);
        rs.setText(i, fuel, r.fuel);
        if (r.data)
            rs.setDateTime(i, data, *r.data);
        rs.setReal(i, saldoN, r.saldoN);
        rs.setReal(i, planMes, r.planMes);
        rs.setReal(i, planDay, r.planDay);
        rs.setReal(i, nach, r.nach);
        rs.setReal(i, perem, r.perem);
        rs.setReal(i, post, r.post);
        // Presence is tested, not the value: a post_mes that is there and equals 0 is written as
        // 0, and only a missing one leaves the cell unset. The same holds for den and ost, each
        // judged separately.
        if (r.postMes)
            rs.setReal(i, postMes, *r.postMes);
        rs.setReal(i, saldoK, r.saldoK);
        if (r.den)
            rs.setReal(i, den, *r.den);
        if (r.ost)
            rs.setReal(i, ost, *r.ost);
        rs.setReal(i, zone, r.zone);
    }
    return rs;
}

void usp_consumption(ProcedureContext& c)
{
    // A missing @org falls back to 0, whereas the two dates have no fallback and go through
    // requireDateTime.
    c.addResult(toResultSet(overviewRows(c, c.integer("@org").value_or(0), c.requireDateTime("@data_s"),
                                         c.requireDateTime("@data_po"))));
}

// Deliveries and transfers into or out of an object, of one fuel, in the period.
void usp_coming(ProcedureContext& c)
{
    // A transfer shows up in the lists of both its objects, with the same unsigned value; the
    // reader tells the direction by comparing code_storage_in and code_storage_out with the object
    // asked for. The source is left-joined because a delivery may have no storage_out: its row
    // stays, with city_out and name_out NULL. The receiving object and the fuel are inner-joined,
    // so a row lacking either would drop out. A NULL @storage or @fuel matches nothing.
    c.select(u"SELECT c.code, co.name AS city_out, so.name AS name_out, ci.name AS city_in, "
             "si.name AS name_in, f.name AS fuel, c.data, c.value, "
             "so.city AS code_city_out, c.storage_out AS code_storage_out, si.city AS code_city_in, "
             "c.storage_in AS code_storage_in, f.fuel_type AS code_fuel_type, c.fuel AS code_fuel "
             "FROM coming c "
             "JOIN storage si ON si.code = c.storage_in JOIN city ci ON ci.code = si.city "
             "LEFT JOIN storage so ON so.code = c.storage_out LEFT JOIN city co ON co.code = so.city "
             "JOIN fuel f ON f.code = c.fuel "
             "WHERE (c.storage_in = ?1 OR c.storage_out = ?1) AND c.fuel = ?2 "
             "AND c.data >= ?3 AND c.data <= ?4 ORDER BY c.data, c.code"_qs,
             {c.raw("@storage"), c.raw("@fuel"), c.requireDateTime("@data_s"), c.requireDateTime("@data_po")},
             {{u"code_city_out"_qs, FT::Integer}, {u"code_storage_out"_qs, FT::Integer},
              {u"code_city_in"_qs, FT::Integer}, {u"code_storage_in"_qs, FT::Integer},
              {u"code_fuel_type"_qs, FT::Integer}, {u"code_fuel"_qs, FT::Integer}});
}

// Consumption entries of an object and fuel in the period.
void usp_expense(ProcedureContext& c)
{
    // The placeholders are plain question marks, so the values must stay in the order of the
    // conditions: object, fuel, start, end. Entries of the same moment are ordered by code, which
    // keeps the list stable. The kind of fuel is returned twice, as type and as code_fuel_type.
    c.select(u"SELECT e.code, ci.name AS city, s.name, f.name AS fuel, e.data, e.value, "
             "s.city AS code_city, e.storage AS code_storage, f.fuel_type AS type, "
             "f.fuel_type AS code_fuel_type, e.fuel AS code_fuel "
             "FROM expense e JOIN storage s ON s.code = e.storage JOIN city ci ON ci.code = s.city "
             "JOIN fuel f ON f.code = e.fuel "
             "WHERE e.storage = ? AND e.fuel = ? AND e.data >= ? AND e.data <= ? "
             "ORDER BY e.data DESC, e.code"_qs,
             {c.raw("@storage"), c.raw("@fuel"), c.requireDateTime("@data_s"), c.requireDateTime("@data_po")},
             {{u"code_city"_qs, FT::Integer}, {u"code_storage"_qs, FT::Integer}, {u"type"_qs, FT::Integer},
              {u"code_fuel_type"_qs, FT::Integer}, {u"code_fuel"_qs, FT::Integer}});
}

// Gas-meter readings in the period, latest first, with what the reading
// card needs to edit one (its settlement, kind of fuel and fuel, unit and
// note): those of the object @storage (the fuel page's detail, which never
// sets @org), or, when @org is set, those of every object of that branch
// (every branch for 0), @storage left aside (the list of the batch form).
void usp_counters(ProcedureContext& c)
{
    // Kept optional, without a fallback to 0, because an absent @org and an @org of 0 select
    // different readings.
    const std::optional<qint64> org = c.integer("@org");
    // The CASE picks the filter from ?4: NULL compares k.storage with @storage, 0 lets every
    // branch through, and 3 keeps only readings whose object has org 3. No fuel is asked for, so
    // an object's readings come for all its fuels together. Unit and region are left-joined, so a
    // reading without them is still listed with those names NULL.
    c.select(u"SELECT k.code, ci.name AS city, s.name, f.name AS fuel, k.data, k.value, k.t, "
             "k.pressure, e.name AS ed, k.txt, s.city AS code_city, k.storage AS code_storage, "
             "f.fuel_type AS code_fuel_type, k.fuel AS code_fuel, k.ed AS code_ed, rg.name AS region "
             "FROM counter k JOIN storage s ON s.code = k.storage JOIN city ci ON ci.code = s.city "
             "JOIN fuel f ON f.code = k.fuel LEFT JOIN ed e ON e.code = k.ed "
             "LEFT JOIN region rg ON rg.code = ci.region "
             "WHERE (CASE WHEN ?4 IS NULL THEN k.storage = ?1 ELSE (?4 = 0 OR s.org = ?4) END) "
             "AND k.data >= ?2 AND k.data <= ?3 ORDER BY k.data DESC, ci.name, s.name, k.code"_qs,
             {c.raw("@storage"), c.requireDateTime("@data_s"), c.requireDateTime("@data_po"),
              org ? QVariant(*org) : QVariant()},
             {{u"code_city"_qs, FT::Integer}, {u"code_storage"_qs, FT::Integer}, {u"code_fuel_type"_qs, FT::Integer},
              {u"code_fuel"_qs, FT::Integer}, {u"code_ed"_qs, FT::Integer}});
}

} // namespace

// Handlers fetch parameters by name, so a name declared here must match the string used in the
// handler exactly; the order matters only to the declaration.
void registerOverviewProcedures(ProcedureTable& t)
{
    // The dates are declared as text of up to 20 characters and become date-times only when a
    // handler calls requireDateTime.
    t.add({
        {u"usp_consumption"_qs,
         {in("@org", FT::Integer), in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20), in("@user", FT::Integer)},
         Access::Read, usp_consumption},
        {u"usp_coming"_qs,
         {in("@storage", FT::Integer), in("@fuel", FT::Integer), in("@data_s", FT::Text, 20),
          in("@data_po", FT::Text, 20)},
         Access::Read, usp_coming},
        {u"usp_expense"_qs,
         {in("@storage", FT::Integer), in("@fuel", FT::Integer), in("@data_s", FT::Text, 20),
          in("@data_po", FT::Text, 20)},
         Access::Read, usp_expense},
        {u"usp_counters"_qs,
         {in("@storage", FT::Integer), in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20),
          in("@org", FT::Integer)},
         Access::Read, usp_counters},
    });
}

} // namespace vesk::server::fuel
