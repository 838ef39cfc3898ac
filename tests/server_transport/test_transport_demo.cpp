// The transport demo made on chosen days (the clock set before it is made):
// waybills from the first of the month two months back up to the day, with
// every working vehicle in each of those months (the current one too, on
// its 1st and on a Sunday the 1st), never on a Sunday otherwise, about two
// days a week, fuel and speedometer carried from one waybill to the next;
// norms of every season those days fall in (a season the catalogue lacks
// made for them), each waybill with its month's norm of the season holding
// its day, the age surcharge counted from each season's year; insurance
// and cost changes dated from the day.

#include "format/Clock.h"
#include "server/Catalogue.h"
#include "server/EmbeddedServer.h"
#include "server/Sqlite.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace vesk;

namespace {

// The vehicles of the demo that go out on waybills (the trailer, the van,
// the excavator and the loader do not).
const QList<int> kWorking = {1, 2, 3, 4, 5, 7, 8, 9};

// A demo catalogue made on `today`.
struct Demo {
    QTemporaryDir dir;
    std::unique_ptr<server::Database> db;

    explicit Demo(const QDateTime& today)
    {
        const TestClock clock(today);
        server::createCatalogue(dir.path(), u"Vesk"_qs);
        QVERIFY(server::loadDemo(dir.path(), u"Vesk"_qs, u"demo"_qs));
        db = std::make_unique<server::Database>(server::catalogueFile(dir.path(), u"Vesk"_qs), false);
    }

    std::vector<QVariantList> rows(const QString& sql, std::initializer_list<QVariant> values = {}) const
    {
        server::Statement st = db->prepare(sql);
        st.bindAll(values);
        std::vector<QVariantList> out;
        while (st.step()) {
            QVariantList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c);
            out.push_back(row);
        }
        return out;
    }
    QVariant scalar(const QString& sql, std::initializer_list<QVariant> values = {}) const
    {
        const auto r = rows(sql, values);
        return r.empty() ? QVariant() : r[0][0];
    }
    QList<int> ints(const QString& sql, std::initializer_list<QVariant> values = {}) const
    {
        QList<int> out;
        for (const QVariantList& r : rows(sql, values))
            out << r[0].toInt();
        return out;
    }
};

QString iso(QDate day) { return day.toString(Qt::ISODate); }
QDate dayOf(const QVariant& v) { return QDate::fromString(v.toString().left(10), Qt::ISODate); }

} // namespace

