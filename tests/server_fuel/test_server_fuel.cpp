// The fuel overview of the embedded server against an independent
// computation over the demo data, and the lists of its current row.

#include "TestCatalogue.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"

#include <QTest>

using namespace vesk;

namespace {

QString periodStart(QDate d) { return formatDateTime(u"dd/mm/yyyy", d); }
QString periodEnd(QDate d) { return formatDateTime(u"dd/mm/yyyy 23:59:00", d); }

// Closing stock of one object and fuel computed straight from the tables
// (read through the server's own API, not a client's session).
double closingStock(const testing::TestCatalogue& catalogue, int storage, int fuel, QDate end)
{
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

} // namespace

class ServerFuelTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TestCatalogue> catalogue;
    Connection conn;
    StoredProc overview{u"spConsumption"_qs, u"usp_consumption;1"_qs};
    QDate today = QDate::currentDate();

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
            if (overview.fieldByName(u"code").isNull())
                continue;
            ++objects;
            const int storage = overview.fieldByName(u"code").asInteger();
            const int fuel = overview.fieldByName(u"code_fuel").asInteger();
            const double expected = closingStock(*catalogue, storage, fuel, today);
            QVERIFY2(qAbs(overview.fieldByName(u"saldo_k").asFloat() - expected) < 1e-6,
                     qPrintable(QStringLiteral("object %1 fuel %2").arg(storage).arg(fuel)));
            // the stock arithmetic of the row itself
            const double sum = overview.fieldByName(u"saldo_n").asFloat() + overview.fieldByName(u"nach").asFloat()
                               + overview.fieldByName(u"perem").asFloat() - overview.fieldByName(u"post").asFloat();
            QVERIFY(qAbs(sum - overview.fieldByName(u"saldo_k").asFloat()) < 1e-6);
        }
        QCOMPARE(objects, 8);
    }

    void totalRowsFollowTheirSettlementAndBranch()
    {
        const QDate monthStart(today.year(), today.month(), 1);
        openOverview(1, monthStart, today);
        QStringList names;
        double coalStock = 0;
        double coalTotal = -1;
        for (overview.first(); !overview.eof(); overview.next()) {
            names << overview.fieldByName(u"name").asString();
            const bool total = overview.fieldByName(u"code").isNull();
            if (!total && overview.fieldByName(u"type").asInteger() == 1)
                coalStock += overview.fieldByName(u"saldo_k").asFloat();
            if (total && overview.fieldByName(u"name").asString() == u"Итого по виду топлива"
                && overview.fieldByName(u"type").asInteger() == 1)
                coalTotal = overview.fieldByName(u"saldo_k").asFloat();
        }
        // settlement 1 (objects 1, 3, 4), its totals per kind of fuel, settlement 2, then the branch's totals
        QCOMPARE(names.first(), QStringLiteral("Котельная №1"));
        QVERIFY(names.contains(QStringLiteral("Итого по нас. пункту")));
        QCOMPARE(names.last(), QStringLiteral("Итого по виду топлива"));
        QVERIFY(qAbs(coalTotal - coalStock) < 1e-6);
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
        QCOMPARE(overview.fieldByName(u"code").asInteger(), 1);
        const double planMes = overview.fieldByName(u"plan_mes").asFloat();
        QCOMPARE(overview.fieldByName(u"plan_day").asFloat(),
                 std::round(planMes / monthStart.daysInMonth() * 1000.0) / 1000.0);
        const double lastValue =
            catalogue->scalar(u"SELECT value FROM expense WHERE storage = 1 AND fuel = 1 ORDER BY data DESC LIMIT 1"_qs)
                .toDouble();
        const double days = overview.fieldByName(u"saldo_k").asFloat() / lastValue;
        QCOMPARE(overview.fieldByName(u"den").asFloat(), std::round(days * 10.0) / 10.0);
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
        coming.requery();
        QCOMPARE(coming.recordCount(), 0);

        StoredProc counters(u"spCounters"_qs, u"usp_counters;1"_qs);
        counters.setConnection(&conn);
        counters.refreshParameters();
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
        for (overview.first(); !overview.eof(); overview.next())
            QCOMPARE(overview.fieldByName(u"post").asFloat(), 0.0);
    }

    void badDateTextIsRefused()
    {
        overview.close();
        overview.refreshParameters();
        overview.paramByName(u"@org") = 1;
        overview.paramByName(u"@data_s") = u"2026-12-01"_qs;
        overview.paramByName(u"@data_po") = periodEnd(today);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, overview.open());
    }
};

QTEST_GUILESS_MAIN(ServerFuelTest)
#include "test_server_fuel.moc"
