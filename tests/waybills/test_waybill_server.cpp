// The waybill record on the embedded server: the whole record written by
// usp_up_tRoute and read back by usp_tRoute field by field, the refusals
// (a second waybill of the vehicle and day, a waybill that is gone), a
// number beyond its column, the previous waybill's closing figures and the
// norm of a vehicle, fuel and day.

#include "ServerSignIn.h"
#include "TestCatalogue.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "format/Clock.h"
#include "format/Errors.h"

#include <QTest>

using namespace vesk;

class TestWaybillServer : public QObject {
    Q_OBJECT

    // Set before the demo is made: its waybills run from 1 October to today,
    // its norms are of 2026; January 2027, where the cases write, has none.
    TestClock clock_{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};

    std::unique_ptr<testing::TestCatalogue> catalogue_;
    // Declared after catalogue_, so it is also destroyed before the catalogue whose connection
    // string it uses.
    std::unique_ptr<Connection> conn_;
    // Sent as @user by write(); it has to name the operator that the connection is signed in as.
    // One test object serves all tests and init() does not set this field, so a test that changes
    // it puts 3 back.
    int user_ = 3;

    // The procedure holds a plain pointer to conn_, so a result must be gone before cleanup()
    // resets the connection; the tests keep it in locals for that reason.
    std::unique_ptr<StoredProc> proc(const char* name)
    {
        auto p = std::make_unique<StoredProc>(QString::fromLatin1(name), QString::fromLatin1(name) + u";1"_qs);
        p->setConnection(conn_.get());
        return p;
    }

