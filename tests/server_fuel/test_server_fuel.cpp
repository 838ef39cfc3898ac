// The fuel overview of the embedded server against an independent
// computation over the demo data, and the lists of its current row.

#include "ServerSignIn.h"
#include "TestCatalogue.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "server/EmbeddedServer.h"
#include "server/Sqlite.h"

#include <QTest>

using namespace vesk;

namespace {

// The procedures take the period as text, day first: March 1, 2026 goes as "01/03/2026". A date in
// year-first order is refused, as badDateTextIsRefused checks.
QString periodStart(QDate d) { return formatDateTime(u"dd/mm/yyyy", d); }
// The time is literal text in the format, so a period runs to the last minute of its last day and
// entries made during that day still count. closingStock uses the same 23:59 bound; change both
// together.
QString periodEnd(QDate d) { return formatDateTime(u"dd/mm/yyyy 23:59:00", d); }

// Closing stock of one object and fuel computed straight from the tables
// (read through the server's own API, not a client's session).
double closingStock(const testing::TestCatalogue& catalogue, int storage, int fuel, QDate end)
{
    // Income, less transfers out, less consumption, plus corrections, where type 3 is subtracted
    // because it corrects consumption. The storage_in <> ?1 condition keeps a transfer from an
    // object to itself out of the second sum. Each COALESCE matters: SUM over no rows is NULL and
    // would make the whole stock NULL. For boiler house 1 of fillFixture at March 10 it gives 200
    // - 8 - 37 + 6 = 161.
    return catalogue
        .scalar(u"SELECT "
                " (SELECT COALESCE(SUM(value), 0) FROM coming WHERE storage_in = ?1 AND fuel = ?2 AND data <= ?3)"
                " - (SELECT COALESCE(SUM(value), 0) FROM coming WHERE storage_out = ?1 AND storage_in <> ?1"
                "    AND fuel = ?2 AND data <= ?3)"
                " - (SELECT COALESCE(SUM(value), 0) FROM expense WHERE storage = ?1 AND fuel = ?2 AND data <= ?3)"
                " + (SELECT COALESCE(SUM(CASE type WHEN 3 THEN -value ELSE value END), 0) FROM correction"
                "    WHERE storage = ?1 AND fuel = ?2 AND data <= ?3) AS stock"_qs,
                {storage, fuel, QDateTime(end, QTime(23, 59))})
        .toDouble();
}

// Branch 1's overview of a fixture, for March 1 to 10, 2026 unless told.
void openFixtureOverview(StoredProc& list, Connection& conn, QDate from = QDate(2026, 3, 1),
                         QDate to = QDate(2026, 3, 10))
{
    // The parameters are addressed by name, so the connection is set and the list refreshed before
    // values are assigned. Both dates go through the period helpers, which makes the last day
    // count in full.
    list.setConnection(&conn);
    list.refreshParameters();
    list.paramByName(u"@org") = 1;
    list.paramByName(u"@data_s") = periodStart(from);
    list.paramByName(u"@data_po") = periodEnd(to);
    list.paramByName(u"@user") = 2;
    list.open();
}

// Runs one statement that binds nothing, so it suits fixed fixture text. A value that varies from
// case to case goes through db.run with a placeholder instead, as the coverage test does with its
// stock.
void exec(server::Database& db, const QString& sql)
{
    server::Statement st = db.prepare(sql);
    st.run();
}

// One branch, one settlement: boiler houses 1 (limits for March and April
// 2026, dead stock 5) and 2 (no limits), warehouse 3; one coal. The period
// is March 1 to 10, 2026. Every figure the test expects is worked out by
// hand from these entries:
//   boiler house 1: before the period 100 delivered, 10 burnt, +4 delivery
//     correction -> 94; opening-stock correction +6 in the period -> 100.
//     Deliveries: 50 from the warehouse + 30 from outside - 5 correction = 75.
//     Transfers: 20 in from boiler house 2, 8 out to it, +3 correction = 15.
//     Consumption 12 + 15 (last entry, March 9) + 2 correction = 29.
//     Closing 100 + 75 + 15 - 29 = 161. Limit 310 -> 10 a day, 29/310 = 9,35 %;
//     days of stock 161 / 15 = 10,7; coverage: March 11 to 31 burns 210 > 161,
//     so 161 / 10 = 16,1 days.
//   boiler house 2: 20 out, 8 in -> transfers -12, closing -12: coverage 0.
//   warehouse 3: 200 delivered before; 50 out -> transfers -50, closing 150,
//     which no limit burns: no coverage shown.
void fillFixture(server::Database& db)
{
    exec(db, u"INSERT INTO region (code, name) VALUES (1, 'Северный район')"_qs);
    exec(db, u"INSERT INTO org (code, name, full_name) VALUES (1, 'Первый', 'Первый филиал')"_qs);
    exec(db, u"INSERT INTO city (code, name, org, region) VALUES (1, 'Верхний', 1, 1)"_qs);
    exec(db, u"INSERT INTO fuel (code, name, fuel_type) VALUES (1, 'Уголь А', 1)"_qs);
    exec(db, u"INSERT INTO storage (code, name, org, city, type, zone) VALUES "
             "(1, 'Котельная 1', 1, 1, 1, 5), (2, 'Котельная 2', 1, 1, 1, 0), (3, 'Склад', 1, 1, 2, 0)"_qs);
    exec(db, u"INSERT INTO storage_fuel (storage, fuel, sort) VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3)"_qs);
    exec(db, u"DELETE FROM season"_qs); // the fixture's own seasons, not those made for today
    exec(db, u"INSERT INTO season (code, name, data_s) VALUES (1, '2025-2026', '2025-07-01 00:00:00')"_qs);
    exec(db, u"INSERT INTO planned (season, storage, fuel, mes3, mes4) VALUES (1, 1, 1, 310, 300)"_qs);
    exec(db, u"INSERT INTO coming (storage_out, storage_in, fuel, data, value) VALUES "
             "(NULL, 1, 1, '2026-02-10 00:00:00', 100),"
             "(NULL, 3, 1, '2026-02-01 00:00:00', 200),"
             "(3, 1, 1, '2026-03-02 00:00:00', 50),"
             "(NULL, 1, 1, '2026-03-03 00:00:00', 30),"
             "(2, 1, 1, '2026-03-05 00:00:00', 20),"
             "(1, 2, 1, '2026-03-06 00:00:00', 8)"_qs);
    exec(db, u"INSERT INTO expense (storage, fuel, data, value) VALUES "
             "(1, 1, '2026-02-15 00:00:00', 10), (1, 1, '2026-03-08 00:00:00', 12),"
             "(1, 1, '2026-03-09 00:00:00', 15)"_qs);
    exec(db, u"INSERT INTO correction (type, storage, fuel, data, value) VALUES "
             "(2, 1, 1, '2026-02-20 00:00:00', 4), (1, 1, 1, '2026-03-01 00:00:00', 6),"
             "(2, 1, 1, '2026-03-04 00:00:00', -5), (4, 1, 1, '2026-03-07 00:00:00', 3),"
             "(3, 1, 1, '2026-03-09 00:00:00', 2)"_qs);
}

// Branch 1 with one settlement and boiler house 1 burning coal 1.
void fillOneBoilerHouse(server::Database& db)
{
    // Seasons, limits and deliveries are left out, so that each test adds just the ones its own
    // figures depend on.
    exec(db, u"INSERT INTO org (code, name, full_name) VALUES (1, 'Первый', 'Первый филиал')"_qs);
    exec(db, u"INSERT INTO city (code, name, org) VALUES (1, 'Верхний', 1)"_qs);
    exec(db, u"INSERT INTO fuel (code, name, fuel_type) VALUES (1, 'Уголь А', 1)"_qs);
    exec(db, u"INSERT INTO storage (code, name, org, city, type) VALUES (1, 'Котельная 1', 1, 1, 1)"_qs);
    exec(db, u"INSERT INTO storage_fuel (storage, fuel, sort) VALUES (1, 1, 1)"_qs);
}

// A fixture catalogue filled once, for every row of a data-driven case.
struct FilledOnce {
    // Members are destroyed in reverse order, so the connection goes before the fixture whose
    // catalogue it uses. Keep conn below fixture.
    testing::TestCatalogue fixture{false};
    Connection conn;
    // A plain function pointer is enough for fillFixture and for a lambda, as long as the lambda
    // captures nothing.
    explicit FilledOnce(void (*fill)(server::Database&))
    {
        {
            // The inner block ends the direct database handle before the connection is given its
            // string, so the filling is over by the time a procedure reads the catalogue.
            server::Database db(server::catalogueFile(fixture.dir.path(), fixture.name), false);
            fill(db);
        }
        conn.setConnectionString(fixture.connectionString());
    }
};

} // namespace

class ServerFuelTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TestCatalogue> catalogue;
    Connection conn;
    // Declared after conn so that it is destroyed before the connection it uses.
    StoredProc overview{u"spConsumption"_qs, u"usp_consumption;1"_qs};
    // Read once when the test object is built, so the tests agree on the date even if midnight
    // passes during the run.
    QDate today = QDate::currentDate();

    // The overview is shared and may still be open from the test before, so it is closed first.
    // Refreshing the parameters and then setting all four keeps values of an earlier test from
    // leaking into this one.
    void openOverview(int org, QDate from, QDate to)
    {
        overview.close();
        overview.refreshParameters();
        overview.paramByName(u"@org") = org;
        overview.paramByName(u"@data_s") = periodStart(from);
        overview.paramByName(u"@data_po") = periodEnd(to);
        overview.paramByName(u"@user") = 2;
        overview.open();
    }

private Q_SLOTS:
    // Qt Test runs this slot once before the others. The tests that use the shared overview rely
    // on the connection set here.
    void initTestCase()
    {
        catalogue = std::make_unique<testing::TestCatalogue>();
        conn.setConnectionString(catalogue->connectionString());
        overview.setConnection(&conn);
    }

    void closingStockMatchesAnIndependentComputation()
    {
        const QDate monthStart(today.year(), today.month(), 1);
        openOverview(0, monthStart, today);
        int objects = 0;
        for (overview.first(); !overview.eof(); overview.next()) {
            // Total rows carry no object code, so there is no single object to compute a stock
            // for.
            if (overview.fieldByName(u"code").isNull())
                continue;
            ++objects;
            const int storage = overview.fieldByName(u"code").asInteger();
            const int fuel = overview.fieldByName(u"code_fuel").asInteger();
            const double expected = closingStock(*catalogue, storage, fuel, today);
            // The server and the query may add the same doubles in a different order, so the
            // comparison allows a small difference instead of asking for equal bits.
            QVERIFY2(qAbs(overview.fieldByName(u"saldo_k").asFloat() - expected) < 1e-6,
                     qPrintable(QStringLiteral("object %1 fuel %2").arg(storage).arg(fuel)));
            // the names of the row: its object's, settlement's, region's and fuel's
            const QVariantList names = catalogue
                                           ->rows(u"SELECT s.name, ci.name, COALESCE(rg.name, ''), f.name FROM storage s "
                                                  "JOIN city ci ON ci.code = s.city LEFT JOIN region rg ON rg.code = "
                                                  "ci.region, fuel f WHERE s.code = ? AND f.code = ?"_qs,
                                                  {storage, fuel})
                                           .front();
            // The query above yields one row because both the object and the fuel are fixed by
            // code. Its LEFT JOIN keeps a settlement without a region, whose name is then expected
            // to be empty text.
            QCOMPARE((QStringList{overview.fieldByName(u"name").asString(), overview.fieldByName(u"city").asString(),
                                  overview.fieldByName(u"region").asString(), overview.fieldByName(u"fuel").asString()}),
                     (QStringList{names[0].toString(), names[1].toString(), names[2].toString(), names[3].toString()}));
            // the stock arithmetic of the row itself
            const double sum = overview.fieldByName(u"saldo_n").asFloat() + overview.fieldByName(u"nach").asFloat()
                               + overview.fieldByName(u"perem").asFloat() - overview.fieldByName(u"post").asFloat();
            // Consumption is the one movement that is subtracted. Boiler house 1 of the hand-made
            // fixture shows the rule: 100 + 75 + 15 - 29 = 161.
            QVERIFY(qAbs(sum - overview.fieldByName(u"saldo_k").asFloat()) < 1e-6);
        }
        // Without the count, an overview that returned no rows would pass, since the loop would
        // check nothing.
        QCOMPARE(objects, 8);
    }

    // Turns the table of figures into one test case per cell, so a failure names the row and the
    // column. The three objects give 11 cases each and the total row 5, which makes 38.
    void everyColumnOfTheOverviewMatchesFiguresWorkedOutByHand_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected"); // Null: the cell is empty
        // A default QVariant is invalid, and that is how an expected empty cell is told from an
        // expected 0.0. Coverage needs the difference: 0 means the stock is already gone, empty
        // means it outlasts a year.
        const QVariant none;
        const struct {
            const char* name;
            QVariant saldo_n, nach, perem, post, saldo_k, plan_mes, plan_day, post_mes, den, ost, zone;
        } rows[] = {
            {"Котельная 1", 100.0, 75.0, 15.0, 29.0, 161.0, 310.0, 10.0, 9.35, 10.7, 16.1, 5.0},
            {"Котельная 2", 0.0, 0.0, -12.0, 0.0, -12.0, 0.0, 0.0, none, none, 0.0, 0.0},
            {"Склад", 200.0, 0.0, -50.0, 0.0, 150.0, 0.0, 0.0, none, none, none, 0.0}, // lasts beyond a year
            {"Итого по нас. пункту", 300.0, 75.0, -47.0, 29.0, 299.0, none, none, none, none, none, none},
        };
        for (const auto& r : rows) {
            const std::pair<const char*, QVariant> cells[] = {
                {"saldo_n", r.saldo_n}, {"nach", r.nach},         {"perem", r.perem},       {"post", r.post},
                {"saldo_k", r.saldo_k}, {"plan_mes", r.plan_mes}, {"plan_day", r.plan_day}, {"post_mes", r.post_mes},
                {"den", r.den},         {"ost", r.ost},           {"zone", r.zone}};
            for (const auto& [field, value] : cells) {
                if (QString::fromUtf8(r.name).startsWith(u"Итого") && !value.isValid())
                    continue; // totals are checked on the stock columns only
                // The row name holds Cyrillic letters and is decoded as UTF-8, while the column
                // names are plain ASCII.
                QTest::addRow("%s %s", r.name, field) << QString::fromUtf8(r.name) << QString::fromLatin1(field) << value;
            }
        }
    }
    void everyColumnOfTheOverviewMatchesFiguresWorkedOutByHand()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        // Qt Test calls this function once per cell. The static object fills the catalogue on the
        // first call and the later calls reuse it, which works because the test only reads.
        static FilledOnce filled(fillFixture);
        StoredProc list(u"spConsumption"_qs, u"usp_consumption;1"_qs);
        openFixtureOverview(list, filled.conn);
        // The break leaves the list standing on the wanted row, and the checks below read from
        // there. Reaching the end means the name was not found, which the next check reports.
        for (list.first(); !list.eof(); list.next())
            if (list.fieldByName(u"name").asString() == name)
                break;
        QVERIFY2(!list.eof(), qPrintable(name));
        const QVariant got = list.fieldByName(field).value().raw();
        if (!expected.isValid()) {
            QVERIFY2(got.isNull(), qPrintable(got.toString()));
            return;
        }
        // An empty value converts to 0.0, so without this check an empty cell would pass wherever
        // zero is expected, as in the limit of boiler house 2.
        QVERIFY2(!got.isNull(), "empty cell");
        // The tolerance is tight on purpose, because the expected percentages and days are rounded
        // figures. An unrounded 29 / 310 = 9,3548 % would fail against 9.35.
        QVERIFY2(qAbs(got.toDouble() - expected.toDouble()) < 1e-9,
                 qPrintable(QStringLiteral("%1, expected %2").arg(got.toDouble()).arg(expected.toDouble())));
        // The date of the last consumption is not a number and does not fit the table of cells, so
        // it is checked along with one of them.
        if (name == u"Котельная 1" && field == u"saldo_k")
            QCOMPARE(list.fieldByName(u"data").asDateTime(), QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
    }

    // "Обеспеченность": the days the closing stock lasts from the day after
    // the period, each day burning its month's daily limit (March 310, so 10
    // a day, April 300, so 10, May none, June 600, so 20); worked out by hand
    // for a period ending March 10, 2026.
    void coverageRunsThroughTheMonthsLimits_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<QVariant>("days"); // Null: beyond a year
        QTest::newRow("within March") << 161.0 << QVariant(16.1);
        QTest::newRow("the rest of March exactly") << 210.0 << QVariant(21.0);
        QTest::newRow("into April") << 300.0 << QVariant(30.0); // 21 + 90 / 10
        QTest::newRow("over a May without a limit into June") << 600.0 << QVariant(86.5); // 21 + 30 + 31 + 90 / 20
        QTest::newRow("beyond a year") << 100000.0 << QVariant();
    }
    void coverageRunsThroughTheMonthsLimits()
    {
        QFETCH(double, stock);
        QFETCH(QVariant, days);
        testing::TestCatalogue fixture{false};
        {
            server::Database db(server::catalogueFile(fixture.dir.path(), fixture.name), false);
            fillOneBoilerHouse(db);
            exec(db, u"DELETE FROM season"_qs); // the fixture's own seasons, not those made for today
            exec(db, u"INSERT INTO season (code, name, data_s) VALUES (1, '2025-2026', '2025-07-01 00:00:00')"_qs);
            exec(db, u"INSERT INTO planned (season, storage, fuel, mes3, mes4, mes6) VALUES (1, 1, 1, 310, 300, 600)"_qs);
            db.run(u"INSERT INTO coming (storage_out, storage_in, fuel, data, value) VALUES (NULL, 1, 1, "
                   "'2026-02-10 00:00:00', ?)"_qs,
                   {stock});
        }
        Connection fixtureConn;
        fixtureConn.setConnectionString(fixture.connectionString());
        StoredProc list(u"spConsumption"_qs, u"usp_consumption;1"_qs);
        openFixtureOverview(list, fixtureConn);
        QCOMPARE(list.fieldByName(u"saldo_k").asFloat(), stock);
        const QVariant got = list.fieldByName(u"ost").value().raw();
        if (!days.isValid()) {
            QVERIFY2(got.isNull(), qPrintable(got.toString()));
            return;
        }
        QCOMPARE(got.toDouble(), days.toDouble());
    }

    // "Лимит на месяц": the limit of the period's first month in the season
    // whose year holds that day, however long the period. Season 1 from July
    // 2025 gives March 310, April 300; season 2 from July 2026 gives July 700.
    void theMonthsLimitIsTheSeasonsThatHoldsThePeriodsFirstDay_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<double>("limit");
        QTest::newRow("March") << QDate(2026, 3, 1) << QDate(2026, 3, 10) << 310.0;
        QTest::newRow("April") << QDate(2026, 4, 1) << QDate(2026, 4, 30) << 300.0;
        QTest::newRow("June, no limit") << QDate(2026, 6, 1) << QDate(2026, 6, 30) << 0.0;
        QTest::newRow("July, the next season") << QDate(2026, 7, 1) << QDate(2026, 7, 31) << 700.0;
        QTest::newRow("from March over a year") << QDate(2026, 3, 1) << QDate(2027, 8, 31) << 310.0;
    }
    void theMonthsLimitIsTheSeasonsThatHoldsThePeriodsFirstDay()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(double, limit);
        static FilledOnce filled([](server::Database& db) {
            fillOneBoilerHouse(db);
            exec(db, u"DELETE FROM season"_qs); // the fixture's own seasons, not those made for today
            exec(db, u"INSERT INTO season (code, name, data_s) VALUES (1, '2025-2026', '2025-07-01 00:00:00'), "
                     "(2, '2026-2027', '2026-07-01 00:00:00')"_qs);
            exec(db, u"INSERT INTO planned (season, storage, fuel, mes3, mes4, mes7) VALUES (1, 1, 1, 310, 300, 0), "
                     "(2, 1, 1, 999, 999, 700)"_qs);
        });
        StoredProc list(u"spConsumption"_qs, u"usp_consumption;1"_qs);
        openFixtureOverview(list, filled.conn, from, to);
        QCOMPARE(list.fieldByName(u"name").asString(), u"Котельная 1"_qs);
        QCOMPARE(list.fieldByName(u"plan_mes").asFloat(), limit);
        QCOMPARE(list.fieldByName(u"plan_day").asFloat(), std::round(limit / from.daysInMonth() * 1000.0) / 1000.0);
    }

    void theOverviewAndTheRowOrderDialogListRowsInOneOrder()
    {
        // Row numbers that interleave two settlements: Верхний 1, Озёрный 2, Верхний 3, Озёрный 4;
        // then a hidden row numbered 0 in Озёрный, which puts that settlement first.
        testing::TestCatalogue fixture{false};
        {
            server::Database db(server::catalogueFile(fixture.dir.path(), fixture.name), false);
            exec(db, u"INSERT INTO org (code, name, full_name) VALUES (1, 'Первый', 'Первый филиал')"_qs);
            exec(db, u"INSERT INTO city (code, name, org) VALUES (1, 'Верхний', 1), (2, 'Озёрный', 1)"_qs);
            exec(db, u"INSERT INTO fuel (code, name, fuel_type) VALUES (1, 'Уголь А', 1)"_qs);
            exec(db, u"INSERT INTO storage (code, name, org, city, type) VALUES (1, 'В-1', 1, 1, 1), "
                     "(2, 'О-1', 1, 2, 1), (3, 'В-2', 1, 1, 1), (4, 'О-2', 1, 2, 1)"_qs);
            exec(db, u"INSERT INTO storage_fuel (storage, fuel, sort, visible) VALUES (1, 1, 1, 1), (2, 1, 2, 1), "
                     "(3, 1, 3, 1), (4, 1, 4, 1)"_qs);
        }
        Connection fixtureConn;
        fixtureConn.setConnectionString(fixture.connectionString());
        // Returns the names of a procedure's rows in the order it lists them. The overview needs a
        // period and a user as well, so it goes through openFixtureOverview, which refreshes and
        // sets the parameters anew; the dialog's list takes the branch alone.
        auto names = [&](const QString& name, const QString& procedure) {
            StoredProc list(name, procedure);
            list.setConnection(&fixtureConn);
            list.refreshParameters();
            list.paramByName(u"@org") = 1;
            if (name == u"spConsumption")
                openFixtureOverview(list, fixtureConn);
            else
                list.open();
            QStringList out;
            for (list.first(); !list.eof(); list.next())
                out << list.fieldByName(u"name").asString();
            return out;
        };
        const QString total = u"Итого по нас. пункту"_qs, branchTotal = u"Итого по виду топлива"_qs;
        // Settlements are ordered by their lowest row number and stay together: Верхний has 1 and
        // Озёрный 2, so row 3 comes before row 2. Within a settlement the row numbers decide.
        QCOMPARE(names(u"spConsumption"_qs, u"usp_consumption;1"_qs),
                 (QStringList{u"В-1"_qs, u"В-2"_qs, total, u"О-1"_qs, u"О-2"_qs, total, branchTotal}));
        QCOMPARE(names(u"spSort"_qs, u"usp_sort;1"_qs), (QStringList{u"В-1"_qs, u"В-2"_qs, u"О-1"_qs, u"О-2"_qs}));

        {
            // Added after both lists have been read once, so the second pair of comparisons
            // differs from the first by this one row.
            server::Database db(server::catalogueFile(fixture.dir.path(), fixture.name), false);
            exec(db, u"INSERT INTO storage (code, name, org, city, type) VALUES (5, 'О-0', 1, 2, 1)"_qs);
            exec(db, u"INSERT INTO storage_fuel (storage, fuel, sort, visible) VALUES (5, 1, 0, 0)"_qs);
        }
        // The hidden object is not listed, yet its number 0 still counts as the lowest of Озёрный
        // and moves that settlement to the front. The dialog below shows the hidden row too.
        QCOMPARE(names(u"spConsumption"_qs, u"usp_consumption;1"_qs),
                 (QStringList{u"О-1"_qs, u"О-2"_qs, total, u"В-1"_qs, u"В-2"_qs, total, branchTotal}));
        QCOMPARE(names(u"spSort"_qs, u"usp_sort;1"_qs),
                 (QStringList{u"О-0"_qs, u"О-1"_qs, u"О-2"_qs, u"В-1"_qs, u"В-2"_qs}));
    }

    void totalRowsFollowTheirSettlementAndBranch()
    {
        const QDate monthStart(today.year(), today.month(), 1);
        openOverview(1, monthStart, today);
        QStringList names;
        double coalStock = 0;
        // Starts at -1 and not at 0, so that a missing total row is not mistaken for a branch
        // without stock.
        double coalTotal = -1;
        for (overview.first(); !overview.eof(); overview.next()) {
            names << overview.fieldByName(u"name").asString();
            const bool total = overview.fieldByName(u"code").isNull();
            // Only object rows are summed. Settlement totals hold the same stock again and would
            // count it twice.
            if (!total && overview.fieldByName(u"type").asInteger() == 1)
                coalStock += overview.fieldByName(u"saldo_k").asFloat();
            // Settlement totals have no object code either, so the name is what singles out the
            // branch's total, and the type picks the one for coal.
            if (total && overview.fieldByName(u"name").asString() == u"Итого по виду топлива"
                && overview.fieldByName(u"type").asInteger() == 1)
                coalTotal = overview.fieldByName(u"saldo_k").asFloat();
        }
        // settlement 1 (objects 1, 3, 4), its totals per kind of fuel, settlement 2, then the branch's totals
        QCOMPARE(names.first(), QStringLiteral("Котельная №1"));
        QVERIFY(names.contains(QStringLiteral("Итого по нас. пункту")));
        QCOMPARE(names.last(), QStringLiteral("Итого по виду топлива"));
        QVERIFY(qAbs(coalTotal - coalStock) < 1e-6);
        // Takes the names before the first settlement total. This relies on the contains check
        // above: with no such row indexOf gives -1, and mid would then return the whole list.
        for (const QString& n : names.mid(0, names.indexOf(QStringLiteral("Итого по нас. пункту"))))
            QVERIFY(n != QStringLiteral("Котельная №2")); // settlement 2 comes after settlement 1's totals
    }

    void limitsAndDaysOfStock()
    {
        const QDate monthStart(today.year(), today.month(), 1);
        openOverview(1, monthStart, today);
        for (overview.first(); !overview.eof(); overview.next())
            if (overview.fieldByName(u"code").asInteger() == 1)
                break;
        // Makes sure the walk stopped on object 1 before its figures are used. The query below
        // reads fuel 1, so this row has to be the one for that fuel.
        QCOMPARE(overview.fieldByName(u"code").asInteger(), 1);
        const double planMes = overview.fieldByName(u"plan_mes").asFloat();
        QCOMPARE(overview.fieldByName(u"plan_day").asFloat(),
                 std::round(planMes / monthStart.daysInMonth() * 1000.0) / 1000.0);
        // The latest entry is taken whatever its date, because the days of stock are measured by
        // the last recorded consumption and not by an average over the period.
        const double lastValue =
            catalogue->scalar(u"SELECT value FROM expense WHERE storage = 1 AND fuel = 1 ORDER BY data DESC LIMIT 1"_qs)
                .toDouble();
        const double days = overview.fieldByName(u"saldo_k").asFloat() / lastValue;
        // Days are rounded to one decimal: in the hand-made fixture 161 / 15 = 10,73 becomes 10.7.
        QCOMPARE(overview.fieldByName(u"den").asFloat(), std::round(days * 10.0) / 10.0);
        // Holds because the demo data has consumption entered up to the current day.
        QCOMPARE(overview.fieldByName(u"data").asDateTime().date(), today); // entries up to date
    }

    void detailListsOfAnObject()
    {
        StoredProc coming(u"spComing"_qs, u"usp_coming;1"_qs);
        coming.setConnection(&conn);
        coming.refreshParameters();
        coming.paramByName(u"@storage") = 1;
        coming.paramByName(u"@fuel") = 1;
        coming.paramByName(u"@data_s") = periodStart(today.addMonths(-2));
        coming.paramByName(u"@data_po") = periodEnd(today);
        coming.open();
        QCOMPARE(coming.recordCount(), 3); // two deliveries in, one transfer out
        // a total row passes null keys: the lists are empty, not an error
        coming.paramByName(u"@storage") = QVariant();
        coming.paramByName(u"@fuel") = QVariant();
        // Runs the list again with the null keys. The dates set before stay as they were, so the
        // keys alone make the difference.
        coming.requery();
        QCOMPARE(coming.recordCount(), 0);

        StoredProc counters(u"spCounters"_qs, u"usp_counters;1"_qs);
        counters.setConnection(&conn);
        counters.refreshParameters();
        // This list goes by object and period, and no fuel is passed.
        counters.paramByName(u"@storage") = 3;
        counters.paramByName(u"@data_s") = periodStart(today);
        counters.paramByName(u"@data_po") = periodEnd(today);
        counters.open();
        QCOMPARE(counters.recordCount(), 1);
    }

    void anEmptyPeriodGivesNoMovements()
    {
        // end before start: nothing moves in the period
        openOverview(1, today, today.addDays(-1));
        // Total rows are included here, so the sums must be zero as well as the single objects.
        for (overview.first(); !overview.eof(); overview.next())
            QCOMPARE(overview.fieldByName(u"post").asFloat(), 0.0);
    }

    // Sheet rows of the limits import sent in one batch, as the import sends
    // them: each is placed by its own names (letter case and blanks aside),
    // whatever the rows before it found.
    void importedRowsOfOneBatchArePlacedEachByItsNames()
    {
        // A connection of its own keeps the sign-in of user 2 away from the one the other tests
        // share.
        Connection writer;
        writer.setConnectionString(catalogue->connectionString());
        QVERIFY(testing::signInOnServer(writer, 2));
        StoredProc row(u"row"_qs, u"usp_import_excel_plan;1"_qs);
        row.setConnection(&writer);
        row.refreshParameters();
        struct SheetRow {
            const char *city, *storage, *number, *fuel;
        };
        // The first row differs from the stored names in letter case and blanks. The last repeats
        // it in clean spelling after two rows that match only in part, so anything left over from
        // those would show.
        const SheetRow rows[] = {
            {"  верхний ", "котельная  №1", nullptr, "кангаласский  уголь"}, // by its name in its settlement
            {"Нижний", "Склад угля", nullptr, "Кангаласский уголь"},         // the one object of the branch so named
            {"Верхний", "Котельная №9", "К-109", "Мазут"},                     // nothing of it is known
            {"Верхний", "Котельная №1", nullptr, "Кангаласский уголь"},       // the first row again
        };
        std::vector<std::vector<QVariant>> runs;
        for (const SheetRow& r : rows) {
            // The same parameter object serves all rows, so it is emptied before each one. The
            // loop starts at 1 and leaves the parameter at index 0 alone.
            for (int i = 1; i < row.parameters().count(); ++i)
                row.parameters()[i] = QVariant();
            auto text = [](const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
            row.paramByName(u"@city") = text(r.city);
            row.paramByName(u"@storage") = text(r.storage);
            row.paramByName(u"@number") = text(r.number);
            row.paramByName(u"@fuel") = text(r.fuel);
            row.paramByName(u"@mes7") = 10.0;
            row.paramByName(u"@user") = 2;
            row.paramByName(u"@org") = 1;
            // Stores a copy of the current values, so refilling the parameters for the next row
            // does not change the runs already collected.
            runs.push_back(row.parameters().values());
        }
        // The comparison below covers all rows of this operator, so none may be left from before,
        // for example from a run that failed ahead of the cleanup at the end.
        catalogue->exec(u"DELETE FROM vrem_excel WHERE code_operator = 2"_qs);
        QCOMPARE(row.execBatch(runs), (std::vector<int>{0, 0, 0, 0}));
        // The codes are looked up by name or number and not written into the test, so it does not
        // depend on how the demo data numbers its records.
        const QString upper = catalogue->scalar(u"SELECT code FROM city WHERE name = 'Верхний' AND org = 1"_qs).toString();
        const QString coal = catalogue->scalar(u"SELECT code FROM fuel WHERE name = 'Кангаласский уголь'"_qs).toString();
        const QString boiler = catalogue->scalar(u"SELECT code FROM storage WHERE num = 'К-101'"_qs).toString();
        const QString store = catalogue->scalar(u"SELECT code FROM storage WHERE name = 'Склад угля'"_qs).toString();
        // The inner query sorts the rows before they are joined into one text, and a dash stands
        // for a code that was not found. One comparison then covers the order, the row numbers and
        // the three codes.
        const QString placed =
            catalogue
                ->scalar(u"SELECT group_concat(row_no || ' ' || IFNULL(code_city, '-') || ' ' || IFNULL(code_storage, '-') "
                         "|| ' ' || IFNULL(code_fuel, '-'), '|') FROM (SELECT * FROM vrem_excel WHERE code_operator = 2 "
                         "ORDER BY indx)"_qs)
                .toString();
        // Row numbers start at 21. Row 22 has its object without a settlement, row 23 has just its
        // settlement, and row 24 must carry the same codes as row 21.
        QCOMPARE(placed, u"21 %1 %2 %3|22 - %4 %3|23 %1 - -|24 %1 %2 %3"_qs.arg(upper, boiler, coal, store));
        catalogue->exec(u"DELETE FROM vrem_excel WHERE code_operator = 2"_qs);
    }

    void badDateTextIsRefused()
    {
        // Closed first because an earlier test may have left the shared overview open. The text is
        // accepted when it is assigned, and the refusal is expected only when the procedure is
        // opened.
        overview.close();
        overview.refreshParameters();
        overview.paramByName(u"@org") = 1;
        overview.paramByName(u"@data_s") = u"2026-12-01"_qs;
        overview.paramByName(u"@data_po") = periodEnd(today);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, overview.open());
    }
};

// Runs the slots under a core application, so no display is needed. The include after it brings in
// the meta-object code, which a Q_OBJECT class defined in a source file requires.
QTEST_GUILESS_MAIN(ServerFuelTest)
#include "test_server_fuel.moc"
