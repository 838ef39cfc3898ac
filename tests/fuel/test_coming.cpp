// The delivery card "Приход" driven as the operator drives it, on the demo
// catalogue: a delivery from outside, a delivery from the warehouse and a
// transfer between two objects, each seen in the overview's figures; the
// clamp, the date rule, an edit, a refusal that keeps the card open, the
// remembered choices, an unchosen destination named, and the viewer. Client
// and server run on one fixed day (a weekday mid-month, mid-morning),
// whatever the day the test runs on.

#include "EntryFixture.h"
#include "format/Clock.h"
#include "format/NumberFormat.h"
#include "fuel/fmComing1.h"

#include <QApplication>
#include <cmath>

using vesk::testing::EntryFixture;

namespace {

// Demo branch 1: boiler house 1 and the coal warehouse 4 keep coal 1, both in
// settlement 1 "Верхний"; boiler house 2 keeps coal 2 and diesel 3.
constexpr int kBoiler = 1, kWarehouse = 4, kCoal = 1;

// Counts the rows straight from the catalogue file. It goes through the fixture's static pointer,
// so it works only between start() and finish().
int movements() { return EntryFixture::scalar(u"SELECT COUNT(*) FROM coming"_qs).toInt(); }

double quantityOf(int code)
{
    return EntryFixture::scalar(u"SELECT value FROM coming WHERE code = :c"_qs, {{u"c"_qs, code}}).toDouble();
}

// Two movements of coal from the warehouse to the boiler house entered in
// the same second, as two workstations may: 7 first, then 11. Their codes.
std::pair<int, int> twinMovements()
{
    const QDateTime when(vesk::currentDate(), QTime(9, 30, 15));
    for (const double value : {7.0, 11.0})
        EntryFixture::exec(u"INSERT INTO coming (storage_out, storage_in, fuel, data, value, user, entered) "
                           "VALUES (:out, :in, :fuel, :data, :value, 6, :data)"_qs,
                           {{u"out"_qs, kWarehouse}, {u"in"_qs, kBoiler}, {u"fuel"_qs, kCoal}, {u"data"_qs, when},
                            {u"value"_qs, value}});
    const int last = EntryFixture::scalar(u"SELECT MAX(code) FROM coming"_qs).toInt();
    return {last - 1, last};
}

// Puts the deliveries grid of the overview's current row on a movement.
bool chooseMovement(int code)
{
    vesk::Dataset& list = SQL->spComing;
    for (int r = 0; r < list.recordCount(); ++r)
        if (list.value(r, list.fieldIndex(u"code")).toInt() == code) {
            list.setCurrentRow(r);
            return vesk::forms::currentValue(list, u"code").toInt() == code;
        }
    return false;
}

} // namespace

class TestComing : public QObject {
    Q_OBJECT
    // Set before the demo is made: its entries lie around this day.
    vesk::TestClock clock{QDateTime(QDate(2027, 2, 10), QTime(10, 0))};
    EntryFixture f;

    // Opens the card freely and sets source and destination as the operator would.
    void chooseRoute(QDialog& d, const QString& sourceCity, const QString& source, const QString& destCity,
                     const QString& dest)
    {
        // The dialog handed over is the card itself, which holds as long as the command run opens
        // this card.
        auto* c = static_cast<TfmComing*>(&d);
        // The settlement comes first because the list of objects is queried by it. Choosing the
        // object first would search the list of another settlement.
        QVERIFY(EntryFixture::choose(c->City_out, sourceCity));
        QVERIFY(EntryFixture::choose(c->Storage_out, source));
        QVERIFY(EntryFixture::choose(c->City_in, destCity));
        QVERIFY(EntryFixture::choose(c->Storage_in, dest));
    }

private Q_SLOTS:
    void initTestCase() { f.start(); }
    void cleanupTestCase() { f.finish(); }
    // Fuel operator 6 at branch 1. Opening also resets the operator's context, so choices
    // remembered by one test do not reach the next.
    void init() { f.open(rlFuel, 1, 6); }
    void cleanup() { f.close(); }

