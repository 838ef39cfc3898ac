// The gas-meter reading card "Показание счетчика" driven as the operator
// drives it: a new reading, the consumption it derives and the overview
// after it; the duplicate refused with the card kept open; the calendar-day
// check; an edit; a lone "-" read as 0; the settlement cascade that keeps
// the object's own fuel; and the viewer.

#include "EntryFixture.h"
#include "format/NumberFormat.h"
#include "fuel/fmCounter.h"
#include "ui/EntryControls.h"

#include <QApplication>
#include <cmath>

using vesk::testing::EntryFixture;

namespace {

// Demo branch 1: the gas boiler house 3 burns natural gas 4 and has a
// reading every day up to today; boiler house 1 burns coal 1.
constexpr int kGasHouse = 3, kGas = 4, kCoalHouse = 1, kCoal = 1;
const QDate kToday = QDate::currentDate();

QDateTime day(QDate d) { return QDateTime(d, QTime(0, 0)); }

QVariant readingOn(QDate d, const char* column = "value", int storage = kGasHouse, int fuel = kGas)
{
    return EntryFixture::scalar(u"SELECT %1 FROM counter WHERE storage = :s AND fuel = :f AND data = :d"_qs.arg(
                                    QString::fromLatin1(column)),
                                {{u"s"_qs, storage}, {u"f"_qs, fuel}, {u"d"_qs, day(d)}});
}

QVariant entryOn(QDate d, const char* column = "value")
{
    return EntryFixture::scalar(u"SELECT %1 FROM expense WHERE storage = 3 AND fuel = 4 AND data = :d"_qs.arg(
                                    QString::fromLatin1(column)),
                                {{u"d"_qs, day(d)}});
}

// Removes today's reading of the gas boiler house and the consumption it derived.
void removeTodaysReading()
{
    EntryFixture::exec(u"DELETE FROM counter WHERE storage = 3 AND fuel = 4 AND data = :d"_qs, {{u"d"_qs, day(kToday)}});
    EntryFixture::exec(u"DELETE FROM expense WHERE storage = 3 AND fuel = 4 AND data = :d"_qs, {{u"d"_qs, day(kToday)}});
}

} // namespace

class TestCounter : public QObject {
    Q_OBJECT
    EntryFixture f;

private Q_SLOTS:
    void initTestCase() { f.start(); }
    void cleanupTestCase() { f.finish(); }
    void init()
    {
        f.open(rlFuel, 1, 6);
        // Twenty days of readings in the period, whatever day of the month it is.
        fmMain->data_s->setDate(kToday.addDays(-20));
        fmMain->waitForBackgroundLoad();
    }
    void cleanup() { f.close(); }

