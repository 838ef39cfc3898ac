// Procedures of the settlements' temperatures: the day's grid, adding a day,
// the load, the write of one temperature typed into the grid and the
// month's list of the print.
//
// A temperature belongs to a settlement and a calendar day, stored at the
// day's start: whatever time of day a date text carries, only its day
// counts.

#include "format/Clock.h"
#include "server/fuel/EntryRules.h"
#include "server/fuel/FuelFamilies.h"

#include <QDate>
#include <cmath>
#include <map>

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// Settlements of the branch (every branch for 0), the branch being ?1.
const QString kCities = u"SELECT ci.code, ci.name FROM city ci WHERE ?1 = 0 OR ci.org = ?1"_qs;

// The day's temperatures of the branch's settlements, by settlement name.
void usp_temperatures(ProcedureContext& c)
{
    c.select(u"SELECT t.code, ci.name, t.data AS date, t.value FROM temperature t "
             "JOIN ("_qs + kCities
                 + u") ci ON ci.code = t.city WHERE t.data = ?2 ORDER BY ci.name, ci.code"_qs,
             {c.integer("@org").value_or(0), dayOf(c.requireDateTime("@data"))},
             {{u"date"_qs, FT::DateTime}, {u"value"_qs, FT::Float}});
}

// @vid 'i' ("Добавить день"): adds the day's row, without a temperature,
// for each settlement of the branch that has none; refused (-1) when every
// settlement already has its row of the day.
// @vid 'u' ("Загрузить"): loads the day's temperatures from a weather
// source. The embedded server has none connected, so it loads nothing: it
// answers -1 when every settlement's temperature of the day is already
// there (nothing to load), else -2 (no source: nothing loaded, nothing
// written). Any other @vid: -1.
void usp_up_temperatures(ProcedureContext& c)
{
    const qint64 org = c.integer("@org").value_or(0);
    const QDateTime day = dayOf(c.requireDateTime("@data"));
    const QString vid = c.text("@vid");
    if (vid == u"u") {
        Statement st = c.sql(u"SELECT COUNT(*) FROM ("_qs + kCities
                             + u") ci LEFT JOIN temperature t ON t.city = ci.code AND t.data = ?2 "
                               "WHERE t.value IS NULL"_qs);
        st.bindAll({org, day});
        c.setReturn(st.step() && st.integer(0) == 0 ? -1 : -2);
        return;
    }
    if (vid != u"i") {
        c.setReturn(-1);
        return;
    }
    std::vector<qint64> missing;
    int cities = 0;
    {
        Statement st = c.sql(u"SELECT ci.code, t.code FROM ("_qs + kCities
                             + u") ci LEFT JOIN temperature t ON t.city = ci.code AND t.data = ?2"_qs);
        st.bindAll({org, day});
        while (st.step()) {
            ++cities;
            if (st.isNull(1))
                missing.push_back(st.integer(0));
        }
    }
    if (cities > 0 && missing.empty()) {
        c.setReturn(-1);
        return;
    }
    const QDateTime now = entryTime();
    for (qint64 city : missing) {
        Statement st = c.sql(u"INSERT INTO temperature (city, data, value, user, entered) VALUES (?, ?, NULL, ?, ?)"_qs);
        st.bindAll({city, day, c.raw("@user"), now});
        st.run();
    }
}

// The temperature the operator typed into the grid's row @code (empty:
// none). Refused (-1): no such row.
void usp_set_temperature(ProcedureContext& c)
{
    const auto value = c.number("@value");
    Statement st = c.sql(u"UPDATE temperature SET value = ?, user = ?, entered = ? WHERE code = ?"_qs);
    st.bindAll({value ? QVariant(std::round(*value * 10.0) / 10.0) : QVariant(), c.raw("@user"),
                entryTime(), c.raw("@code")});
    st.run();
    if (c.db.changes() == 0)
        c.setReturn(-1);
}

// The month of @data (from its first day) for the print: one row per
// settlement of the branch that has a row in the month, with `code`, `name`,
// the temperature of each day `d1` to `d31` (empty for a day without one and
// for days the month lacks) and the month's average `avg` of the known days
// (one decimal; empty when none is known).
void usp_otchet_temperatures(ProcedureContext& c)
{
    const QDate first = c.requireDateTime("@data").date();
    const QDate start(first.year(), first.month(), 1);
    const QDate end = start.addMonths(1);
    ResultSet rs;
    const int code = rs.addColumn(u"code"_qs, FT::Integer), name = rs.addColumn(u"name"_qs, FT::Text);
    int dayColumn[32] = {};
    for (int d = 1; d <= 31; ++d)
        dayColumn[d] = rs.addColumn(u"d%1"_qs.arg(d), FT::Float);
    const int avg = rs.addColumn(u"avg"_qs, FT::Float);

    Statement st = c.sql(u"SELECT ci.code, ci.name, t.data, t.value FROM ("_qs + kCities
                         + u") ci JOIN temperature t ON t.city = ci.code WHERE t.data >= ?2 AND t.data < ?3 "
                           "ORDER BY ci.name, ci.code, t.data"_qs);
    st.bindAll({c.integer("@org").value_or(0), QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0))});
    int row = -1;
    qint64 current = -1;
    double sum = 0;
    int known = 0;
    auto closeRow = [&] {
        if (row >= 0 && known > 0)
            rs.setReal(row, avg, std::round(sum / known * 10.0) / 10.0);
    };
    while (st.step()) {
        if (st.integer(0) != current) {
            closeRow();
            current = st.integer(0);
            rs.appendRow();
            ++row;
            rs.setInteger(row, code, current);
            rs.setText(row, name, st.text(1));
            sum = 0;
            known = 0;
        }
        if (st.isNull(3))
            continue;
        const int day = fromStoredDateTime(st.text(2)).value_or(QDateTime()).date().day();
        if (day < 1)
            continue;
        rs.setReal(row, dayColumn[day], st.real(3));
        sum += st.real(3);
        ++known;
    }
    closeRow();
    c.addResult(std::move(rs));
}

} // namespace

void registerTemperaturesProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_temperatures"_qs, {in("@org", FT::Integer), in("@data", FT::Text, 20)}, Access::Read, usp_temperatures},
        {u"usp_up_temperatures"_qs,
         {in("@org", FT::Integer), in("@data", FT::Text, 20), in("@vid", FT::Text, 1), in("@user", FT::Integer)},
         Access::Write, usp_up_temperatures},
        {u"usp_set_temperature"_qs, {in("@code", FT::Integer), in("@value", FT::Text, 50), in("@user", FT::Integer)},
         Access::Write, usp_set_temperature},
        {u"usp_otchet_temperatures"_qs, {in("@data", FT::Text, 20), in("@org", FT::Integer)}, Access::Read,
         usp_otchet_temperatures},
    });
}

} // namespace vesk::server::fuel
