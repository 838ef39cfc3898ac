#include "server/fuel/Stock.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace vesk::server::fuel {

namespace {

// The sums of the entries of an object and fuel whose day `d` satisfies
// `range` (an SQL condition on d): deliveries, transfers in - out,
// consumption, each kind of correction, and the change of stock they make.
struct RangeSums {
    QString delivered, transferred, consumed, corrections[4], stock;
};

RangeSums rangeSums(const QString& range)
{
    auto on = [&](const QString& column) { return QString(range).replace(u"@d"_qs, column); };
    RangeSums r;
    const QString in = u"(SELECT TOTAL(c.value) FROM coming c WHERE c.storage_in = p.storage AND c.fuel = p.fuel AND "_qs
                       + on(u"c.data"_qs) + u")"_qs;
    const QString out = u"(SELECT TOTAL(c.value) FROM coming c WHERE c.storage_out = p.storage AND c.fuel = p.fuel "
                        "AND c.storage_in <> p.storage AND "_qs
                        + on(u"c.data"_qs) + u")"_qs;
    r.delivered = u"(SELECT TOTAL(c.value) FROM coming c LEFT JOIN storage so ON so.code = c.storage_out "
                  "WHERE c.storage_in = p.storage AND c.fuel = p.fuel AND "_qs
                  + on(u"c.data"_qs)
                  + u" AND (c.storage_out IS NULL OR c.storage_out = c.storage_in OR so.type = 2))"_qs;
    r.transferred = u"((SELECT TOTAL(c.value) FROM coming c JOIN storage so ON so.code = c.storage_out "
                    "WHERE c.storage_in = p.storage AND c.fuel = p.fuel AND "_qs
                    + on(u"c.data"_qs) + u" AND c.storage_out <> c.storage_in AND so.type <> 2) - "_qs + out + u")"_qs;
    r.consumed = u"(SELECT TOTAL(e.value) FROM expense e WHERE e.storage = p.storage AND e.fuel = p.fuel AND "_qs
                 + on(u"e.data"_qs) + u")"_qs;
    for (int t = 0; t < 4; ++t)
        r.corrections[t] = u"(SELECT TOTAL(r.value) FROM correction r WHERE r.storage = p.storage "
                           "AND r.fuel = p.fuel AND r.type = %1 AND "_qs.arg(t + 1)
                           + on(u"r.data"_qs) + u")"_qs;
    r.stock = in + u" - "_qs + out + u" - "_qs + r.consumed
              + u" + (SELECT TOTAL(CASE r.type WHEN 3 THEN -r.value ELSE r.value END) FROM correction r "
                "WHERE r.storage = p.storage AND r.fuel = p.fuel AND "_qs
              + on(u"r.data"_qs) + u")"_qs;
    return r;
}

bool anyEntry(ProcedureContext& c, const QString& range, const QDateTime& from, const QDateTime& to)
{
    Statement st = c.sql(u"SELECT EXISTS (SELECT 1 FROM coming WHERE %1) OR EXISTS (SELECT 1 FROM expense WHERE %1) "
                         "OR EXISTS (SELECT 1 FROM correction WHERE %1)"_qs.arg(range));
    st.bind(":from", from).bind(":to", to);
    return st.step() && st.integer(0) != 0;
}

QString monthText(QDate d) { return d.toString(u"yyyy-MM"_qs); }

const QString kOpening = u"COALESCE((SELECT m0.closing FROM stock_month m0 WHERE m0.storage = p.storage "
                         "AND m0.fuel = p.fuel AND m0.month < :ms ORDER BY m0.month DESC LIMIT 1), 0)"_qs;

} // namespace

