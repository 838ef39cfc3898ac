// Procedures of the limits window and card: the heating seasons, the limits
// of a branch and season with their total rows, the card's working rows
// (vrem_planned, one per calendar month and operator), the split of a
// season's total over the months, the commit of the working rows as a
// limit, and the boiler houses still without one.

#include "format/Clock.h"
#include "server/fuel/FuelFamilies.h"

#include "format/Errors.h"
#include "server/fuel/RowChecks.h"

#include <array>
#include <cmath>

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// The season holding the moment bound as ?2, else the latest one.
const QString kCurrentSeason =
    u"(SELECT code FROM season ORDER BY (data_s <= ?2 AND ?2 < datetime(data_s, '+1 year')) DESC, "
    "data_s DESC LIMIT 1)"_qs;

// The seasons, the one holding today first, then the others from the latest.
void usp_season(ProcedureContext& c)
{
    c.select(u"SELECT code, name FROM season ORDER BY (data_s <= ?1 AND ?1 < datetime(data_s, '+1 year')) DESC, "
             "data_s DESC"_qs,
             {vesk::currentDateTime()});
}

// The limits of a season for the objects of a branch (every branch for 0):
// one row per object and fuel, by fuel type, region, settlement, object and
// fuel; after each fuel type of a branch its total ("Итого по виду
// топлива:", the type's name under `fuel`), after each branch its total
// ("Итого по филиалу:"). Total rows have no `code`. `value` is the season's
// total; `count` (on every row) is the number of limits listed.
void usp_planned(ProcedureContext& c)
{
    QString months, sums;
    for (int m : {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}) {
        months += u", ROUND(pl.mes%1, 3) AS mes%1"_qs.arg(m);
        sums += u", ROUND(SUM(mes%1), 3)"_qs.arg(m);
    }
    QString total = u"pl.mes1"_qs;
    for (int m = 2; m <= 12; ++m)
        total += u" + pl.mes%1"_qs.arg(m);
    const QString limits =
        u"SELECT s.org, f.fuel_type AS ft, ft.name AS ft_name, 0 AS lvl, s.code, f.code AS code_fuel, "
        "f.fuel_type AS code_fuel_type, r.name AS region, ci.name AS city, s.name, f.name AS fuel, "
        "ROUND(%1, 3) AS value%2 "
        "FROM planned pl JOIN storage s ON s.code = pl.storage JOIN city ci ON ci.code = s.city "
        "LEFT JOIN region r ON r.code = ci.region JOIN fuel f ON f.code = pl.fuel "
        "JOIN fuel_type ft ON ft.code = f.fuel_type WHERE pl.season = ?1 AND (?2 = 0 OR s.org = ?2)"_qs.arg(total,
                                                                                                          months);
    QString columns = u"value"_qs;
    for (int m : {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6})
        columns += u", mes%1"_qs.arg(m);
    QString summed = u"ROUND(SUM(value), 3)"_qs + sums;
    const QString sql =
        u"WITH l AS (%1) "
        "SELECT code, code_fuel, code_fuel_type, region, city, name, fuel, %2, "
        "(SELECT COUNT(*) FROM l) AS count FROM ("
        "SELECT org, ft, lvl, code, code_fuel, code_fuel_type, region, city, name, fuel, %2 FROM l "
        "UNION ALL SELECT org, ft, 1, NULL, NULL, NULL, 'Итого по виду топлива:', NULL, NULL, ft_name, %3 "
        "FROM l GROUP BY org, ft "
        "UNION ALL SELECT org, 2147483647, 2, NULL, NULL, NULL, 'Итого по филиалу:', NULL, NULL, NULL, %3 "
        "FROM l GROUP BY org) "
        "ORDER BY org, ft, lvl, region, city, name, fuel"_qs.arg(limits, columns, summed);
    TypeHints hints{{u"code"_qs, FT::Integer}, {u"code_fuel"_qs, FT::Integer}, {u"code_fuel_type"_qs, FT::Integer},
                    {u"value"_qs, FT::Float}, {u"count"_qs, FT::Integer}};
    for (int m = 1; m <= 12; ++m)
        hints.emplace_back(u"mes%1"_qs.arg(m), FT::Float);
    c.select(sql, {c.integer("@season").value_or(0), c.integer("@org").value_or(0)}, hints);
}

