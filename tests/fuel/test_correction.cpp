// The correction card "Корректировка" driven as the operator drives it: the
// shown amount of each type, the reasons and the memo of reason 5, the save
// and the overview after it, the date rule, the opening-stock double-click
// and the viewer.

#include "EntryFixture.h"
#include "format/NumberFormat.h"
#include "fuel/fmCorrection.h"

#include <QApplication>

using vesk::testing::EntryFixture;

namespace {

// Tests take this count before the card opens and compare it afterwards, so they depend on the
// difference and not on how many corrections the database already holds.
int corrections() { return EntryFixture::scalar(u"SELECT COUNT(*) FROM correction"_qs).toInt(); }

// Opens the card from the menu on boiler house 1 and its coal 1.
void chooseBoilerHouse1(TfmCorrection* c)
{
    QVERIFY(EntryFixture::choose(c->City, u"Верхний"_qs));
    QVERIFY(EntryFixture::choose(c->Storage, u"Котельная №1"_qs));
    // The fuel is never picked here. Choosing the object must bring fuel 1 with it, and the tests
    // that read figures for object 1, fuel 1 rely on that.
    QCOMPARE(c->fuel->keyValue().toInt(), 1);
}

} // namespace

class TestCorrection : public QObject {
    Q_OBJECT
    EntryFixture f;

private Q_SLOTS:
    void initTestCase() { f.start(); }
    void cleanupTestCase() { f.finish(); }
    // Qt Test runs this before each test function and again before each data row, so the four
    // correction types below each start from a newly opened session.
    void init() { f.open(rlFuel, 1, 6); }
    void cleanup() { f.close(); }

