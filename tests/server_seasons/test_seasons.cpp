// The seasons the server keeps by itself: the limits' heating seasons (July
// to June) and the norms' calendar years. Whatever the day, a session opened
// on a catalogue finds the season holding that day, listed first, and the
// seasons run on without a gap.

#include "TestCatalogue.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "format/Clock.h"

#include <QTest>

using namespace vesk;

namespace {

// The list's rows as "code=name", in the server's order.
QStringList seasons(Connection& conn, const QString& procedure)
{
    StoredProc list(u"seasons"_qs, procedure);
    list.setConnection(&conn);
    list.open();
    QStringList rows;
    for (list.first(); !list.eof(); list.next())
        rows << list.fieldByName(u"code"_qs).asString() + u'=' + list.fieldByName(u"name"_qs).asString();
    list.close();
    return rows;
}

QString nameOf(const QString& row) { return row.section(u'=', 1); }

} // namespace

class SeasonsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One catalogue made in 2025 and opened on a day of every year up to
    // 2040: each year's norm season is there and listed first, the list
    // holds every year from 2025 on without a gap, and the heating
    // season holding the day leads the limits' seasons.
    void theSeasonHoldingTodayIsThereEveryYear()
    {
        std::unique_ptr<testing::TestCatalogue> catalogue;
        {
            TestClock made(QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
            catalogue = std::make_unique<testing::TestCatalogue>(false);
        }
        for (int year = 2025; year <= 2040; ++year) {
            for (const QDate day : {QDate(year, 1, 1), QDate(year, 6, 30), QDate(year, 7, 1), QDate(year, 12, 31)}) {
                TestClock clock(QDateTime(day, QTime(12, 0)));
                const QString at = day.toString(Qt::ISODate);
                Connection conn;
                conn.setConnectionString(catalogue->connectionString());

                const QStringList norms = seasons(conn, u"usp_tSeason;1"_qs);
                QVERIFY2(!norms.isEmpty(), qPrintable(at));
                QCOMPARE(norms.first(), u"%1=%1"_qs.arg(year));
                QStringList names;
                for (const QString& row : norms)
                    names << nameOf(row);
                names.sort();
                QStringList expected;
                for (int y = 2025; y <= qMax(2028, year + 1); ++y) // a new catalogue has 2025 to 2028
                    expected << QString::number(y);
                QVERIFY2(names == expected, qPrintable(at + u": "_qs + names.join(u' ')));

                const int first = day.month() >= 7 ? year : year - 1;
                const QStringList heating = seasons(conn, u"usp_season;1"_qs);
                QVERIFY2(!heating.isEmpty(), qPrintable(at));
                QCOMPARE(nameOf(heating.first()), u"%1-%2"_qs.arg(first).arg(first + 1));
                QStringList heatingNames;
                for (const QString& row : heating)
                    heatingNames << nameOf(row);
                heatingNames.sort();
                QStringList heatingExpected;
                for (int y = 2024; y <= first + 1; ++y)
                    heatingExpected << u"%1-%2"_qs.arg(y).arg(y + 1);
                QVERIFY2(heatingNames == heatingExpected, qPrintable(at + u": "_qs + heatingNames.join(u' ')));
            }
        }
    }

    // A catalogue left unopened for years gets every season it missed, not
    // only today's.
    void aCatalogueLeftForYearsHasNoGap()
    {
        std::unique_ptr<testing::TestCatalogue> catalogue;
        {
            TestClock made(QDateTime(QDate(2026, 9, 1), QTime(10, 0)));
            catalogue = std::make_unique<testing::TestCatalogue>(false);
        }
        TestClock clock(QDateTime(QDate(2036, 2, 1), QTime(10, 0)));
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        QCOMPARE(seasons(conn, u"usp_tSeason;1"_qs).size(), 2037 - 2025 + 1);
        QCOMPARE(nameOf(seasons(conn, u"usp_season;1"_qs).first()), u"2035-2036"_qs);
        QCOMPARE(catalogue->scalar(u"SELECT COUNT(*) FROM season"_qs).toInt(), 2036 - 2026 + 1);
        QCOMPARE(catalogue->scalar(u"SELECT COUNT(DISTINCT data_s) FROM season"_qs).toInt(), 2036 - 2026 + 1);
    }

    // Codes stay unique and each season starts on its own day, however many
    // sessions open on the same day.
    void sessionsOfOneDayAddNothing()
    {
        TestClock clock(QDateTime(QDate(2031, 8, 15), QTime(9, 0)));
        testing::TestCatalogue catalogue(false);
        const QVariant before = catalogue.scalar(u"SELECT COUNT(*) FROM season"_qs);
        const QVariant beforeNorms = catalogue.scalar(u"SELECT COUNT(*) FROM tseason"_qs);
        for (int i = 0; i < 3; ++i) {
            Connection conn;
            conn.setConnectionString(catalogue.connectionString());
            QCOMPARE(nameOf(seasons(conn, u"usp_season;1"_qs).first()), u"2031-2032"_qs);
        }
        QCOMPARE(catalogue.scalar(u"SELECT COUNT(*) FROM season"_qs), before);
        QCOMPARE(catalogue.scalar(u"SELECT COUNT(*) FROM tseason"_qs), beforeNorms);
        QCOMPARE(catalogue.scalar(u"SELECT COUNT(DISTINCT data_s) FROM season"_qs), before);
    }
};

QTEST_GUILESS_MAIN(SeasonsTest)
#include "test_seasons.moc"