    void aNewReadingDerivesTheDaysConsumption()
    {
        removeTodaysReading();
        fmMain->RefConsumption();
        QVERIFY(f.goToOverviewRow(kGasHouse, kGas));
        const double post = EntryFixture::overviewValue("post").toDouble();
        const double yesterday = readingOn(kToday.addDays(-1)).toDouble();
        // Yesterday's reading and 3,254 more, as the operator types it (well within 8 decimals).
        const QString typed = vesk::floatToStr(yesterday + 3.254);
        f.run(u"BCountersAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCounter*>(&d);
            QCOMPARE(d.windowTitle(), u"Показание счетчика"_qs);
            QVERIFY(!c->City->isEnabled() && !c->Storage->isEnabled() && !c->fuel_type->isEnabled()
                    && !c->fuel->isEnabled() && c->data->isEnabled());
            QCOMPARE(c->Storage->keyValue().toInt(), kGasHouse);
            QCOMPARE(c->fuel->keyValue().toInt(), kGas);
            QCOMPARE(c->data->date(), kToday);
            QCOMPARE(QApplication::focusWidget(), c->volume);
            QCOMPARE(c->volume->text(), QString()); // the placeholder "0" cleared on entry
            EntryFixture::type(c->volume, typed);
            EntryFixture::type(c->temp, u"-7,5"_qs);
            EntryFixture::type(c->pressure, u"0,31"_qs);
            c->txt->setPlainText(u"Поверка счётчика"_qs);
            c->BOk->click();
        });
        QCOMPARE(readingOn(kToday).toDouble(), vesk::numberFromText(typed));
        QCOMPARE(readingOn(kToday, "t").toDouble(), -7.5);
        QCOMPARE(readingOn(kToday, "pressure").toDouble(), 0.31);
        QCOMPARE(readingOn(kToday, "txt").toString(), u"Поверка счётчика"_qs);
        QCOMPARE(readingOn(kToday, "ed").toInt(), 2); // the gas's unit
        // The day's consumption: today's reading less yesterday's, rounded to three decimals.
        QCOMPARE(entryOn(kToday).toDouble(), 3.254);
        QCOMPARE(entryOn(kToday, "counter").toInt(), 1);
        QCOMPARE(EntryFixture::overviewValue("code").toInt(), kGasHouse);
        QCOMPARE(EntryFixture::overviewValue("post").toDouble(), post + 3.254);
        QVERIFY(fmCounter->City->isEnabled() && fmCounter->data->isEnabled());
        QVERIFY(!SQL->spCity_gas.isOpen() && !SQL->spStorage_gas.isOpen());
    }

    void aDuplicateIsRefusedAndTheCardKeepsWhatWasTyped()
    {
        QVERIFY(f.goToOverviewRow(kGasHouse, kGas));
        const QDate yesterday = kToday.addDays(-1);
        const double kept = readingOn(yesterday).toDouble();
        f.run(u"BCountersAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCounter*>(&d);
            c->data->setDate(yesterday);
            EntryFixture::type(c->volume, u"1"_qs);
            EntryFixture::type(c->temp, u"2"_qs);
            c->BOk->click();
            QCOMPARE(f.messages(), QStringList{u"Невозможно добавить повторяющиеся данные!"_qs});
            QVERIFY(d.isVisible());
            QCOMPARE(c->volume->text(), u"1"_qs);
            QCOMPARE(c->temp->text(), u"2"_qs);
            QCOMPARE(c->data->date(), yesterday);
            c->BCancel->click();
        });
        QCOMPARE(readingOn(yesterday).toDouble(), kept);
        QCOMPARE(EntryFixture::overviewValue("code").toInt(), kGasHouse); // back on the row after "Отмена"
    }

    void aDayAfterTodayIsRefusedTodayIsNot()
    {
        QVERIFY(f.goToOverviewRow(kGasHouse, kGas));
        f.run(u"BCountersAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCounter*>(&d);
            c->data->setDateTime(QDateTime(kToday.addDays(1), QTime(0, 1)));
            EntryFixture::type(c->volume, u"5"_qs);
            c->BOk->click();
            QCOMPARE(f.messages(), QStringList{u"Выбранная дата больше сегодняшней даты!"_qs});
            QVERIFY(d.isVisible());
            QCOMPARE(QApplication::focusWidget(), c->data);
            c->BCancel->click();
        });
        QVERIFY(readingOn(kToday.addDays(1)).isNull());
    }

    void anEditChangesTheReadingAndTheConsumptionsAroundIt()
    {
        QVERIFY(f.goToOverviewRow(kGasHouse, kGas));
        // The grid's first row is the latest reading; edit the one before it.
        QVERIFY(SQL->spCounters.recordCount() > 3);
        SQL->spCounters.setCurrentRow(1);
        const QDate edited = SQL->spCounters.fieldByName(u"data").value().raw().toDateTime().date();
        const double before = readingOn(edited.addDays(-1)).toDouble();
        const double after = readingOn(edited.addDays(1)).toDouble();
        f.run(u"BCountersEdClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCounter*>(&d);
            QVERIFY(!c->data->isEnabled());
            QCOMPARE(c->data->date(), edited);
            QCOMPARE(vesk::numberFromText(c->volume->text()), readingOn(edited).toDouble());
            EntryFixture::type(c->volume, vesk::floatToStr(before + 1.5));
            // A lone "-" left in an edit reads as 0; "Применить" need not be reached by leaving it.
            c->pressure->setFocus();
            c->pressure->clear();
            QTest::keyClicks(c->pressure, u"-"_qs);
            c->BOk->click();
        });
        QCOMPARE(readingOn(edited).toDouble(), before + 1.5);
        QCOMPARE(readingOn(edited, "pressure").toDouble(), 0.0);
        QCOMPARE(SQL->spUp_counter.paramByName(u"@pressure").value().toString(), u"0"_qs);
        QCOMPARE(entryOn(edited).toDouble(), 1.5);
        QCOMPARE(entryOn(edited.addDays(1)).toDouble(), std::round((after - before - 1.5) * 1000) / 1000);
        // The next add opens with the date enabled again.
        f.run(u"BCountersAddClick"_qs, [&](QDialog& d) {
            QVERIFY(static_cast<TfmCounter*>(&d)->data->isEnabled());
            d.reject();
        });
    }

    void anEntryTypedByHandIsNotOverwrittenByReadings()
    {
        // The operator's own consumption entry of a reading day stays his.
        const QDate d = kToday.addDays(-3);
        EntryFixture::exec(u"UPDATE expense SET value = 99, counter = 0 WHERE storage = 3 AND fuel = 4 AND data = :d"_qs,
                           {{u"d"_qs, day(d)}});
        QVERIFY(f.goToOverviewRow(kGasHouse, kGas));
        for (int r = 0; r < SQL->spCounters.recordCount(); ++r)
            if (SQL->spCounters.value(r, SQL->spCounters.fieldIndex(u"data")).toDateTime().date() == d)
                SQL->spCounters.setCurrentRow(r);
        f.run(u"BCountersEdClick"_qs, [&](QDialog& dialog) {
            auto* c = static_cast<TfmCounter*>(&dialog);
            QCOMPARE(c->data->date(), d);
            EntryFixture::type(c->volume, vesk::floatToStr(readingOn(d).toDouble() + 2));
            c->BOk->click();
        });
        QCOMPARE(entryOn(d).toDouble(), 99.0);
    }

    void editWithoutAReadingSaysSo()
    {
        QVERIFY(f.goToOverviewRow(kCoalHouse, kCoal));
        f.run(u"BCountersEdClick"_qs, [](QDialog&) { QFAIL("no card without a reading"); });
        QCOMPARE(f.messages(), QStringList{u"Сперва необходимо добавить показание счетчика."_qs});
    }

    void aSettlementChangeBringsTheObjectsOwnFuel()
    {
        // A second gas boiler house in the other settlement of the branch, on a gas fuel of its own.
        EntryFixture::exec(u"INSERT OR IGNORE INTO fuel (code, name, fuel_type) VALUES (60, 'Сжиженный газ', 3)"_qs);
        EntryFixture::exec(u"INSERT OR IGNORE INTO storage (code, name, org, city, type) "
                           "VALUES (70, 'Газовая котельная №2', 1, 2, 1)"_qs);
        EntryFixture::exec(u"INSERT OR IGNORE INTO storage_fuel (storage, fuel) VALUES (70, 60)"_qs);
        QVERIFY(f.goToOverviewRow(kGasHouse, kGas));
        f.run(u"BCountersAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCounter*>(&d);
            c->City->setEnabled(true); // as an opener that leaves the settlement free
            QVERIFY(EntryFixture::choose(c->City, u"Озёрный"_qs));
            QCOMPARE(c->Storage->keyValue().toInt(), 70);
            QCOMPARE(c->fuel->keyValue().toInt(), 60);
            EntryFixture::type(c->volume, u"100"_qs);
            c->BOk->click();
        });
        QCOMPARE(readingOn(kToday, "value", 70, 60).toDouble(), 100.0);
        // The server takes no fuel the object does not keep.
        const int rv = vesk::forms::execWrite(SQL->spUp_counter,
                                              {{u"@city", 2}, {u"@storage", 70}, {u"@fuel_type", 3}, {u"@fuel", kGas},
                                               {u"@data", kToday.addDays(-1).toString(u"dd.MM.yyyy"_qs)},
                                               {u"@value", u"5"_qs}, {u"@t", u"0"_qs}, {u"@pressure", u"0"_qs},
                                               {u"@ed", 2}, {u"@txt", QString()},
                                               {u"@data_enter", QDateTime::currentDateTime()}, {u"@user", 6},
                                               {u"@vid", u"i"_qs}});
        QCOMPARE(rv, -1);
        QVERIFY(readingOn(kToday.addDays(-1), "value", 70, kGas).isNull());
    }

    // Opened on a row of an object that burns no gas, the card finds no
    // gas-meter object nor fuel: "Применить" names them and the card stays open.
    void anObjectWithoutGasLeavesTheFuelToChoose()
    {
        QVERIFY(f.goToOverviewRow(kCoalHouse, kCoal));
        const int readings = EntryFixture::scalar(u"SELECT COUNT(*) FROM counter"_qs).toInt();
        f.run(u"BCountersAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCounter*>(&d);
            QVERIFY(!c->Storage->hasChoice() && !c->fuel->hasChoice());
            EntryFixture::type(c->volume, u"12"_qs);
            c->BOk->click();
            QCOMPARE(f.messages(), QStringList{u"Выберите объект («Объект») и топливо («Вид топлива»)."_qs});
            QVERIFY(d.isVisible());
            QCOMPARE(c->volume->text(), u"12"_qs);
            d.reject();
        });
        QCOMPARE(EntryFixture::scalar(u"SELECT COUNT(*) FROM counter"_qs).toInt(), readings);
    }

    void theViewerCannotSave()
    {
        f.close();
        f.open(rlFuelView, 0, 4);
        QVERIFY(!fmCounter->BOk->isEnabled());
        const QDate d = kToday.addDays(-2);
        const double kept = readingOn(d).toDouble();
        const int rv = vesk::forms::execWrite(SQL->spUp_counter,
                                              {{u"@city", 1}, {u"@storage", kGasHouse}, {u"@fuel_type", 3},
                                               {u"@fuel", kGas}, {u"@data", d.toString(u"dd.MM.yyyy"_qs)},
                                               {u"@value", u"1"_qs}, {u"@t", u"0"_qs}, {u"@pressure", u"0"_qs},
                                               {u"@ed", 2}, {u"@txt", QString()},
                                               {u"@data_enter", QDateTime::currentDateTime()}, {u"@user", 4},
                                               {u"@vid", u"u"_qs}});
        QCOMPARE(rv, -1);
        QCOMPARE(readingOn(d).toDouble(), kept);
    }
};

QTEST_MAIN(TestCounter)
#include "test_counter.moc"
