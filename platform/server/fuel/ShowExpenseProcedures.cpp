// Procedures of the consumption chart: the daily consumption against the
// daily limit of an object and fuel, a settlement or a branch, and the
// settlements' temperatures of the period.

#include "server/fuel/EntryRules.h"
#include "server/fuel/FuelFamilies.h"

#include <QDate>
#include <cmath>
#include <array>
#include <map>

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// One row per day from the start's day to the end's day: `data` the day,
// `value` the day's consumption entries summed (Null when there is none),
// `plan_day` the daily limit (each month's limit over the days of that
// month, in the season holding the day), `name` and `fuel` for the title.
// What is summed: @code not 0, that object (with @fuel, that fuel only);
// else @code_city not 0, every object of that settlement; else @org not 0,
// every object of that branch; else every object. A total sums every fuel
// ("все виды топлива").
void usp_show_expense(ProcedureContext& c)
{
    const QDate from = c.requireDateTime("@data_s").date();
    const QDate to = c.requireDateTime("@data_po").date();
    const qint64 code = c.integer("@code").value_or(0);
    const qint64 fuel = c.integer("@fuel").value_or(0);
    const qint64 city = c.integer("@code_city").value_or(0);
    const qint64 org = c.integer("@org").value_or(0);

    // ?1 code, ?2 fuel, ?3 city, ?4 org; `s` the object, `x` the row with `fuel`.
    const QString selection =
        u"(CASE WHEN ?1 <> 0 THEN s.code = ?1 AND (?2 = 0 OR x.fuel = ?2) "
        "WHEN ?3 <> 0 THEN s.city = ?3 WHEN ?4 <> 0 THEN s.org = ?4 ELSE 1 END)"_qs;
    QString name, fuelName = u"все виды топлива"_qs;
    auto first = [&](const QString& sql, std::initializer_list<QVariant> binds) {
        Statement st = c.sql(sql);
        st.bindAll(binds);
        return st.step() ? st.text(0) : QString();
    };
    if (code != 0) {
        name = first(u"SELECT name FROM storage WHERE code = ?"_qs, {code});
        if (fuel != 0)
            fuelName = first(u"SELECT name FROM fuel WHERE code = ?"_qs, {fuel});
    } else if (city != 0)
        name = first(u"SELECT name FROM city WHERE code = ?"_qs, {city});
    else if (org != 0)
        name = first(u"SELECT name FROM org WHERE code = ?"_qs, {org});

    std::map<QDate, double> burnt;
    {
        Statement st = c.sql(u"SELECT substr(x.data, 1, 10), SUM(x.value) FROM expense x "
                             "JOIN storage s ON s.code = x.storage WHERE "_qs
                             + selection + u" AND x.data >= ?5 AND x.data < ?6 GROUP BY substr(x.data, 1, 10)"_qs);
        st.bindAll({code, fuel, city, org, QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))});
        while (st.step())
            burnt[QDate::fromString(st.text(0), u"yyyy-MM-dd"_qs)] = st.real(1);
    }
    // The limits summed per season (its first year) and calendar month.
    std::map<int, std::array<double, 13>> limits;
    {
        QString months;
        for (int m = 1; m <= 12; ++m)
            months += u", TOTAL(x.mes%1)"_qs.arg(m);
        Statement st = c.sql(u"SELECT CAST(substr(se.data_s, 1, 4) AS INTEGER)"_qs + months
                             + u" FROM planned x JOIN storage s ON s.code = x.storage "
                               "JOIN season se ON se.code = x.season WHERE "_qs
                             + selection + u" GROUP BY x.season"_qs);
        st.bindAll({code, fuel, city, org});
        while (st.step()) {
            auto& l = limits[int(st.integer(0))];
            for (int m = 1; m <= 12; ++m)
                l[m] += st.real(m);
        }
    }
    ResultSet rs;
    const int data = rs.addColumn(u"data"_qs, FT::DateTime), value = rs.addColumn(u"value"_qs, FT::Float),
              planDay = rs.addColumn(u"plan_day"_qs, FT::Float), nameCol = rs.addColumn(u"name"_qs, FT::Text),
              fuelCol = rs.addColumn(u"fuel"_qs, FT::Text);
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        rs.appendRow();
        const int i = rs.rowCount() - 1;
        rs.setDateTime(i, data, d, QTime(0, 0));
        if (const auto it = burnt.find(d); it != burnt.end())
            rs.setReal(i, value, round3(it->second));
        const int seasonYear = d.month() >= 7 ? d.year() : d.year() - 1;
        const auto l = limits.find(seasonYear);
        rs.setReal(i, planDay, l == limits.end() ? 0.0 : round3(l->second[d.month()] / d.daysInMonth()));
        rs.setText(i, nameCol, name);
        rs.setText(i, fuelCol, fuelName);
    }
    c.addResult(std::move(rs));
}

// The temperatures of the period, by settlement and day: of the settlement
// @code_city, or (0) of every settlement of the branch @org (every branch for 0).
void usp_show_temperatures(ProcedureContext& c)
{
    c.select(u"SELECT ci.name, t.data AS date, t.value FROM temperature t JOIN city ci ON ci.code = t.city "
             "WHERE (CASE WHEN ?4 <> 0 THEN ci.code = ?4 ELSE (?1 = 0 OR ci.org = ?1) END) "
             "AND t.data >= ?2 AND t.data <= ?3 ORDER BY ci.name, ci.code, t.data"_qs,
             {c.integer("@org").value_or(0), dayOf(c.requireDateTime("@data_s")), c.requireDateTime("@data_po"),
              c.integer("@code_city").value_or(0)},
             {{u"date"_qs, FT::DateTime}, {u"value"_qs, FT::Float}});
}

} // namespace

void registerShowExpenseProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_show_expense"_qs,
         {in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20), in("@code", FT::Integer),
          in("@fuel", FT::Integer), in("@org", FT::Integer), in("@code_city", FT::Integer)},
         Access::Read, usp_show_expense},
        {u"usp_show_temperatures"_qs,
         {in("@org", FT::Integer), in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20),
          in("@code_city", FT::Integer)},
         Access::Read, usp_show_temperatures},
    });
}

} // namespace vesk::server::fuel
