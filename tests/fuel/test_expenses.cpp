// The single consumption card "Расход" driven as the operator drives it: a
// new entry and the overview after it, the refusal of a second entry for
// the day (the card kept open), the stock check with natural gas exempt, the
// date rule, an edit, a quantity that is no number, and the viewer.

#include "EntryFixture.h"
#include "format/NumberFormat.h"
#include "fuel/fmExpenses.h"

#include <QApplication>

using vesk::testing::EntryFixture;

namespace {

// Demo branch 1: boiler house 2 burns coal 2 with its last entry three days
// back; boiler house 1 burns coal 1 with an entry today; the gas boiler
// house 3 burns natural gas 4.
constexpr int kBehind = 2, kBehindFuel = 2, kToday = 1, kTodayFuel = 1, kGasHouse = 3, kGas = 4;

// Counts the whole table, not one storage's rows, so a case that compares it before and after also
// notices an entry written under a wrong storage, fuel or day.
int entries() { return EntryFixture::scalar(u"SELECT COUNT(*) FROM expense"_qs).toInt(); }

// Looks the entry up by its day at exactly 00:00, so a row stored with a time of day would not be
// found.
double entryOn(int storage, int fuel, QDate day)
{
    return EntryFixture::scalar(u"SELECT value FROM expense WHERE storage = :s AND fuel = :f AND data = :d"_qs,
                                {{u"s"_qs, storage}, {u"f"_qs, fuel}, {u"d"_qs, QDateTime(day, QTime(0, 0))}})
        .toDouble();
}

} // namespace

class TestExpenses : public QObject {
    Q_OBJECT
    EntryFixture f;

private Q_SLOTS:
    void initTestCase() { f.start(); }
    void cleanupTestCase() { f.finish(); }
    void init() { f.open(rlFuel, 1, 6); }
    void cleanup() { f.close(); }

    void aNewEntryIsSavedAndTheOverviewShowsIt()
    {
        // The add and edit commands take storage and fuel from the current overview row, so the
        // row has to be chosen before the command runs.
        QVERIFY(f.goToOverviewRow(kBehind, kBehindFuel));
        // Both figures are taken before the card opens, because the save changes them: with 20
        // consumed and 40 in stock, an entry of 12,5 must leave 32.5 and 27.5.
        const double post = EntryFixture::overviewValue("post").toDouble();
        const double stock = EntryFixture::overviewValue("saldo_k").toDouble();
        f.run(u"BExpAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmExpenses*>(&d);
            QCOMPARE(d.windowTitle(), u"Расход"_qs);
            // The row has already settled these three, so the card locks them. They are unlocked
            // again once the card closes, as checked at the end.
            QVERIFY(!c->City->isEnabled() && !c->Storage->isEnabled() && !c->fuel->isEnabled());
            QCOMPARE(c->Storage->keyValue().toInt(), kBehind);
            QCOMPARE(c->balance->text(), vesk::floatToStr(stock));
            QCOMPARE(c->data->date(), QDate::currentDate());
            QCOMPARE(QApplication::focusWidget(), c->volume);
            EntryFixture::type(c->volume, u"12,5"_qs);
            c->BOk->click();
        });
        // The day and the time of day the picker holds since the card was made.
        QCOMPARE(SQL->spInsert_Expense.paramByName(u"@data").value().toString(),
                 QDate::currentDate().toString(u"dd.MM.yyyy"_qs) + u" 15:00:18"_qs);
        // The quantity travels as the typed text, decimal comma included, and is read back from
        // the table as the number 12.5.
        QCOMPARE(SQL->spInsert_Expense.paramByName(u"@value").value().toString(), u"12,5"_qs);
        // The parameter carried 15:00:18, yet the entry is found at midnight: the time of day is
        // not stored.
        QCOMPARE(entryOn(kBehind, kBehindFuel, QDate::currentDate()), 12.5);
        // The overview is still on the same boiler house after the save, so the values read next
        // belong to the row that was changed.
        QCOMPARE(EntryFixture::overviewValue("code").toInt(), kBehind);
        QCOMPARE(EntryFixture::overviewValue("post").toDouble(), post + 12.5);
        QCOMPARE(EntryFixture::overviewValue("saldo_k").toDouble(), stock - 12.5);
        QCOMPARE(EntryFixture::overviewValue("data").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QVERIFY(fmExpenses->Storage->isEnabled() && fmExpenses->data->isEnabled());
    }

