// Procedures of the fuel reports. Every figure of stock, deliveries,
// transfers, consumption and limits comes from the overview's own rows
// (overviewRows, Stock.h), so a report and the overview agree for the same
// branch and period. The columns of each result are in the order the report
// prints them; docs/REPORTS.md says what each one is.

#include "format/Clock.h"
#include "server/fuel/FuelFamilies.h"
#include "server/fuel/Stock.h"

#include <QDate>
#include <map>

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// The name of a branch (0: the head office), as the reports head it.
QString branchName(ProcedureContext& c, qint64 org)
{
    // The lookup gives at most the first matching row. A code with no row in org gives a null
    // QString, so the report is still built, only with an empty heading.
    Statement st = c.sql(u"SELECT name FROM org WHERE code = ?"_qs);
    st.bindAll({org});
    return st.step() ? st.text(0) : QString();
}

// Reads the whole org table in one query, keyed by code, so usp_otchet_oper can name the branch of
// each overview row without a query per row.
std::map<qint64, QString> branchNames(ProcedureContext& c)
{
    std::map<qint64, QString> names;
    Statement st = c.sql(u"SELECT code, name FROM org"_qs);
    while (st.step())
        names[st.integer(0)] = st.text(1);
    return names;
}

// Writes the cell only when there is a value and otherwise leaves it as appendRow made it. A
// present 0 is still written, so "nothing known" and "zero" stay distinct in the result.
void setOptional(ResultSet& rs, int row, int col, const std::optional<double>& v)
{
    if (v)
        rs.setReal(row, col, *v);
}

// ---- Operational information ---------------------------------------------------------

void usp_otchet_oper(ProcedureContext& c)
{
    // A missing @otch counts as 0 here, as in the other procedures that read it.
    const qint64 org = c.integer("@otch").value_or(0);
    const std::vector<OverviewRow> rows =
        overviewRows(c, org, c.requireDateTime("@data_s"), c.requireDateTime("@data_po"));
    const std::map<qint64, QString> names = branchNames(c);

    ResultSet rs;
    // The order of these addColumn calls is the order of the columns in the result, so moving one
    // moves the printed column. The cells below are filled through the returned indexes, which is
    // why their order there may differ (perem is set before post).
    const int cOrg = rs.addColumn(u"org"_qs, FT::Text), cStorage = rs.addColumn(u"storage"_qs, FT::Text),
              cOrd1 = rs.addColumn(u"ord1"_qs, FT::Integer), cOrd2 = rs.addColumn(u"ord2"_qs, FT::Text),
              cCode = rs.addColumn(u"code"_qs, FT::Integer), cFuel = rs.addColumn(u"fuel"_qs, FT::Text),
              cSaldoN = rs.addColumn(u"saldo_n"_qs, FT::Float), cNach = rs.addColumn(u"nach"_qs, FT::Float),
              cPost = rs.addColumn(u"post"_qs, FT::Float), cPerem = rs.addColumn(u"perem"_qs, FT::Float),
              cSaldoK = rs.addColumn(u"saldo_k"_qs, FT::Float), cPlan = rs.addColumn(u"plan_mes"_qs, FT::Float),
              cPostMes = rs.addColumn(u"post_mes"_qs, FT::Float), cLeft = rs.addColumn(u"plan_ost"_qs, FT::Float),
              cDays = rs.addColumn(u"kol_day"_qs, FT::Float), cZone = rs.addColumn(u"zone"_qs, FT::Float),
              cOst = rs.addColumn(u"ost"_qs, FT::Float), cData = rs.addColumn(u"data"_qs, FT::DateTime);
    for (const OverviewRow& r : rows) {
        rs.appendRow();
        const int i = rs.rowCount() - 1;
        // The branch is looked up for each row from its own codeOrg, not from @otch, so rows of
        // different branches each carry their own name. A code missing from the map gives an empty
        // name.
        const auto name = names.find(r.codeOrg);
        rs.setText(i, cOrg, name == names.end() ? QString() : name->second);
        rs.setText(i, cStorage, r.name);
        // Object rows 2; a settlement's totals 3 (ord2 empty); a branch's totals 1.
        const bool cityTotal = r.total && r.codeCity != 0;
        rs.setInteger(i, cOrd1, !r.total ? 2 : cityTotal ? 3 : 1);
        // Object rows put their settlement's name in ord2 and a settlement's totals pass a null
        // string, while for a branch's totals the cell is not touched at all.
        if (!r.total)
            rs.setText(i, cOrd2, r.city);
        else if (cityTotal)
            rs.setText(i, cOrd2, QString());
        // Only object rows carry a code; on total rows the cell stays unset, so a total can't be
        // taken for an object.
        if (!r.total)
            rs.setInteger(i, cCode, r.code);
        rs.setText(i, cFuel, r.fuel);
        rs.setReal(i, cSaldoN, r.saldoN);
        rs.setReal(i, cNach, r.nach);
        rs.setReal(i, cPerem, r.perem);
        rs.setReal(i, cPost, r.post);
        rs.setReal(i, cSaldoK, r.saldoK);
        rs.setReal(i, cZone, r.zone);
        rs.setReal(i, cPlan, r.planMes);
        // What is left of the limit after the period's consumption; it goes negative once the
        // limit is exceeded: 100 planned and 120.5 used give -20.5. Subtracting doubles can leave
        // a tiny binary residue, hence the rounding.
        rs.setReal(i, cLeft, round3(r.planMes - r.post));
        // These three figures are optional in the overview row, and a missing one must not turn
        // into a 0 in the report.
        setOptional(rs, i, cDays, r.den);
        setOptional(rs, i, cPostMes, r.postMes);
        setOptional(rs, i, cOst, r.ost);
        if (r.data)
            rs.setDateTime(i, cData, *r.data);
    }
    c.addResult(std::move(rs));
}

