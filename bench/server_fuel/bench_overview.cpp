// The fuel overview on a catalogue of the enterprise's scale: 60 branches of
// 40 objects with 2 fuels each and daily consumption, monthly deliveries and
// a few corrections, on three catalogues with 1, 3 and 6 years of entries up
// to December 2026. Times the overview procedure through the data layer for
// one branch and for the head office (all branches), for the month of
// December 2026 and for the year 2026, against two floors:
//
// * the snapshot floor: one hand-written statement over the same monthly
//   stock snapshots (`stock_month`) the overview reads: per object and fuel
//   the opening stock from the latest snapshot before the period, the sums
//   of the period's months, the names and the last consumption. It does less
//   than the overview (no limits, days of stock, order or totals), so the
//   overview should take at most as long (<= 1.0 x) for a month and for a
//   year, whatever the history behind it;
// * the full-scan floor: one hand-written statement computing the closing
//   stocks from every entry since the beginning; the month's overview
//   should take at most a tenth of it.
//
// Each side runs on a connection of its own kept open, as the main window
// keeps its connection, so neither reads the other's pages out of its
// cache; samples of both sides are taken in turns after one warming run of
// each, each from emptied processor caches; prints the median, the spread
// and the ratio. Then the growth with the history behind the period: the
// head office's month at 6 years should take at most 1.25 x its month at 1
// year.
//
//   bench_overview [samples] [histories, e.g. 1,6 (default 1,3,6)]
//
// With VESK_BENCH_KEEP set to a folder, the catalogues are filled there on
// the first run and taken as they are on the next ones.

#include "data/Connection.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "format/DateTimeFormat.h"
#include "server/Catalogue.h"
#include "server/Seasons.h"
#include "server/Sqlite.h"
#include "server/Statements.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

using namespace vesk;