    void deliveryFromOutsideGrowsTheRowsDeliveries()
    {
        QVERIFY(f.goToOverviewRow(kBoiler, kCoal));
        const double before = EntryFixture::overviewValue("nach").toDouble();
        const double stockBefore = EntryFixture::overviewValue("saldo_k").toDouble();
        const int count = movements();
        QDateTime opened;
        f.run(u"BComAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            QCOMPARE(d.windowTitle(), u"Приход"_qs);
            // The destination is the row's object and fuel, fixed; no remembered source.
            QVERIFY(!c->City_in->isEnabled() && !c->Storage_in->isEnabled());
            QVERIFY(!c->fuel_type->isEnabled() && !c->fuel->isEnabled());
            QCOMPARE(c->Storage_in->keyValue().toInt(), kBoiler);
            QCOMPARE(c->fuel->keyValue().toInt(), kCoal);
            QVERIFY(!c->Storage_out->hasChoice());
            QCOMPARE(c->balance->text(), QString()); // from outside: no stock to keep within
            // The caret is in the quantity, its placeholder cleared.
            QCOMPARE(QApplication::focusWidget(), c->volume);
            QCOMPARE(c->volume->text(), QString());
            opened = c->data->dateTime();
            EntryFixture::type(c->volume, u"25,5"_qs);
            c->BOk->click();
        });
        QCOMPARE(movements(), count + 1);
        QCOMPARE(EntryFixture::scalar(u"SELECT value FROM coming WHERE code = (SELECT MAX(code) FROM coming)"_qs)
                     .toDouble(),
                 25.5);
        QVERIFY(EntryFixture::scalar(u"SELECT storage_out FROM coming WHERE code = (SELECT MAX(code) FROM coming)"_qs)
                    .isNull());
        // The overview was reloaded and is back on the row, grown by the amount.
        QCOMPARE(EntryFixture::overviewValue("code").toInt(), kBoiler);
        QCOMPARE(EntryFixture::overviewValue("code_fuel").toInt(), kCoal);
        QCOMPARE(EntryFixture::overviewValue("nach").toDouble(), before + 25.5);
        QCOMPARE(EntryFixture::overviewValue("saldo_k").toDouble(), stockBefore + 25.5);
        // The card is ready for the next opening.
        QVERIFY(fmComing->City_in->isEnabled() && fmComing->data->isEnabled());
        QVERIFY(opened.secsTo(vesk::currentDateTime()) < 60);
    }

    // "Добавить" presets the last source; when that is the row's own object,
    // the server books the movement as a delivery from outside, so the card
    // keeps it within no stock.
    void aSourceThatIsTheObjectItselfIsNoStockToKeepWithin()
    {
        QVERIFY(f.goToOverviewRow(kBoiler, kCoal));
        OperatorContext.CityOutCode = 1;
        OperatorContext.StorageOutCode = kBoiler;
        const double stock = EntryFixture::overviewValue("saldo_k").toDouble();
        const double delivered = EntryFixture::overviewValue("nach").toDouble();
        const double quantity = std::floor(stock) + 100;
        f.run(u"BComAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            QCOMPARE(c->Storage_out->heldKey().toInt(), kBoiler);
            QCOMPARE(c->balance->text(), QString());
            EntryFixture::type(c->volume, vesk::floatToStr(quantity));
            QVERIFY(f.messages().isEmpty());
            QCOMPARE(c->volume->text(), vesk::floatToStr(quantity));
            c->BOk->click();
        });
        QCOMPARE(EntryFixture::overviewValue("nach").toDouble(), delivered + quantity);
        QCOMPARE(EntryFixture::overviewValue("saldo_k").toDouble(), stock + quantity);
        OperatorContext.CityOutCode = 0;
        OperatorContext.StorageOutCode = 0;
    }

    // A movement from the warehouse is a delivery for the boiler house and a
    // transfer out of the warehouse; between two other objects it is a
    // transfer for both.
    void movementsChangeTheirComponents_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("destinationName");
        QTest::addColumn<QString>("destinationComponent");
        // A movement out of the warehouse counts as a delivery at its destination, so "nach" grows
        // there.
        QTest::newRow("warehouse to boiler house") << kWarehouse << kBoiler << u"Склад угля"_qs
                                                   << u"Котельная №1"_qs << u"nach"_qs;
        // With the boiler house as source the same quantity is a transfer on both sides, so the
        // destination grows in "perem".
        QTest::newRow("boiler house to warehouse") << kBoiler << kWarehouse << u"Котельная №1"_qs
                                                   << u"Склад угля"_qs << u"perem"_qs;
    }

    void movementsChangeTheirComponents()
    {
        QFETCH(int, source);
        QFETCH(int, destination);
        QFETCH(QString, sourceName);
        QFETCH(QString, destinationName);
        QFETCH(QString, destinationComponent);
        // Kept in a variable because the figures below take a pointer into it, which is valid only
        // while this array lives.
        const QByteArray component = destinationComponent.toLatin1();
        // The four figures are read before the card opens. overviewFigure() searches the rows
        // without moving the current one.
        const double sourcePerem = EntryFixture::overviewFigure(source, kCoal, "perem");
        const double sourceStock = EntryFixture::overviewFigure(source, kCoal, "saldo_k");
        const double destFigure = EntryFixture::overviewFigure(destination, kCoal, component.constData());
        const double destStock = EntryFixture::overviewFigure(destination, kCoal, "saldo_k");
        f.run(u"Fuel_1Click"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            chooseRoute(d, u"Верхний"_qs, sourceName, u"Верхний"_qs, destinationName);
            QVERIFY(EntryFixture::choose(c->fuel, u"Кангаласский уголь"_qs));
            QCOMPARE(c->balance->text(), vesk::floatToStr(sourceStock)); // the source's stock
            EntryFixture::type(c->volume, u"10"_qs);
            c->BOk->click();
        });
        // Transfers are signed: 10 sent out lowers the source's "perem" by 10, so a source that
        // stood at 0 would show -10. The stock falls by the same amount.
        QCOMPARE(EntryFixture::overviewFigure(source, kCoal, "perem"), sourcePerem - 10);
        QCOMPARE(EntryFixture::overviewFigure(source, kCoal, "saldo_k"), sourceStock - 10);
        QCOMPARE(EntryFixture::overviewFigure(destination, kCoal, component.constData()), destFigure + 10);
        QCOMPARE(EntryFixture::overviewFigure(destination, kCoal, "saldo_k"), destStock + 10);
        // The choices are remembered for the next free opening.
        QCOMPARE(OperatorContext.StorageOutCode, source);
        QCOMPARE(OperatorContext.StorageInCode, destination);
        // Opened again just to look at the preset route. The card is then rejected, so no second
        // movement is made.
        f.run(u"Fuel_1Click"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            QCOMPARE(c->Storage_out->keyValue().toInt(), source);
            QCOMPARE(c->Storage_in->keyValue().toInt(), destination);
            d.reject();
        });
    }

    void quantityIsKeptWithinTheSourcesStock()
    {
        f.run(u"Fuel_1Click"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            chooseRoute(d, u"Верхний"_qs, u"Склад угля"_qs, u"Верхний"_qs, u"Котельная №1"_qs);
            // The expected limit is the overview's closing stock of the source, here the
            // warehouse.
            const double stock = EntryFixture::overviewFigure(kWarehouse, kCoal, "saldo_k");
            QCOMPARE(c->balance->text(), vesk::floatToStr(stock));
            // The stock itself passes.
            EntryFixture::type(c->volume, vesk::floatToStr(stock));
            QVERIFY(f.messages().isEmpty());
            // One unit above becomes the stock at once.
            EntryFixture::type(c->volume, vesk::floatToStr(stock + 1));
            // value(0) gives an empty text when there is no message, so a missing warning fails
            // the comparison instead of crashing.
            QCOMPARE(f.messages().value(0), u"Кол-во не может превышать остаток!"_qs);
            QCOMPARE(c->volume->text(), c->balance->text());
            d.reject();
        });
    }

    void dateMustLieInThePast_data()
    {
        QTest::addColumn<int>("secondsFromNow");
        QTest::addColumn<bool>("saved");
        QTest::newRow("tomorrow") << 24 * 3600 << false;
        // Two minutes ahead is refused although the message names just a day: the time of day
        // counts as well.
        QTest::newRow("later today") << 120 << false;
        QTest::newRow("earlier today") << -120 << true;
        QTest::newRow("last week") << -7 * 24 * 3600 << true;
    }

    void dateMustLieInThePast()
    {
        QFETCH(int, secondsFromNow);
        QFETCH(bool, saved);
        const int count = movements();
        QVERIFY(f.goToOverviewRow(kBoiler, kCoal));
        f.run(u"BComAddClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            c->data->setDateTime(vesk::currentDateTime().addSecs(secondsFromNow));
            EntryFixture::type(c->volume, u"3"_qs);
            c->BOk->click();
            if (!saved) {
                QCOMPARE(f.messages(), QStringList{u"Дата не должна быть больше "_qs
                                                   + vesk::currentDate().toString(u"dd.MM.yyyy"_qs)});
                QVERIFY(d.isVisible());
                QCOMPARE(QApplication::focusWidget(), c->data);
                QCOMPARE(c->volume->text(), u"3"_qs);
                d.reject();
            }
        });
        QCOMPARE(movements(), count + (saved ? 1 : 0));
    }

    void anEditChangesTheMovementAndMayGiveItsOwnQuantityBack()
    {
        // A transfer of 10 out of the boiler house, entered through the card.
        f.run(u"Fuel_1Click"_qs, [&](QDialog& d) {
            chooseRoute(d, u"Верхний"_qs, u"Котельная №1"_qs, u"Верхний"_qs, u"Склад угля"_qs);
            EntryFixture::type(static_cast<TfmComing*>(&d)->volume, u"10"_qs);
            static_cast<TfmComing*>(&d)->BOk->click();
        });
        const int code = EntryFixture::scalar(u"SELECT MAX(code) FROM coming"_qs).toInt();
        const int count = movements();
        QVERIFY(f.goToOverviewRow(kBoiler, kCoal));
        QVERIFY(chooseMovement(code));
        const double stock = EntryFixture::overviewFigure(kBoiler, kCoal, "saldo_k");
        f.run(u"BComEdClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            QCOMPARE(c->volume->text(), u"10"_qs);
            QVERIFY(f.messages().isEmpty()); // filling the card runs no clamp
            QVERIFY(!c->data->isEnabled() && !c->Storage_out->isEnabled() && !c->fuel->isEnabled());
            QCOMPARE(c->balance->text(), vesk::floatToStr(stock));
            // The stock shown has the 10 taken out already: up to stock + 10 passes.
            EntryFixture::type(c->volume, vesk::floatToStr(stock + 10));
            QVERIFY(f.messages().isEmpty());
            EntryFixture::type(c->volume, vesk::floatToStr(stock + 11));
            QCOMPARE(f.messages().value(0), u"Кол-во не может превышать остаток!"_qs);
            QCOMPARE(c->volume->text(), vesk::floatToStr(stock + 10));
            EntryFixture::type(c->volume, u"12,5"_qs);
            c->BOk->click();
        });
        QCOMPARE(movements(), count); // changed, not added
        QCOMPARE(quantityOf(code), 12.5);
        QCOMPARE(EntryFixture::overviewFigure(kBoiler, kCoal, "saldo_k"), stock + 10 - 12.5);
        QVERIFY(fmComing->data->isEnabled() && fmComing->Storage_out->isEnabled());
    }

    // Of two movements alike to the second, an edit changes the one chosen
    // in the grid, whichever was entered first.
    void anEditChangesItsOwnMovementNotItsTwinOfTheSameSecond_data()
    {
        QTest::addColumn<bool>("editFirst");
        QTest::newRow("the first entered") << true;
        QTest::newRow("the last entered") << false;
    }

    void anEditChangesItsOwnMovementNotItsTwinOfTheSameSecond()
    {
        QFETCH(bool, editFirst);
        const auto [first, last] = twinMovements();
        const int edited = editFirst ? first : last, twin = editFirst ? last : first;
        const double twinQuantity = quantityOf(twin);
        f.close();
        f.open(rlFuel, 1, 6); // the overview reloaded with the twins
        const double stock = EntryFixture::overviewFigure(kBoiler, kCoal, "saldo_k");
        QVERIFY(f.goToOverviewRow(kBoiler, kCoal));
        QVERIFY(chooseMovement(edited));
        const int count = movements();
        f.run(u"BComEdClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            QCOMPARE(c->volume->text(), vesk::floatToStr(quantityOf(edited)));
            EntryFixture::type(c->volume, u"2"_qs);
            c->BOk->click();
        });
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(movements(), count);
        QCOMPARE(quantityOf(edited), 2.0);
        QCOMPARE(quantityOf(twin), twinQuantity);
        QCOMPARE(EntryFixture::overviewFigure(kBoiler, kCoal, "saldo_k"), stock - (editFirst ? 7 : 11) + 2);
    }

    void aRefusalKeepsTheCardOpenWithWhatWasTyped()
    {
        // The edited movement has a twin of the same second, which is not it.
        const auto [code, twin] = twinMovements();
        f.close();
        f.open(rlFuel, 1, 6);
        QVERIFY(f.goToOverviewRow(kBoiler, kCoal));
        QVERIFY(chooseMovement(code));
        f.run(u"BComEdClick"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            // Another workstation removes the movement meanwhile: there is nothing to change.
            EntryFixture::exec(u"DELETE FROM coming WHERE code = :c"_qs, {{u"c"_qs, code}});
            EntryFixture::type(c->volume, u"5"_qs);
            c->BOk->click();
            QCOMPARE(f.messages(), QStringList{u"Сервер не принял приход: данные не сохранены."_qs});
            QVERIFY(d.isVisible());
            QVERIFY(d.result() != QDialog::Accepted);
            QCOMPARE(c->volume->text(), u"5"_qs);
            QVERIFY(!c->data->isEnabled() && !c->Storage_out->isEnabled()); // still the edit
            d.reject();
        });
        QCOMPARE(EntryFixture::scalar(u"SELECT COUNT(*) FROM coming WHERE code = :c"_qs, {{u"c"_qs, code}}).toInt(), 0);
        QCOMPARE(quantityOf(twin), 11.0);
    }

    void editingAnEmptyDeliveriesGridIsRefused()
    {
        QVERIFY(f.goToOverviewRow(2, 3)); // diesel at boiler house 2: no movement in the demo
        // Confirms the condition the test needs: with a movement in the list the command would
        // open the card.
        QVERIFY(SQL->spComing.isEmpty());
        // The handler runs when a dialog is shown, so reaching it at all is the failure.
        f.run(u"BComEdClick"_qs, [](QDialog&) { QFAIL("no card for an empty grid"); });
        QCOMPARE(f.messages(), QStringList{u"Сперва необходимо добавить приход."_qs});
    }

    void aRememberedSettlementNoLongerListedLeavesItsLookupBlank()
    {
        // Set after the forms were opened, because opening clears the context. The card reads it
        // when the command runs.
        OperatorContext.CityOutCode = 99;
        OperatorContext.StorageOutCode = 0;
        f.run(u"Fuel_1Click"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            // The lookup shows no choice but still holds the key 99. The list of objects is
            // queried with that held key and comes back empty, so no object of another settlement
            // is offered.
            QVERIFY(!c->City_out->hasChoice());
            QCOMPARE(c->City_out->heldKey().toInt(), 99);
            QCOMPARE(SQL->spStorage_out.paramByName(u"@city").value().toInt(), 99);
            QVERIFY(SQL->spStorage_out.isEmpty());
            d.reject();
        });
    }

    void cancelStillReturnsToTheRow()
    {
        QVERIFY(f.goToOverviewRow(2, 2));
        // The free card is not tied to the row, and nothing is saved here. The overview still has
        // to stand on the same object and fuel afterwards.
        f.run(u"Fuel_1Click"_qs, [](QDialog& d) { d.reject(); });
        QCOMPARE(EntryFixture::overviewValue("code").toInt(), 2);
        QCOMPARE(EntryFixture::overviewValue("code_fuel").toInt(), 2);
        // The card's lookup lists are closed after a cancel too.
        QVERIFY(!SQL->spCity_out.isOpen() && !SQL->spFuel_storage.isOpen());
    }

    // A remembered settlement of the destination no longer listed leaves the
    // destination and the fuel unchosen: the card names them and keeps what
    // was typed; chosen, the same card saves.
    void anUnchosenDestinationIsNamedAndTheCardStaysOpen()
    {
        OperatorContext.CityInCode = 99;
        OperatorContext.StorageInCode = 0;
        const int count = movements();
        f.run(u"Fuel_1Click"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmComing*>(&d);
            QVERIFY(!c->Storage_in->hasChoice() && !c->fuel->hasChoice());
            QVERIFY(EntryFixture::choose(c->City_out, u"Верхний"_qs));
            QVERIFY(EntryFixture::choose(c->Storage_out, u"Склад угля"_qs));
            EntryFixture::type(c->volume, u"4"_qs);
            c->BOk->click();
            QCOMPARE(f.messages(),
                     QStringList{u"Выберите объект-получатель («Куда») и топливо («Вид топлива»)."_qs});
            QVERIFY(d.isVisible());
            QCOMPARE(QApplication::focusWidget(), c->Storage_in);
            QCOMPARE(c->volume->text(), u"4"_qs);
            QCOMPARE(c->Storage_out->keyValue().toInt(), kWarehouse);
            QCOMPARE(movements(), count);
            QVERIFY(EntryFixture::choose(c->City_in, u"Верхний"_qs));
            QVERIFY(EntryFixture::choose(c->Storage_in, u"Котельная №1"_qs));
            QCOMPARE(c->fuel->keyValue().toInt(), kCoal);
            c->BOk->click();
        });
        QCOMPARE(movements(), count + 1);
        QCOMPARE(quantityOf(EntryFixture::scalar(u"SELECT MAX(code) FROM coming"_qs).toInt()), 4.0);
    }

    void theViewerCannotSave()
    {
        // init() has already opened the program for the fuel operator. Those forms have to go
        // before the ones for the viewer are made, since the role switches are applied to forms as
        // they are created.
        f.close();
        f.open(rlFuelView, 0, 4);
        QVERIFY(!fmComing->BOk->isEnabled());
        // The server refuses the viewer's write whatever the card does.
        const int count = movements();
        // Calls the insert procedure directly and so goes round the disabled button. A result of
        // -1 is the server's refusal, and the unchanged count shows that nothing was written
        // before it.
        const int rv = vesk::forms::execWrite(SQL->spInsert_coming, {{u"@storage_out", 0},
                                                                    {u"@storage_in", kBoiler},
                                                                    {u"@fuel", kCoal},
                                                                    {u"@data", u"01.01.2020 10:00:00"_qs},
                                                                    {u"@value", u"5"_qs},
                                                                    {u"@vid", u"i"_qs},
                                                                    {u"@user", 4}});
        QCOMPARE(rv, -1);
        QCOMPARE(movements(), count);
    }
};

QTEST_MAIN(TestComing)
#include "test_coming.moc"
