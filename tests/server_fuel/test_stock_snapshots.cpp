// The monthly stock snapshots against a full recomputation from every
// entry, after a seeded random sequence of deliveries, transfers,
// consumption, edits, deletes and backdated corrections written through the
// system's own procedures (and a few entries changed and removed in the
// tables, as a repair would), over more than a year of months; then the
// stock the overview and usp_balance_af give for periods that start on a
// month's first day and within a month.

#include "ServerSignIn.h"
#include "TestCatalogue.h"
#include "format/Clock.h"
#include "server/Catalogue.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <map>
#include <vector>

using namespace vesk;

namespace {

// Gives the day alone, such as 05/03/2025, the form in which the procedures' date parameters are
// filled here. Stored entries are compared as yyyy-MM-dd HH:mm:ss text instead, so this result
// must not be bound to the queries on the tables.
QString day(QDate d) { return formatDateTime(u"dd/mm/yyyy", d); }
// The same day form with a whole hour added, for entries whose time of day is part of what is
// written: hour 8 gives 05/03/2025 08:00:00.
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

// The sums of an object and fuel's entries dated from ?3 to before ?4, as
// the snapshots keep them for a month: deliveries (from outside, from the
// object itself or from a warehouse), transfers in from another object
// that is no warehouse, movements out to another object, consumption, and
// the corrections of each kind.
const QString kMonthSums =
    u"SELECT"
    " (SELECT TOTAL(c.value) FROM coming c LEFT JOIN storage so ON so.code = c.storage_out"
    "   WHERE c.storage_in = ?1 AND c.fuel = ?2 AND c.data >= ?3 AND c.data < ?4"
    "   AND (c.storage_out IS NULL OR c.storage_out = ?1 OR so.type = 2)),"
    " (SELECT TOTAL(c.value) FROM coming c JOIN storage so ON so.code = c.storage_out"
    "   WHERE c.storage_in = ?1 AND c.fuel = ?2 AND c.data >= ?3 AND c.data < ?4"
    "   AND c.storage_out <> ?1 AND so.type <> 2),"
    " (SELECT TOTAL(value) FROM coming WHERE storage_out = ?1 AND storage_in <> ?1 AND fuel = ?2"
    "   AND data >= ?3 AND data < ?4),"
    " (SELECT TOTAL(value) FROM expense WHERE storage = ?1 AND fuel = ?2 AND data >= ?3 AND data < ?4),"
    " (SELECT TOTAL(value) FROM correction WHERE type = 1 AND storage = ?1 AND fuel = ?2 AND data >= ?3 AND data < ?4),"
    " (SELECT TOTAL(value) FROM correction WHERE type = 2 AND storage = ?1 AND fuel = ?2 AND data >= ?3 AND data < ?4),"
    " (SELECT TOTAL(value) FROM correction WHERE type = 3 AND storage = ?1 AND fuel = ?2 AND data >= ?3 AND data < ?4),"
    " (SELECT TOTAL(value) FROM correction WHERE type = 4 AND storage = ?1 AND fuel = ?2 AND data >= ?3 AND data < ?4)"_qs;

// The overview's stock figures of an object and fuel for the period from
// ?3 to ?4 (inclusive), summed from every entry: the stock before the
// period, the period's deliveries, transfers in and out, consumption and
// corrections of each kind, the last consumption up to ?4 (its day and
// quantity).
const QString kFullPeriod =
    u"SELECT ("_qs + kFullStock.mid(7)
    + u"),"
      " (SELECT TOTAL(c.value) FROM coming c LEFT JOIN storage so ON so.code = c.storage_out"
      "   WHERE c.storage_in = ?1 AND c.fuel = ?2 AND c.data >= ?3 AND c.data <= ?4"
      "   AND (c.storage_out IS NULL OR c.storage_out = ?1 OR so.type = 2)),"
      " (SELECT TOTAL(c.value) FROM coming c JOIN storage so ON so.code = c.storage_out"
      "   WHERE c.storage_in = ?1 AND c.fuel = ?2 AND c.data >= ?3 AND c.data <= ?4"
      "   AND c.storage_out <> ?1 AND so.type <> 2),"
      " (SELECT TOTAL(value) FROM coming WHERE storage_out = ?1 AND storage_in <> ?1 AND fuel = ?2"
      "   AND data >= ?3 AND data <= ?4),"
      " (SELECT TOTAL(value) FROM expense WHERE storage = ?1 AND fuel = ?2 AND data >= ?3 AND data <= ?4),"
      " (SELECT TOTAL(value) FROM correction WHERE type = 1 AND storage = ?1 AND fuel = ?2 AND data >= ?3 AND data <= ?4),"
      " (SELECT TOTAL(value) FROM correction WHERE type = 2 AND storage = ?1 AND fuel = ?2 AND data >= ?3 AND data <= ?4),"
      " (SELECT TOTAL(value) FROM correction WHERE type = 3 AND storage = ?1 AND fuel = ?2 AND data >= ?3 AND data <= ?4),"
      " (SELECT TOTAL(value) FROM correction WHERE type = 4 AND storage = ?1 AND fuel = ?2 AND data >= ?3 AND data <= ?4),"
      " (SELECT MAX(data) FROM expense WHERE storage = ?1 AND fuel = ?2 AND data <= ?4),"
      " (SELECT value FROM expense WHERE storage = ?1 AND fuel = ?2 AND data <= ?4 ORDER BY data DESC LIMIT 1)"_qs;

// The object and fuel pairs the sequence writes to (demo branch 1): boiler
// house 1 (coal 1), boiler house 2 (coal 2), the warehouse 4 (coals 1 and 2).
struct Pair {
    // A positive storage code with a fuel code; both go unchanged into procedure parameters and
    // into the queries on the tables.
    int storage, fuel;
};
// The order matters: the consumption step draws an index below 2 to get a boiler house, and the
// list of expenses stores indexes into this array. Put any new pair after the first two.
const Pair kPairs[] = {{1, 1}, {2, 2}, {4, 1}, {4, 2}};

// What identifies a written movement when it is edited or deleted later. The quantity is left out
// because each edit or delete sends a newly drawn one; an out of 0 stands for a delivery from
// outside.
struct Movement {
    int out, in, fuel;
    // Kept as the very text sent at insertion, so that a later edit or delete repeats the same
    // date and hour.
    QString when;
};

} // namespace