// ---- Fuel consumption -------------------------------------------------------------------

void usp_otchet(ProcedureContext& c)
{
    const qint64 org = c.integer("@otch").value_or(0);
    const std::vector<OverviewRow> rows =
        overviewRows(c, org, c.requireDateTime("@data_s"), c.requireDateTime("@data_po"));
    const QString heading = branchName(c, org);
    const std::map<qint64, QString> names = branchNames(c);

    ResultSet rs;
    const int cOrg = rs.addColumn(u"org"_qs, FT::Text), cCode = rs.addColumn(u"code"_qs, FT::Integer),
              cCity = rs.addColumn(u"city"_qs, FT::Text), cStorage = rs.addColumn(u"storage"_qs, FT::Text),
              cFuel = rs.addColumn(u"fuel"_qs, FT::Text), cPlan = rs.addColumn(u"plan_mes"_qs, FT::Float),
              cPost = rs.addColumn(u"post"_qs, FT::Float), cSaldoK = rs.addColumn(u"saldo_k"_qs, FT::Float);
    QString lastCity;
    for (const OverviewRow& r : rows) {
        rs.appendRow();
        const int i = rs.rowCount() - 1;
        rs.setText(i, cOrg, heading);
        if (!r.total) {
            rs.setInteger(i, cCode, r.code);
            rs.setText(i, cCity, r.city);
            rs.setText(i, cStorage, r.name);
            lastCity = r.city;
        } else {
            // A total row carries one label in both columns: the settlement
            // it sums, or the branch by name (the head office's report
            // follows one branch's totals with the next's).
            const auto branch = names.find(r.codeOrg);
            const QString label = r.codeCity != 0 ? u"Итого по "_qs + lastCity
                                                  : u"Итого по филиалу: "_qs
                                                        + (branch == names.end() ? QString() : branch->second);
            rs.setText(i, cCity, label);
            rs.setText(i, cStorage, label);
        }
        rs.setText(i, cFuel, r.fuel);
        rs.setReal(i, cPlan, r.planMes);
        rs.setReal(i, cPost, r.post);
        rs.setReal(i, cSaldoK, r.saldoK);
    }
    c.addResult(std::move(rs));
}

// ---- Stock form 4 --------------------------------------------------------------------------

