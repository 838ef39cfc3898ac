// The transport page's lists on the embedded server: the vehicle list with
// the fuel and distance of the period's waybills, and the waybill list.

#include "TestCatalogue.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "format/Clock.h"
#include "format/Errors.h"
#include "server/EmbeddedServer.h"
#include "server/Sqlite.h"

#include <QTest>

#include <cmath>
#include <memory>

using namespace vesk;

namespace {

// Runs one statement with its values bound to the question marks in order. The statements whose
// values stand in the text pass an empty list.
void exec(server::Database& db, const QString& sql, std::initializer_list<QVariant> values)
{
    server::Statement st = db.prepare(sql);
    st.bindAll(values);
    st.run();
}

// Two branches; vehicle 1 (a dump truck of branch 1) has waybills around
// December 2026, vehicle 2 (a car of branch 2) one in December, vehicle 3
// (branch 1) none. The waybills are inserted out of date order.
struct Fleet {
    // Made with false, unlike the full demo catalogue used by the last case: the codes 1, 2 and so
    // on are given out by hand below and must still be free. The connection comes after it and so
    // is destroyed before the catalogue.
    testing::TestCatalogue catalogue{false};
    Connection conn;

    Fleet()
    {
        {
            // The inner block ends this direct access to the file before the connection under test
            // is set up, so the fixture's rows are all in place by then.
            server::Database db(server::catalogueFile(catalogue.dir.path(), catalogue.name), false);
            exec(db, u"INSERT INTO region (code, name) VALUES (1, 'Северный район')"_qs, {});
            exec(db, u"INSERT INTO org (code, name, full_name) VALUES (1, 'Первый', 'Первый филиал'), "
                     "(2, 'Второй', 'Второй филиал')"_qs, {});
            // The second settlement has no region. It is what the ordering cases need to show that
            // vehicles with a missing region stay in the list and come first.
            exec(db, u"INSERT INTO city (code, name, org, region) VALUES (1, 'Верхний', 1, 1), "
                     "(2, 'Степной', 2, NULL)"_qs, {});
            exec(db, u"INSERT INTO tmodel (code, name, code_vid_ts, code_type_ts, code_vid_deyat, code_fuel_type, "
                     "code_fuel, norma) VALUES (1, 'КамАЗ-65115', 3, 5, 5, 2, 4, 38), "
                     "(2, 'ВАЗ-21214', 1, 1, 1, 1, 1, 11.1), (3, 'СЗАП-8357', 8, 13, 13, 0, 0, 0)"_qs, {});
            // Vehicles 1 and 3 share branch and settlement, so between them only kind and model
            // can decide the order.
            const QString vehicle = u"INSERT INTO transport (code, code_org, code_city, code_vid_ts, code_model, "
                                    "code_type_ts, code_vid_deyat, god, gos_num, code_fuel_type, code_fuel, norma) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs;
            exec(db, vehicle, {1, 1, 1, 3, 1, 5, 5, 2018, u"В456ЕК 14"_qs, 2, 4, 38.0});
            exec(db, vehicle, {2, 2, 2, 1, 2, 1, 1, 2019, u"М555ОР 14"_qs, 1, 1, 11.1});
            exec(db, vehicle, {3, 1, 1, 8, 3, 13, 13, 2018, u"АН 1122 14"_qs, 0, 0, 0.0});
            exec(db, u"INSERT INTO driver (code, code_org, fio, prava) VALUES (1, 1, 'Николаев П.С.', '14 07 123456')"_qs,
                 {});
            exec(db, u"INSERT INTO marshrut (code, code_org, code_cityA, StreetA, code_cityB, StreetB, km) "
                     "VALUES (1, 1, 1, 'Склад угля', 1, 'Котельная №1', 3.2)"_qs, {});
            // The yearly value and the two months are all different (41.8, 45.98 and 48.07), so a
            // result shows which column was read. The other months are left unset, and so is the
            // whole next season.
            exec(db, u"INSERT INTO tgsm_plan (code_org, season, code_ts, code_fuel_type, code_fuel, value, "
                     "mes11, mes12) VALUES (1, 2026, 1, 2, 4, 41.8, 45.98, 48.07)"_qs, {});
            // The numbers after code_fuel are issued, left at departure and left at return, and
            // the same three again for the second fuel. Waybill 11 thus consumed 30.25 + 60.75 -
            // 70.0 = 21.0 of the first fuel and none of a second.
            const QString waybill =
                u"INSERT INTO troute (code, code_org, code_ts, data, code_vid_ts, code_fuel_type, code_fuel, vidano, "
                "ost_do, ost_posle, code_fuel_type2, code_fuel2, vidano2, ost_do2, ost_posle2, spid, code_driver, "
                "zadanie, pricep) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs;
            const auto day = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); };
            exec(db, waybill, {11, 1, 1, day(2026, 12, 15), 3, 2, 4, 60.75, 30.25, 70.0, 0, 0, 0, 0, 0, 88.0, 1,
                               u"Подвоз угля"_qs, 3});
            // The one waybill with a second fuel: 5.0 + 20.0 - 12.125 = 12.875 consumed. Of the
            // first fuel it was issued nothing and still used 45.5 - 30.25 = 15.25, so consumption
            // cannot be taken from the issued amount.
            exec(db, waybill, {10, 1, 1, day(2026, 12, 1), 3, 2, 4, 0.0, 45.5, 30.25, 3, 6, 20.0, 5.0, 12.125,
                               120.5, 1, u"Подвоз угля"_qs, {}});
            exec(db, waybill, {12, 1, 1, day(2026, 12, 31), 3, 2, 4, 10.0, 70.0, 62.4, 0, 0, 0, 0, 0, 55.0, 1,
                               u"Подвоз угля"_qs, {}});
            // This waybill, on the last day of November, and the next, on the first of January,
            // lie one day outside December on either side. A period that is off by a day shows up
            // in the sums at once.
            exec(db, waybill, {9, 1, 1, day(2026, 11, 30), 3, 2, 4, 50.0, 10.0, 45.5, 0, 0, 0, 0, 0, 40.0, 1,
                               u"Подвоз угля"_qs, {}});
            exec(db, waybill, {13, 1, 1, day(2027, 1, 1), 3, 2, 4, 99.0, 62.4, 150.0, 0, 0, 0, 0, 0, 31.0, 1,
                               u"Подвоз угля"_qs, {}});
            // No driver, and the only work of vehicle 2. Its date falls between those of waybills
            // 10 and 11, which lets the journal case tell date order from code order.
            exec(db, waybill, {20, 2, 2, day(2026, 12, 10), 1, 1, 1, 30.0, 12.0, 35.0, 0, 0, 0, 0, 0, 64.0, {},
                               u"Служебные поездки"_qs, {}});
            // Tasks 1 and 3 of waybill 11 have rows and task 2 has none, so both ways of being
            // unused can be compared.
            exec(db, u"INSERT INTO troute_task (route, n, code_marshrut, gr, km, ez, tn) "
                     "VALUES (11, 1, 1, 1, 3.2, 3, 30), (11, 3, 0, 0, 0, 0, 0)"_qs, {});
        }
        conn.setConnectionString(catalogue.connectionString());
    }

};

