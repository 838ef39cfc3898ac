// The fuel entry procedures of the embedded server: the stock they leave
// after a random sequence of entries, edits and backdated corrections
// against a computation of the test's own, their refusals, and the staging
// rows of two operators kept apart.

#include "TestCatalogue.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <map>

using namespace vesk;

namespace {

// Exercises the server's fuel procedures through signed-in operators and judges them by what ends
// up in the tables. An operator owns a connection: writes go through stored procedures on it,
// while checks read the catalogue file directly, so a procedure's own answer is not the sole
// evidence. A fresh catalogue is made before each test, and operators hold a reference to it, so
// they must not outlive it. The random test compares running totals, sums over the tables and the
// balance procedure; the others compare the tables before and after a refusal, or the staging rows
// of two operators.
struct Operator {
    Connection conn;
    const testing::TestCatalogue& catalogue;
    Operator(const testing::TestCatalogue& c, int user) : catalogue(c)
    {
        conn.setConnectionString(c.connectionString());
        StoredProc check(u"spCheck_pass"_qs, u"usp_check_pass;1"_qs);
        check.setConnection(&conn);
        check.refreshParameters();
        check.paramByName(u"@kod") = user;
        check.paramByName(u"@pass") = u"demo"_qs;
        check.execProc();
    }

    // Runs one procedure with the given values and hands back its return value: 0 when the write
    // was taken, -1 when it was refused. The name is given plain, as the ";1" suffix is added
    // here.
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

    // Read straight from the catalogue file: the server runs only the system's own statements.
    QVariant scalar(const QString& sql) { return catalogue.scalar(sql); }
};

// Dates travel as day-first text, so 5 March 2024 becomes 05/03/2024.
QString day(QDate d) { return formatDateTime(u"dd/mm/yyyy", d); }
// In this format mm is the month and nn the minutes; at(d, 15) ends in 15:00:00.
QString at(QDate d, int hour) { return formatDateTime(u"dd/mm/yyyy hh:nn:ss", QDateTime(d, QTime(hour, 0))); }

} // namespace

class ServerEntriesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TestCatalogue> catalogue;
    // Taken once when the test object is made, so a run that passes midnight still works with a
    // single date.
    QDate today = QDate::currentDate();

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no row sees what an
    // earlier one wrote.
    void init() { catalogue = std::make_unique<testing::TestCatalogue>(); }

    // Boiler house 1 and the warehouse 4 keep coal 1. The test keeps its own
    // ledger of every accepted write and compares the closing stock the
    // server gives (usp_balance_af and the overview) at several period ends.
    void stockAfterARandomSequenceMatchesTheTestsOwnLedger()
    {
        Operator s(*catalogue, 6);
        // The ledger: (object, day) -> signed change of the stock.
        std::map<std::pair<int, QDate>, double> ledger;
        // Stock up to the end of a day: deliveries in, minus deliveries out, minus consumption,
        // plus corrections, where type 3 counts with its sign turned. TOTAL gives 0 where no row
        // matches, while SUM would give null and spoil the whole expression. A delivery whose two
        // storages are the same counts as incoming only.
        auto stockOf = [&](int object, QDate end) {
            double v = s.scalar(u"SELECT "
                                " (SELECT TOTAL(value) FROM coming WHERE storage_in = %1 AND fuel = 1 AND data <= '%2')"
                                "-(SELECT TOTAL(value) FROM coming WHERE storage_out = %1 AND storage_in <> %1 AND fuel = 1 AND data <= '%2')"
                                "-(SELECT TOTAL(value) FROM expense WHERE storage = %1 AND fuel = 1 AND data <= '%2')"
                                "+(SELECT TOTAL(CASE type WHEN 3 THEN -value ELSE value END) FROM correction "
                                "  WHERE storage = %1 AND fuel = 1 AND data <= '%2')"_qs.arg(object)
                                    .arg(end.toString(u"yyyy-MM-dd 23:59:59"_qs)))
                           .toDouble();
            return v;
        };
        // The catalogue comes with entries of its own, so their stock is taken before the first
        // write and only the change is compared later.
        const double base1 = stockOf(1, today), base4 = stockOf(4, today);
        double mine1 = 0, mine4 = 0; // what this test's writes changed
        // The fixed seed repeats the same draws in each run; the dates still move with the current
        // day.
        QRandomGenerator rng(20261221);
        std::map<QDate, double> expenseOf; // the test's own entries at object 1, by day
        for (int i = 0; i < 60; ++i) {
            // bounded(90) yields 0 to 89, so the day lies 40 to 129 days back.
            const QDate d = today.addDays(-int(rng.bounded(90)) - 40); // before every demo entry's day range too
            // Draws 1 to 499, giving amounts from 0.1 to 49.9 in steps of a tenth.
            const double v = int(rng.bounded(1, 500)) / 10.0;
            switch (rng.bounded(4)) {
            case 0: // a delivery from outside into the warehouse
                // Storage 0 stands for outside, so only the warehouse gains. The hour runs from 8
                // to 17 with the loop counter.
                QCOMPARE(s.write(u"usp_insert_coming"_qs, {{u"@storage_out"_qs, 0}, {u"@storage_in"_qs, 4},
                                 {u"@fuel"_qs, 1}, {u"@data"_qs, at(d, 8 + i % 10)}, {u"@value"_qs, floatToStr(v)},
                                 {u"@vid"_qs, u"i"_qs}, {u"@user"_qs, 6}}), 0);
                mine4 += v;
                break;
            case 1: // from the warehouse to the boiler house
                QCOMPARE(s.write(u"usp_insert_coming"_qs, {{u"@storage_out"_qs, 4}, {u"@storage_in"_qs, 1},
                                 {u"@fuel"_qs, 1}, {u"@data"_qs, at(d, 8 + i % 10)}, {u"@value"_qs, floatToStr(v)},
                                 {u"@vid"_qs, u"i"_qs}, {u"@user"_qs, 6}}), 0);
                // A transfer changes both objects by the same amount; the sum of the two stays as
                // it was.
                mine4 -= v;
                mine1 += v;
                break;
            case 2: { // consumption at the boiler house: new, or an edit of the day's entry
                // A second new entry for the same day is refused, so a day already in the map has
                // to be sent as an edit.
                const bool edit = expenseOf.count(d) > 0;
                QCOMPARE(s.write(u"usp_insert_expense"_qs, {{u"@storage"_qs, 1}, {u"@fuel"_qs, 1},
                                 {u"@data"_qs, at(d, 15)}, {u"@value"_qs, floatToStr(v)},
                                 {u"@vid"_qs, edit ? u"u"_qs : u"i"_qs}, {u"@user"_qs, 6}}), 0);
                // An edit replaces the day's amount, so only the difference counts. With 10.0
                // entered first and 12.5 later on the same day, the stock falls by 10.0 and then
                // by 2.5.
                mine1 -= v - (edit ? expenseOf[d] : 0.0);
                expenseOf[d] = v;
                break;
            }
            default: { // a backdated correction of a random component
                // The upper bound is excluded, so types 1 to 4 are drawn; type 5 is among the
                // refusals below.
                const int type = int(rng.bounded(1, 5));
                const double signedValue = rng.bounded(2) ? v : -v;
                QCOMPARE(s.write(u"usp_insert_correction"_qs, {{u"@type"_qs, type}, {u"@storage"_qs, 1},
                                 {u"@fuel_type"_qs, 1}, {u"@fuel"_qs, 1}, {u"@data"_qs, day(d)},
                                 {u"@value"_qs, floatToStr(signedValue)}, {u"@txt"_qs, u"проверка"_qs},
                                 {u"@User"_qs, 6}}), 0);
                // Same sign rule as in stockOf: type 3 with 2.0 lowers the stock by 2.0, and with
                // -2.0 raises it.
                mine1 += type == 3 ? -signedValue : signedValue;
            }
            }
        }
        // The test's own figures and the server's.
        QVERIFY(qAbs(stockOf(1, today) - (base1 + mine1)) < 1e-6);
        // Sums of tenths are not exact in binary, hence a tolerance and not equality.
        QVERIFY(qAbs(stockOf(4, today) - (base4 + mine4)) < 1e-6);
        StoredProc balance(u"spBalance_af"_qs, u"usp_balance_af;1"_qs);
        balance.setConnection(&s.conn);
        // Today takes in all the random entries; 45 and 100 days back fall inside their range, so
        // a balance that ignored the period end would show up.
        for (const QDate end : {today, today.addDays(-45), today.addDays(-100)}) {
            for (const int object : {1, 4}) {
                // One procedure object serves all six queries, so the previous result is closed
                // before the parameters are set again.
                balance.close();
                balance.refreshParameters();
                balance.paramByName(u"@data_s") = day(QDate(end.year(), end.month(), 1));
                // The time is literal text in the format, which makes the period run to the last
                // second of the day, as in stockOf.
                balance.paramByName(u"@data_po") = formatDateTime(u"dd/mm/yyyy 23:59:59", end);
                balance.paramByName(u"@org") = 1;
                balance.paramByName(u"@storage") = object;
                balance.paramByName(u"@fuel") = 1;
                balance.open();
                // stockOf has just been checked against the running totals for today, and now
                // serves as the yardstick for the earlier dates too.
                const double expected = stockOf(object, end);
                QVERIFY2(qAbs(balance.fieldByName(u"saldo_k").asFloat() - expected) < 1e-6,
                         qPrintable(u"object %1 at %2"_qs.arg(object).arg(end.toString())));
                // The parts must add up to the closing figure, with post subtracted: 100 + 30 + 5
                // - 20 would have to give 115.
                const double parts = balance.fieldByName(u"saldo_n").asFloat() + balance.fieldByName(u"nach").asFloat()
                                     + balance.fieldByName(u"perem").asFloat() - balance.fieldByName(u"post").asFloat();
                QVERIFY(qAbs(parts - expected) < 1e-6);
            }
        }
    }

    // Each row breaks one rule and is otherwise meant to be acceptable, so that a refusal points
    // to that rule.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("values"); // name, value, name, value...
        const QString past = at(today.addDays(-2), 10);
        QTest::newRow("coming: negative") << u"usp_insert_coming"_qs << QVariantList{
            u"@storage_out"_qs, 0, u"@storage_in"_qs, 1, u"@fuel"_qs, 1, u"@data"_qs, past, u"@value"_qs, u"-1"_qs,
            u"@vid"_qs, u"i"_qs, u"@user"_qs, 6};
        QTest::newRow("coming: fuel the object does not keep") << u"usp_insert_coming"_qs << QVariantList{
            u"@storage_out"_qs, 0, u"@storage_in"_qs, 1, u"@fuel"_qs, 3, u"@data"_qs, past, u"@value"_qs, u"1"_qs,
            u"@vid"_qs, u"i"_qs, u"@user"_qs, 6};
        // An edit, marked u, needs an existing delivery; the server must not quietly insert one
        // instead.
        QTest::newRow("coming: nothing to change") << u"usp_insert_coming"_qs << QVariantList{
            u"@storage_out"_qs, 4, u"@storage_in"_qs, 1, u"@fuel"_qs, 1, u"@data"_qs, past, u"@value"_qs, u"1"_qs,
            u"@vid"_qs, u"u"_qs, u"@user"_qs, 6};
        // Relies on the catalogue already holding yesterday's consumption for this object and
        // fuel. The limit goes by the day, whatever the hour.
        QTest::newRow("expense: a second entry of the day") << u"usp_insert_expense"_qs << QVariantList{
            u"@storage"_qs, 1, u"@fuel"_qs, 1, u"@data"_qs, at(today.addDays(-1), 17), u"@value"_qs, u"1"_qs,
            u"@vid"_qs, u"i"_qs, u"@user"_qs, 6};
        QTest::newRow("expense: no entry to change") << u"usp_insert_expense"_qs << QVariantList{
            u"@storage"_qs, 4, u"@fuel"_qs, 1, u"@data"_qs, past, u"@value"_qs, u"1"_qs, u"@vid"_qs, u"u"_qs,
            u"@user"_qs, 6};
        QTest::newRow("correction: unknown type") << u"usp_insert_correction"_qs << QVariantList{
            u"@type"_qs, 5, u"@storage"_qs, 1, u"@fuel_type"_qs, 1, u"@fuel"_qs, 1, u"@data"_qs, day(today),
            u"@value"_qs, u"1"_qs, u"@txt"_qs, u"x"_qs, u"@User"_qs, 6};
        // Two blanks, not an empty string: a reason made of spaces does not count as one.
        QTest::newRow("correction: no reason") << u"usp_insert_correction"_qs << QVariantList{
            u"@type"_qs, 1, u"@storage"_qs, 1, u"@fuel_type"_qs, 1, u"@fuel"_qs, 1, u"@data"_qs, day(today),
            u"@value"_qs, u"1"_qs, u"@txt"_qs, u"  "_qs, u"@User"_qs, 6};
        // Fuel 1 is accepted with kind 1 in the random test, so here the mismatch alone is at
        // fault.
        QTest::newRow("correction: fuel of another kind") << u"usp_insert_correction"_qs << QVariantList{
            u"@type"_qs, 1, u"@storage"_qs, 1, u"@fuel_type"_qs, 2, u"@fuel"_qs, 1, u"@data"_qs, day(today),
            u"@value"_qs, u"1"_qs, u"@txt"_qs, u"x"_qs, u"@User"_qs, 6};
        QTest::newRow("open: a day after today") << u"usp_open_expense"_qs << QVariantList{
            u"@org"_qs, 1, u"@data"_qs, day(today.addDays(1)), u"@user"_qs, 6};
        // The catalogue is new and nothing was opened first, so this operator has no rows to save.
        QTest::newRow("save: no staging rows") << u"usp_save_expense"_qs << QVariantList{
            u"@data"_qs, day(today.addDays(-1)), u"@user"_qs, 6};
    }

    void refusalsWriteNothing()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantList, values);
        Operator s(*catalogue, 6);
        // Packs row counts and totals into one string. The totals catch an amount changed in
        // place, which a count would miss; corrections and staging rows are only counted.
        const QString counts = u"SELECT (SELECT COUNT(*) FROM coming) || ' ' || (SELECT TOTAL(value) FROM coming) || ' ' || "
                               "(SELECT COUNT(*) FROM expense) || ' ' || (SELECT TOTAL(value) FROM expense) || ' ' || "
                               "(SELECT COUNT(*) FROM correction) || ' ' || (SELECT COUNT(*) FROM vrem_expense)"_qs;
        const QString before = s.scalar(counts).toString();
        StoredProc p(procedure, procedure + u";1"_qs);
        p.setConnection(&s.conn);
        p.refreshParameters();
        // Steps through name and value in pairs; the bound keeps a name without a value from
        // reading past the end.
        for (int i = 0; i + 1 < values.size(); i += 2)
            p.paramByName(values[i].toString()) = values[i + 1];
        p.execProc();
        // A refusal arrives as a return value and not as an exception, so callers have to look at
        // it.
        QCOMPARE(p.returnValue(), -1);
        QCOMPARE(s.scalar(counts).toString(), before);
    }

    void eachOperatorHasHisOwnStagingRows()
    {
        Operator mine(*catalogue, 6);
        Operator other(*catalogue, 2);
        const QString yesterday = day(today.addDays(-1));
        const QString older = day(today.addDays(-2));
        // The two operators open different days, so that a mix-up of their rows would also show in
        // the save by day further down.
        QCOMPARE(other.write(u"usp_open_expense"_qs, {{u"@org"_qs, 1}, {u"@data"_qs, older}, {u"@user"_qs, 2}}), 0);
        QCOMPARE(mine.write(u"usp_open_expense"_qs, {{u"@org"_qs, 1}, {u"@data"_qs, yesterday}, {u"@user"_qs, 6}}), 0);
        const int otherRows = other.scalar(u"SELECT COUNT(*) FROM vrem_expense WHERE code_operator = 2"_qs).toInt();
        // Counted after the second operator's opening, which therefore must not have cleared or
        // replaced these rows.
        QCOMPARE(otherRows, 6);
        mine.scalar(u"SELECT 1"_qs);
        QCOMPARE(mine.write(u"usp_save_expense"_qs, {{u"@data"_qs, yesterday}, {u"@user"_qs, 6}}), 0);
        // Saving clears the saver's own staging rows, as the next check shows, and leaves the
        // other operator's alone.
        QCOMPARE(other.scalar(u"SELECT COUNT(*) FROM vrem_expense WHERE code_operator = 2"_qs).toInt(), otherRows);
        QCOMPARE(other.scalar(u"SELECT COUNT(*) FROM vrem_expense WHERE code_operator = 6"_qs).toInt(), 0);
        // His rows were opened for another day: saving them for this one is refused.
        QCOMPARE(other.write(u"usp_save_expense"_qs, {{u"@data"_qs, yesterday}, {u"@user"_qs, 2}}), -1);
        // Succeeds with the right day straight after the refusal, so the refused save must have
        // kept the rows.
        QCOMPARE(other.write(u"usp_save_expense"_qs, {{u"@data"_qs, older}, {u"@user"_qs, 2}}), 0);
    }

    // Every write of an entry time stores it as the schema stores date-times,
    // in whole seconds, whatever the clock's milliseconds.
    void entryTimesAreStoredInWholeSeconds()
    {
        vesk::TestClock clock{QDateTime(QDate(2027, 1, 20), QTime(10, 0, 0, 437))};
        const testing::TestCatalogue own;
        Operator s(own, 6);
        const QDate d = QDate(2027, 1, 14);
        const auto wholeSeconds = [&](const QString& table, const QString& where) {
            const QString stamp = s.scalar(u"SELECT group_concat(entered, '|') FROM %1 WHERE %2"_qs.arg(table, where)).toString();
            QVERIFY2(!stamp.isEmpty(), qPrintable(table));
            for (const QString& e : stamp.split(u'|'))
                QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_qs).match(e).hasMatch(),
                         qPrintable(table + u": "_qs + e));
        };
        const auto wait = [] { QTest::qWait(7); }; // the clock's milliseconds move on between writes
        QCOMPARE(s.write(u"usp_insert_coming"_qs, {{u"@storage_out"_qs, 0}, {u"@storage_in"_qs, 4}, {u"@fuel"_qs, 1},
                         {u"@data"_qs, at(d, 9)}, {u"@value"_qs, u"5"_qs}, {u"@vid"_qs, u"i"_qs}, {u"@user"_qs, 6}}), 0);
        wholeSeconds(u"coming"_qs, u"storage_in = 4 AND data = '2027-01-14 09:00:00'"_qs);
        const int coming = s.scalar(u"SELECT MAX(code) FROM coming"_qs).toInt();
        s.catalogue.exec(u"UPDATE coming SET entered = NULL WHERE code = ?"_qs, {coming});
        wait();
        QCOMPARE(s.write(u"usp_insert_coming"_qs, {{u"@storage_out"_qs, 0}, {u"@storage_in"_qs, 4}, {u"@fuel"_qs, 1},
                         {u"@data"_qs, at(d, 9)}, {u"@value"_qs, u"6"_qs}, {u"@vid"_qs, u"u"_qs}, {u"@user"_qs, 6},
                         {u"@code"_qs, coming}}), 0);
        wholeSeconds(u"coming"_qs, u"code = %1"_qs.arg(coming));
        wait();
        const QString consumption = u"storage = 1 AND fuel = 1 AND data = '2027-01-14 00:00:00'"_qs;
        s.catalogue.exec(u"DELETE FROM expense WHERE "_qs + consumption);
        for (const char* vid : {"i", "u"}) {
            QCOMPARE(s.write(u"usp_insert_expense"_qs, {{u"@storage"_qs, 1}, {u"@fuel"_qs, 1}, {u"@data"_qs, at(d, 15)},
                             {u"@value"_qs, u"2"_qs}, {u"@vid"_qs, QString::fromLatin1(vid)}, {u"@user"_qs, 6}}), 0);
            wholeSeconds(u"expense"_qs, consumption);
            s.catalogue.exec(u"UPDATE expense SET entered = NULL WHERE "_qs + consumption);
            wait();
        }
        wait();
        QCOMPARE(s.write(u"usp_insert_correction"_qs, {{u"@type"_qs, 2}, {u"@storage"_qs, 1}, {u"@fuel_type"_qs, 1},
                         {u"@fuel"_qs, 1}, {u"@data"_qs, day(d)}, {u"@value"_qs, u"1"_qs}, {u"@txt"_qs, u"проверка"_qs},
                         {u"@User"_qs, 6}}), 0);
        wholeSeconds(u"correction"_qs, u"reason = 'проверка'"_qs);
        wait();
        // The batch consumption: the day's rows opened and saved.
        const QString batchDay = day(QDate(2027, 1, 13));
        QCOMPARE(s.write(u"usp_open_expense"_qs, {{u"@org"_qs, 1}, {u"@data"_qs, batchDay}, {u"@user"_qs, 6}}), 0);
        s.catalogue.exec(u"UPDATE vrem_expense SET value = value + 1 WHERE code_operator = 6"_qs);
        QCOMPARE(s.write(u"usp_save_expense"_qs, {{u"@data"_qs, batchDay}, {u"@user"_qs, 6}}), 0);
        wholeSeconds(u"expense"_qs, u"data = '2027-01-13 00:00:00' AND counter = 0 AND user = 6"_qs);
        wait();
        // A reading and the consumption derived from it (after one the day before).
        s.catalogue.exec(u"DELETE FROM counter WHERE storage = 3 AND fuel = 4 AND data >= '2027-01-12 00:00:00'"_qs);
        s.catalogue.exec(u"INSERT INTO counter (storage, fuel, data, value, ed, user) "
                         "VALUES (3, 4, '2027-01-13 00:00:00', 1000, 2, 6)"_qs);
        QCOMPARE(s.write(u"usp_up_counter"_qs, {{u"@city"_qs, 1}, {u"@storage"_qs, 3}, {u"@fuel_type"_qs, 3},
                         {u"@fuel"_qs, 4}, {u"@data"_qs, day(d)}, {u"@value"_qs, u"999999"_qs}, {u"@t"_qs, u"0"_qs},
                         {u"@pressure"_qs, u"0"_qs}, {u"@ed"_qs, 2}, {u"@txt"_qs, QString()},
                         {u"@data_enter"_qs, QVariant()}, {u"@user"_qs, 6}, {u"@vid"_qs, u"i"_qs}}), 0);
        wholeSeconds(u"counter"_qs, u"storage = 3 AND fuel = 4 AND data = '2027-01-14 00:00:00'"_qs);
        wholeSeconds(u"expense"_qs, u"storage = 3 AND fuel = 4 AND data = '2027-01-14 00:00:00'"_qs);
        wait();
        // The batch gas-meter form.
        const QString gasDay = day(QDate(2027, 1, 12));
        QCOMPARE(s.write(u"usp_open_counter"_qs, {{u"@org"_qs, 1}, {u"@data"_qs, gasDay}, {u"@user"_qs, 6}}), 0);
        s.catalogue.exec(u"UPDATE vrem_counter SET value = value + 1 WHERE code_operator = 6"_qs);
        QCOMPARE(s.write(u"usp_save_counter"_qs, {{u"@data"_qs, gasDay}, {u"@user"_qs, 6}}), 0);
        wholeSeconds(u"counter"_qs, u"data = '2027-01-12 00:00:00' AND user = 6"_qs);
        wait();
        // The temperatures: a day added, a value typed.
        QCOMPARE(s.write(u"usp_up_temperatures"_qs, {{u"@org"_qs, 1}, {u"@data"_qs, u"20.01.2027 10:00"_qs},
                         {u"@vid"_qs, u"i"_qs}, {u"@user"_qs, 6}}), 0);
        wholeSeconds(u"temperature"_qs, u"data = '2027-01-20 00:00:00'"_qs);
        const int city = s.scalar(u"SELECT MIN(code) FROM temperature WHERE data = '2027-01-20 00:00:00'"_qs).toInt();
        s.catalogue.exec(u"UPDATE temperature SET entered = NULL WHERE code = ?"_qs, {city});
        wait();
        QCOMPARE(s.write(u"usp_set_temperature"_qs, {{u"@code"_qs, city}, {u"@value"_qs, u"-20"_qs}, {u"@user"_qs, 6}}), 0);
        wholeSeconds(u"temperature"_qs, u"code = %1"_qs.arg(city));
    }

    // A reading added, changed or removed between reading days brings in step
    // the derived consumption of its own day and of the very next reading
    // day; the later days keep theirs. After each write every derived entry
    // of the gas boiler house is checked against the readings.
    void aReadingBetweenReadingDaysDerivesTheNextDay()
    {
        vesk::TestClock clock{QDateTime(QDate(2027, 1, 20), QTime(10, 0))};
        const testing::TestCatalogue own;
        Operator s(own, 6);
        s.catalogue.exec(u"DELETE FROM expense WHERE storage = 3 AND fuel = 4 AND data >= '2027-01-01 00:00:00'"_qs);
        s.catalogue.exec(u"DELETE FROM counter WHERE storage = 3 AND fuel = 4 AND data >= '2027-01-01 00:00:00'"_qs);
        auto reading = [&](int dayOfMonth, const char* vid, double value = 0) {
            return s.write(u"usp_up_counter"_qs, {{u"@city"_qs, 1}, {u"@storage"_qs, 3}, {u"@fuel_type"_qs, 3},
                           {u"@fuel"_qs, 4}, {u"@data"_qs, day(QDate(2027, 1, dayOfMonth))},
                           {u"@value"_qs, floatToStr(value)}, {u"@t"_qs, u"0"_qs}, {u"@pressure"_qs, u"0"_qs},
                           {u"@ed"_qs, 2}, {u"@txt"_qs, QString()}, {u"@data_enter"_qs, QVariant()},
                           {u"@user"_qs, 6}, {u"@vid"_qs, QString::fromLatin1(vid)}});
        };
        // What the server derived, and what the readings give: "day=consumption" for January.
        auto derived = [&] {
            return s.scalar(u"SELECT group_concat(d, ' ') FROM (SELECT substr(data, 9, 2) || '=' || printf('%g', value) AS d "
                            "FROM expense WHERE storage = 3 AND fuel = 4 AND counter = 1 "
                            "AND data >= '2027-01-01 00:00:00' ORDER BY data)"_qs)
                .toString();
        };
        auto expected = [&] {
            QStringList out;
            std::optional<double> before;
            for (int d = 1; d <= 20; ++d) {
                const QVariant v = s.scalar(u"SELECT value FROM counter WHERE storage = 3 AND fuel = 4 "
                                            "AND data = '2027-01-%1 00:00:00'"_qs.arg(d, 2, 10, QChar(u'0')));
                if (v.isNull())
                    continue;
                if (before && v.toDouble() >= *before)
                    out << u"%1=%2"_qs.arg(d, 2, 10, QChar(u'0')).arg(v.toDouble() - *before);
                before = v.toDouble();
            }
            return out.join(u' ');
        };
        const std::pair<int, double> days[] = {{2, 1000}, {5, 1100}, {8, 1250}, {11, 1300}, {14, 1420}, {17, 1500}};
        for (const auto& [d, v] : days)
            QCOMPARE(reading(d, "i", v), 0);
        QCOMPARE(derived(), u"05=100 08=150 11=50 14=120 17=80"_qs);
        QCOMPARE(derived(), expected());

        const struct {
            const char* what;
            int day;
            const char* vid;
            double value;
            const char* after;
        } steps[] = {
            {"added between the first two", 3, "i", 1040, "03=40 05=60 08=150 11=50 14=120 17=80"},
            {"changed before three later ones", 5, "u", 1150, "03=40 05=110 08=100 11=50 14=120 17=80"},
            {"removed before three later ones", 8, "d", 0, "03=40 05=110 11=150 14=120 17=80"},
            {"added where one was removed", 8, "i", 1200, "03=40 05=110 08=50 11=100 14=120 17=80"},
            {"the first removed", 2, "d", 0, "05=110 08=50 11=100 14=120 17=80"},
        };
        for (const auto& step : steps) {
            QVERIFY2(reading(step.day, step.vid, step.value) == 0, step.what);
            QVERIFY2(derived() == QString::fromLatin1(step.after), qPrintable(QString::fromLatin1(step.what) + u": "_qs + derived()));
            QVERIFY2(derived() == expected(), step.what);
        }
        // The batch form's save between two reading days, likewise.
        QCOMPARE(s.write(u"usp_open_counter"_qs, {{u"@org"_qs, 1}, {u"@data"_qs, day(QDate(2027, 1, 10))}, {u"@user"_qs, 6}}), 0);
        s.catalogue.exec(u"UPDATE vrem_counter SET value = 1280 WHERE code_operator = 6 AND storage = 3 AND fuel = 4"_qs);
        QCOMPARE(s.write(u"usp_save_counter"_qs, {{u"@data"_qs, day(QDate(2027, 1, 10))}, {u"@user"_qs, 6}}), 0);
        QCOMPARE(derived(), u"05=110 08=50 10=80 11=20 14=120 17=80"_qs);
        QCOMPARE(derived(), expected());
    }
};

QTEST_MAIN(ServerEntriesTest)
#include "test_server_entries.moc"
