// The fuel overview on a catalogue of the enterprise's scale: 60 branches of
// 40 objects with 2 fuels each and three years of daily consumption, monthly
// deliveries and a few corrections. Times the overview procedure for one
// branch and one month and for the head office (all branches), through the
// data layer, against one hand-written query computing the same closing
// stocks from every entry since the beginning (the full-scan floor: it does
// less than the overview, which also works out the period's movements,
// limits and days of stock, but it reads every entry). The overview reads
// the monthly stock snapshots plus the entries of its month, so it should
// take at most a tenth of the floor. Samples of both sides are taken in
// turns after one warming run of each; prints the median, the spread and the
// ratio. Then the same month's overview on a catalogue with one year behind
// it in place of three: the snapshots make the two about equal, where the
// floor grows with the years.
//
//   bench_overview [samples]
//
// With VESK_BENCH_KEEP set to a folder, the two catalogues are filled there
// on the first run and taken as they are on the next ones.

#include "data/Connection.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "format/DateTimeFormat.h"
#include "server/Catalogue.h"
#include "server/Sqlite.h"
#include "server/Statements.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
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
    run(QStringLiteral("INSERT INTO season (code, name, data_s) VALUES (1, 's', '2026-07-01 00:00:00')"), {});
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
                run(QStringLiteral("INSERT INTO planned (season, storage, fuel, mes12, mes1) VALUES (1, ?, ?, 300, 300)"),
                    {object, f});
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

// The floor: closing stocks only, one query.
const QString kFloor = QStringLiteral(R"sql(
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

void openCatalogue(Connection& conn, const QString& folder)
{
    conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;"
                                            "Initial Catalog=Bench;Data Source=")
                             + folder);
}

double timeOverview(Connection& conn, int org, int* rows)
{
    StoredProc sp(QStringLiteral("spConsumption"), QStringLiteral("usp_consumption;1"));
    sp.setConnection(&conn);
    sp.setCommandTimeout(180);
    QElapsedTimer t;
    t.start();
    sp.refreshParameters();
    sp.paramByName(u"@org") = org;
    sp.paramByName(u"@data_s") = QStringLiteral("01.12.2026");
    sp.paramByName(u"@data_po") = QStringLiteral("31.12.2026 23:59:00");
    sp.paramByName(u"@user") = 1;
    sp.open();
    *rows = sp.recordCount();
    return t.nsecsElapsed() / 1e6;
}

double timeFloor(Connection& conn, int org, int* rows)
{
    Query q(QStringLiteral("floor"));
    q.setConnection(&conn);
    q.setCommandTimeout(180);
    q.setSql(kFloor);
    QElapsedTimer t;
    t.start();
    q.paramByName(u"org") = org;
    q.paramByName(u"e") = QDateTime(QDate(2026, 12, 31), QTime(23, 59));
    q.open();
    *rows = q.recordCount();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    // The floor is no statement of the system: the bench adds it to the server's set.
    server::addStatementForTesting({kFloor, server::Access::Read, {}, {}});
    QTemporaryDir threeYears, oneYear;
    const QString keep = qEnvironmentVariable("VESK_BENCH_KEEP");
    const QString threePath = keep.isEmpty() ? threeYears.path() : keep + QStringLiteral("/three");
    const QString onePath = keep.isEmpty() ? oneYear.path() : keep + QStringLiteral("/one");
    auto filled = [&](const QString& folder, QDate firstDay) {
        if (!keep.isEmpty() && QFileInfo::exists(folder + QStringLiteral("/Bench.sqlite")))
            return 0.0;
        QDir().mkpath(folder);
        QElapsedTimer t;
        t.start();
        fill(folder, firstDay);
        return t.elapsed() / 1000.0;
    };
    const double fillSeconds = filled(threePath, QDate(2024, 1, 1));
    const double fillOneSeconds = filled(onePath, QDate(2026, 1, 1));
    // The overview and the floor each on a connection of their own, so that
    // neither reads the other's pages out of its cache.
    Connection conn, connOne, floorConn, floorConnOne;
    openCatalogue(conn, threePath);
    openCatalogue(connOne, onePath);
    openCatalogue(floorConn, threePath);
    openCatalogue(floorConnOne, onePath);
    // The main window keeps its lists open, so its connection stays open
    // between the overview's reloads, as in the program.
    std::vector<std::unique_ptr<StoredProc>> kept;
    for (Connection* c : {&conn, &connOne, &floorConn, &floorConnOne}) {
        kept.push_back(std::make_unique<StoredProc>(QStringLiteral("spCorrection_type"),
                                                    QStringLiteral("usp_correction_type;1")));
        kept.back()->setConnection(c);
        kept.back()->open();
    }
    bench::printEnvironment(
        "overview: the fuel overview procedure against one hand-written full-scan query of the closing stocks",
        {"work:     " + QByteArray::number(kBranches) + " branches x " + QByteArray::number(kObjects)
             + " objects x " + QByteArray::number(kFuels) + " fuels, daily consumption over three years "
             "(catalogue filled in " + QByteArray::number(fillSeconds, 'f', 1) + " s, snapshots kept by the server; "
             "one year: " + QByteArray::number(fillOneSeconds, 'f', 1) + " s); the month of December 2026"});
    bench::printHeader("overview", "full-scan floor", rounds, "target (<= 0.1x)");
    bool met = true;
    struct Case {
        int org;
        const char* name;
        double oneYearMs = 0, threeYearsMs = 0, floorOneMs = 0, floorThreeMs = 0;
    };
    Case cases[] = {{7, "one branch"}, {0, "head office (all)"}};
    for (Case& k : cases) {
        int rowsA = 0, rowsB = 0;
        timeOverview(conn, k.org, &rowsA); // warm the page cache
        timeFloor(floorConn, k.org, &rowsB);
        const bench::Pair p = bench::compareInTurns(rounds, {bench::evictCaches, [&] { timeOverview(conn, k.org, &rowsA); }},
                                                    {bench::evictCaches, [&] { timeFloor(floorConn, k.org, &rowsB); }});
        met = bench::printLine(k.name, p, 0.1) && met;
        std::printf("%-26s rows: overview %d, floor %d\n", "", rowsA, rowsB);
        k.threeYearsMs = p.ours.median;
        k.floorThreeMs = p.floor.median;
    }
    // The same month with one year behind it: the overview against itself
    // over three years, and the floor likewise.
    std::printf("\nthe same month with 1 year and with 3 years of entries behind it (medians, ms)\n");
    std::printf("%-26s %12s %12s %7s   %12s %12s %7s\n", "operation", "overview 1y", "overview 3y", "3y/1y",
                "floor 1y", "floor 3y", "3y/1y");
    for (Case& k : cases) {
        int rows = 0;
        timeOverview(connOne, k.org, &rows);
        timeFloor(floorConnOne, k.org, &rows);
        const bench::Pair p = bench::compareInTurns(rounds, {bench::evictCaches, [&] { timeOverview(connOne, k.org, &rows); }},
                                                    {bench::evictCaches, [&] { timeFloor(floorConnOne, k.org, &rows); }});
        std::printf("%-26s %12.1f %12.1f %7.2f   %12.1f %12.1f %7.2f\n", k.name, p.ours.median, k.threeYearsMs,
                    k.threeYearsMs / p.ours.median, p.floor.median, k.floorThreeMs, k.floorThreeMs / p.floor.median);
    }
    return met ? 0 : 1;
}