// The lists as the main window opens them: refreshed, set by name, opened.
std::unique_ptr<StoredProc> vehicles(Connection& conn, const QVariant& org, const QString& from, const QString& to)
{
    // The dates go in as text, the way the server has to parse them. The returned object keeps a
    // pointer to the connection, so the connection must outlive it; the cases see to this by
    // declaring the fixture first.
    auto sp = std::make_unique<StoredProc>(u"spTConsumption"_qs, u"usp_tConsumption;1"_qs);
    sp->setConnection(&conn);
    sp->refreshParameters();
    sp->paramByName(u"@org") = org;
    sp->paramByName(u"@data_s") = from;
    sp->paramByName(u"@data_po") = to;
    sp->open();
    return sp;
}

// Branch and kind default to Null, as when a vehicle's own waybills are asked for; the journal
// gives these two and leaves the vehicle Null.
std::unique_ptr<StoredProc> waybills(Connection& conn, const QVariant& vehicle, const QString& from,
                                     const QString& to, const QVariant& org = {}, const QVariant& kind = {})
{
    auto sp = std::make_unique<StoredProc>(u"spTRoute"_qs, u"usp_tRoute;1"_qs);
    sp->setConnection(&conn);
    sp->refreshParameters();
    sp->paramByName(u"@code_ts") = vehicle;
    sp->paramByName(u"@data_s") = from;
    sp->paramByName(u"@data_po") = to;
    sp->paramByName(u"@org") = org;
    sp->paramByName(u"@type") = kind;
    sp->open();
    return sp;
}