// Form 4 has two lines: 1 solid fuel (coal, fuel kind 1), 2 liquid fuel
// (kind 2). Each line: the stock at the period end, at the start of its
// month, and the consumption from that start to the period end.
void usp_otchet_forma4(ProcedureContext& c)
{
    const qint64 org = c.integer("@otch").value_or(0);
    const QDateTime dpo = c.requireDateTime("@data_po");
    // Midnight on the first day of the month that holds @data_po: 17 March 14:00 gives 1 March
    // 00:00. The period's start comes from @data_po alone, and @data_s has no influence on this
    // form.
    const QDateTime monthStart(QDate(dpo.date().year(), dpo.date().month(), 1), QTime(0, 0));
    struct Line {
        double now = 0, start = 0, used = 0;
    } lines[3];
    // Total rows are skipped because they repeat amounts already present in the object rows and
    // would count them again. The check on the type also keeps the index into lines at 1 or 2;
    // element 0 is never filled.
    for (const OverviewRow& r : overviewRows(c, org, monthStart, dpo)) {
        if (r.total || (r.type != 1 && r.type != 2))
            continue;
        Line& l = lines[r.type];
        l.now += r.saldoK;
        l.start += r.saldoN;
        l.used += r.post;
    }
    ResultSet rs;
    const int cType = rs.addColumn(u"type"_qs, FT::Integer), cName = rs.addColumn(u"name"_qs, FT::Text),
              cNow = rs.addColumn(u"saldo_n_tek"_qs, FT::Float), cStart = rs.addColumn(u"saldo_n"_qs, FT::Float),
              cUsed = rs.addColumn(u"rashod"_qs, FT::Float);
    const QString names[3] = {{}, u"Уголь"_qs, u"Топливо жидкое"_qs};
    // Both lines are printed even when no object row matched, in which case their figures are 0.
    for (int t = 1; t <= 2; ++t) {
        rs.appendRow();
        const int i = rs.rowCount() - 1;
        rs.setInteger(i, cType, t);
        rs.setText(i, cName, names[t]);
        // Rounded once, after summing, so the rounding errors of single rows don't add up in the
        // line.
        rs.setReal(i, cNow, round3(lines[t].now));
        rs.setReal(i, cStart, round3(lines[t].start));
        rs.setReal(i, cUsed, round3(lines[t].used));
    }
    c.addResult(std::move(rs));
}

// ---- Write-off act -------------------------------------------------------------------------

void usp_otchet_akt(ProcedureContext& c)
{
    const qint64 org = c.integer("@otch").value_or(0);
    const QDateTime ds = c.requireDateTime("@data_s"), dpo = c.requireDateTime("@data_po");
    const std::vector<OverviewRow> rows = overviewRows(c, org, ds, dpo);

    // Days with a consumption entry, and the standard-fuel factor of each fuel.
    std::map<std::pair<qint64, qint64>, qint64> days;
    {
        // Counts calendar days, not entries: two entries on the 3rd and one on the 4th make 2
        // days. Entries of 0 don't make a day, and both ends of the period are included, times of
        // day too.
        Statement st = c.sql(u"SELECT storage, fuel, COUNT(DISTINCT date(data)) FROM expense "
                             "WHERE data >= ? AND data <= ? AND value <> 0 GROUP BY storage, fuel"_qs);
        st.bindAll({ds, dpo});
        while (st.step())
            days[{st.integer(0), st.integer(1)}] = st.integer(2);
    }
    std::map<qint64, double> tut;
    {
        // A fuel without a factor is read as 0, so its post_tut comes out as 0.
        Statement st = c.sql(u"SELECT code, COALESCE(tut, 0) FROM fuel"_qs);
        while (st.step())
            tut[st.integer(0)] = st.real(1);
    }

    ResultSet rs;
    const int cNum = rs.addColumn(u"num"_qs, FT::Integer), cStorage = rs.addColumn(u"storage"_qs, FT::Text),
              cFuel = rs.addColumn(u"fuel"_qs, FT::Text), cSaldoN = rs.addColumn(u"saldo_n"_qs, FT::Float),
              cDays = rs.addColumn(u"kol_day"_qs, FT::Integer), cAvg = rs.addColumn(u"sr_day"_qs, FT::Float),
              cPost = rs.addColumn(u"post"_qs, FT::Float), cNach = rs.addColumn(u"nach"_qs, FT::Float),
              cPerem = rs.addColumn(u"perem"_qs, FT::Float), cSaldoK = rs.addColumn(u"saldo_k"_qs, FT::Float),
              cPlan = rs.addColumn(u"plan_mes"_qs, FT::Float), cDiff = rs.addColumn(u"econ"_qs, FT::Float),
              cTut = rs.addColumn(u"post_tut"_qs, FT::Float);
    // Numbers the printed rows only; since totals are skipped before the increment, the numbering
    // has no gaps.
    int n = 0;
    for (const OverviewRow& r : rows) {
        if (r.total)
            continue;
        rs.appendRow();
        const int i = rs.rowCount() - 1;
        rs.setInteger(i, cNum, ++n);
        rs.setText(i, cStorage, r.name);
        rs.setText(i, cFuel, r.fuel);
        rs.setReal(i, cSaldoN, r.saldoN);
        // The key must keep the order of the query above, storage first and then fuel. A pair
        // without entries is not in the map and counts as 0 days.
        const auto d = days.find({r.code, r.codeFuel});
        const qint64 worked = d == days.end() ? 0 : d->second;
        rs.setInteger(i, cDays, worked);
        // The average is per day with consumption, not per day of the period: 45 used on 4 such
        // days gives 11.25, however long the period is. With 0 days the cell stays unset, which
        // also avoids a division by zero.
        if (worked > 0)
            rs.setReal(i, cAvg, round3(r.post / double(worked)));
        rs.setReal(i, cPost, r.post);
        rs.setReal(i, cNach, r.nach);
        rs.setReal(i, cPerem, r.perem);
        rs.setReal(i, cSaldoK, r.saldoK);
        rs.setReal(i, cPlan, r.planMes);
        // Positive when less than the limit was used (100 planned, 87.5 used: 12.5), negative when
        // more was.
        rs.setReal(i, cDiff, round3(r.planMes - r.post));
        // The lookup with [] adds a 0 for a fuel code not in the map, so such a row gets 0 instead
        // of failing; this is why tut is not const.
        rs.setReal(i, cTut, round3(r.post * tut[r.codeFuel]));
    }
    c.addResult(std::move(rs));
}