StockPeriod::StockPeriod(ProcedureContext& c, const QDateTime& ds, const QDateTime& dpo) : ds_(ds), dpo_(dpo)
{
    const QDateTime monthStart(QDate(ds.date().year(), ds.date().month(), 1), QTime(0, 0));
    const QDateTime afterEnd(QDate(dpo.date().year(), dpo.date().month(), 1).addMonths(1), QTime(0, 0));
    const bool oneMonth = monthText(ds.date()) == monthText(dpo.date());
    const bool head = ds > monthStart && anyEntry(c, u"data >= :from AND data < :to"_qs, monthStart, ds);
    const bool tail = anyEntry(c, u"data > :from AND data < :to"_qs, dpo, afterEnd);
    tail_ = tail;
    const RangeSums h = rangeSums(u"@d >= :ms_start AND @d < :ds"_qs);
    auto named = [](const QStringList& corrections) {
        QStringList columns;
        for (int k = 0; k < 4; ++k)
            columns << corrections[k] + u" AS stock_corr%1"_qs.arg(k + 1);
        return columns.join(u", "_qs);
    };
    if (ds > dpo || (oneMonth && tail)) {
        // The period's own entries.
        const RangeSums r = rangeSums(u"@d >= :ds AND @d <= :dpo"_qs);
        columns_ = kOpening + (head ? u" + "_qs + h.stock : QString()) + u" AS stock_before, "_qs + r.delivered
                   + u" AS stock_delivered, "_qs + r.transferred + u" AS stock_transferred, "_qs + r.consumed
                   + u" AS stock_consumed, "_qs
                   + named({r.corrections[0], r.corrections[1], r.corrections[2], r.corrections[3]});
        return;
    }
    // The months' snapshots less the head and the tail. Within one month,
    // the month's own row; over several, the row of :dpo's month (ml) and
    // that of the month before :ds's (mp): the period's sums are the running
    // sums of the first less those of the second. Each is looked up among
    // its month's rows side by side (stock_month_by_month); only an object
    // and fuel with no row in that month has its latest row before it
    // looked up (ml2, mp2): nothing changed in the months between.
    const RangeSums t = rangeSums(u"@d > :dpo AND @d < :me_end"_qs);
    auto month = [&](const char* column) -> QString {
        const QLatin1String c(column);
        return oneMonth ? u"COALESCE(m.%1, 0)"_qs.arg(c)
                        : u"(COALESCE(ml.upto_%1, ml2.upto_%1, 0) - COALESCE(mp.upto_%1, mp2.upto_%1, 0))"_qs.arg(c);
    };
    auto less = [&](QString sum, const QString& headPart, const QString& tailPart) -> QString {
        if (head)
            sum += u" - "_qs + headPart;
        if (tail)
            sum += u" - "_qs + tailPart;
        return u"("_qs + sum + u")"_qs;
    };
    QStringList corrections;
    for (int k = 0; k < 4; ++k)
        corrections << less(month(QStringLiteral("corr%1").arg(k + 1).toLatin1().constData()), h.corrections[k],
                            t.corrections[k]);
    // Within one month the month's own row, when there is one, gives its
    // opening stock: its closing less its own entries' change (no second
    // look into the snapshots); over several, the closing of the month
    // before.
    const QString opening =
        oneMonth ? u"(CASE WHEN m.storage IS NULL THEN "_qs + kOpening
                       + u" ELSE m.closing - (m.delivered + m.moved_in - m.moved_out - m.consumed + m.corr1 + m.corr2 "
                         "- m.corr3 + m.corr4) END)"_qs
                 : u"COALESCE(mp.closing, mp2.closing, 0)"_qs;
    columns_ = opening + (head ? u" + "_qs + h.stock : QString()) + u" AS stock_before, "_qs
               + less(month("delivered"), h.delivered, t.delivered) + u" AS stock_delivered, "_qs
               + less(month("moved_in") + u" - "_qs + month("moved_out"), h.transferred, t.transferred)
               + u" AS stock_transferred, "_qs + less(month("consumed"), h.consumed, t.consumed)
               + u" AS stock_consumed, "_qs + named(corrections);
    monthLast_ = !tail;
    lastData_ = oneMonth ? u"m.last_data"_qs : u"COALESCE(ml.last_data, ml2.last_data)"_qs;
    lastValue_ = oneMonth ? u"m.last_value"_qs : u"COALESCE(ml.last_value, ml2.last_value)"_qs;
    auto row = [](const QString& alias, const QString& monthParam) {
        return QString(u" LEFT JOIN stock_month @a INDEXED BY stock_month_by_month ON @a.month = @m "
                       "AND @a.storage = p.storage AND @a.fuel = p.fuel"
                       " LEFT JOIN stock_month @a2 ON @a2.storage = p.storage AND @a2.fuel = p.fuel "
                       "AND @a2.month = CASE WHEN @a.storage IS NULL THEN (SELECT MAX(x.month) FROM stock_month x "
                       "WHERE x.storage = p.storage AND x.fuel = p.fuel AND x.month < @m) END"_qs)
            .replace(u"@a"_qs, alias)
            .replace(u"@m"_qs, monthParam);
    };
    join_ = oneMonth ? u" LEFT JOIN stock_month m INDEXED BY stock_month_by_month ON m.month = :ms "
                       "AND m.storage = p.storage AND m.fuel = p.fuel "_qs
                     : row(u"ml"_qs, u":me"_qs) + row(u"mp"_qs, u":mp"_qs) + u" "_qs;
}