    // A waybill of vehicle 1 (branch 1) on 15 January 2027, each parameter
    // with a value of its own: parameter, value sent, field of the row, value read.
    struct Case {
        QString param;
        // Fractional numbers go as text with a decimal comma and moments as day.month.year text,
        // while codes go as integers.
        QVariant sent;
        QString field;
        // Its type picks the comparison in the round trip: a double is compared within a
        // tolerance, anything else by equality or by its text.
        QVariant read;
    };
    // Gives 34 fixed cases, 15 from the hours loop and 5 for each of 14 tasks, 119 in all. The
    // values differ between neighbouring fields so that two swapped columns show up in the
    // comparison.
    static std::vector<Case> record()
    {
        std::vector<Case> cases = {
            {u"@code_vid_ts"_qs, 4, u"code_vid_ts"_qs, 4},
            {u"@code_ts"_qs, 2, u"code_ts"_qs, 2},
            {u"@code_type_ts"_qs, 7, u"code_type_ts"_qs, 7},
            {u"@code_vid_deyat"_qs, 3, u"code_vid_deyat"_qs, 3},
            {u"@code_fuel_type"_qs, 2, u"code_fuel_type"_qs, 2},
            {u"@code_fuel"_qs, 4, u"code_fuel"_qs, 4},
            {u"@code_fuel_type2"_qs, 3, u"code_fuel_type2"_qs, 3},
            {u"@code_fuel2"_qs, 5, u"code_fuel2"_qs, 5},
            {u"@norma"_qs, u"36,9"_qs, u"norma"_qs, 36.9},
            {u"@vidano"_qs, u"120,5"_qs, u"vidano"_qs, 120.5},
            {u"@ost_do"_qs, u"12,5"_qs, u"ost_do"_qs, 12.5},
            {u"@ost_posle"_qs, u"40,125"_qs, u"ost_posle"_qs, 40.125},
            {u"@vidano2"_qs, u"30"_qs, u"vidano2"_qs, 30.0},
            {u"@ost_do2"_qs, u"5,5"_qs, u"ost_do2"_qs, 5.5},
            {u"@ost_posle2"_qs, u"7,25"_qs, u"ost_posle2"_qs, 7.25},
            {u"@special_work"_qs, u"3,5"_qs, u"special_work"_qs, 3.5},
            {u"@dvig"_qs, u"6,75"_qs, u"dvig"_qs, 6.75},
            {u"@gos_num"_qs, u"В456ЕК 14"_qs, u"gos_num"_qs, u"В456ЕК 14"_qs},
            {u"@inv_num"_qs, u"00001302"_qs, u"inv_num"_qs, u"00001302"_qs},
            {u"@code_driver"_qs, 2, u"code_driver"_qs, 2},
            {u"@prava"_qs, u"14 11 654321"_qs, u"prava"_qs, u"14 11 654321"_qs},
            {u"@spid_do"_qs, u"96410"_qs, u"spid_do"_qs, 96410.0},
            {u"@spid_posle"_qs, u"96530,5"_qs, u"spid_posle"_qs, 96530.5},
            {u"@spid"_qs, u"120,5"_qs, u"spid"_qs, 120.5},
            {u"@km"_qs, u"118,2"_qs, u"km"_qs, 118.2},
            {u"@viezdGraf"_qs, u"15.01.2027 08:00"_qs, u"viezdGraf"_qs, QDateTime(QDate(2027, 1, 15), QTime(8, 0))},
            {u"@vozrGraf"_qs, u"15.01.2027 18:00"_qs, u"vozrGraf"_qs, QDateTime(QDate(2027, 1, 15), QTime(18, 0))},
            {u"@viezdFakt"_qs, u"15.01.2027 08:10"_qs, u"viezdFakt"_qs, QDateTime(QDate(2027, 1, 15), QTime(8, 10))},
            {u"@vozrFakt"_qs, u"15.01.2027 19:05"_qs, u"vozrFakt"_qs, QDateTime(QDate(2027, 1, 15), QTime(19, 5))},
            {u"@pricep"_qs, 6, u"pricep"_qs, 6},
            {u"@pricepGosNum"_qs, u"АН 1122 14"_qs, u"pricepGosNum"_qs, u"АН 1122 14"_qs},
            {u"@pricepNum"_qs, u"00001303"_qs, u"pricepNum"_qs, u"00001303"_qs},
            {u"@txt"_qs, u"Вывоз шлака\nс котельной"_qs, u"zadanie"_qs, u"Вывоз шлака\nс котельной"_qs},
            {u"@watermark"_qs, 1, u"watermark"_qs, 1},
        };
        const char* hours[] = {"Lin", "Zak1", "Prost", "PlanRez", "NeplanRez", "ProstPoZak", "Rem", "Drug",
                               "Marsh1", "Marsh2", "Zak2", "Noch", "NolProb", "Rab", "Reys"};
        int k = 0;
        for (const char* h : hours) {
            // Counted up before use, so Lin is 1 and gives 300.001, sent as "300,001"; Marsh1 is
            // 9, the first with the 40000 added, and gives 42700.009.
            ++k;
            // Hours beyond 255 and runs beyond 32 767 with three decimals.
            const double v = k * 300 + k / 1000.0 + (k > 8 ? 40000 : 0);
            // QString::number writes a point whatever the locale, hence the replacement by a
            // comma. Three decimals are enough to carry k / 1000 without rounding.
            cases.push_back({u"@"_qs + QLatin1String(h), QString::number(v, 'f', 3).replace(u'.', u','),
                             QLatin1String(h), v});
        }
        // Task 3, for example, sends route 3, gr 3, km "3,125", ez "4,5" and tn "6,001". From task
        // 5 on the route is 0, and gr is 0 for tasks 7 and 14, so zero codes are part of the round
        // trip too.
        for (int n = 1; n <= 14; ++n) {
            const QString i = QString::number(n);
            cases.push_back({u"@code_marshrut"_qs + i, n <= 4 ? n : 0, u"code_marshrut"_qs + i, n <= 4 ? n : 0});
            cases.push_back({u"@gr"_qs + i, n % 7, u"gr"_qs + i, n % 7});
            cases.push_back({QString(u"@km"_qs + i), QVariant(QString::number(n) + u",125"_qs), QString(u"km"_qs + i), QVariant(n + 0.125)});
            cases.push_back({QString(u"@ez"_qs + i), QVariant(QString::number(n + 1) + u",5"_qs), QString(u"ez"_qs + i), QVariant(n + 1.5)});
            cases.push_back({QString(u"@tn"_qs + i), QVariant(QString::number(n * 2) + u",001"_qs), QString(u"tn"_qs + i), QVariant(n * 2 + 0.001)});
        }
        return cases;
    }