// ---- Gas-meter readings ------------------------------------------------------------------

void usp_otchet_counters(ProcedureContext& c)
{
    // The consumption is matched by object, fuel and the exact moment of the reading, among
    // entries with counter = 1. It is a subquery, not a join, so a reading without such an entry
    // is still listed, with rashod NULL. Here @org is compared directly: 0 means objects of branch
    // 0, not every branch. The object and fuel codes in the ordering keep the readings of two
    // objects with the same name apart, each in order of time.
    c.select(u"SELECT k.code, k.storage AS code_storage, k.fuel AS code_fuel, s.city AS code_city, "
             "k.ed AS code_ed, s.org AS code_org, k.user AS code_user, k.entered, "
             "ci.name AS city, s.name AS storage, f.name AS fuel, k.data, k.value, "
             "(SELECT e.value FROM expense e WHERE e.storage = k.storage AND e.fuel = k.fuel "
             "   AND e.data = k.data AND e.counter = 1) AS rashod, k.t, k.pressure "
             "FROM counter k JOIN storage s ON s.code = k.storage JOIN city ci ON ci.code = s.city "
             "JOIN fuel f ON f.code = k.fuel "
             "WHERE s.org = ? AND k.data >= ? AND k.data <= ? "
             "ORDER BY ci.name, s.name, k.storage, k.fuel, k.data"_qs,
             {c.integer("@org").value_or(0), c.requireDateTime("@data_s"), c.requireDateTime("@data_po")},
             {{u"code_storage"_qs, FT::Integer}, {u"code_fuel"_qs, FT::Integer}, {u"code_city"_qs, FT::Integer},
              {u"code_ed"_qs, FT::Integer}, {u"code_org"_qs, FT::Integer}, {u"code_user"_qs, FT::Integer},
              {u"entered"_qs, FT::DateTime}, {u"rashod"_qs, FT::Float}});
}

// ---- Program work -------------------------------------------------------------------------