namespace {

constexpr int kBranches = 60, kObjects = 40, kFuels = 2;
const QDate kLastDay(2026, 12, 31);

void fill(const QString& folder, QDate firstDay)
{
    server::createCatalogue(folder, QStringLiteral("Bench"));
    server::Database db(folder + QStringLiteral("/Bench.sqlite"), false);
    server::Transaction tx(db, true);
    auto run = [&](const QString& sql, std::initializer_list<QVariant> values) { db.run(sql, values); };
    run(QStringLiteral("INSERT INTO fuel (code, name, fuel_type) VALUES (1, 'Уголь', 1), (2, 'Дизель', 2)"), {});
    const int season = server::fuelSeasonHolding(db, QDate(2026, 12, 1));
    int object = 0;
    for (int b = 1; b <= kBranches; ++b) {
        run(QStringLiteral("INSERT INTO org (code, name, full_name) VALUES (?, ?, ?)"),
            {b, QStringLiteral("Филиал %1").arg(b), QStringLiteral("Филиал %1").arg(b)});
        for (int c = 0; c < 2; ++c)
            run(QStringLiteral("INSERT INTO city (code, name, org) VALUES (?, ?, ?)"),
                {b * 10 + c, QStringLiteral("Посёлок %1-%2").arg(b).arg(c), b});
        for (int o = 0; o < kObjects; ++o) {
            ++object;
            run(QStringLiteral("INSERT INTO storage (code, name, org, city, type) VALUES (?, ?, ?, ?, 1)"),
                {object, QStringLiteral("Котельная %1").arg(object), b, b * 10 + o % 2});
            for (int f = 1; f <= kFuels; ++f) {
                run(QStringLiteral("INSERT INTO storage_fuel (storage, fuel, sort) VALUES (?, ?, ?)"), {object, f, o});
                run(QStringLiteral("INSERT INTO planned (season, storage, fuel, mes12, mes1) VALUES (?, ?, ?, 300, 300)"),
                    {season, object, f});
                int i = 0;
                for (QDate d = firstDay; d <= kLastDay; d = d.addDays(1), ++i) {
                    const QDateTime at(d, QTime(0, 0));
                    run(QStringLiteral("INSERT INTO expense (storage, fuel, data, value) VALUES (?, ?, ?, ?)"),
                        {object, f, at, 5.0 + (i % 7)});
                    if (d.day() == 1)
                        run(QStringLiteral("INSERT INTO coming (storage_out, storage_in, fuel, data, value) "
                                           "VALUES (NULL, ?, ?, ?, 200)"),
                            {object, f, at});
                    if (d.day() == 15 && d.month() % 3 == 0)
                        run(QStringLiteral("INSERT INTO correction (type, storage, fuel, data, value) "
                                           "VALUES (?, ?, ?, ?, 3.5)"),
                            {1 + (i % 4), object, f, at});
                }
            }
        }
    }
    tx.commit();
    db.execScript(QStringLiteral("ANALYZE"));
}

// The full-scan floor: closing stocks only, summed from every entry.
const QString kScanFloor = QStringLiteral(R"sql(
SELECT sf.storage, sf.fuel,
  (SELECT COALESCE(SUM(value), 0) FROM coming WHERE storage_in = sf.storage AND fuel = sf.fuel AND data <= :e)
  - (SELECT COALESCE(SUM(value), 0) FROM coming WHERE storage_out = sf.storage AND storage_in <> sf.storage
       AND fuel = sf.fuel AND data <= :e)
  - (SELECT COALESCE(SUM(value), 0) FROM expense WHERE storage = sf.storage AND fuel = sf.fuel AND data <= :e)
  + (SELECT COALESCE(SUM(CASE type WHEN 3 THEN -value ELSE value END), 0) FROM correction
       WHERE storage = sf.storage AND fuel = sf.fuel AND data <= :e) AS saldo_k
FROM storage_fuel sf JOIN storage s ON s.code = sf.storage
WHERE :org = 0 OR s.org = :org
)sql");

// The snapshot floor: per object and fuel, the opening stock from the latest
// snapshot before the period's first month, the sums of the period's months
// from their snapshots, the names, and the latest consumption of those
// months. `%1` is empty for every branch and the branch's condition for one.
const QString kSnapshotFloor = QStringLiteral(R"sql(
SELECT sf.storage, sf.fuel, s.name, ci.name, rg.name, f.name,
  COALESCE((SELECT b.closing FROM stock_month b WHERE b.storage = sf.storage AND b.fuel = sf.fuel
             AND b.month < :ms ORDER BY b.month DESC LIMIT 1), 0) AS opening,
  TOTAL(m.delivered), TOTAL(m.moved_in) - TOTAL(m.moved_out), TOTAL(m.consumed),
  TOTAL(m.corr1), TOTAL(m.corr2), TOTAL(m.corr3), TOTAL(m.corr4),
  MAX(m.last_data) AS last_data, m.last_value
FROM storage s
JOIN storage_fuel sf ON sf.storage = s.code
JOIN city ci ON ci.code = s.city
LEFT JOIN region rg ON rg.code = ci.region
JOIN fuel f ON f.code = sf.fuel
LEFT JOIN stock_month m ON m.storage = sf.storage AND m.fuel = sf.fuel AND m.month >= :ms AND m.month <= :me
WHERE s.active = 1%1
GROUP BY sf.storage, sf.fuel
)sql");
const QString kSnapshotFloorAll = kSnapshotFloor.arg(QString());
const QString kSnapshotFloorBranch = kSnapshotFloor.arg(QStringLiteral(" AND s.org = :org"));

struct Period {
    const char* name;
    QDate first, last;
};
const Period kPeriods[] = {{"month", QDate(2026, 12, 1), QDate(2026, 12, 31)},
                           {"year", QDate(2026, 1, 1), QDate(2026, 12, 31)}};

void openCatalogue(Connection& conn, const QString& folder)
{
    conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;"
                                            "Initial Catalog=Bench;Data Source=")
                             + folder);
}