class TestTransportDemo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDemoIsMadeAroundItsDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("first");      // the first of the month two months back
        QTest::addColumn<QList<int>>("seasons"); // the norm seasons its days fall in
        QTest::addColumn<QDate>("insuredTo");  // the end of the third month after this one
        const auto at = [](int y, int m, int d, int h, int n) { return QDateTime(QDate(y, m, d), QTime(h, n)); };
        QTest::newRow("mid-month") << at(2029, 3, 15, 9, 0) << QDate(2029, 1, 1) << QList<int>{2029}
                                   << QDate(2029, 6, 30);
        QTest::newRow("a Monday the 1st") << at(2027, 3, 1, 10, 0) << QDate(2027, 1, 1) << QList<int>{2027}
                                          << QDate(2027, 6, 30);
        QTest::newRow("a Sunday the 1st") << at(2027, 8, 1, 10, 0) << QDate(2027, 6, 1) << QList<int>{2027}
                                          << QDate(2027, 11, 30);
        QTest::newRow("the 2nd after a Sunday the 1st") << at(2027, 8, 2, 7, 0) << QDate(2027, 6, 1)
                                                        << QList<int>{2027} << QDate(2027, 11, 30);
        QTest::newRow("a Sunday the 3rd, across New Year") << at(2027, 1, 3, 20, 0) << QDate(2026, 11, 1)
                                                           << QList<int>{2026, 2027} << QDate(2027, 4, 30);
        QTest::newRow("New Year's Day just after midnight") << at(2028, 1, 1, 0, 30) << QDate(2027, 11, 1)
                                                            << QList<int>{2027, 2028} << QDate(2028, 4, 30);
        QTest::newRow("New Year's Eve late") << at(2027, 12, 31, 23, 30) << QDate(2027, 10, 1) << QList<int>{2027}
                                             << QDate(2028, 3, 31);
        QTest::newRow("a leap day") << at(2028, 2, 29, 12, 0) << QDate(2027, 12, 1) << QList<int>{2027, 2028}
                                    << QDate(2028, 5, 31);
        // The catalogue's seasons start with 2025: the demo makes 2024 for its first days.
        QTest::newRow("a season the catalogue lacks") << at(2025, 1, 2, 8, 0) << QDate(2024, 11, 1)
                                                      << QList<int>{2024, 2025} << QDate(2025, 4, 30);
    }
    void theDemoIsMadeAroundItsDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, first);
        QFETCH(QList<int>, seasons);
        QFETCH(QDate, insuredTo);
        const QDate today = now.date();
        const Demo demo(now);
        QVERIFY(demo.db);

        // The waybills run from the first week of the month two months back up to today.
        QCOMPARE(demo.ints(u"SELECT DISTINCT code_ts FROM troute ORDER BY code_ts"_qs), kWorking);
        const QDate earliest = dayOf(demo.scalar(u"SELECT MIN(data) FROM troute"_qs));
        QVERIFY2(earliest >= first && earliest < first.addDays(7), qPrintable(iso(earliest)));
        QVERIFY(dayOf(demo.scalar(u"SELECT MAX(data) FROM troute"_qs)) <= today);

        // Every working vehicle in each of the three months, the current one
        // up to today; about two days a week in the whole months.
        for (QDate month = first; month <= today; month = month.addMonths(1)) {
            const QDate end = std::min(month.addMonths(1).addDays(-1), today);
            const bool whole = end < today;
            for (int vehicle : kWorking) {
                const int n = demo.scalar(u"SELECT COUNT(*) FROM troute WHERE code_ts = ? AND data >= ? AND data < ?"_qs,
                                          {vehicle, iso(month), iso(end.addDays(1))})
                                  .toInt();
                const QString where = u"vehicle %1, %2: %3"_qs.arg(vehicle).arg(iso(month)).arg(n);
                QVERIFY2(n >= 1, qPrintable(where));
                if (whole)
                    QVERIFY2(n >= 5 && n <= 8, qPrintable(where));
            }
        }

        // No waybill on a Sunday, unless today is a Sunday the 1st: then on it.
        for (const QVariantList& r : demo.rows(u"SELECT DISTINCT data FROM troute WHERE strftime('%w', data) = '0'"_qs))
            QVERIFY2(dayOf(r[0]) == today && today.day() == 1, qPrintable(r[0].toString()));

        // Fuel and speedometer carry over from each waybill to the next of its vehicle.
        for (int vehicle : kWorking) {
            const auto list = demo.rows(u"SELECT data, ost_do, ost_posle, ost_do2, ost_posle2, spid_do, spid_posle, "
                                        "spid FROM troute WHERE code_ts = ? ORDER BY data"_qs,
                                        {vehicle});
            for (size_t i = 0; i < list.size(); ++i) {
                const QVariantList& w = list[i];
                const QString where = u"vehicle %1 on %2"_qs.arg(vehicle).arg(w[0].toString());
                QVERIFY2(w[2].toDouble() >= 0 && w[4].toDouble() >= 0, qPrintable(where));
                QVERIFY2(std::abs(w[6].toDouble() - w[5].toDouble() - w[7].toDouble()) < 1e-6, qPrintable(where));
                if (i == 0)
                    continue;
                const QVariantList& p = list[i - 1];
                QVERIFY2(w[1].toDouble() == p[2].toDouble() && w[3].toDouble() == p[4].toDouble()
                             && w[5].toDouble() == p[6].toDouble(),
                         qPrintable(where));
            }
        }

        // The norms of each season the days fall in, one per working vehicle,
        // and each waybill with its month's norm of the season holding its day.
        QCOMPARE(demo.ints(u"SELECT DISTINCT season FROM tgsm_plan ORDER BY season"_qs), seasons);
        for (int season : seasons) {
            QCOMPARE(demo.ints(u"SELECT code_ts FROM tgsm_plan WHERE season = ? ORDER BY code_ts"_qs, {season}),
                     kWorking);
            QCOMPARE(demo.scalar(u"SELECT date(data_s) || ' ' || date(data_po) FROM tseason WHERE code = ?"_qs, {season})
                         .toString(),
                     u"%1-01-01 %1-12-31"_qs.arg(season));
        }
        const QString month = u"CASE CAST(strftime('%m', r.data) AS INTEGER) WHEN 1 THEN p.mes1 WHEN 2 THEN p.mes2 "
                              "WHEN 3 THEN p.mes3 WHEN 4 THEN p.mes4 WHEN 5 THEN p.mes5 WHEN 6 THEN p.mes6 WHEN 7 "
                              "THEN p.mes7 WHEN 8 THEN p.mes8 WHEN 9 THEN p.mes9 WHEN 10 THEN p.mes10 WHEN 11 THEN "
                              "p.mes11 ELSE p.mes12 END"_qs;
        QCOMPARE(demo.scalar(u"SELECT COUNT(*) FROM troute r JOIN tseason s ON r.data BETWEEN s.data_s AND s.data_po "
                             "JOIN tgsm_plan p ON p.season = s.code AND p.code_ts = r.code_ts AND p.code_fuel = "
                             "r.code_fuel WHERE r.norma = "_qs
                             + month)
                     .toInt(),
                 demo.scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt());

        // The insurance of every self-propelled vehicle runs to the end of the
        // third month after this one; trailers have none.
        QCOMPARE(demo.scalar(u"SELECT group_concat(DISTINCT date(data_polis)) FROM transport WHERE code_vid_ts <> 8"_qs)
                     .toString(),
                 iso(insuredTo));
        QCOMPARE(demo.scalar(u"SELECT COUNT(*) FROM transport WHERE code_vid_ts = 8 AND data_polis IS NOT NULL"_qs).toInt(),
                 0);

        // The cost changes lie within the past year, the КамАЗ's heater first, then its wear and its overhaul.
        for (const QVariantList& r : demo.rows(u"SELECT data FROM tworth"_qs)) {
            const QDate day = dayOf(r[0]);
            QVERIFY2(day < today && day > today.addYears(-1), qPrintable(r[0].toString()));
        }
        QCOMPARE(demo.ints(u"SELECT code_type FROM tworth WHERE code_ts = 2 ORDER BY data"_qs), (QList<int>{3, 1, 2}));
    }

    // Made on 3 January 2027: the Нива (11,1 l, made in 2019, no transport
    // work) is seven years old in 2026 (5 %) and eight in 2027 (10 %); the
    // УАЗ (15,5 l, 2012) is past eight in both.
    void theAgeSurchargeIsCountedFromEachSeasonsYear()
    {
        const Demo demo(QDateTime(QDate(2027, 1, 3), QTime(12, 0)));
        QVERIFY(demo.db);
        const auto norm = [&](int vehicle, int season) {
            return demo.scalar(u"SELECT srok || ' ' || value FROM tgsm_plan WHERE code_ts = ? AND season = ?"_qs,
                               {vehicle, season})
                .toString();
        };
        QCOMPARE(norm(7, 2026), u"0.555 11.655"_qs);
        QCOMPARE(norm(7, 2027), u"1.11 12.21"_qs);
        QCOMPARE(norm(1, 2026), u"1.55 17.05"_qs);
        QCOMPARE(norm(1, 2027), u"1.55 17.05"_qs);
    }
};

QTEST_GUILESS_MAIN(TestTransportDemo)
#include "test_transport_demo.moc"