QString StockPeriod::lastConsumption() const
{
    const QString data = u"(SELECT MAX(e.data) FROM expense e "
                         "WHERE e.storage = p.storage AND e.fuel = p.fuel AND e.data <= :dpo)"_qs;
    const QString value = u"(SELECT e.value FROM expense e WHERE e.storage = p.storage AND e.fuel = p.fuel "
                          "AND e.data <= :dpo ORDER BY e.data DESC LIMIT 1)"_qs;
    if (!monthLast_)
        return data + u" AS last_data, "_qs + value + u" AS last_value"_qs;
    // The entries of :dpo's month all lie before :dpo: the latest
    // consumption of the latest row up to that month is the latest.
    return u"COALESCE("_qs + lastData_ + u", "_qs + data + u") AS last_data, CASE WHEN "_qs + lastData_
           + u" IS NULL THEN "_qs + value + u" ELSE "_qs + lastValue_ + u" END AS last_value"_qs;
}

QString StockPeriod::closing() const
{
    const QString latest = u"COALESCE((SELECT mc.closing FROM stock_month mc WHERE mc.storage = p.storage "
                           "AND mc.fuel = p.fuel AND mc.month <= :me ORDER BY mc.month DESC LIMIT 1), 0)"_qs;
    if (!tail_)
        return latest;
    return u"("_qs + latest + u" - ("_qs + rangeSums(u"@d > :dpo AND @d < :me_end"_qs).stock + u"))"_qs;
}

void StockPeriod::bind(Statement& st) const
{
    const QDateTime monthStart(QDate(ds_.date().year(), ds_.date().month(), 1), QTime(0, 0));
    const QDateTime afterEnd(QDate(dpo_.date().year(), dpo_.date().month(), 1).addMonths(1), QTime(0, 0));
    if (st.hasParameter(":ds"))
        st.bind(":ds", ds_);
    if (st.hasParameter(":dpo"))
        st.bind(":dpo", dpo_);
    if (st.hasParameter(":ms"))
        st.bind(":ms", monthText(ds_.date()));
    if (st.hasParameter(":me"))
        st.bind(":me", monthText(dpo_.date()));
    if (st.hasParameter(":mp"))
        st.bind(":mp", monthText(monthStart.date().addMonths(-1)));
    if (st.hasParameter(":ms_start"))
        st.bind(":ms_start", monthStart);
    if (st.hasParameter(":me_end"))
        st.bind(":me_end", afterEnd);
}

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

Stock readStock(const Statement& st, int first)
{
    // Corrections of the period by the component they correct: opening
    // stock, deliveries, consumption, transfers.
    auto correction = [&](int i) { return st.real(first + 4 + i); };
    Stock s;
    s.saldoN = round3(st.real(first) + correction(0));
    s.nach = round3(st.real(first + 1) + correction(1));
    s.perem = round3(st.real(first + 2) + correction(3));
    s.post = round3(st.real(first + 3) + correction(2));
    s.saldoK = round3(s.saldoN + s.nach + s.perem - s.post);
    return s;
}