class StockSnapshotsTest : public QObject {
    Q_OBJECT
    // The day the demo catalogue and the random entries are made relative to:
    // mid-month, so the staging days below have later entries in their months.
    vesk::TestClock clock{QDateTime(QDate(2027, 1, 20), QTime(10, 0))};
    std::unique_ptr<testing::TestCatalogue> catalogue;
    Connection conn;
    QDate today = vesk::currentDate();

    // Runs one procedure with named parameters and hands back its return value. The callers treat
    // 0 as written; for a new consumption entry, -1 means that the day already has one.
    int write(const QString& procedure, std::initializer_list<std::pair<QString, QVariant>> params)
    {
        StoredProc p(procedure, procedure + u";1"_qs);
        p.setConnection(&conn);
        // The parameters are refreshed before any is looked up by name, the order used for every
        // procedure in this class.
        p.refreshParameters();
        for (const auto& [name, value] : params)
            p.paramByName(name) = value;
        p.execProc();
        return p.returnValue();
    }

    // The bound is exclusive: an entry dated exactly at `before` is not counted. For the stock at
    // the end of 5 March, pass 6 March 00:00:00.
    double fullStock(int storage, int fuel, const QString& before) const
    {
        return catalogue->scalar(kFullStock, {storage, fuel, before}).toDouble();
    }

    // Branch 1's overview from the start of `from` to the end of `to`.
    static void openOverview(StoredProc& overview, QDate from, QDate to)
    {
        // The same object is opened again for each period, so the previous result is closed before
        // the parameters are refreshed and set.
        overview.close();
        overview.refreshParameters();
        overview.paramByName(u"@org") = 1;
        overview.paramByName(u"@data_s") = day(from);
        // The end is inclusive, so it must carry the last second of the day; a bare day would mean
        // its first moment and lose the entries written with an hour.
        overview.paramByName(u"@data_po") = formatDateTime(u"dd/mm/yyyy 23:59:59", to);
        // The same user number that initTestCase signs in with.
        overview.paramByName(u"@user") = 6;
        overview.open();
    }

    // Static and given its catalogue, so that the snapshot comparison can also run on the separate
    // catalogue of the migration test.
    static double fullStock(const testing::TestCatalogue& c, int storage, int fuel, const QString& before)
    {
        return c.scalar(kFullStock, {storage, fuel, before}).toDouble();
    }