    // vid selects the action: "i" inserts with code 0, "u" rewrites the waybill of the given code,
    // "d" deletes it. A delete passes no cases, so only the six parameters set below the loop get
    // a value.
    int write(const QString& vid, int code, const std::vector<Case>& cases, const QString& date = u"15.01.2027"_qs)
    {
        auto wp = proc("usp_up_tRoute");
        StoredProc& w = *wp;
        w.refreshParameters();
        for (const Case& c : cases)
            w.paramByName(c.param) = c.sent;
        w.paramByName(u"@code") = code;
        w.paramByName(u"@data") = date;
        w.paramByName(u"@code_org") = 1;
        w.paramByName(u"@user") = user_;
        w.paramByName(u"@punkt") = 0;
        w.paramByName(u"@vid") = vid;
        w.execProc();
        return w.returnValue();
    }

    // The range covers January 2027, where the tests write their waybills. The count of one row in
    // the round trip relies on the catalogue having no waybill of vehicle 2 in that month
    // beforehand.
    std::unique_ptr<StoredProc> listOf(int vehicle)
    {
        auto lp = proc("usp_tRoute");
        StoredProc& l = *lp;
        l.refreshParameters();
        l.paramByName(u"@code_ts") = vehicle;
        l.paramByName(u"@data_s") = u"01.01.2027"_qs;
        l.paramByName(u"@data_po") = u"31.01.2027 23:59:00"_qs;
        l.open();
        return lp;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, and skips the test body if
    // the sign-in check fails.
    void init()
    {
        catalogue_ = std::make_unique<testing::TestCatalogue>();
        conn_ = std::make_unique<Connection>();
        conn_->setConnectionString(catalogue_->connectionString());
        QVERIFY(testing::signInOnServer(*conn_, 3));
    }
    void cleanup()
    {
        // The connection goes first, while the catalogue it is connected to still exists.
        conn_.reset();
        catalogue_.reset();
    }

    // Takes one waybill through insert, read, update and delete. The 119 cases plus the six
    // parameters of write() make 125 of the 126 counted, so a parameter added to the procedure
    // fails the count until it is looked at here.
    void theWholeRecordIsWrittenAndReadBack()
    {
        { auto w = proc("usp_up_tRoute"); w->refreshParameters(); QCOMPARE(w->parameters().count(), 126); }
        const std::vector<Case> cases = record();
        const int code = write(u"i"_qs, 0, cases);
        QVERIFY(code > 0);
        // Vehicle 2 is the @code_ts that record() sends.
        auto lp = listOf(2); StoredProc& l = *lp;
        QCOMPARE(l.recordCount(), 1);
        QCOMPARE(l.fieldByName(u"code").asInteger(), code);
        QCOMPARE(l.fieldByName(u"data").value().toDateTime(), QDateTime(QDate(2027, 1, 15), QTime(0, 0)));
        // Fractions such as 0.001 have no exact binary form, hence the 1e-9 for doubles. The text
        // comparison for the rest lets an integer of another width pass.
        for (const Case& c : cases) {
            const QVariant v = l.fieldByName(c.field).value().raw();
            if (c.read.typeId() == QMetaType::Double)
                QVERIFY2(qAbs(v.toDouble() - c.read.toDouble()) < 1e-9, qPrintable(c.field + u' ' + v.toString()));
            else
                QVERIFY2(v == c.read || v.toString() == c.read.toString(), qPrintable(c.field + u' ' + v.toString()));
        }
        // Neither fio nor gruz3 was sent: they are names the reading procedure finds for the
        // codes, here driver 2 and gr3, which is 3 % 7 = 3.
        QCOMPARE(l.fieldByName(u"fio").asString(), u"Андреев Иван Михайлович"_qs);
        QCOMPARE(l.fieldByName(u"gruz3").asString(), catalogue_->scalar(u"SELECT name FROM tgruz WHERE code = 3"_qs).toString());

        // An update rewrites the record and keeps one row per task.
        std::vector<Case> changed = cases;
        // Only two values change, a number and a code that becomes null; the other cases are sent
        // again as they were.
        for (Case& c : changed)
            if (c.param == u"@vidano")
                c.sent = u"1,5"_qs;
            else if (c.param == u"@pricep")
                c.sent = QVariant();
        QCOMPARE(write(u"u"_qs, code, changed), code);
        auto ap = listOf(2); StoredProc& after = *ap;
        QCOMPARE(after.fieldByName(u"vidano").asFloat(), 1.5);
        QVERIFY(after.fieldByName(u"pricep").value().isNull());
        // The changed record still sends a pricepGosNum, so the null here shows that an update
        // without a pricep drops the number along with it.
        QVERIFY(after.fieldByName(u"pricepGosNum").value().isNull());
        // Still 14 and not 28: the update replaces the task rows rather than adding to them.
        QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute_task WHERE route = ?"_qs, {code}).toInt(), 14);

        QCOMPARE(write(u"d"_qs, code, {}), 0);
        QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute WHERE code = ?"_qs, {code}).toInt(), 0);
        // Deleting the waybill takes its task rows along.
        QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute_task WHERE route = ?"_qs, {code}).toInt(), 0);
    }

    void aSecondWaybillOfTheVehicleAndDayAndAGoneWaybillAreRefused()
    {
        const std::vector<Case> cases = record();
        const int first = write(u"i"_qs, 0, cases);
        QVERIFY(first > 0);
        const int rows = catalogue_->scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt();
        QCOMPARE(write(u"i"_qs, 0, cases), -1);
        // The same record is accepted one day later, so the refusal above comes from the pairing
        // of vehicle and day and not from the values.
        const int second = write(u"i"_qs, 0, cases, u"16.01.2027"_qs);
        QVERIFY(second > first);
        QCOMPARE(write(u"u"_qs, second, cases), -1); // onto the first one's day
        // Just the waybill of the 16th has been added; neither refusal left a row behind.
        QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt(), rows + 1);
        QCOMPARE(write(u"d"_qs, second, {}), 0);
        QCOMPARE(write(u"d"_qs, second, {}), -1);
        // The 17th is free for this vehicle, so the -1 can only come from the waybill being gone,
        // not from a clash of days.
        QCOMPARE(write(u"u"_qs, second, cases, u"17.01.2027"_qs), -1);
    }