// Refills the operator's twelve working rows with the limit of @code,
// @fuel and @season (all 0 where there is none, as for a new limit).
void usp_open_planned(ProcedureContext& c)
{
    const auto user = c.integer("@user");
    if (!user) {
        c.setReturn(-1);
        return;
    }
    c.db.run(u"DELETE FROM vrem_planned WHERE code_operator = ?"_qs, {*user});
    QString months;
    for (int m = 1; m <= 12; ++m)
        months += u"%1 SELECT %2 AS m, COALESCE((SELECT mes%2 FROM planned WHERE storage = ?2 AND fuel = ?3 "
                  "AND season = ?4), 0) AS v"_qs.arg(m == 1 ? u""_qs : u" UNION ALL"_qs)
                      .arg(m);
    c.db.run(u"INSERT INTO vrem_planned (code_operator, mes, value) SELECT ?1, m, v FROM ("_qs + months + u")"_qs,
             {*user, c.integer("@code").value_or(0), c.integer("@fuel").value_or(0),
              c.integer("@season").value_or(0)});
}

void usp_vrem_planned(ProcedureContext& c)
{
    c.select(u"SELECT mes, value FROM vrem_planned WHERE code_operator = ? ORDER BY mes"_qs, {c.raw("@user")},
             {{u"mes"_qs, FT::Integer}, {u"value"_qs, FT::Float}});
}

// Splits the season's total @value over the operator's twelve working rows.
// The months keep the shares they have (a limit opened for editing keeps
// its profile); when they hold nothing, each month gets a twelfth. Each
// month is rounded to three decimals and the rounding's rest goes to the
// largest month (the first of them in season order), so the months add up
// to the total exactly. Refused (-1): no total, or a negative one.
void usp_raz_planned(ProcedureContext& c)
{
    const auto user = c.integer("@user");
    const auto total = c.number("@value");
    if (!user || !total || *total < 0) {
        c.setReturn(-1);
        return;
    }
    std::array<double, 13> shares{};
    double sum = 0;
    {
        Statement st = c.sql(u"SELECT mes, value FROM vrem_planned WHERE code_operator = ?"_qs);
        st.bind(1, *user);
        while (st.step())
            if (st.integer(0) >= 1 && st.integer(0) <= 12 && st.real(1) > 0) {
                shares[st.integer(0)] = st.real(1);
                sum += st.real(1);
            }
    }
    if (sum <= 0) {
        shares.fill(1.0);
        sum = 12;
    }
    const auto round3 = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    std::array<double, 13> months{};
    double given = 0;
    int largest = 7;
    for (int m : {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}) {
        months[m] = round3(*total * shares[m] / sum);
        given += months[m];
        if (months[m] > months[largest])
            largest = m;
    }
    months[largest] = round3(months[largest] + (*total - given));
    for (int m = 1; m <= 12; ++m)
        c.db.run(u"INSERT INTO vrem_planned (code_operator, mes, value) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (code_operator, mes) DO UPDATE SET value = excluded.value"_qs,
                 {*user, m, months[m]});
}