    void aSecondEntryForTheDayIsRefusedAndTheCardKeepsIt()
    {
        QVERIFY(f.goToOverviewRow(kToday, kTodayFuel));
        const double todays = entryOn(kToday, kTodayFuel, QDate::currentDate());
        const int count = entries();
        f.run(u"BExpAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmExpenses*>(&d);
            EntryFixture::type(c->volume, u"5"_qs);
            c->BOk->click();
            QCOMPARE(f.messages(), QStringList{u"На этот день уже занесены данные."_qs});
            QVERIFY(d.isVisible());
            QCOMPARE(c->volume->text(), u"5"_qs);
            // A refused save leaves the card open, so the case has to close it itself.
            d.reject();
        });
        QCOMPARE(entries(), count);
        QCOMPARE(entryOn(kToday, kTodayFuel, QDate::currentDate()), todays);
        QCOMPARE(EntryFixture::overviewValue("code").toInt(), kToday);
    }

    void quantityIsKeptWithinTheStockExceptForGas_data()
    {
        QTest::addColumn<int>("storage");
        QTest::addColumn<int>("fuel");
        QTest::addColumn<double>("aboveStock"); // typed: the stock plus this
        QTest::addColumn<bool>("clamped");
        // The limit itself is allowed: with a stock of 40, typing 40 passes and 41 is cut back to
        // 40.
        QTest::newRow("coal, the stock itself") << kBehind << kBehindFuel << 0.0 << false;
        QTest::newRow("coal, a unit above") << kBehind << kBehindFuel << 1.0 << true;
        QTest::newRow("coal, a thousandth above") << kBehind << kBehindFuel << 0.001 << true;
        QTest::newRow("natural gas, far above") << kGasHouse << kGas << 100000.0 << false;
    }

    void quantityIsKeptWithinTheStockExceptForGas()
    {
        QFETCH(int, storage);
        QFETCH(int, fuel);
        QFETCH(double, aboveStock);
        QFETCH(bool, clamped);
        QVERIFY(f.goToOverviewRow(storage, fuel));
        const double stock = EntryFixture::overviewValue("saldo_k").toDouble();
        f.run(u"BExpAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmExpenses*>(&d);
            const QString typed = vesk::floatToStr(stock + aboveStock);
            // Emptied first, so that the inserted text is the whole quantity and is checked once;
            // the expected list holds exactly one message.
            c->volume->clear();
            c->volume->insert(typed); // as one paste
            QCOMPARE(f.messages(), clamped ? QStringList{u"Кол-во не может превышать остаток!"_qs} : QStringList{});
            QCOMPARE(c->volume->text(), clamped ? c->balance->text() : typed);
            // Leaving without saving keeps the stock unchanged for the next data row.
            d.reject();
        });
    }

    void theDayMayNotLieAfterToday_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("saved");
        QTest::newRow("tomorrow") << 1 << false;
        QTest::newRow("today") << 0 << true;
        QTest::newRow("yesterday") << -1 << true;
    }

    void theDayMayNotLieAfterToday()
    {
        QFETCH(int, days);
        QFETCH(bool, saved);
        // A second entry for a day is refused, so one left by an earlier case would make the save
        // fail for a reason other than the date rule.
        EntryFixture::exec(u"DELETE FROM expense WHERE storage = :s AND fuel = :f AND data = :d"_qs,
                           {{u"s"_qs, kBehind}, {u"f"_qs, kBehindFuel},
                            {u"d"_qs, QDateTime(QDate::currentDate().addDays(days), QTime(0, 0))}});
        QVERIFY(f.goToOverviewRow(kBehind, kBehindFuel));
        // Counted after the delete; counted before it, a removed entry would hide the added one.
        const int count = entries();
        f.run(u"BExpAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmExpenses*>(&d);
            c->data->setDate(QDate::currentDate().addDays(days));
            EntryFixture::type(c->volume, u"1"_qs);
            c->BOk->click();
            if (!saved) {
                QCOMPARE(f.messages(), QStringList{u"Дата не должна быть больше "_qs
                                                   + QDate::currentDate().toString(u"dd.MM.yyyy"_qs)});
                // The refusal also puts the operator back in the date field.
                QCOMPARE(QApplication::focusWidget(), c->data);
                d.reject();
            }
        });
        QCOMPARE(entries(), count + (saved ? 1 : 0));
    }

    void anEditChangesTheDaysEntry()
    {
        QVERIFY(f.goToOverviewRow(kToday, kTodayFuel));
        const double todays = entryOn(kToday, kTodayFuel, QDate::currentDate());
        const double post = EntryFixture::overviewValue("post").toDouble();
        const double stock = EntryFixture::overviewValue("saldo_k").toDouble();
        const int count = entries();
        // The grid lists the row's entries latest first: today's is current.
        QCOMPARE(vesk::forms::currentValue(SQL->spExpense, u"value").toDouble(), todays);
        f.run(u"BExpEdClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmExpenses*>(&d);
            QCOMPARE(c->volume->text(), vesk::floatToStr(todays));
            // Loading the existing quantity into the card must not set off the stock check.
            QVERIFY(f.messages().isEmpty());
            QVERIFY(!c->data->isEnabled());
            // Up to the stock plus the entry's own quantity passes.
            c->volume->clear();
            // The stock already has this entry taken off, so its quantity is available again: with
            // 40 in stock and an entry of 5, up to 45 passes.
            c->volume->insert(vesk::floatToStr(stock + todays));
            QVERIFY(f.messages().isEmpty());
            EntryFixture::type(c->volume, u"3"_qs);
            c->BOk->click();
        });
        // The same procedure serves both commands; "u" marks a change to an existing entry, "i" a
        // new one.
        QCOMPARE(SQL->spInsert_Expense.paramByName(u"@vid").value().toString(), u"u"_qs);
        QCOMPARE(entries(), count);
        QCOMPARE(entryOn(kToday, kTodayFuel, QDate::currentDate()), 3.0);
        // The old quantity goes out and the new one comes in: a total of 20 with an entry of 5
        // changed to 3 becomes 18.
        QCOMPARE(EntryFixture::overviewValue("post").toDouble(), post - todays + 3);
    }

    void editingWithNoEntryIsRefused()
    {
        QVERIFY(f.goToOverviewRow(kToday, kTodayFuel));
        // The entry list is reopened with keys meant to match nothing, while the overview stays on
        // a valid row. The refusal then comes from the empty list alone.
        SQL->spExpense.close();
        SQL->spExpense.refreshParameters();
        SQL->spExpense.paramByName(u"@storage") = 999;
        SQL->spExpense.paramByName(u"@fuel") = 999;
        SQL->spExpense.paramByName(u"@data_s") = u"01.01.2000"_qs;
        SQL->spExpense.paramByName(u"@data_po") = u"01.01.2000"_qs;
        SQL->spExpense.open();
        // The callback runs if a card opens, so reaching it is itself the failure.
        f.run(u"BExpEdClick"_qs, [](QDialog&) { QFAIL("no card without an entry"); });
        QCOMPARE(f.messages(), QStringList{u"Сперва необходимо добавить расход."_qs});
    }

    void aQuantityThatIsNoNumberNeverReachesTheServer()
    {
        QVERIFY(f.goToOverviewRow(kBehind, kBehindFuel));
        const int count = entries();
        f.run(u"BExpAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmExpenses*>(&d);
            // A lone comma is accepted by the edit as typed but is not a number, so the check has
            // to come at the save.
            EntryFixture::type(c->volume, u","_qs);
            c->BOk->click();
            QCOMPARE(f.messages(), QStringList{u"Неверное количество: «,»"_qs});
            QVERIFY(d.isVisible());
            d.reject();
        });
        QCOMPARE(entries(), count);
    }

    // Another workstation closes the row's object after the overview was
    // loaded: the card finds no such active object and names the field.
    void aClosedObjectIsNamedAndTheCardStaysOpen()
    {
        QVERIFY(f.goToOverviewRow(kBehind, kBehindFuel));
        EntryFixture::exec(u"UPDATE storage SET active = 0 WHERE code = :c"_qs, {{u"c"_qs, kBehind}});
        const int count = entries();
        f.run(u"BExpAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmExpenses*>(&d);
            QVERIFY(!c->Storage->hasChoice());
            EntryFixture::type(c->volume, u"3"_qs);
            c->BOk->click();
            QCOMPARE(f.messages(), QStringList{u"Выберите объект («Откуда»)."_qs});
            QVERIFY(d.isVisible());
            QCOMPARE(c->volume->text(), u"3"_qs);
            d.reject();
        });
        EntryFixture::exec(u"UPDATE storage SET active = 1 WHERE code = :c"_qs, {{u"c"_qs, kBehind}});
        QCOMPARE(entries(), count);
    }

    void theViewerCannotSave()
    {
        // The form was already opened for the operator before this case, so it is closed and
        // opened again as the viewer.
        f.close();
        f.open(rlFuelView, 0, 4);
        QVERIFY(!fmExpenses->BOk->isEnabled());
        const int count = entries();
        // Calls the procedure directly, past the disabled button, so the refusal does not rest on
        // the card alone.
        const int rv = vesk::forms::execWrite(SQL->spInsert_Expense, {{u"@storage", kBehind},
                                                                     {u"@fuel", kBehindFuel},
                                                                     {u"@data", u"01.01.2020 10:00:00"_qs},
                                                                     {u"@value", u"5"_qs},
                                                                     {u"@vid", u"i"_qs},
                                                                     {u"@user", 4}});
        QCOMPARE(rv, -1);
        // The return value reports the refusal; the unchanged count shows that nothing was
        // written.
        QCOMPARE(entries(), count);
    }
};

QTEST_MAIN(TestExpenses)
#include "test_expenses.moc"