// Leaves the list standing on the row found, so that the caller can read its fields. If it returns
// false the list is at its end.
bool moveToCode(Dataset& ds, int code)
{
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.fieldByName(u"code").asInteger() == code)
            return true;
    return false;
}

// Walks the list to its end, so a caller who wants fields afterwards has to move to a row again.
QList<int> codes(Dataset& ds)
{
    QList<int> out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(u"code").asInteger();
    return out;
}

} // namespace

class ServerTransportTest : public QObject {
    Q_OBJECT

    // Set before any catalogue is made: the demo's waybills run from 1
    // February 2028 to today, so March is a whole month of them.
    TestClock clock_{QDateTime(QDate(2028, 4, 10), QTime(10, 0))};

private Q_SLOTS:
    void vehicleSumsCoverTheWholeDaysOfThePeriod_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("vehicle");
        QTest::addColumn<QList<double>>("sums"); // vidano, ost, vidano2, ost2, spid

        // Consumed = left at departure + issued - left at return, per waybill.
        QTest::newRow("month as the main window sends it")
            << "01.12.2026" << "31.12.2026 23:59:00" << 1 << QList<double>{70.75, 53.85, 20, 12.875, 263.5};
        QTest::newRow("end given as a bare date still counts its day")
            << "01.12.2026" << "31.12.2026" << 1 << QList<double>{70.75, 53.85, 20, 12.875, 263.5};
        // Waybill 12 of the 31st drops out, which takes 10, 17.6 and 55 off the sums above.
        QTest::newRow("the day after the end does not count")
            << "01.12.2026" << "30.12.2026 23:59:00" << 1 << QList<double>{60.75, 36.25, 20, 12.875, 208.5};
        // Waybill 9 alone: 10 + 50 - 45.5 = 14.5 consumed.
        QTest::newRow("the start day counts")
            << "30.11.2026" << "30.11.2026 23:59:00" << 1 << QList<double>{50, 14.5, 0, 0, 40};
        // Waybill 10 is stored at midnight, before the noon at which this period starts and ends.
        // It counts because both ends are widened to whole days.
        QTest::newRow("times of day inside a day do not cut it")
            << "01.12.2026 12:00" << "01.12.2026 12:00" << 1 << QList<double>{0, 15.25, 20, 12.875, 120.5};
        // The vehicle stays in the list with zero sums; a wrong period neither fails nor empties
        // the list.
        QTest::newRow("end before start is an empty period")
            << "15.12.2026" << "01.12.2026 23:59:00" << 1 << QList<double>{0, 0, 0, 0, 0};
        QTest::newRow("vehicle without waybills shows zeros")
            << "01.12.2026" << "31.12.2026 23:59:00" << 3 << QList<double>{0, 0, 0, 0, 0};
    }
    void vehicleSumsCoverTheWholeDaysOfThePeriod()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, vehicle);
        QFETCH(QList<double>, sums);
        Fleet fleet;
        auto list = vehicles(fleet.conn, 0, from, to);
        StoredProc& sp = *list;
        QVERIFY(moveToCode(sp, vehicle));
        // In the order of the "sums" column, since the loop pairs the two by index.
        const char16_t* names[] = {u"vidano", u"ost", u"vidano2", u"ost2", u"spid"};
        for (int i = 0; i < 5; ++i) {
            const Field f = sp.fieldByName(names[i]);
            // Checked apart from the number: some rows expect 0, and a Null must not pass for it.
            QVERIFY2(!f.isNull(), qPrintable(QString::fromUtf16(names[i])));
            QCOMPARE(f.asFloat(), sums[i]);
        }
    }

    void vehicleListIsTheBranchOrEveryBranch_data()
    {
        QTest::addColumn<QVariant>("org");
        QTest::addColumn<QList<int>>("expected");
        // Ordered by region, settlement, kind, model; a settlement without a region first.
        QTest::newRow("branch 1") << QVariant(1) << QList<int>{3, 1};
        QTest::newRow("branch 2") << QVariant(2) << QList<int>{2};
        // Branch 0 stands for all of them. Vehicle 2 leads because its settlement has no region,
        // ahead of both vehicles of the northern district.
        QTest::newRow("head office sees every branch") << QVariant(0) << QList<int>{2, 3, 1};
        QTest::newRow("branch as text") << QVariant(u"2"_qs) << QList<int>{2};
    }
    void vehicleListIsTheBranchOrEveryBranch()
    {
        QFETCH(QVariant, org);
        QFETCH(QList<int>, expected);
        Fleet fleet;
        auto list = vehicles(fleet.conn, org, u"01.12.2026"_qs, u"31.12.2026 23:59:00"_qs);
        StoredProc& sp = *list;
        QCOMPARE(codes(sp), expected);
    }

    void vehicleRowCarriesWhatTheGridShows()
    {
        Fleet fleet;
        auto list = vehicles(fleet.conn, 1, u"01.12.2026"_qs, u"31.12.2026 23:59:00"_qs);
        StoredProc& sp = *list;
        QVERIFY(moveToCode(sp, 1));
        QCOMPARE(sp.fieldByName(u"code_vid_ts").asInteger(), 3);
        QCOMPARE(sp.fieldByName(u"region").asString(), u"Северный район"_qs);
        QCOMPARE(sp.fieldByName(u"city").asString(), u"Верхний"_qs);
        // The fixture stores only kind 3; the name comes from the lists a newly created catalogue
        // already holds.
        QCOMPARE(sp.fieldByName(u"vid_ts").asString(), u"Самосвал"_qs);
        QCOMPARE(sp.fieldByName(u"model").asString(), u"КамАЗ-65115"_qs);
        QCOMPARE(sp.fieldByName(u"god").asString(), u"2018"_qs);
        QCOMPARE(sp.fieldByName(u"gos_num").asString(), u"В456ЕК 14"_qs);
        QCOMPARE(sp.fieldByName(u"norma").asFloat(), 38.0);
    }

    void fuelNormIsTheMonthOfThePeriodEnd_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("vehicle");
        QTest::addColumn<QVariant>("norm");
        QTest::newRow("December") << "01.12.2026" << "31.12.2026 23:59:00" << 1 << QVariant(48.07);
        // The month is taken from the end of the period: the same vehicle gives 45.98 here and
        // 48.07 for December.
        QTest::newRow("period ending in November") << "01.11.2026" << "30.11.2026 23:59:00" << 1
                                                   << QVariant(45.98);
        // The fixture has a norm for season 2026 only. A missing norm must be Null, as 0 would
        // look like a norm of nothing.
        QTest::newRow("no norm for the next season") << "01.01.2027" << "31.01.2027 23:59:00" << 1 << QVariant();
        QTest::newRow("vehicle without a norm") << "01.12.2026" << "31.12.2026 23:59:00" << 2 << QVariant();
    }
    void fuelNormIsTheMonthOfThePeriodEnd()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, vehicle);
        QFETCH(QVariant, norm);
        Fleet fleet;
        auto list = vehicles(fleet.conn, 0, from, to);
        StoredProc& sp = *list;
        QVERIFY(moveToCode(sp, vehicle));
        const Field f = sp.fieldByName(u"plan_mes");
        // Null has to match Null first; the number is compared only if one is expected.
        QCOMPARE(f.isNull(), norm.isNull());
        if (!norm.isNull())
            QCOMPARE(f.asFloat(), norm.toDouble());
    }

    void waybillsOfOneVehicleComeByDate()
    {
        Fleet fleet;
        auto list = waybills(fleet.conn, 1, u"01.12.2026"_qs, u"31.12.2026 23:59:00"_qs);
        StoredProc& sp = *list;
        // They were inserted as 11, 10, 12. Waybills 9 and 13 belong to the same vehicle and are
        // kept out by their dates.
        QCOMPARE(codes(sp), (QList<int>{10, 11, 12}));

        QVERIFY(moveToCode(sp, 10));
        QCOMPARE(sp.fieldByName(u"data").asDateTime(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        QCOMPARE(sp.fieldByName(u"model").asString(), u"КамАЗ-65115"_qs);
        // Both fuel names are looked up from the pair of type and fuel codes: 2 and 4 for the
        // first, 3 and 6 for the second.
        QCOMPARE(sp.fieldByName(u"fuel").asString(), u"ДТ зимнее"_qs);
        QCOMPARE(sp.fieldByName(u"fuel2").asString(), u"Пропан-бутан"_qs);
        QCOMPARE(sp.fieldByName(u"ost_posle2").asFloat(), 12.125);
        QCOMPARE(sp.fieldByName(u"org").asString(), u"Первый филиал"_qs);
        QVERIFY(sp.fieldByName(u"pricep").isNull());

        QVERIFY(moveToCode(sp, 11));
        QCOMPARE(sp.fieldByName(u"code_fuel2").asInteger(), 0);
        QVERIFY2(sp.fieldByName(u"fuel2").isNull(), "no second fuel has no name");
        QCOMPARE(sp.fieldByName(u"fio").asString(), u"Николаев П.С."_qs);
        QCOMPARE(sp.fieldByName(u"zadanie").asString(), u"Подвоз угля"_qs);
        QCOMPARE(sp.fieldByName(u"pricep").asInteger(), 3);
        // The trailer is itself a vehicle, number 3, and its model is found through that row.
        QCOMPARE(sp.fieldByName(u"pricep_model").asString(), u"СЗАП-8357"_qs);
        // Task 1 as stored, task 2 without a row, task 3 stored as not used.
        QCOMPARE(sp.fieldByName(u"code_marshrut1").asInteger(), 1);
        QCOMPARE(sp.fieldByName(u"km1").asFloat(), 3.2);
        QCOMPARE(sp.fieldByName(u"ez1").asFloat(), 3.0);
        QCOMPARE(sp.fieldByName(u"tn1").asFloat(), 30.0);
        QCOMPARE(sp.fieldByName(u"gruz1").asString(), u"Уголь"_qs);
        // The first task's streets carry no number in their field names; those of the later tasks
        // do, as in StreetA2 below.
        QCOMPARE(sp.fieldByName(u"StreetA").asString(), u"Склад угля"_qs);
        QCOMPARE(sp.fieldByName(u"StreetB").asString(), u"Котельная №1"_qs);
        // A task without a row and one stored with zeros look alike to the client: numbers are 0
        // and not Null, while the street, which has no route to come from, is Null.
        for (const char16_t* name : {u"code_marshrut2", u"km2", u"ez2", u"tn2", u"gr2", u"code_marshrut3"}) {
            const Field f = sp.fieldByName(name);
            QVERIFY2(!f.isNull() && f.asFloat() == 0, qPrintable(QString::fromUtf16(name)));
        }
        QVERIFY(sp.fieldByName(u"StreetA2").isNull());
    }

    // The fields the card, the grids and the printed forms read; a missing
    // one fails the client with "Field '...' not found".
    void waybillRowHasEveryFieldTheClientReads()
    {
        Fleet fleet;
        // Vehicle 0 without a branch selects no waybills. The columns are there all the same, and
        // they are all this case looks at.
        auto list = waybills(fleet.conn, 0, u"01.12.2026"_qs, u"31.12.2026"_qs);
        StoredProc& sp = *list;
        QStringList names = QStringLiteral(
            "code data code_vid_ts code_ts code_type_ts code_vid_deyat code_fuel_type code_fuel code_fuel_type2 "
            "code_fuel2 model marka gos_num inv_num org region fuel fuel2 vid_deyat code_driver fio prava norma "
            "vidano ost_do ost_posle vidano2 ost_do2 ost_posle2 spid_do spid_posle spid km viezdGraf vozrGraf "
            "viezdFakt vozrFakt dvig pricep pricep_model pricepGosNum pricepNum Lin Zak1 Prost PlanRez "
            "NeplanRez ProstPoZak Rem Drug Marsh1 Marsh2 Zak2 Noch NolProb Rab Reys zadanie watermark")
                                .split(u' ');
        // A waybill has room for 14 tasks with eight fields each. The number is left off the
        // street names of task 1 only, so the names run StreetA, StreetA2 and on to StreetA14.
        for (int i = 1; i <= 14; ++i) {
            const QString n = QString::number(i), s = i == 1 ? QString() : n;
            names << u"code_marshrut"_qs + n << u"km"_qs + n << u"ez"_qs + n << u"gr"_qs + n << u"tn"_qs + n
                  << u"gruz"_qs + n << u"StreetA"_qs + s << u"StreetB"_qs + s;
        }
        // Gathers every missing name before failing, so that one run shows the full list.
        QStringList missing;
        for (const QString& name : names)
            if (sp.fieldIndex(name) < 0)
                missing << name;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
    }

    void waybillListFollowsItsFilters_data()
    {
        QTest::addColumn<QVariant>("vehicle");
        QTest::addColumn<QVariant>("org");
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<QList<int>>("expected");
        // With neither a vehicle nor a branch the answer is an empty list, not every waybill there
        // is.
        QTest::newRow("no vehicle and no branch: none") << QVariant(0) << QVariant() << QVariant() << QList<int>{};
        QTest::newRow("vehicle never set: none") << QVariant() << QVariant() << QVariant() << QList<int>{};
        // Branch 2 and kind 9 fit none of vehicle 1's waybills, so getting all three back shows
        // that the vehicle takes over completely.
        QTest::newRow("a vehicle ignores the journal's leftovers")
            << QVariant(1) << QVariant(2) << QVariant(9) << QList<int>{10, 11, 12};
        QTest::newRow("journal: branch and kind") << QVariant() << QVariant(1) << QVariant(3) << QList<int>{10, 11, 12};
        // Kind 1 exists, but only in branch 2; the two filters have to hold together.
        QTest::newRow("journal: a kind the branch lacks") << QVariant() << QVariant(1) << QVariant(1) << QList<int>{};
        // 0 lifts each filter, where a Null branch gave nothing. Waybill 20 of the 10th comes
        // between 10 and 11, which proves the order by date.
        QTest::newRow("journal: every branch and kind")
            << QVariant() << QVariant(0) << QVariant(0) << QList<int>{10, 20, 11, 12};
    }
    void waybillListFollowsItsFilters()
    {
        QFETCH(QVariant, vehicle);
        QFETCH(QVariant, org);
        QFETCH(QVariant, kind);
        QFETCH(QList<int>, expected);
        Fleet fleet;
        auto list = waybills(fleet.conn, vehicle, u"01.12.2026"_qs, u"31.12.2026 23:55:00"_qs, org, kind);
        StoredProc& sp = *list;
        QCOMPARE(codes(sp), expected);
        // The client may read the code with no row to stand on, so this must give Null and not
        // raise an error.
        if (expected.isEmpty())
            QVERIFY2(sp.fieldByName(u"code").isNull(), "an empty list gives a Null code");
    }

    void badDateTextIsRefused_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("text");
        QTest::newRow("vehicle list, no such day") << "usp_tConsumption" << "@data_s" << "32.12.2026";
        // The date is a real one and only its layout is foreign; the server does not guess at it.
        QTest::newRow("vehicle list, ISO order") << "usp_tConsumption" << "@data_po" << "2026-12-31";
        QTest::newRow("waybills, no such hour") << "usp_tRoute" << "@data_po" << "31.12.2026 25:00:00";
        QTest::newRow("waybills, empty text") << "usp_tRoute" << "@data_s" << "";
    }
    void badDateTextIsRefused()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, parameter);
        QFETCH(QString, text);
        Fleet fleet;
        StoredProc sp(u"sp"_qs, procedure);
        sp.setConnection(&fleet.conn);
        sp.refreshParameters();
        // The two procedures do not take the same parameters, so each is set only if the procedure
        // has it.
        for (const char* p : {"@org", "@code_ts"})
            if (sp.parameters().find(QString::fromLatin1(p)))
                sp.paramByName(QString::fromLatin1(p)) = 1;
        // Both dates are good before one is overwritten, so the error can come only from the
        // parameter under test.
        sp.paramByName(u"@data_s") = u"01.12.2026"_qs;
        sp.paramByName(u"@data_po") = u"31.12.2026 23:59:00"_qs;
        sp.paramByName(parameter) = text;
        try {
            sp.open();
            QFAIL("the bad date was taken");
        } catch (const DatabaseError& e) {
            // Compared in full: the user has to see which procedure, which parameter and what text
            // were at fault.
            QCOMPARE(e.message(), u"%1: parameter %2 ('%3') is not a valid date."_qs.arg(procedure, parameter, text));
        }
        // A failed open must not leave a dataset that counts as open.
        QVERIFY(!sp.isOpen());
    }

    // The demo's transport page: every branch has vehicles, March has
    // work, and each vehicle's sums are those of its own waybills, whose
    // fuel and speedometer carry over from one waybill to the next.
    void demoVehicleSumsMatchTheirWaybills()
    {
        testing::TestCatalogue catalogue;
        Connection conn;
        conn.setConnectionString(catalogue.connectionString());
        const QString from = u"01.03.2028"_qs, to = u"31.03.2028 23:59:00"_qs;
        for (int org = 1; org <= 3; ++org) {
            auto vehicleList = vehicles(conn, org, from, to);
            StoredProc& list = *vehicleList;
            QVERIFY2(list.recordCount() > 0, qPrintable(QString::number(org)));
            double branchRun = 0;
            for (list.first(); !list.eof(); list.next()) {
                auto routeList = waybills(conn, list.fieldByName(u"code").asInteger(), from, to);
                StoredProc& route = *routeList;
                double issued = 0, burnt = 0, run = 0;
                double lastLeft = -1, lastOdometer = -1;
                for (route.first(); !route.eof(); route.next()) {
                    issued += route.fieldByName(u"vidano").asFloat();
                    burnt += route.fieldByName(u"ost_do").asFloat() + route.fieldByName(u"vidano").asFloat()
                             - route.fieldByName(u"ost_posle").asFloat();
                    run += route.fieldByName(u"spid").asFloat();
                    if (lastLeft >= 0) {
                        QCOMPARE(route.fieldByName(u"ost_do").asFloat(), lastLeft);
                        QCOMPARE(route.fieldByName(u"spid_do").asFloat(), lastOdometer);
                    }
                    QVERIFY(route.fieldByName(u"ost_posle").asFloat() >= 0);
                    lastLeft = route.fieldByName(u"ost_posle").asFloat();
                    lastOdometer = route.fieldByName(u"spid_posle").asFloat();
                }
                QCOMPARE(list.fieldByName(u"vidano").asFloat() + 1, std::round(issued * 1000) / 1000 + 1);
                QCOMPARE(list.fieldByName(u"ost").asFloat() + 1, std::round(burnt * 1000) / 1000 + 1);
                QCOMPARE(list.fieldByName(u"spid").asFloat() + 1, std::round(run * 1000) / 1000 + 1);
                branchRun += run;
            }
            QVERIFY2(branchRun > 0, qPrintable(QString::number(org)));
        }
    }
};

QTEST_GUILESS_MAIN(ServerTransportTest)
#include "test_server_transport.moc"