// Commits the operator's working rows as the limit of @storage, @fuel and
// @season ('i' a new limit, 'u' the limit there is), or deletes that limit
// ('d'). An add or change returns the object's code, a delete 0. Refused
// (-1): an add of a limit that is there already or for an object, fuel or
// season that is not, a change or delete of a limit that is not there.
void usp_up_planned(ProcedureContext& c)
{
    const QString vid = c.text("@vid");
    const qint64 storage = c.integer("@storage").value_or(0);
    const qint64 season = c.integer("@season").value_or(0);
    const qint64 fuel = c.integer("@fuel").value_or(0);
    const qint64 user = c.integer("@user").value_or(-1);
    const bool there = rowExists(c, u"SELECT 1 FROM planned WHERE season = ? AND storage = ? AND fuel = ?"_qs,
                                 {season, storage, fuel});
    if (vid == u"d") {
        if (!there) {
            c.setReturn(-1);
            return;
        }
        c.db.run(u"DELETE FROM planned WHERE season = ? AND storage = ? AND fuel = ?"_qs, {season, storage, fuel});
        return;
    }
    if (vid != u"i" && vid != u"u")
        throw DatabaseError(u"usp_up_planned: @vid '%1' is none of 'i', 'u', 'd'."_qs.arg(vid));
    const bool sound = rowExists(c, u"SELECT 1 FROM storage WHERE code = ?"_qs, {storage})
                       && rowExists(c, u"SELECT 1 FROM fuel WHERE code = ?"_qs, {fuel})
                       && rowExists(c, u"SELECT 1 FROM season WHERE code = ?"_qs, {season});
    if (!sound || (vid == u"i") == there) {
        c.setReturn(-1);
        return;
    }
    if (vid == u"i")
        c.db.run(u"INSERT INTO planned (season, storage, fuel) VALUES (?, ?, ?)"_qs, {season, storage, fuel});
    QString set;
    for (int m = 1; m <= 12; ++m)
        set += u"%1mes%2 = COALESCE((SELECT value FROM vrem_planned WHERE code_operator = ?4 AND mes = %2), 0)"_qs
                   .arg(m == 1 ? u""_qs : u", "_qs)
                   .arg(m);
    c.db.run(u"UPDATE planned SET "_qs + set + u" WHERE season = ?1 AND storage = ?2 AND fuel = ?3"_qs,
             {season, storage, fuel, user});
    c.setReturn(int(storage));
}

// The active boiler houses of a branch (every branch for 0) without a limit
// in the current season (the one holding today, else the latest).
void usp_check_plan(ProcedureContext& c)
{
    c.select(u"SELECT s.name, o.name AS org_name FROM storage s JOIN org o ON o.code = s.org "
             "JOIN storage_type t ON t.code = s.type WHERE t.letter = 'К' AND s.active = 1 "
             "AND (?1 = 0 OR s.org = ?1) AND NOT EXISTS (SELECT 1 FROM planned pl WHERE pl.storage = s.code "
             "AND pl.season = "_qs
                 + kCurrentSeason + u") ORDER BY s.org, s.name"_qs,
             {c.integer("@org").value_or(0), vesk::currentDateTime()});
}

} // namespace

void registerPlansProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_season"_qs, {}, Access::Read, usp_season},
        {u"usp_planned"_qs, {in("@season", FT::Integer), in("@org", FT::Integer)}, Access::Read, usp_planned},
        {u"usp_open_planned"_qs,
         {in("@code", FT::Integer), in("@fuel", FT::Integer), in("@season", FT::Integer), in("@user", FT::Integer)},
         Access::Write, usp_open_planned},
        {u"usp_vrem_planned"_qs, {in("@user", FT::Integer)}, Access::Read, usp_vrem_planned},
        {u"usp_raz_planned"_qs, {in("@code", FT::Integer), in("@value", FT::Float), in("@user", FT::Integer)},
         Access::Write, usp_raz_planned},
        {u"usp_up_planned"_qs,
         {in("@storage", FT::Integer), in("@season", FT::Integer), in("@fuel", FT::Integer),
          in("@user", FT::Integer), in("@vid", FT::Text, 1)},
         Access::Write, usp_up_planned},
        {u"usp_check_plan"_qs, {in("@org", FT::Integer)}, Access::Read, usp_check_plan},
    });
}

} // namespace vesk::server::fuel