    // Qt Test pairs this with the test of the same name by the _data suffix. Each row ties a type
    // as the card lists it to the overview column whose figure it must show.
    void eachTypeShowsItsComponentPlusTheQuantity_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("field");
        QTest::newRow("opening stock") << u"Остаток на начало"_qs << u"saldo_n"_qs;
        QTest::newRow("deliveries") << u"Приход"_qs << u"nach"_qs;
        QTest::newRow("consumption") << u"Расход"_qs << u"post"_qs;
        QTest::newRow("transfers") << u"Перемещение"_qs << u"perem"_qs;
    }

    void eachTypeShowsItsComponentPlusTheQuantity()
    {
        QFETCH(QString, type);
        QFETCH(QString, field);
        // Both figures are read before the card opens, as the expected values. The temporary from
        // toLatin1() lives until the whole expression ends, so the pointer stays valid during the
        // call.
        const double component = EntryFixture::overviewFigure(1, 1, field.toLatin1().constData());
        const double stock = EntryFixture::overviewFigure(1, 1, "saldo_k");
        f.run(u"Fuel_3Click"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCorrection*>(&d);
            chooseBoilerHouse1(c);
            QCOMPARE(c->balance->text(), vesk::floatToStr(stock));
            QVERIFY(EntryFixture::choose(c->Correction_type, type));
            QCOMPARE(c->balance_af->text(), vesk::floatToStr(component));
            // The minus is sent as a key of its own so that the state between "-" and "-15,5" can
            // be checked.
            c->volume->setFocus();
            QTest::keyClick(c->volume, Qt::Key_Minus);
            QCOMPARE(c->balance_af->text(), vesk::floatToStr(component)); // a lone "-" leaves the figure
            QTest::keyClicks(c->volume, u"15,5"_qs);
            // The field now holds "-15,5" with a decimal comma, so a component of 100 would have
            // to show as 84.5.
            QCOMPARE(c->balance_af->text(), vesk::floatToStr(component - 15.5));
            // The type's reasons, the first chosen.
            QCOMPARE(c->Correction->keyValue(), vesk::forms::firstValue(SQL->spCorrection));
            d.reject();
        });
    }

    void aReasonInWordsNeedsItsText()
    {
        const int count = corrections();
        f.run(u"Fuel_3Click"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCorrection*>(&d);
            chooseBoilerHouse1(c);
            QVERIFY(!c->txt->isEnabled());
            QVERIFY(EntryFixture::choose(c->Correction, u"Другое (указать основание)"_qs));
            QVERIFY(c->txt->isEnabled());
            // Text made only of spaces must count as missing: the first click gives the message
            // and leaves the card open, and the second, with real text, saves.
            c->txt->setPlainText(u"   "_qs);
            EntryFixture::type(c->volume, u"5"_qs);
            c->BOk->click();
            QCOMPARE(f.messages(), QStringList{u"Введите основание корректировки"_qs});
            QVERIFY(d.isVisible());
            c->txt->setPlainText(u"Акт №12"_qs);
            c->BOk->click();
        });
        // Exactly one more row shows that the refused click stored nothing.
        QCOMPARE(corrections(), count + 1);
        QCOMPARE(EntryFixture::scalar(u"SELECT reason FROM correction WHERE code = (SELECT MAX(code) FROM correction)"_qs)
                     .toString(),
                 u"Акт №12"_qs);
    }

    void aSavedCorrectionChangesTheOverviewAndReturnsToTheRow()
    {
        // The command starts from a row of object 2 while the correction goes to object 1, so
        // returning to the starting row can be told apart from landing on the corrected one.
        QVERIFY(f.goToOverviewRow(2, 2));
        const double nach = EntryFixture::overviewFigure(1, 1, "nach");
        const double stock = EntryFixture::overviewFigure(1, 1, "saldo_k");
        f.run(u"Fuel_3Click"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCorrection*>(&d);
            chooseBoilerHouse1(c);
            QVERIFY(EntryFixture::choose(c->Correction_type, u"Приход"_qs));
            EntryFixture::type(c->volume, u"-20"_qs);
            c->BOk->click();
        });
        // The quantity is signed and carries through to the closing stock: with deliveries of 100
        // and a stock of 50, -20 must give 80 and 30.
        QCOMPARE(EntryFixture::overviewFigure(1, 1, "nach"), nach - 20);
        QCOMPARE(EntryFixture::overviewFigure(1, 1, "saldo_k"), stock - 20);
        QCOMPARE(EntryFixture::overviewValue("code").toInt(), 2); // back on the row the command started from
        const QString last = u"FROM correction WHERE code = (SELECT MAX(code) FROM correction)"_qs;
        QCOMPARE(EntryFixture::scalar(u"SELECT data "_qs + last).toDateTime(),
                 QDateTime(QDate::currentDate(), QTime(0, 0))); // the day only
        // No reason was picked in this test, so the stored text is the one the card preselected
        // for the type.
        QCOMPARE(EntryFixture::scalar(u"SELECT reason "_qs + last).toString(), u"Ошибка ввода прихода"_qs);
        QCOMPARE(EntryFixture::scalar(u"SELECT type "_qs + last).toInt(), 2);
    }

    void aCorrectionMayNotLieAfterToday()
    {
        const int count = corrections();
        f.run(u"Fuel_3Click"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCorrection*>(&d);
            // Only the date is changed, one day past the limit. The message must name today, focus
            // must move to the date field, and no row may be added.
            c->data->setDate(QDate::currentDate().addDays(1));
            c->BOk->click();
            QCOMPARE(f.messages(), QStringList{u"Дата не должна быть больше "_qs
                                               + QDate::currentDate().toString(u"dd.MM.yyyy"_qs)});
            QCOMPARE(QApplication::focusWidget(), c->data);
            d.reject();
        });
        QCOMPARE(corrections(), count);
    }

    void theOpeningStockDoubleClickTakesTheRowsObjectAndFuel()
    {
        QVERIFY(f.goToOverviewRow(2, 3)); // diesel, the second fuel of boiler house 2
        const double opening = EntryFixture::overviewValue("saldo_n").toDouble();
        f.run(u"DBGrid1DblClick_saldo_n"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCorrection*>(&d);
            // Nothing is chosen by hand here: the type must be 1, opening stock, and the object,
            // fuel type and fuel must come from the row. With no quantity typed, the resulting
            // balance equals the opening stock.
            QCOMPARE(c->Correction_type->keyValue().toInt(), 1);
            QCOMPARE(c->Storage->keyValue().toInt(), 2);
            QCOMPARE(c->fuel_type->keyValue().toInt(), 2);
            QCOMPARE(c->fuel->keyValue().toInt(), 3);
            QCOMPARE(c->balance_af->text(), vesk::floatToStr(opening));
            d.reject();
        });
    }

    // Another workstation closes the row's object after the overview was
    // loaded: the opening-stock double-click finds no such active object, and
    // "Применить" names the fields to choose, the card keeping what was typed.
    void aClosedObjectIsNamedAndTheCardStaysOpen()
    {
        QVERIFY(f.goToOverviewRow(1, 1));
        EntryFixture::exec(u"UPDATE storage SET active = 0 WHERE code = 1"_qs);
        const int count = corrections();
        f.run(u"DBGrid1DblClick_saldo_n"_qs, [&](QDialog& d) {
            auto* c = static_cast<TfmCorrection*>(&d);
            QVERIFY(!c->Storage->hasChoice());
            c->volume->setFocus();
            EntryFixture::type(c->volume, u"-2"_qs);
            c->BOk->click();
            QCOMPARE(f.messages(), QStringList{u"Выберите объект («Объект»)."_qs});
            QVERIFY(d.isVisible());
            QCOMPARE(QApplication::focusWidget(), c->Storage);
            QCOMPARE(c->volume->text(), u"-2"_qs);
            d.reject();
        });
        EntryFixture::exec(u"UPDATE storage SET active = 1 WHERE code = 1"_qs);
        QCOMPARE(corrections(), count);
    }

    void theViewerCannotSave()
    {
        // init() has already opened a session with the rlFuel role, so it is closed before the
        // viewer's is opened; cleanup() then closes the viewer's.
        f.close();
        f.open(rlFuelView, 0, 4);
        QVERIFY(!fmCorrection->BOk->isEnabled());
        const int count = corrections();
        // The write is called directly, past the disabled button, to check that the refusal does
        // not rest on the card alone. It must return -1 and leave the row count as it was.
        const int rv = vesk::forms::execWrite(SQL->spInsert_correction, {{u"@type", 1},
                                                                        {u"@storage", 1},
                                                                        {u"@fuel_type", 1},
                                                                        {u"@fuel", 1},
                                                                        {u"@data", u"01.01.2020"_qs},
                                                                        {u"@value", u"5"_qs},
                                                                        {u"@txt", u"x"_qs},
                                                                        {u"@User", 4}});
        QCOMPARE(rv, -1);
        QCOMPARE(corrections(), count);
    }
};

QTEST_MAIN(TestCorrection)
#include "test_correction.moc"