    // Each row names one parameter of record() and the value that replaces its good one, so a
    // failure can be traced to that value alone.
    void aNumberBeyondItsColumnOrAReturnBeforeTheDepartureFails_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("reading of ten digits") << u"@spid_posle"_qs << QVariant(u"1000000000"_qs);
        QTest::newRow("no number") << u"@vidano"_qs << QVariant(u"12a"_qs);
        QTest::newRow("lone comma") << u"@tn3"_qs << QVariant(u","_qs);
        // The record's actual departure, @viezdFakt, is 08:10 on the same day, so 07:00 lies
        // before it.
        QTest::newRow("return before departure") << u"@vozrFakt"_qs << QVariant(u"15.01.2027 07:00"_qs);
    }
    void aNumberBeyondItsColumnOrAReturnBeforeTheDepartureFails()
    {
        QFETCH(QString, param);
        QFETCH(QVariant, value);
        std::vector<Case> cases = record();
        for (Case& c : cases)
            if (c.param == param)
                c.sent = value;
        const int rows = catalogue_->scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt();
        // These inputs raise an error, unlike the refusals, which come back as -1.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, write(u"i"_qs, 0, cases));
        QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt(), rows);
        // Looks for task rows whose waybill does not exist: a failed insert must leave nothing
        // half written.
        QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute_task WHERE route NOT IN (SELECT code FROM troute)"_qs)
                     .toInt(),
                 0);
    }

    void theViewerCannotWrite()
    {
        // The transport viewer (operator 5), signed in and writing in his own name.
        QVERIFY(testing::signInOnServer(*conn_, 5));
        // Sign-in and @user must both be operator 5, so that the refusal concerns his rights and
        // not a mismatch between the two.
        user_ = 5;
        const int rows = catalogue_->scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt();
        QCOMPARE(write(u"i"_qs, 0, record()), -1);
        QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt(), rows);
        user_ = 3;
    }

    void theNextWaybillOpensWithThePreviousClosingFigures()
    {
        auto pp = proc("usp_check_prob"); StoredProc& p = *pp;
        p.refreshParameters();
        p.paramByName(u"@ts") = 2;
        p.open();
        // The expected figures are taken from the catalogue itself: the latest waybill of vehicle
        // 2 by date, before the test adds its own.
        const auto last = catalogue_->rows(u"SELECT ost_posle, ost_posle2, spid_posle, code_fuel_type2 FROM troute "
                                           "WHERE code_ts = 2 ORDER BY data DESC LIMIT 1"_qs);
        QCOMPARE(last.size(), size_t(1));
        QCOMPARE(p.fieldByName(u"ost_posle").asFloat(), last[0][0].toDouble());
        QCOMPARE(p.fieldByName(u"spid_posle").asFloat(), last[0][2].toDouble());
        // Dated 15 January 2027, it has to be later than the vehicle's other waybills for the
        // procedure to pick it; the figures below are the closing ones from record().
        write(u"i"_qs, 0, record());
        // Closing and opening again runs the query anew with @ts still 2; without it the rows read
        // before the insert would remain.
        p.close();
        p.open();
        QCOMPARE(p.fieldByName(u"ost_posle").asFloat(), 40.125);
        QCOMPARE(p.fieldByName(u"ost_posle2").asFloat(), 7.25);
        QCOMPARE(p.fieldByName(u"spid_posle").asFloat(), 96530.5);
        QCOMPARE(p.fieldByName(u"code_fuel_type2").asInteger(), 3);

        // A vehicle without a waybill: one row of zeros.
        p.close();
        p.paramByName(u"@ts") = 6;
        p.open();
        QCOMPARE(p.recordCount(), 1);
        for (const char* f : {"ost_posle", "ost_posle2", "spid_posle", "code_fuel_type2"}) {
            // Null is checked apart from zero, so that a null converted to 0.0 cannot pass for a
            // real zero.
            QVERIFY(!p.fieldByName(QString::fromLatin1(f)).value().isNull());
            QCOMPARE(p.fieldByName(QString::fromLatin1(f)).asFloat(), 0.0);
        }
    }

    void theNormIsTheMonthsOfTheSeason()
    {
        auto np = proc("usp_tGet_norma_gsm"); StoredProc& n = *np;
        const auto norm = [&](int vehicle, int fuel, const QString& day) {
            n.close();
            n.refreshParameters();
            n.paramByName(u"@code_ts") = vehicle;
            n.paramByName(u"@code_fuel") = fuel;
            n.paramByName(u"@data") = day;
            n.open();
            return n.recordCount() ? n.fieldByName(u"value").value().raw() : QVariant(u"none"_qs);
        };
        const auto stored = catalogue_->rows(u"SELECT code_ts, code_fuel, mes3, mes12 FROM tgsm_plan "
                                             "WHERE season = 2026 ORDER BY code LIMIT 1"_qs);
        QCOMPARE(stored.size(), size_t(1));
        const int vehicle = stored[0][0].toInt(), fuel = stored[0][1].toInt();
        QCOMPARE(norm(vehicle, fuel, u"17.03.2026"_qs).toDouble(), stored[0][2].toDouble());
        QCOMPARE(norm(vehicle, fuel, u"17.12.2026"_qs).toDouble(), stored[0][3].toDouble());
        QCOMPARE(norm(vehicle, fuel, u"17.01.2027"_qs), QVariant(u"none"_qs)); // the season after today's: no norm
        QCOMPARE(norm(vehicle, fuel + 100, u"17.12.2026"_qs), QVariant(u"none"_qs));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestWaybillServer)
#include "test_waybill_server.moc"