    // Every snapshot row holds the stock at the end of its month, and every
    // month with an entry has its row.
    static void compareSnapshotsWithFullRecomputation(const testing::TestCatalogue& c)
    {
        // The column order is relied on below: closing is r[3], and the eight sums from r[4] to
        // r[11] stand in the same order as the columns of kMonthSums.
        const auto snapshots = c.rows(u"SELECT storage, fuel, month, closing, delivered, moved_in, moved_out, "
                                      "consumed, corr1, corr2, corr3, corr4 FROM stock_month"_qs);
        // Without this an empty table would pass, since the loop would have nothing to compare. A
        // failed check returns from this helper only: the test is marked as failed, but the
        // calling slot goes on.
        QVERIFY(!snapshots.empty());
        for (const QVariantList& r : snapshots) {
            // The month is stored as yyyy-MM. For 2025-12 the range runs from 2025-12-01 00:00:00
            // up to but not including 2026-01-01 00:00:00, which takes in the last day whatever
            // its entries' hours.
            const QDate first = QDate::fromString(r[2].toString() + u"-01"_qs, u"yyyy-MM-dd"_qs);
            const QString start = first.toString(u"yyyy-MM-dd 00:00:00"_qs);
            const QString end = first.addMonths(1).toString(u"yyyy-MM-dd 00:00:00"_qs);
            // The closing figure covers every entry before the month's end, not just the month's
            // own. A backdated entry must therefore change the closing of its month and of each
            // later month kept for that object and fuel.
            const double expected = fullStock(c, r[0].toInt(), r[1].toInt(), end);
            // The two sides may add the same doubles in a different order, so they are compared
            // within a small tolerance and not for equality.
            QVERIFY2(qAbs(r[3].toDouble() - expected) < 1e-6,
                     qPrintable(u"object %1 fuel %2 month %3: snapshot %4, entries %5"_qs.arg(r[0].toString(),
                         r[1].toString(), r[2].toString(), r[3].toString(), QString::number(expected, 'f', 6))));
            const QVariantList sums = c.rows(kMonthSums, {r[0], r[1], start, end}).front();
            // These sums are per month, so they catch an entry booked under the wrong heading even
            // when the closing stock still comes out right.
            for (int k = 0; k < 8; ++k)
                QVERIFY2(qAbs(r[4 + k].toDouble() - sums[k].toDouble()) < 1e-6,
                         qPrintable(u"object %1 fuel %2 month %3, sum %4: snapshot %5, entries %6"_qs.arg(
                             r[0].toString(), r[1].toString(), r[2].toString(), QString::number(k),
                             r[4 + k].toString(), sums[k].toString())));
        }
        // And the month's latest consumption entry.
        const QVariant wrongLast = c.scalar(
            u"SELECT COUNT(*) FROM stock_month m WHERE m.last_data IS NOT (SELECT MAX(data) FROM expense e "
            "WHERE e.storage = m.storage AND e.fuel = m.fuel AND substr(e.data, 1, 7) = m.month) "
            "OR m.last_value IS NOT (SELECT value FROM expense e WHERE e.storage = m.storage AND e.fuel = m.fuel "
            "AND substr(e.data, 1, 7) = m.month ORDER BY e.data DESC LIMIT 1)"_qs);
        // IS NOT treats two nulls as equal, so a month without consumption passes when both
        // last_data and last_value are null. With <> such a comparison would give null, and a
        // value left behind after the last entry was deleted would go uncounted.
        QCOMPARE(wrongLast.toInt(), 0);
        // Each movement asks for a row at both ends: a transfer of coal 1 from object 4 to object
        // 1 needs the month's row for both. Deliveries with no source ask for the receiver's only.
        // Rows for months without entries are allowed, provided the loop above found their closing
        // and sums right.
        const QVariant missing = c.scalar(
            u"SELECT COUNT(*) FROM (SELECT storage_in AS storage, fuel, substr(data, 1, 7) AS month FROM coming "
            "UNION SELECT storage_out, fuel, substr(data, 1, 7) FROM coming WHERE storage_out IS NOT NULL "
            "UNION SELECT storage, fuel, substr(data, 1, 7) FROM expense "
            "UNION SELECT storage, fuel, substr(data, 1, 7) FROM correction) x "
            "WHERE NOT EXISTS (SELECT 1 FROM stock_month m WHERE m.storage = x.storage AND m.fuel = x.fuel "
            "AND m.month = x.month)"_qs);
        QCOMPARE(missing.toInt(), 0);
    }