void usp_otchet_fuel(ProcedureContext& c)
{
    const QDate today = vesk::currentDate();
    const QDateTime monthStart(QDate(today.year(), today.month(), 1), QTime(0, 0));
    c.select(u"SELECT o.name AS org, "
             "(SELECT COUNT(*) FROM storage s WHERE s.org = o.code AND s.active = 1) AS objects, "
             "(SELECT MAX(e.data) FROM expense e JOIN storage s ON s.code = e.storage WHERE s.org = o.code) "
             "  AS last_expense, "
             "CAST(julianday(date(?2)) - julianday((SELECT date(MAX(e.data)) FROM expense e "
             "  JOIN storage s ON s.code = e.storage WHERE s.org = o.code)) AS INTEGER) AS days_behind, "
             "(SELECT COUNT(*) FROM expense e JOIN storage s ON s.code = e.storage "
             "  WHERE s.org = o.code AND e.data >= ?1) AS expenses, "
             "(SELECT COUNT(*) FROM coming m JOIN storage s ON s.code = m.storage_in "
             "  WHERE s.org = o.code AND m.data >= ?1) AS comings, "
             "(SELECT COUNT(*) FROM correction r JOIN storage s ON s.code = r.storage "
             "  WHERE s.org = o.code AND r.data >= ?1) AS corrections, "
             "o.data_in "
             "FROM org o WHERE o.code <> 0 ORDER BY o.code"_qs,
             {monthStart, QDateTime(today, QTime(0, 0))},
             {{u"objects"_qs, FT::Integer}, {u"last_expense"_qs, FT::DateTime}, {u"days_behind"_qs, FT::Integer},
              {u"expenses"_qs, FT::Integer}, {u"comings"_qs, FT::Integer}, {u"corrections"_qs, FT::Integer},
              {u"data_in"_qs, FT::DateTime}});
}

// ---- Corrections register ----------------------------------------------------------------

void usp_reestr_correction(ProcedureContext& c)
{
    // Here 0 selects every branch, through the first condition on ?1. The correction's code comes
    // last in the ordering, so corrections with the same moment and names keep a fixed order from
    // one run to the next.
    c.select(u"SELECT r.data, ci.name AS city, s.name AS storage, f.name AS fuel, t.name AS type, r.value, "
             "r.reason "
             "FROM correction r JOIN storage s ON s.code = r.storage JOIN city ci ON ci.code = s.city "
             "JOIN fuel f ON f.code = r.fuel JOIN correction_type t ON t.code = r.type "
             "WHERE (?1 = 0 OR s.org = ?1) AND r.data >= ?2 AND r.data <= ?3 "
             "ORDER BY r.data, ci.name, s.name, r.code"_qs,
             {c.integer("@otch").value_or(0), c.requireDateTime("@data_s"), c.requireDateTime("@data_po")},
             {{u"data"_qs, FT::DateTime}, {u"value"_qs, FT::Float}});
}

} // namespace

void registerReportsProcedures(ProcedureTable& t)
{
    // The parameter list shared by the period reports; the name of the branch parameter is passed
    // in. The dates are declared as text and only become date-times in the procedures, through
    // requireDateTime.
    const auto period = [](const char* org) {
        return std::vector<ParamDecl>{in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20),
                                          in("@user", FT::Integer), in(org, FT::Integer)};
    };
    // The parameter names must match the strings the procedures ask for. usp_otchet_counters has
    // its own list because it takes the branch as @org and no @user. All entries are Access::Read,
    // as the procedures here only select; one that starts writing needs Access::Write, as in
    // PlansProcedures.cpp.
    t.add({
        {u"usp_otchet_oper"_qs, period("@otch"), Access::Read, usp_otchet_oper},
        {u"usp_otchet"_qs, period("@otch"), Access::Read, usp_otchet},
        {u"usp_otchet_forma4"_qs, period("@otch"), Access::Read, usp_otchet_forma4},
        {u"usp_otchet_akt"_qs, period("@otch"), Access::Read, usp_otchet_akt},
        {u"usp_otchet_counters"_qs,
         {in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20), in("@org", FT::Integer)}, Access::Read,
         usp_otchet_counters},
        {u"usp_otchet_fuel"_qs, {}, Access::Read, usp_otchet_fuel},
        {u"usp_reestr_correction"_qs, period("@otch"), Access::Read, usp_reestr_correction},
    });
}

} // namespace vesk::server::fuel
