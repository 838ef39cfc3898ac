// The monthly stock snapshots against a full recomputation from every
// entry, after a seeded random sequence of deliveries, transfers,
// consumption, edits, deletes and backdated corrections written through the
// system's own procedures (and a few entries changed and removed in the
// tables, as a repair would), over more than a year of months; then the
// stock the overview and usp_balance_af give for periods that start on a
// month's first day and within a month.

#include "ServerSignIn.h"
#include "TestCatalogue.h"
#include "server/Catalogue.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

using namespace vesk;

namespace {

QString day(QDate d) { return formatDateTime(u"dd/mm/yyyy", d); }
QString at(QDate d, int hour) { return formatDateTime(u"dd/mm/yyyy hh:nn:ss", QDateTime(d, QTime(hour, 0))); }

// The stock of an object and fuel from every entry before `before` (a
// stored date-time text), summed afresh.
const QString kFullStock = u"SELECT "
                           " (SELECT TOTAL(value) FROM coming WHERE storage_in = ?1 AND fuel = ?2 AND data < ?3)"
                           "-(SELECT TOTAL(value) FROM coming WHERE storage_out = ?1 AND storage_in <> ?1"
                           "  AND fuel = ?2 AND data < ?3)"
                           "-(SELECT TOTAL(value) FROM expense WHERE storage = ?1 AND fuel = ?2 AND data < ?3)"
                           "+(SELECT TOTAL(CASE type WHEN 3 THEN -value ELSE value END) FROM correction"
                           "  WHERE storage = ?1 AND fuel = ?2 AND data < ?3)"_qs;

// The object and fuel pairs the sequence writes to (demo branch 1): boiler
// house 1 (coal 1), boiler house 2 (coal 2), the warehouse 4 (coals 1 and 2).
struct Pair {
    int storage, fuel;
};
const Pair kPairs[] = {{1, 1}, {2, 2}, {4, 1}, {4, 2}};

struct Movement {
    int out, in, fuel;
    QString when;
};

} // namespace

class StockSnapshotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TestCatalogue> catalogue;
    Connection conn;
    QDate today = QDate::currentDate();

    int write(const QString& procedure, std::initializer_list<std::pair<QString, QVariant>> params)
    {
        StoredProc p(procedure, procedure + u";1"_qs);
        p.setConnection(&conn);
        p.refreshParameters();
        for (const auto& [name, value] : params)
            p.paramByName(name) = value;
        p.execProc();
        return p.returnValue();
    }

    double fullStock(int storage, int fuel, const QString& before) const
    {
        return catalogue->scalar(kFullStock, {storage, fuel, before}).toDouble();
    }

    static double fullStock(const testing::TestCatalogue& c, int storage, int fuel, const QString& before)
    {
        return c.scalar(kFullStock, {storage, fuel, before}).toDouble();
    }

    // Every snapshot row holds the stock at the end of its month, and every
    // month with an entry has its row.
    static void compareSnapshotsWithFullRecomputation(const testing::TestCatalogue& c)
    {
        const auto snapshots = c.rows(u"SELECT storage, fuel, month, closing FROM stock_month"_qs);
        QVERIFY(!snapshots.empty());
        for (const QVariantList& r : snapshots) {
            const QDate first = QDate::fromString(r[2].toString() + u"-01"_qs, u"yyyy-MM-dd"_qs);
            const QString end = first.addMonths(1).toString(u"yyyy-MM-dd 00:00:00"_qs);
            const double expected = fullStock(c, r[0].toInt(), r[1].toInt(), end);
            QVERIFY2(qAbs(r[3].toDouble() - expected) < 1e-6,
                     qPrintable(u"object %1 fuel %2 month %3: snapshot %4, entries %5"_qs.arg(r[0].toString(),
                         r[1].toString(), r[2].toString(), r[3].toString(), QString::number(expected, 'f', 6))));
        }
        const QVariant missing = c.scalar(
            u"SELECT COUNT(*) FROM (SELECT storage_in AS storage, fuel, substr(data, 1, 7) AS month FROM coming "
            "UNION SELECT storage_out, fuel, substr(data, 1, 7) FROM coming WHERE storage_out IS NOT NULL "
            "UNION SELECT storage, fuel, substr(data, 1, 7) FROM expense "
            "UNION SELECT storage, fuel, substr(data, 1, 7) FROM correction) x "
            "WHERE NOT EXISTS (SELECT 1 FROM stock_month m WHERE m.storage = x.storage AND m.fuel = x.fuel "
            "AND m.month = x.month)"_qs);
        QCOMPARE(missing.toInt(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        catalogue = std::make_unique<testing::TestCatalogue>();
        conn.setConnectionString(catalogue->connectionString());
        QVERIFY(testing::signInOnServer(conn, 6));
    }

    // The demo catalogue's entries were written after the migration: the
    // server kept their snapshots as they came.
    void theDemoCatalogueHasItsSnapshots() { compareSnapshotsWithFullRecomputation(*catalogue); }

    // A catalogue that held its entries before the snapshots existed gets
    // them built by the migration.
    void theMigrationBuildsTheSnapshotsOfExistingEntries()
    {
        testing::TestCatalogue older;
        {
            server::Database db(older.file(), false);
            for (const char* table : {"coming", "expense", "correction"})
                for (const char* op : {"insert", "update", "delete"})
                    db.execScript(u"DROP TRIGGER %1_stock_%2"_qs.arg(QLatin1String(table), QLatin1String(op)));
            db.execScript(u"DROP INDEX expense_object; DROP VIEW stock_change; DROP TABLE stock_month; "
                          "DELETE FROM schema_migrations WHERE number = 160"_qs);
            QVERIFY(db.prepare(u"SELECT 1 FROM sqlite_master WHERE type = 'trigger'"_qs).step() == false);
            server::migrate(db);
        }
        compareSnapshotsWithFullRecomputation(older);
    }

    void snapshotsAgreeWithAFullRecomputationAfterARandomSequence()
    {
        QRandomGenerator rng(20261226);
        std::vector<Movement> movements; // those written and still there
        std::vector<std::pair<int, QDate>> expenses; // pair index, day
        auto randomDay = [&] { return today.addDays(-int(rng.bounded(430)) - 1); };
        for (int i = 0; i < 400; ++i) {
            const double v = int(rng.bounded(1, 5000)) / 100.0;
            const QString value = floatToStr(v);
            switch (rng.bounded(8)) {
            case 0: { // a delivery from outside
                const Pair p = kPairs[rng.bounded(4)];
                Movement m{0, p.storage, p.fuel, at(randomDay(), 8 + i % 12)};
                if (write(u"usp_insert_coming"_qs, {{u"@storage_out"_qs, 0}, {u"@storage_in"_qs, m.in},
                          {u"@fuel"_qs, m.fuel}, {u"@data"_qs, m.when}, {u"@value"_qs, value}, {u"@vid"_qs, u"i"_qs},
                          {u"@user"_qs, 6}}) == 0)
                    movements.push_back(m);
                break;
            }
            case 1: { // a transfer from the warehouse to a boiler house
                const bool coal1 = rng.bounded(2);
                Movement m{4, coal1 ? 1 : 2, coal1 ? 1 : 2, at(randomDay(), 8 + i % 12)};
                QCOMPARE(write(u"usp_insert_coming"_qs, {{u"@storage_out"_qs, m.out}, {u"@storage_in"_qs, m.in},
                               {u"@fuel"_qs, m.fuel}, {u"@data"_qs, m.when}, {u"@value"_qs, value},
                               {u"@vid"_qs, u"i"_qs}, {u"@user"_qs, 6}}),
                         0);
                movements.push_back(m);
                break;
            }
            case 2:
            case 3: { // an edit or a delete of a movement written before
                if (movements.empty())
                    break;
                const size_t k = rng.bounded(quint32(movements.size()));
                const Movement m = movements[k];
                const bool remove = rng.bounded(2);
                QCOMPARE(write(u"usp_insert_coming"_qs, {{u"@storage_out"_qs, m.out}, {u"@storage_in"_qs, m.in},
                               {u"@fuel"_qs, m.fuel}, {u"@data"_qs, m.when}, {u"@value"_qs, value},
                               {u"@vid"_qs, remove ? u"d"_qs : u"u"_qs}, {u"@user"_qs, 6}}),
                         0);
                if (remove)
                    movements.erase(movements.begin() + qsizetype(k));
                break;
            }
            case 4:
            case 5: { // a day's consumption, new or changed
                const int p = int(rng.bounded(2)); // the boiler houses
                const QDate d = randomDay();
                const bool known = std::find(expenses.begin(), expenses.end(), std::pair{p, d}) != expenses.end();
                const int rv = write(u"usp_insert_expense"_qs,
                                     {{u"@storage"_qs, kPairs[p].storage}, {u"@fuel"_qs, kPairs[p].fuel},
                                      {u"@data"_qs, at(d, 15)}, {u"@value"_qs, value},
                                      {u"@vid"_qs, known ? u"u"_qs : u"i"_qs}, {u"@user"_qs, 6}});
                if (rv == -1) // the demo has an entry of that day: change it
                    QCOMPARE(write(u"usp_insert_expense"_qs,
                                   {{u"@storage"_qs, kPairs[p].storage}, {u"@fuel"_qs, kPairs[p].fuel},
                                    {u"@data"_qs, at(d, 15)}, {u"@value"_qs, value}, {u"@vid"_qs, u"u"_qs},
                                    {u"@user"_qs, 6}}),
                             0);
                if (!known)
                    expenses.push_back({p, d});
                break;
            }
            case 6: { // a backdated correction of any component
                const Pair p = kPairs[rng.bounded(4)];
                QCOMPARE(write(u"usp_insert_correction"_qs,
                               {{u"@type"_qs, int(rng.bounded(1, 5))}, {u"@storage"_qs, p.storage},
                                {u"@fuel_type"_qs, 1}, {u"@fuel"_qs, p.fuel}, {u"@data"_qs, day(randomDay())},
                                {u"@value"_qs, floatToStr(rng.bounded(2) ? v : -v)}, {u"@txt"_qs, u"проверка"_qs},
                                {u"@User"_qs, 6}}),
                         0);
                break;
            }
            default: { // a repair in the tables: an entry moved to another day, kind or object, or removed
                const QString moved = QDateTime(randomDay(), QTime(0, 0)).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
                switch (rng.bounded(4)) {
                case 0:
                    catalogue->exec(u"UPDATE expense SET data = ?, value = value + 1 WHERE code = "
                                    "(SELECT code FROM expense WHERE storage IN (1, 2) ORDER BY random() LIMIT 1) "
                                    "AND NOT EXISTS (SELECT 1 FROM expense x WHERE x.storage = expense.storage "
                                    "AND x.fuel = expense.fuel AND x.data = ?)"_qs,
                                    {moved, moved});
                    break;
                case 1:
                    catalogue->exec(u"DELETE FROM expense WHERE code = (SELECT code FROM expense WHERE storage IN (1, 2) "
                                    "ORDER BY random() LIMIT 1)"_qs);
                    break;
                case 2:
                    catalogue->exec(u"UPDATE correction SET data = ?, type = 1 + (type % 4), storage = 4, fuel = 1 "
                                    "WHERE code = (SELECT MAX(code) FROM correction)"_qs,
                                    {moved});
                    break;
                default:
                    catalogue->exec(u"DELETE FROM correction WHERE code = (SELECT MIN(code) FROM correction)"_qs);
                }
                // The test's lists may name an entry a repair changed: keep them only for what is still there.
                expenses.erase(std::remove_if(expenses.begin(), expenses.end(),
                                              [&](const std::pair<int, QDate>& e) {
                                                  return catalogue
                                                      ->scalar(u"SELECT COUNT(*) FROM expense WHERE storage = ? "
                                                               "AND fuel = ? AND data = ?"_qs,
                                                               {kPairs[e.first].storage, kPairs[e.first].fuel,
                                                                QDateTime(e.second, QTime(0, 0))})
                                                      .toInt()
                                                      == 0;
                                              }),
                               expenses.end());
            }
            }
        }
        QVERIFY(movements.size() > 20);
        compareSnapshotsWithFullRecomputation(*catalogue);

        // The procedures read a snapshot plus the entries of the period:
        // periods from a month's first day and from within a month, one
        // day, a month, several months.
        StoredProc balance(u"spBalance_af"_qs, u"usp_balance_af;1"_qs);
        balance.setConnection(&conn);
        StoredProc overview(u"spConsumption"_qs, u"usp_consumption;1"_qs);
        overview.setConnection(&conn);
        const QDate month(today.year(), today.month(), 1);
        const std::pair<QDate, QDate> periods[] = {{month, today},
                                                   {month.addMonths(-5), month.addMonths(-4).addDays(-1)},
                                                   {month.addMonths(-7).addDays(12), month.addMonths(-7).addDays(20)},
                                                   {month.addMonths(-9).addDays(17), month.addMonths(-2).addDays(3)},
                                                   {month.addMonths(-15).addDays(9), month.addMonths(-15).addDays(9)}};
        for (const auto& [from, to] : periods) {
            overview.close();
            overview.refreshParameters();
            overview.paramByName(u"@org") = 1;
            overview.paramByName(u"@data_s") = day(from);
            overview.paramByName(u"@data_po") = formatDateTime(u"dd/mm/yyyy 23:59:59", to);
            overview.paramByName(u"@user") = 6;
            overview.open();
            for (const Pair& p : kPairs) {
                const QString start = QDateTime(from, QTime(0, 0)).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
                const QString end = QDateTime(to.addDays(1), QTime(0, 0)).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
                const double opening = fullStock(p.storage, p.fuel, start);
                const double closing = fullStock(p.storage, p.fuel, end);
                const QString where = u"object %1 fuel %2, %3 to %4"_qs.arg(p.storage).arg(p.fuel).arg(
                    from.toString(Qt::ISODate), to.toString(Qt::ISODate));
                balance.close();
                balance.refreshParameters();
                balance.paramByName(u"@data_s") = day(from);
                balance.paramByName(u"@data_po") = formatDateTime(u"dd/mm/yyyy 23:59:59", to);
                balance.paramByName(u"@org") = 1;
                balance.paramByName(u"@storage") = p.storage;
                balance.paramByName(u"@fuel") = p.fuel;
                balance.open();
                // saldo_n also holds the period's opening-stock corrections.
                const double openingCorrections =
                    catalogue->scalar(u"SELECT TOTAL(value) FROM correction WHERE type = 1 AND storage = ? "
                                      "AND fuel = ? AND data >= ? AND data < ?"_qs,
                                      {p.storage, p.fuel, start, end})
                        .toDouble();
                QVERIFY2(qAbs(balance.fieldByName(u"saldo_n").asFloat() - round(opening + openingCorrections)) < 1e-6,
                         qPrintable(where));
                QVERIFY2(qAbs(balance.fieldByName(u"saldo_k").asFloat() - round(closing)) < 1e-6, qPrintable(where));
                bool found = false;
                for (overview.first(); !overview.eof(); overview.next())
                    if (overview.fieldByName(u"code").asInteger() == p.storage
                        && overview.fieldByName(u"code_fuel").asInteger() == p.fuel) {
                        found = true;
                        QVERIFY2(qAbs(overview.fieldByName(u"saldo_k").asFloat() - round(closing)) < 1e-6,
                                 qPrintable(where));
                        QCOMPARE(overview.fieldByName(u"saldo_n").asFloat(), balance.fieldByName(u"saldo_n").asFloat());
                    }
                QVERIFY2(found, qPrintable(where));
            }
        }
    }

private:
    static double round(double v) { return std::round(v * 1000.0) / 1000.0; }
};

QTEST_GUILESS_MAIN(StockSnapshotsTest)
#include "test_stock_snapshots.moc"