    // Every row's running sums are the sums of its month and of every
    // earlier month of its object and fuel.
    static void compareRunningSums(const testing::TestCatalogue& c)
    {
        QStringList differs;
        for (const char* x : {"delivered", "moved_in", "moved_out", "consumed", "corr1", "corr2", "corr3", "corr4"})
            differs << u"ABS(m.upto_%1 - (SELECT TOTAL(k.%1) FROM stock_month k WHERE k.storage = m.storage "
                       "AND k.fuel = m.fuel AND k.month <= m.month)) > 1e-6"_qs.arg(QLatin1String(x));
        const QVariant wrong = c.scalar(u"SELECT COUNT(*) FROM stock_month m WHERE "_qs + differs.join(u" OR "_qs));
        QCOMPARE(wrong.toInt(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The catalogue comes first because the connection string is taken from it, and the
        // sign-in needs the connection string.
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
        // A catalogue of its own, so that dropping the triggers and tables below leaves the shared
        // one as it is for the other slots.
        testing::TestCatalogue older;
        {
            // Opened in an inner block, so this handle is closed before the comparison reads the
            // catalogue.
            server::Database db(older.file(), false);
            // Builds nine names, from coming_stock_insert to correction_stock_delete.
            for (const char* table : {"coming", "expense", "correction"})
                for (const char* op : {"insert", "update", "delete"})
                    db.execScript(u"DROP TRIGGER %1_stock_%2"_qs.arg(QLatin1String(table), QLatin1String(op)));
            // The last statement makes the migration run again: with numbers 160 and 170 gone from
            // schema_migrations, they count as not yet applied. Whatever those two create has to
            // be dropped here first, or creating it again would clash.
            db.execScript(u"DROP TRIGGER coming_change_apply; DROP TRIGGER correction_change_apply; "
                          "DROP TRIGGER storage_type_stock; DROP VIEW coming_change; DROP VIEW correction_change; "
                          "DROP TRIGGER expense_last_apply; DROP VIEW expense_last; "
                          "DROP INDEX coming_day; DROP INDEX expense_day; DROP INDEX correction_day; "
                          "DROP INDEX expense_object; DROP VIEW stock_change; DROP TABLE stock_month; "
                          "DELETE FROM schema_migrations WHERE number IN (160, 170)"_qs);
            // No row means that not one trigger is left in the whole catalogue. A migration that
            // adds a trigger must therefore have it dropped above as well, or this check fails.
            QVERIFY(db.prepare(u"SELECT 1 FROM sqlite_master WHERE type = 'trigger'"_qs).step() == false);
            server::migrate(db);
        }
        compareSnapshotsWithFullRecomputation(older);
    }

    void snapshotsAgreeWithAFullRecomputationAfterARandomSequence()
    {
        // The fixed seed repeats the choices drawn here, but the days are counted back from the
        // current date and some repairs pick their row with SQLite's own random(), so the entries
        // themselves vary between runs.
        QRandomGenerator rng(20261226);
        std::vector<Movement> movements; // those written and still there
        std::vector<std::pair<int, QDate>> expenses; // pair index, day
        // From 1 to 430 days before today: bounded(430) gives 0 to 429 and one more day is taken
        // off. Nothing is ever dated today or later, and the range spans more than fourteen
        // months.
        auto randomDay = [&] { return today.addDays(-int(rng.bounded(430)) - 1); };
        for (int i = 0; i < 400; ++i) {
            // A quantity from 0.01 to 49.99, since the upper bound 5000 is excluded: a draw of
            // 1234 gives 12.34. It is sent to the procedures as text.
            const double v = int(rng.bounded(1, 5000)) / 100.0;
            const QString value = floatToStr(v);
            // Eight equal draws; the steps with two labels, edits and consumption, come up twice
            // as often as the others.
            switch (rng.bounded(8)) {
            case 0: { // a delivery from outside
                const Pair p = kPairs[rng.bounded(4)];
                // The hour runs from 8 to 19 with the round number, so neighbouring rounds never
                // share an hour: round 13 gives 9 o'clock.
                Movement m{0, p.storage, p.fuel, at(randomDay(), 8 + i % 12)};
                // Only a delivery that was accepted joins the list. One that is refused is passed
                // over here, whereas the other movement writes must return 0.
                if (write(u"usp_insert_coming"_qs, {{u"@storage_out"_qs, 0}, {u"@storage_in"_qs, m.in},
                          {u"@fuel"_qs, m.fuel}, {u"@data"_qs, m.when}, {u"@value"_qs, value}, {u"@vid"_qs, u"i"_qs},
                          {u"@user"_qs, 6}}) == 0)
                    movements.push_back(m);
                break;
            }
            case 1: { // a transfer from the warehouse to a boiler house
                const bool coal1 = rng.bounded(2);
                // Object and fuel are both 1 or both 2, because each boiler house is paired with
                // one coal in kPairs.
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
                // A copy, so it stays valid when the list changes below.
                const Movement m = movements[k];
                const bool remove = rng.bounded(2);
                // One call serves both cases: the letter u or d decides, and everything but the
                // quantity repeats the insertion. An edit thus changes the amount in the
                // movement's own month, at both ends when it is a transfer.
                QCOMPARE(write(u"usp_insert_coming"_qs, {{u"@storage_out"_qs, m.out}, {u"@storage_in"_qs, m.in},
                               {u"@fuel"_qs, m.fuel}, {u"@data"_qs, m.when}, {u"@value"_qs, value},
                               {u"@vid"_qs, remove ? u"d"_qs : u"u"_qs}, {u"@user"_qs, 6}}),
                         0);
                // Reached only when the procedure returned 0, so the list and the table drop the
                // movement together.
                if (remove)
                    movements.erase(movements.begin() + qsizetype(k));
                break;
            }
            case 4:
            case 5: { // a day's consumption, new or changed
                const int p = int(rng.bounded(2)); // the boiler houses
                const QDate d = randomDay();
                // The list holds an object and day once, and a known day is sent as a change
                // instead of a new entry.
                const bool known = std::find(expenses.begin(), expenses.end(), std::pair{p, d}) != expenses.end();
                const int rv = write(u"usp_insert_expense"_qs,
                                     {{u"@storage"_qs, kPairs[p].storage}, {u"@fuel"_qs, kPairs[p].fuel},
                                      {u"@data"_qs, at(d, 15)}, {u"@value"_qs, value},
                                      {u"@vid"_qs, known ? u"u"_qs : u"i"_qs}, {u"@user"_qs, 6}});
                // This also happens when a repair has moved an entry onto this day, since the list
                // does not learn the new day.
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
                // The kind runs from 1 to 4, as the upper bound 5 is excluded, and the sign is
                // drawn separately, so each kind can both raise and lower its sum.
                QCOMPARE(write(u"usp_insert_correction"_qs,
                               {{u"@type"_qs, int(rng.bounded(1, 5))}, {u"@storage"_qs, p.storage},
                                {u"@fuel_type"_qs, 1}, {u"@fuel"_qs, p.fuel}, {u"@data"_qs, day(randomDay())},
                                {u"@value"_qs, floatToStr(rng.bounded(2) ? v : -v)}, {u"@txt"_qs, u"проверка"_qs},
                                {u"@User"_qs, 6}}),
                         0);
                break;
            }
            default: { // a repair in the tables: an entry moved to another day, kind or object, or removed
                // This goes into the tables without a procedure in between, so it is built in the
                // stored form. The date comparisons work on text and hold only while every entry
                // has that form.
                const QString moved = QDateTime(randomDay(), QTime(0, 0)).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
                switch (rng.bounded(4)) {
                case 0:
                    // The day is bound twice: once as the new date, and once to look for an entry
                    // of the same object and fuel already there. If one exists the update touches
                    // no row, so a day never gets two entries this way.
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
                    // The kind moves on by one and wraps: 1 becomes 2, and 4 becomes 1. Date, kind
                    // and object change in one update, so the old object's months must give the
                    // quantity up while the new one's months take it on.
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
                                                  // The lookup is at midnight although the sequence
                                                  // sends 15:00, because consumption is kept by day. A
                                                  // day dropped from the list here is sent as a new
                                                  // entry when it is next drawn.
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
        // Makes sure that enough movements outlived the deletes for the comparison to mean
        // something.
        QVERIFY(movements.size() > 20);
        compareSnapshotsWithFullRecomputation(*catalogue);

        // The procedures read a snapshot plus the entries of the period:
        // periods from a month's first day and from within a month, one
        // day, a month, several months.
        StoredProc balance(u"spBalance_af"_qs, u"usp_balance_af;1"_qs);
        balance.setConnection(&conn);
        StoredProc overview(u"spConsumption"_qs, u"usp_consumption;1"_qs);
        overview.setConnection(&conn);
        // The periods are counted from the first of the current month. With June 2025, for
        // example, they include the whole of January, 13 to 21 November, 18 September to 4 April,
        // and 10 March 2024 alone, a day earlier than the sequence can write.
        const QDate month(today.year(), today.month(), 1);
        const std::pair<QDate, QDate> periods[] = {{month, today},
                                                   {month.addMonths(-5), month.addMonths(-4).addDays(-1)},
                                                   {month.addMonths(-7).addDays(12), month.addMonths(-7).addDays(20)},
                                                   {month.addMonths(-9).addDays(17), month.addMonths(-2).addDays(3)},
                                                   {month.addMonths(-15).addDays(9), month.addMonths(-15).addDays(9)}};
        for (const auto& [from, to] : periods) {
            // The overview is opened once per period and searched for each pair, while the balance
            // procedure takes a single object and fuel and is opened again for each.
            openOverview(overview, from, to);
            for (const Pair& p : kPairs) {
                const QString start = QDateTime(from, QTime(0, 0)).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
                // Midnight after the last day, used as an exclusive bound. To the second it covers
                // the same entries as the 23:59:59 given to the procedures.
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
                // The opening corrections are added before rounding. With 10 in stock and a
                // correction of 2.5 of kind 1, saldo_n is 12.5; saldo_k needs no such addition,
                // because the full stock at the end already contains the correction.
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
                // Without this, an object absent from the overview would pass with none of its
                // figures compared.
                QVERIFY2(found, qPrintable(where));
            }
        }

        // The batch consumption's staging rows: each row's stock is the
        // stock at the end of its day with the day's own entry given back,
        // whatever the month holds after that day.
        int daysWithLaterEntries = 0;
        // Days with consumption later in their month show whether the staging rows leave it out: a
        // month's closing figure alone would include it.
        for (const QDate d : {today.addDays(-1), month.addMonths(-7).addDays(12), month.addMonths(-2).addDays(-1),
                              month.addMonths(-3), month.addMonths(-15).addDays(9)}) {
            // Fills the staging rows of user 6 for this day; they are read back below by that
            // operator code.
            QCOMPARE(write(u"usp_open_expense"_qs, {{u"@org"_qs, 1}, {u"@data"_qs, day(d)}, {u"@user"_qs, 6}}), 0);
            const QString dayStart = QDateTime(d, QTime(0, 0)).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
            const QString dayEnd = QDateTime(d.addDays(1), QTime(0, 0)).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
            const QString monthEnd =
                QDateTime(QDate(d.year(), d.month(), 1).addMonths(1), QTime(0, 0)).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
            if (catalogue->scalar(u"SELECT COUNT(*) FROM expense WHERE data >= ? AND data < ?"_qs, {dayEnd, monthEnd})
                    .toInt()
                > 0)
                ++daysWithLaterEntries;
            for (const Pair& p : kPairs) {
                const double entry = catalogue
                                         ->scalar(u"SELECT TOTAL(value) FROM expense WHERE storage = ? AND fuel = ? "
                                                  "AND data = ?"_qs,
                                                  {p.storage, p.fuel, dayStart})
                                         .toDouble();
                const double staged = catalogue
                                          ->scalar(u"SELECT balance FROM vrem_expense WHERE code_operator = 6 "
                                                   "AND storage = ? AND fuel = ?"_qs,
                                                   {p.storage, p.fuel})
                                          .toDouble();
                // The day's own consumption is added back, while its deliveries, transfers and
                // corrections stay in. With 92 left at the end of the day and 8 consumed on it,
                // the row must show 100.
                QVERIFY2(qAbs(staged - round(fullStock(p.storage, p.fuel, dayEnd) + entry)) < 1e-6,
                         qPrintable(u"object %1 fuel %2, staging rows of %3"_qs.arg(p.storage).arg(p.fuel).arg(
                             d.toString(Qt::ISODate))));
            }
        }
        // At most four of the five days can count: for a month's last day, dayEnd equals monthEnd
        // and the range is empty.
        QVERIFY(daysWithLaterEntries >= 3);
        // Clears the operator's staging rows, so none are left for the slots that follow.
        catalogue->exec(u"DELETE FROM vrem_expense WHERE code_operator = 6"_qs);
    }

    // The overview for a table of periods against the same figures summed
    // from every entry: each object row's stock, last consumption and days
    // of it, each total row's sums; with the warehouse as it is, and turned
    // into a boiler house (its movements out become transfers in, and the
    // snapshots' sums follow).
    void theOverviewEqualsAFullScanOverATableOfPeriods_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("warehouseTurned");
        const QDate month(today.year(), today.month(), 1);
        const QDate yearStart(today.year(), 1, 1);
        // The start within the current month is capped at today: on the 5th, qMin(9, 4) gives the
        // 5th itself. The period in 2001 lies before the entries and checks an overview with
        // nothing to sum.
        const struct {
            const char* name;
            QDate from, to;
        } periods[] = {
            {"a whole month", month.addMonths(-5), month.addMonths(-4).addDays(-1)},
            {"from the month's first day to today", month, today},
            {"from within the month to today", month.addDays(qMin(9, today.day() - 1)), today},
            {"one day within a month", month.addMonths(-7).addDays(12), month.addMonths(-7).addDays(12)},
            {"a month's first day", month.addMonths(-3), month.addMonths(-3)},
            {"a month's last day", month.addMonths(-2).addDays(-1), month.addMonths(-2).addDays(-1)},
            {"within one month", month.addMonths(-6).addDays(4), month.addMonths(-6).addDays(20)},
            {"across two months", month.addMonths(-8).addDays(20), month.addMonths(-7).addDays(5)},
            {"across several months", month.addMonths(-9).addDays(17), month.addMonths(-2).addDays(3)},
            {"whole months", month.addMonths(-11), month.addMonths(-8).addDays(-1)},
            {"across a year", yearStart.addDays(-12), yearStart.addDays(9)},
            {"a year and more", month.addMonths(-14).addDays(3), month.addDays(-1)},
            {"before any entry", QDate(2001, 2, 1), QDate(2001, 3, 15)},
        };
        // All periods run first with the warehouse as it is and then again with it turned, which
        // makes two rows for each period.
        for (const bool turned : {false, true})
            for (const auto& p : periods)
                QTest::newRow(qPrintable(QString::fromLatin1(p.name) + (turned ? u", warehouse turned"_qs : QString())))
                    << p.from << p.to << turned;
    }

    void theOverviewEqualsAFullScanOverATableOfPeriods()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, warehouseTurned);
        // Set for both values, so a row does not depend on how the one before it ended. Turning
        // object 4 moves its transfers from the receivers' deliveries to their transfers in, also
        // in months long past; the closing stocks stay the same.
        catalogue->exec(u"UPDATE storage SET type = ? WHERE code = 4"_qs, {warehouseTurned ? 1 : 2});
        compareSnapshotsWithFullRecomputation(*catalogue);
        const QString start = QDateTime(from, QTime(0, 0)).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
        // The last second of the day and not the next midnight, because kFullPeriod compares its
        // end with <=.
        const QString end = QDateTime(to, QTime(23, 59, 59)).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
        StoredProc overview(u"spConsumption"_qs, u"usp_consumption;1"_qs);
        overview.setConnection(&conn);
        openOverview(overview, from, to);
        struct Figures {
            double saldoN = 0, nach = 0, perem = 0, post = 0, saldoK = 0;
        };
        // Filled from the object rows as they are read and compared when a total row comes up, so
        // the check relies on totals following the rows they sum. Branch totals use 0 in place of
        // a settlement.
        std::map<std::pair<qint64, qint64>, Figures> cityTotals, branchTotals; // by settlement, kind of fuel
        int objects = 0, totals = 0;
        bool moved = false;
        // The comparisons run inside a lambda, where a failing QVERIFY2 would return from the
        // lambda alone. The text is kept instead and checked once after the loop.
        QString failure; // the first figure that differs
        for (overview.first(); !overview.eof(); overview.next()) {
            const auto field = [&](const char* name) { return overview.fieldByName(QString::fromLatin1(name)); };
            const QString where = u"%1 to %2, row %3 %4"_qs.arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate),
                                                               field("name").asString(), field("fuel").asString());
            auto check = [&](const char* name, double expected) {
                if (failure.isEmpty() && qAbs(field(name).asFloat() - expected) >= 1e-6)
                    failure = where + u": %1 %2, entries %3"_qs.arg(QLatin1String(name), field(name).asString(),
                                                                    QString::number(expected, 'f', 6));
            };
            const std::pair<qint64, qint64> group{field("code_city").asInteger(), field("type").asInteger()};
            if (field("code").isNull()) { // a total: its rows' figures summed
                ++totals;
                // A total with no settlement belongs to the whole branch; one with a settlement
                // covers that settlement and kind of fuel.
                const Figures& f = field("code_city").isNull() ? branchTotals[{0, group.second}] : cityTotals[group];
                // The sums are built from object figures that are already rounded, so a total must
                // equal the rows shown above it and not a rounded sum of the raw entries.
                check("saldo_n", round(f.saldoN));
                check("nach", round(f.nach));
                check("perem", round(f.perem));
                check("post", round(f.post));
                check("saldo_k", round(f.saldoK));
                continue;
            }
            ++objects;
            // The columns are: 0 stock before the period, 1 deliveries, 2 transfers in, 3
            // movements out, 4 consumption, 5 to 8 corrections of kinds 1 to 4, 9 and 10 the last
            // consumption's date and quantity.
            const QVariantList e = catalogue->rows(kFullPeriod, {field("code").asInteger(),
                                                                 field("code_fuel").asInteger(), start, end}).front();
            Figures f;
            // Each kind of correction joins its own figure: 1 the opening stock, 2 deliveries, 3
            // consumption, 4 transfers. Say 100 and 2 give 102, 30 and -1 give 29, 5 in less 8 out
            // plus 1 gives -2, and 20 and 0.5 give 20.5.
            f.saldoN = round(e[0].toDouble() + e[5].toDouble());
            f.nach = round(e[1].toDouble() + e[6].toDouble());
            f.perem = round(e[2].toDouble() - e[3].toDouble() + e[8].toDouble());
            f.post = round(e[4].toDouble() + e[7].toDouble());
            // Worked out from the rounded figures, so the row adds up as displayed: 102 + 29 - 2 -
            // 20.5 is 108.5. Kind 3 sits inside the consumption and so lowers the stock.
            f.saldoK = round(f.saldoN + f.nach + f.perem - f.post);
            moved = moved || e[2].toDouble() != 0;
            check("saldo_n", f.saldoN);
            check("nach", f.nach);
            check("perem", f.perem);
            check("post", f.post);
            check("saldo_k", f.saldoK);
            // The last consumption is sought up to the period's end with no lower limit, so it can
            // date from before the period. It is null only if the object had none by then.
            if (e[9].isNull()) {
                QVERIFY2(field("data").isNull(), qPrintable(where));
                QVERIFY2(field("den").isNull(), qPrintable(where));
            } else {
                QCOMPARE(field("data").asDateTime(), QDateTime::fromString(e[9].toString(), u"yyyy-MM-dd HH:mm:ss"_qs));
                // Days of stock, to one decimal: 108.5 left at 8.2 a day is 13.23, shown as 13.2.
                // A last quantity of zero gives no divisor, so den is not compared.
                if (e[10].toDouble() > 0)
                    check("den", std::round(f.saldoK / e[10].toDouble() * 10.0) / 10.0);
            }
            // Consumption as a percentage of the plan, to two decimals: 20.5 of 150 gives 1366.67,
            // rounded to 1367, which is 13.67. Rows without a plan are passed over.
            if (field("plan_mes").asFloat() != 0)
                check("post_mes", std::round(f.post / field("plan_mes").asFloat() * 10000.0) / 100.0);
            // Each object counts towards its settlement's total and the branch's, both for the
            // same kind of fuel.
            for (Figures* t : {&cityTotals[group], &branchTotals[{0, group.second}]}) {
                t->saldoN += f.saldoN;
                t->nach += f.nach;
                t->perem += f.perem;
                t->post += f.post;
                t->saldoK += f.saldoK;
            }
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // These two counts guard against an overview that returns few or no rows, which would
        // leave the loop little to compare.
        QVERIFY(objects >= 4);
        QVERIFY(totals >= 2);
        // Asked only of periods spanning at least 60 days, since a short one may hold no transfer
        // at all, and not of the period in 2001.
        if (warehouseTurned && from.year() > 2001 && from.daysTo(to) >= 60)
            QVERIFY2(moved, "the turned warehouse's movements out are transfers");
        // Puts the warehouse back for whatever runs next. If a check above returned early, the
        // next row still sets the type itself at its start.
        catalogue->exec(u"UPDATE storage SET type = 2 WHERE code = 4"_qs);
    }

    // Each kind of write keeps the running sums, written straight into the
    // tables as any writer would (the rows apply one after the other):
    // months without a row before and between others, moves to another
    // month, object or kind, deletes, and the warehouse's change of kind.
    void theRunningSumsFollowEveryWrite_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a delivery before every other month")
            << u"INSERT INTO coming (storage_out, storage_in, fuel, data, value) "
               "VALUES (NULL, 1, 1, '2019-03-05 10:00:00', 12.5)"_qs;
        QTest::newRow("a transfer into a month between others")
            << u"INSERT INTO coming (storage_out, storage_in, fuel, data, value) "
               "VALUES (4, 1, 1, '2019-11-20 09:00:00', 7.25)"_qs;
        QTest::newRow("a consumption backdated into a month without a row")
            << u"INSERT INTO expense (storage, fuel, data, value) VALUES (1, 1, '2019-07-14 00:00:00', 3.5)"_qs;
        QTest::newRow("a consumption moved to another month and object")
            << u"UPDATE expense SET data = '2019-05-02 00:00:00', storage = 2, fuel = 2 "
               "WHERE code = (SELECT code FROM expense WHERE storage = 1 AND fuel = 1 ORDER BY data LIMIT 1)"_qs;
        QTest::newRow("the latest consumption deleted")
            << u"DELETE FROM expense WHERE code = (SELECT code FROM expense WHERE storage = 1 AND fuel = 1 "
               "ORDER BY data DESC LIMIT 1)"_qs;
        QTest::newRow("a correction's kind and month changed")
            << u"UPDATE correction SET type = 1 + type % 4, data = '2019-11-01 00:00:00' "
               "WHERE code = (SELECT MAX(code) FROM correction)"_qs;
        QTest::newRow("a movement deleted")
            << u"DELETE FROM coming WHERE code = (SELECT MIN(code) FROM coming WHERE storage_out = 4)"_qs;
        QTest::newRow("the warehouse turned into a boiler house") << u"UPDATE storage SET type = 1 WHERE code = 4"_qs;
        QTest::newRow("and back into a warehouse") << u"UPDATE storage SET type = 2 WHERE code = 4"_qs;
    }

    void theRunningSumsFollowEveryWrite()
    {
        QFETCH(QString, sql);
        compareRunningSums(*catalogue);
        catalogue->exec(sql);
        compareSnapshotsWithFullRecomputation(*catalogue);
        compareRunningSums(*catalogue);
    }

    // A catalogue that held its snapshots before the running sums existed
    // gets them built by the migration.
    void theMigrationBuildsTheRunningSumsOfExistingRows()
    {
        testing::TestCatalogue older;
        {
            server::Database db(older.file(), false);
            db.execScript(u"DROP TRIGGER coming_stock_insert; DROP TRIGGER coming_stock_delete; "
                          "DROP TRIGGER coming_stock_update; DROP TRIGGER expense_stock_insert; "
                          "DROP TRIGGER expense_stock_delete; DROP TRIGGER expense_stock_update; "
                          "DROP TRIGGER correction_stock_insert; DROP TRIGGER correction_stock_delete; "
                          "DROP TRIGGER correction_stock_update; DROP TRIGGER storage_type_stock; "
                          "DROP VIEW coming_change; DROP VIEW correction_change; DROP VIEW expense_last; "
                          "DROP INDEX coming_day; DROP INDEX expense_day; DROP INDEX correction_day; "
                          "DROP INDEX expense_object; DROP VIEW stock_change; DROP TABLE stock_month; "
                          "DELETE FROM schema_migrations WHERE number IN (160, 170, 180)"_qs);
            server::migrate(db);
        }
        QVERIFY(older.scalar(u"SELECT COUNT(*) FROM stock_month WHERE upto_consumed > 0"_qs).toInt() > 0);
        compareRunningSums(older);
    }

private:
    // Rounds to thousandths, halves away from zero: 12.3456 becomes 12.346. Inside this class the
    // plain name round means this one, so rounding to other places has to call std::round.
    static double round(double v) { return std::round(v * 1000.0) / 1000.0; }
};

// Supplies a main with a core application only, so the test runs without a display.
QTEST_GUILESS_MAIN(StockSnapshotsTest)
#include "test_stock_snapshots.moc"