int runOverview(Connection& conn, int org, const Period& p)
{
    StoredProc sp(QStringLiteral("spConsumption"), QStringLiteral("usp_consumption;1"));
    sp.setConnection(&conn);
    sp.setCommandTimeout(180);
    sp.refreshParameters();
    sp.paramByName(u"@org") = org;
    sp.paramByName(u"@data_s") = p.first.toString(QStringLiteral("dd.MM.yyyy"));
    sp.paramByName(u"@data_po") = QString(p.last.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 23:59:00"));
    sp.paramByName(u"@user") = 1;
    sp.open();
    return sp.recordCount();
}

int runSnapshotFloor(Connection& conn, int org, const Period& p)
{
    Query q(QStringLiteral("snapshots"));
    q.setConnection(&conn);
    q.setCommandTimeout(180);
    q.setSql(org == 0 ? kSnapshotFloorAll : kSnapshotFloorBranch);
    if (org != 0)
        q.paramByName(u"org") = org;
    q.paramByName(u"ms") = p.first.toString(QStringLiteral("yyyy-MM"));
    q.paramByName(u"me") = p.last.toString(QStringLiteral("yyyy-MM"));
    q.open();
    return q.recordCount();
}

int runScanFloor(Connection& conn, int org)
{
    Query q(QStringLiteral("scan"));
    q.setConnection(&conn);
    q.setCommandTimeout(180);
    q.setSql(kScanFloor);
    q.paramByName(u"org") = org;
    q.paramByName(u"e") = QDateTime(kLastDay, QTime(23, 59));
    q.open();
    return q.recordCount();
}

// One catalogue with its three connections: the overview's and each floor's.
struct History {
    History(int years, QDate firstDay, QString folder) : years(years), firstDay(firstDay), folder(std::move(folder)) {}
    int years;
    QDate firstDay;
    QString folder;
    double fillSeconds = 0;
    Connection overview, snapshots, scan;
    // the medians of the overview and the snapshot floor, by case
    double ours[2][2] = {}, floor[2][2] = {};
};

struct Branch {
    int org;
    const char* name;
};
const Branch kBranchCases[] = {{7, "one branch"}, {0, "head office"}};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const QList<QByteArray> only = argc > 2 ? QByteArray(argv[2]).split(',') : QList<QByteArray>{"1", "3", "6"};
    // The floors are no statements of the system: the bench adds them to the server's set.
    for (const QString& sql : {kScanFloor, kSnapshotFloorAll, kSnapshotFloorBranch})
        server::addStatementForTesting({sql, server::Access::Read, {}, {}});
    QTemporaryDir temporary;
    const QString keep = qEnvironmentVariable("VESK_BENCH_KEEP");
    const QString root = keep.isEmpty() ? temporary.path() : keep;
    History histories[] = {{1, QDate(2026, 1, 1), root + QStringLiteral("/one")},
                           {3, QDate(2024, 1, 1), root + QStringLiteral("/three")},
                           {6, QDate(2021, 1, 1), root + QStringLiteral("/six")}};
    std::vector<std::unique_ptr<StoredProc>> kept;
    QByteArray filled;
    for (History& h : histories) {
        if (!only.contains(QByteArray::number(h.years)))
            continue;
        if (keep.isEmpty() || !QFileInfo::exists(h.folder + QStringLiteral("/Bench.sqlite"))) {
            QDir().mkpath(h.folder);
            QElapsedTimer t;
            t.start();
            fill(h.folder, h.firstDay);
            h.fillSeconds = t.elapsed() / 1000.0;
        }
        filled += (filled.isEmpty() ? "" : ", ") + QByteArray::number(h.years) + " y in "
                  + QByteArray::number(h.fillSeconds, 'f', 1) + " s";
        for (Connection* c : {&h.overview, &h.snapshots, &h.scan}) {
            openCatalogue(*c, h.folder);
            // The main window keeps its lists open, so its connection stays
            // open between the overview's reloads, as in the program.
            kept.push_back(std::make_unique<StoredProc>(QStringLiteral("spCorrection_type"),
                                                        QStringLiteral("usp_correction_type;1")));
            kept.back()->setConnection(c);
            kept.back()->open();
        }
    }
    bench::printEnvironment(
        "overview: the fuel overview procedure against one hand-written statement over the same stock snapshots, "
        "and against one full-scan statement of the closing stocks",
        {"work:     " + QByteArray::number(kBranches) + " branches x " + QByteArray::number(kObjects) + " objects x "
             + QByteArray::number(kFuels) + " fuels, daily consumption up to December 2026 over 1, 3 and 6 years "
             "(catalogues filled, 0 s when kept: " + filled + "); the month of December 2026 and the year 2026"});

    bool met = true;
    std::printf("\nagainst the snapshot floor\n");
    bench::printHeader("overview", "snapshot floor", rounds, "target (<= 1.0x)");
    for (History& h : histories)
        for (int b = 0; b < 2 && only.contains(QByteArray::number(h.years)); ++b)
            for (int k = 0; k < 2; ++k) {
                const Branch& branch = kBranchCases[b];
                const Period& period = kPeriods[k];
                int rowsA = runOverview(h.overview, branch.org, period); // warm the page caches
                int rowsB = runSnapshotFloor(h.snapshots, branch.org, period);
                const bench::Pair p = bench::compareInTurns(
                    rounds, {bench::evictCaches, [&] { rowsA = runOverview(h.overview, branch.org, period); }},
                    {bench::evictCaches, [&] { rowsB = runSnapshotFloor(h.snapshots, branch.org, period); }});
                const QByteArray name = QByteArray(period.name) + ", " + branch.name + ", " + QByteArray::number(h.years)
                                        + " y";
                met = bench::printLine(name.constData(), p, 1.0, 0, branch.org == 0 ? 1 : 2) && met;
                if (h.years == 1 && k == 0)
                    std::printf("%-26s rows: overview %d (totals included), floor %d\n", "", rowsA, rowsB);
                h.ours[b][k] = p.ours.median;
                h.floor[b][k] = p.floor.median;
            }

    // A year of entries is no history to speak of: the target holds from 3 years.
    std::printf("\nthe month against the full-scan floor\n");
    bench::printHeader("overview", "full-scan floor", rounds, "target (<= 0.1x from 3 years)");
    for (History& h : histories)
        for (const Branch& branch : kBranchCases) {
            if (!only.contains(QByteArray::number(h.years)))
                continue;
            runOverview(h.overview, branch.org, kPeriods[0]);
            runScanFloor(h.scan, branch.org);
            const bench::Pair p = bench::compareInTurns(
                rounds, {bench::evictCaches, [&] { runOverview(h.overview, branch.org, kPeriods[0]); }},
                {bench::evictCaches, [&] { runScanFloor(h.scan, branch.org); }});
            const QByteArray name = QByteArray("month, ") + branch.name + ", " + QByteArray::number(h.years) + " y";
            const int decimals = branch.org == 0 ? 1 : 2;
            if (h.years >= 3)
                met = bench::printLine(name.constData(), p, 0.1, 0, decimals) && met;
            else
                std::printf("%-26s %26s %26s %7.2f  (no target)\n", name.constData(),
                            bench::spread(p.ours, decimals).constData(), bench::spread(p.floor, decimals).constData(),
                            p.ratio());
        }

    // The history behind the period: the medians above, set against those
    // with 1 year behind.
    if (only.size() < 3)
        return met ? 0 : 1;
    std::printf("\nthe same period with 3 and 6 years behind it against 1 year (medians of the runs above)\n");
    std::printf("%-26s %9s %9s %9s %7s %7s   %9s %9s %7s %7s  %s\n", "operation", "ours 1y", "ours 3y", "ours 6y",
                "3y/1y", "6y/1y", "floor 1y", "floor 6y", "3y/1y", "6y/1y", "target (ours 6y/1y <= 1.25)");
    for (int b = 0; b < 2; ++b)
        for (int k = 0; k < 2; ++k) {
            const History &one = histories[0], &three = histories[1], &six = histories[2];
            const double grown = six.ours[b][k] / one.ours[b][k];
            const bool target = b == 1 && k == 0;
            const bool ok = !target || grown <= 1.25;
            met = ok && met;
            const QByteArray name = QByteArray(kPeriods[k].name) + ", " + kBranchCases[b].name;
            std::printf("%-26s %9.2f %9.2f %9.2f %7.2f %7.2f   %9.2f %9.2f %7.2f %7.2f  %s\n", name.constData(),
                        one.ours[b][k], three.ours[b][k], six.ours[b][k], three.ours[b][k] / one.ours[b][k], grown,
                        one.floor[b][k], six.floor[b][k], three.floor[b][k] / one.floor[b][k],
                        six.floor[b][k] / one.floor[b][k], target ? (ok ? "met" : "MISSED") : "");
        }
    return met ? 0 : 1;
}
