#include "server/fuel/Stock.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>

namespace vesk::server::fuel {

const QString& stockColumns()
{
    static const QString columns = QStringLiteral(R"sql(
        COALESCE((SELECT m.closing FROM stock_month m
          WHERE m.storage = p.storage AND m.fuel = p.fuel AND m.month < substr(:ds, 1, 7)
          ORDER BY m.month DESC LIMIT 1), 0)
      + (SELECT TOTAL(c.value) FROM coming c
          WHERE c.storage_in = p.storage AND c.fuel = p.fuel AND c.data >= substr(:ds, 1, 7) AND c.data < :ds)
      - (SELECT TOTAL(c.value) FROM coming c
          WHERE c.storage_out = p.storage AND c.fuel = p.fuel AND c.storage_in <> p.storage
            AND c.data >= substr(:ds, 1, 7) AND c.data < :ds)
      - (SELECT TOTAL(e.value) FROM expense e
          WHERE e.storage = p.storage AND e.fuel = p.fuel AND e.data >= substr(:ds, 1, 7) AND e.data < :ds)
      + (SELECT TOTAL(CASE r.type WHEN 3 THEN -r.value ELSE r.value END) FROM correction r
          WHERE r.storage = p.storage AND r.fuel = p.fuel AND r.data >= substr(:ds, 1, 7) AND r.data < :ds) AS stock_before,
        (SELECT TOTAL(c.value) FROM coming c LEFT JOIN storage so ON so.code = c.storage_out
          WHERE c.storage_in = p.storage AND c.fuel = p.fuel AND c.data >= :ds AND c.data <= :dpo
            AND (c.storage_out IS NULL OR c.storage_out = c.storage_in OR so.type = 2)) AS stock_delivered,
        (SELECT TOTAL(c.value) FROM coming c JOIN storage so ON so.code = c.storage_out
          WHERE c.storage_in = p.storage AND c.fuel = p.fuel AND c.data >= :ds AND c.data <= :dpo
            AND c.storage_out <> c.storage_in AND so.type <> 2)
      - (SELECT TOTAL(c.value) FROM coming c
          WHERE c.storage_out = p.storage AND c.fuel = p.fuel AND c.storage_in <> p.storage
            AND c.data >= :ds AND c.data <= :dpo) AS stock_transferred,
        (SELECT TOTAL(e.value) FROM expense e
          WHERE e.storage = p.storage AND e.fuel = p.fuel AND e.data >= :ds AND e.data <= :dpo) AS stock_consumed,
        (SELECT TOTAL(CASE WHEN r.type = 1 THEN r.value ELSE 0 END) || ' '
             || TOTAL(CASE WHEN r.type = 2 THEN r.value ELSE 0 END) || ' '
             || TOTAL(CASE WHEN r.type = 3 THEN r.value ELSE 0 END) || ' '
             || TOTAL(CASE WHEN r.type = 4 THEN r.value ELSE 0 END)
           FROM correction r
          WHERE r.storage = p.storage AND r.fuel = p.fuel AND r.data >= :ds AND r.data <= :dpo) AS stock_corrections
)sql");
    return columns;
}

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

Stock readStock(const Statement& st, int first)
{
    // Corrections of the period by the component they correct: opening
    // stock, deliveries, consumption, transfers.
    const QStringList corrections = st.text(first + 4).split(u' ');
    auto correction = [&](int i) { return corrections.value(i).toDouble(); };
    Stock s;
    s.saldoN = round3(st.real(first) + correction(0));
    s.nach = round3(st.real(first + 1) + correction(1));
    s.perem = round3(st.real(first + 2) + correction(3));
    s.post = round3(st.real(first + 3) + correction(2));
    s.saldoK = round3(s.saldoN + s.nach + s.perem - s.post);
    return s;
}


namespace {

// The monthly limits of one object and fuel, by (year, month).
using Limits = std::map<std::pair<int, int>, double>;

double limitOf(const Limits& limits, QDate month)
{
    const auto it = limits.find({month.year(), month.month()});
    return it == limits.end() ? 0.0 : it->second;
}

// Days the closing stock lasts from the day after the period end, each day
// burning its month's daily limit; nothing when it lasts beyond a year.
std::optional<double> coverageDays(double stock, const Limits& limits, QDate periodEnd)
{
    if (stock <= 0)
        return 0.0;
    double days = 0;
    QDate day = periodEnd.addDays(1);
    const QDate horizon = periodEnd.addYears(1);
    while (day <= horizon) {
        const QDate monthStart(day.year(), day.month(), 1);
        const int inMonth = monthStart.daysInMonth();
        const int left = inMonth - day.day() + 1;
        const double daily = limitOf(limits, monthStart) / inMonth;
        if (daily > 0 && stock <= daily * left)
            return std::round((days + stock / daily) * 10.0) / 10.0;
        stock -= daily * left;
        days += left;
        day = monthStart.addMonths(1);
    }
    return std::nullopt;
}


// The object rows of the overview: one per visible object and fuel of the
// branch (or of every branch for 0), grouped by settlement: the settlements
// in the order of their smallest row number (visible or not, as the row
// order dialog lists them), the rows of each by number.
const QString& objectRowsSql()
{
    static const QString text = QStringLiteral(R"sql(
WITH firsts AS (
    SELECT s.org, s.city, MIN(sf.sort) AS city_first
    FROM storage_fuel sf JOIN storage s ON s.code = sf.storage
    WHERE s.active = 1 AND (:org = 0 OR s.org = :org)
    GROUP BY s.org, s.city
),
pairs AS (
    SELECT sf.storage, sf.fuel, sf.sort, s.org, s.city, s.name, s.zone, t.letter, fi.city_first
    FROM storage_fuel sf
    JOIN storage s ON s.code = sf.storage
    JOIN storage_type t ON t.code = s.type
    JOIN firsts fi ON fi.org = s.org AND fi.city = s.city
    WHERE sf.visible = 1 AND s.active = 1 AND (:org = 0 OR s.org = :org)
),
sums AS (
    SELECT p.*,
        (SELECT MAX(e.data) FROM expense e
          WHERE e.storage = p.storage AND e.fuel = p.fuel AND e.data <= :dpo) AS last_data,
        (SELECT e.value FROM expense e
          WHERE e.storage = p.storage AND e.fuel = p.fuel AND e.data <= :dpo
          ORDER BY e.data DESC LIMIT 1) AS last_value,
        (SELECT CASE CAST(strftime('%m', :ds) AS INTEGER)
                    WHEN 1 THEN pl.mes1 WHEN 2 THEN pl.mes2 WHEN 3 THEN pl.mes3 WHEN 4 THEN pl.mes4
                    WHEN 5 THEN pl.mes5 WHEN 6 THEN pl.mes6 WHEN 7 THEN pl.mes7 WHEN 8 THEN pl.mes8
                    WHEN 9 THEN pl.mes9 WHEN 10 THEN pl.mes10 WHEN 11 THEN pl.mes11 ELSE pl.mes12 END
           FROM planned pl JOIN season se ON se.code = pl.season
          WHERE pl.storage = p.storage AND pl.fuel = p.fuel
            AND se.data_s <= :ds AND :ds < datetime(se.data_s, '+1 year')) AS plan_mes,
)sql") + stockColumns() + QStringLiteral(R"sql(
    FROM pairs p
)
SELECT x.storage, x.fuel, x.org, x.city, f.fuel_type, x.letter, rg.name, ci.name, x.name, f.name,
       x.last_data, x.last_value, x.zone, COALESCE(x.plan_mes, 0), ft.name,
       x.stock_before, x.stock_delivered, x.stock_transferred, x.stock_consumed, x.stock_corrections
FROM sums x
JOIN fuel f ON f.code = x.fuel
JOIN fuel_type ft ON ft.code = f.fuel_type
JOIN city ci ON ci.code = x.city
LEFT JOIN region rg ON rg.code = ci.region
ORDER BY x.org, x.city_first, x.city, x.sort, x.name, x.fuel
)sql");
    return text;
}

// Limits of the months after the period end, for the coverage.
const QString kComingLimits = QStringLiteral(R"sql(
SELECT pl.storage, pl.fuel, se.data_s, pl.mes1, pl.mes2, pl.mes3, pl.mes4, pl.mes5, pl.mes6,
       pl.mes7, pl.mes8, pl.mes9, pl.mes10, pl.mes11, pl.mes12
FROM planned pl
JOIN season se ON se.code = pl.season
JOIN storage s ON s.code = pl.storage
WHERE (:org = 0 OR s.org = :org)
  AND se.data_s > datetime(:dpo, '-1 year') AND se.data_s <= datetime(:dpo, '+1 year')
)sql");

void addTotal(std::vector<OverviewRow>& out, const QString& label, const OverviewRow& sum)
{
    OverviewRow t = sum;
    t.total = true;
    t.name = label;
    t.saldoN = round3(t.saldoN);
    t.planMes = round3(t.planMes);
    t.planDay = round3(t.planDay);
    t.nach = round3(t.nach);
    t.perem = round3(t.perem);
    t.post = round3(t.post);
    t.saldoK = round3(t.saldoK);
    t.zone = round3(t.zone);
    if (t.planMes != 0)
        t.postMes = std::round(t.post / t.planMes * 10000.0) / 100.0;
    out.push_back(std::move(t));
}

void accumulate(OverviewRow& sum, const OverviewRow& r)
{
    sum.saldoN += r.saldoN;
    sum.planMes += r.planMes;
    sum.planDay += r.planDay;
    sum.nach += r.nach;
    sum.perem += r.perem;
    sum.post += r.post;
    sum.saldoK += r.saldoK;
    sum.zone += r.zone;
}

} // namespace

std::vector<OverviewRow> overviewRows(ProcedureContext& c, qint64 org, const QDateTime& ds, const QDateTime& dpo)
{
    std::map<std::pair<qint64, qint64>, Limits> limits;
    {
        Statement st = c.sql(kComingLimits);
        st.bind(":org", org).bind(":dpo", dpo);
        QString startText;
        std::optional<QDateTime> start;
        while (st.step()) {
            if (st.text(2) != startText) { // the rows of a season share its start
                startText = st.text(2);
                start = fromStoredDateTime(startText);
            }
            if (!start)
                continue;
            Limits& l = limits[{st.integer(0), st.integer(1)}];
            // mesN of the season starting in July of year Y: July..December of Y, January..June of Y + 1.
            for (int m = 1; m <= 12; ++m)
                l[{m >= 7 ? start->date().year() : start->date().year() + 1, m}] = st.real(2 + m);
        }
    }

    // Object rows in the branch's order, with what their totals need.
    struct Object {
        OverviewRow row;
        QString fuelTypeName;
    };
    std::vector<Object> objects;
    {
        Statement st = c.sql(objectRowsSql());
        st.bind(":org", org).bind(":ds", ds).bind(":dpo", dpo);
        QString lastText;
        std::optional<QDateTime> lastData;
        while (st.step()) {
            Object o;
            OverviewRow& r = o.row;
            r.code = st.integer(0);
            r.codeFuel = st.integer(1);
            r.codeOrg = st.integer(2);
            r.codeCity = st.integer(3);
            r.type = st.integer(4);
            r.tip = st.text(5);
            r.region = st.isNull(6) ? QString() : st.text(6);
            r.city = st.text(7);
            r.name = st.text(8);
            r.fuel = st.text(9);
            if (!st.isNull(10)) {
                // Most rows share the day of their last entry; a local date-time
                // costs a time-zone lookup to build.
                const QString text = st.text(10);
                if (text != lastText) {
                    lastText = text;
                    lastData = fromStoredDateTime(text);
                }
                r.data = lastData;
            }
            const std::optional<double> lastValue = st.isNull(11) ? std::nullopt : std::optional(st.real(11));
            r.zone = st.real(12);
            const Stock stock = readStock(st, 15);
            r.saldoN = stock.saldoN;
            r.nach = stock.nach;
            r.perem = stock.perem;
            r.post = stock.post;
            r.saldoK = stock.saldoK;
            r.planMes = round3(st.real(13));
            r.planDay = round3(r.planMes / ds.date().daysInMonth());
            if (r.planMes != 0)
                r.postMes = std::round(r.post / r.planMes * 10000.0) / 100.0;
            if (lastValue && *lastValue > 0)
                r.den = std::round(r.saldoK / *lastValue * 10.0) / 10.0;
            const auto lim = limits.find({r.code, r.codeFuel});
            r.ost = coverageDays(r.saldoK, lim == limits.end() ? Limits() : lim->second, dpo.date());
            o.fuelTypeName = st.text(14);
            objects.push_back(std::move(o));
        }
    }

    // Each branch: its settlements in the order of their first row, each
    // settlement's rows followed by its totals per kind of fuel; then the
    // branch's totals per kind of fuel.
    std::vector<OverviewRow> out;
    out.reserve(objects.size() * 3 / 2);
    for (size_t b = 0; b < objects.size();) {
        size_t e = b;
        while (e < objects.size() && objects[e].row.codeOrg == objects[b].row.codeOrg)
            ++e;
        std::vector<qint64> cityOrder;
        for (size_t i = b; i < e; ++i)
            if (std::find(cityOrder.begin(), cityOrder.end(), objects[i].row.codeCity) == cityOrder.end())
                cityOrder.push_back(objects[i].row.codeCity);
        std::map<qint64, OverviewRow> branchTotals; // by kind of fuel
        for (const qint64 cityCode : cityOrder) {
            std::map<qint64, OverviewRow> cityTotals;
            for (size_t i = b; i < e; ++i) {
                const Object& o = objects[i];
                if (o.row.codeCity != cityCode)
                    continue;
                out.push_back(o.row);
                for (auto* totals : {&cityTotals, &branchTotals}) {
                    auto [it, fresh] = totals->try_emplace(o.row.type);
                    if (fresh) {
                        OverviewRow& t = it->second;
                        t.codeOrg = o.row.codeOrg;
                        t.type = o.row.type;
                        t.fuel = o.fuelTypeName;
                        if (totals == &cityTotals) {
                            t.codeCity = o.row.codeCity;
                            t.city = o.row.city;
                            t.region = o.row.region;
                        }
                    }
                    accumulate(it->second, o.row);
                }
            }
            for (const auto& [type, total] : cityTotals)
                addTotal(out, u"Итого по нас. пункту"_qs, total);
        }
        for (const auto& [type, total] : branchTotals)
            addTotal(out, u"Итого по виду топлива"_qs, total);
        b = e;
    }
    return out;
}


} // namespace vesk::server::fuel