namespace {

// The monthly limits of one object and fuel: (year * 12 + month - 1,
// limit), as the seasons list them; a month listed twice has its last.
using Limits = std::vector<std::pair<int, double>>;

double limitOf(const Limits& limits, int year, int month)
{
    const int key = year * 12 + month - 1;
    for (auto it = limits.rbegin(); it != limits.rend(); ++it)
        if (it->first == key)
            return it->second;
    return 0.0;
}

int daysIn(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days the closing stock lasts from the day after the period end, each day
// burning its month's daily limit; nothing when it lasts beyond a year.
// (Counted in plain year, month and day: the overview works it out for
// every row.)
std::optional<double> coverageDays(double stock, const Limits& limits, QDate periodEnd)
{
    if (stock <= 0)
        return 0.0;
    const QDate first = periodEnd.addDays(1);
    const QDate horizon = periodEnd.addYears(1);
    int year = first.year(), month = first.month(), day = first.day();
    double days = 0;
    while (year < horizon.year() || (year == horizon.year() && (month < horizon.month()
                                                                 || (month == horizon.month() && day <= horizon.day())))) {
        const int inMonth = daysIn(year, month);
        const int left = inMonth - day + 1;
        const double daily = limitOf(limits, year, month) / inMonth;
        if (daily > 0 && stock <= daily * left)
            return std::round((days + stock / daily) * 10.0) / 10.0;
        stock -= daily * left;
        days += left;
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return std::nullopt;
}


// The object rows of the overview: one per object and fuel of the branch
// (or of every branch for 0), hidden ones too (the settlements' order counts
// them), in no particular order: the call orders them.
QString objectRowsSql(const StockPeriod& period)
{
    return QStringLiteral(R"sql(
WITH pairs AS (
    SELECT sf.storage, sf.fuel, sf.sort, sf.visible, s.org, s.city, s.name, s.zone, t.letter
    FROM storage s
    JOIN storage_fuel sf ON sf.storage = s.code
    JOIN storage_type t ON t.code = s.type
    WHERE s.active = 1 AND (:org = 0 OR s.org = :org)
),
sums AS (
    SELECT p.*,
        %1,
)sql").arg(period.lastConsumption()) + period.columns() + u"\n    FROM pairs p"_qs + period.join() + period.groupBy() + QStringLiteral(R"sql(
)
SELECT x.storage, x.fuel, x.org, x.city, f.fuel_type, x.letter, rg.name, ci.name, x.name, f.name,
       x.last_data, x.last_value, x.zone, x.sort, ft.name,
       x.stock_before, x.stock_delivered, x.stock_transferred, x.stock_consumed,
       x.stock_corr1, x.stock_corr2, x.stock_corr3, x.stock_corr4, x.visible
FROM sums x
JOIN fuel f ON f.code = x.fuel
JOIN fuel_type ft ON ft.code = f.fuel_type
JOIN city ci ON ci.code = x.city
LEFT JOIN region rg ON rg.code = ci.region
)sql");
}

// The seasons' monthly limits the overview reads: those of the seasons
// around the period end, for the coverage (in_coverage), and the one whose
// year holds the period's first day, for the month's limit (holds_start).
const QString kComingLimits = QStringLiteral(R"sql(
WITH se AS MATERIALIZED (
    SELECT code, data_s,
           data_s > datetime(:dpo, '-1 year') AND data_s <= datetime(:dpo, '+1 year') AS in_coverage,
           data_s <= :ds AND :ds < datetime(data_s, '+1 year') AS holds_start
    FROM season
)
SELECT pl.storage, pl.fuel, se.data_s, pl.mes1, pl.mes2, pl.mes3, pl.mes4, pl.mes5, pl.mes6,
       pl.mes7, pl.mes8, pl.mes9, pl.mes10, pl.mes11, pl.mes12, se.code, se.in_coverage, se.holds_start
FROM se
JOIN planned pl ON pl.season = se.code
JOIN storage s ON s.code = pl.storage
WHERE (se.in_coverage OR se.holds_start) AND (:org = 0 OR s.org = :org)
)sql");

// A statement over every branch or one: the branch's condition as an
// index can use it when there is one branch (`:org` stays bound either way).
QString forBranch(QString sql, qint64 org)
{
    if (org != 0)
        sql.replace(u"(:org = 0 OR s.org = :org)"_qs, u"(s.org = :org)"_qs);
    return sql;
}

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
    // Each object and fuel's limits: the coming months' for the coverage,
    // and the limit of the period's first month in the season whose year
    // holds that day (of the first such season by code, when seasons overlap).
    struct PairLimits {
        Limits coming;
        std::optional<qint64> startSeason;
        double startMonth = 0;
    };
    std::map<std::pair<qint64, qint64>, PairLimits> limits;
    {
        Statement st = c.sql(forBranch(kComingLimits, org));
        st.bind(":org", org).bind(":dpo", dpo).bind(":ds", ds);
        std::optional<qint64> season;
        std::optional<int> startYear;
        const int startMonth = ds.date().month();
        while (st.step()) {
            PairLimits& l = limits[{st.integer(0), st.integer(1)}];
            if (st.integer(17) != 0 && (!l.startSeason || st.integer(15) < *l.startSeason)) {
                l.startSeason = st.integer(15);
                l.startMonth = st.real(2 + startMonth);
            }
            if (st.integer(16) == 0)
                continue;
            if (st.integer(15) != season) { // the rows of a season share its start
                season = st.integer(15);
                const std::optional<QDateTime> start = fromStoredDateTime(st.text(2));
                startYear = start ? std::optional(start->date().year()) : std::nullopt;
            }
            if (!startYear)
                continue;
            // mesN of the season starting in July of year Y: July..December of Y, January..June of Y + 1.
            for (int m = 1; m <= 12; ++m)
                l.coming.push_back({(m >= 7 ? *startYear : *startYear + 1) * 12 + m - 1, st.real(2 + m)});
        }
    }

    // Object rows with what their totals need and what orders them.
    struct Object {
        OverviewRow row;
        QString fuelTypeName;
        qint64 sort = 0;
        qint64 cityFirst = 0;
    };
    std::vector<Object> objects;
    {
        const StockPeriod period(c, ds, dpo);
        const QDate periodEnd = dpo.date();
        const int daysInStartMonth = ds.date().daysInMonth();
        Statement st = c.sql(forBranch(objectRowsSql(period), org));
        st.bind(":org", org);
        period.bind(st);
        QString lastText;
        std::optional<QDateTime> lastData;
        // The names rows share (a settlement's, its region's, a fuel's and
        // its kind's) are read once per call, not once per row.
        std::unordered_map<qint64, QString> cities, regions, fuels, fuelTypes;
        auto shared = [&st](std::unordered_map<qint64, QString>& names, qint64 key, int column) -> const QString& {
            auto it = names.find(key);
            if (it == names.end())
                it = names.emplace(key, st.isNull(column) ? QString() : st.text(column)).first;
            return it->second;
        };
        // A settlement's place among its branch's: the smallest row number of
        // its objects, hidden ones too (as the row order dialog lists them).
        std::map<std::pair<qint64, qint64>, qint64> cityFirst;
        while (st.step()) {
            const qint64 sort = st.integer(13);
            const auto [first, fresh] = cityFirst.try_emplace({st.integer(2), st.integer(3)}, sort);
            if (!fresh && sort < first->second)
                first->second = sort;
            if (st.integer(23) == 0)
                continue;
            Object o;
            o.sort = sort;
            OverviewRow& r = o.row;
            r.code = st.integer(0);
            r.codeFuel = st.integer(1);
            r.codeOrg = st.integer(2);
            r.codeCity = st.integer(3);
            r.type = st.integer(4);
            r.tip = st.text(5);
            r.region = shared(regions, r.codeCity, 6);
            r.city = shared(cities, r.codeCity, 7);
            r.name = st.text(8);
            r.fuel = shared(fuels, r.codeFuel, 9);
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
            static const PairLimits kNoLimits;
            const auto lim = limits.find({r.code, r.codeFuel});
            const PairLimits& pairLimits = lim == limits.end() ? kNoLimits : lim->second;
            r.planMes = round3(pairLimits.startMonth);
            r.planDay = round3(r.planMes / daysInStartMonth);
            if (r.planMes != 0)
                r.postMes = std::round(r.post / r.planMes * 10000.0) / 100.0;
            if (lastValue && *lastValue > 0)
                r.den = std::round(r.saldoK / *lastValue * 10.0) / 10.0;
            r.ost = coverageDays(r.saldoK, pairLimits.coming, periodEnd);
            o.fuelTypeName = shared(fuelTypes, r.codeFuel, 14);
            objects.push_back(std::move(o));
        }
        // Grouped by branch and settlement, the settlements in the order of
        // their smallest row number, the rows of each by number.
        for (Object& o : objects)
            o.cityFirst = cityFirst.at({o.row.codeOrg, o.row.codeCity});
        auto order = [](const Object& o) {
            return std::tie(o.row.codeOrg, o.cityFirst, o.row.codeCity, o.sort, o.row.name, o.row.codeFuel, o.row.code);
        };
        std::sort(objects.begin(), objects.end(), [&](const Object& a, const Object& b) { return order(a) < order(b); });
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
