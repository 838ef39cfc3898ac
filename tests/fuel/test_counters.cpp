// The batch gas-meter form driven as the operator drives it: one row per gas
// boiler house of the branch with the previous reading, values written back
// as each edit is left (a lone "-" or "," as 0), the commit and the
// overview's gas consumption after it, a refused commit shown, rows of any
// key, a change of day, Tab through a branch longer than the box, a branch
// without gas, and the viewer.

#include "EntryFixture.h"
#include "format/NumberFormat.h"
#include "fuel/fmCounters.h"
#include "ui/EntryControls.h"

#include <QApplication>
#include <QScopeGuard>
#include <cmath>

using vesk::testing::EntryFixture;

namespace {

const QDate kToday = QDate::currentDate();
const QDate kYesterday = kToday.addDays(-1);

QDateTime day(QDate d) { return QDateTime(d, QTime(0, 0)); }

double readingOn(QDate d, int storage = 3, int fuel = 4)
{
    return EntryFixture::scalar(u"SELECT value FROM counter WHERE storage = :s AND fuel = :f AND data = :d"_qs,
                                {{u"s"_qs, storage}, {u"f"_qs, fuel}, {u"d"_qs, day(d)}})
        .toDouble();
}

int indxOf(int storage)
{
    return EntryFixture::scalar(u"SELECT indx FROM vrem_counter WHERE code_operator = 6 AND storage = :s"_qs,
                                {{u"s"_qs, storage}})
        .toInt();
}

QVariant staged(int storage, const char* column)
{
    return EntryFixture::scalar(
        u"SELECT %1 FROM vrem_counter WHERE code_operator = 6 AND storage = :s"_qs.arg(QString::fromLatin1(column)),
        {{u"s"_qs, storage}});
}

QLineEdit* editOf(QDialog& d, const char* prefix, int storage)
{
    const QString p = QString::fromLatin1(prefix);
    const int column = p == u"mes"_qs ? TfmCounters::kValue : p == u"temp"_qs ? TfmCounters::kTemperature
                                                                            : TfmCounters::kPressure;
    QLineEdit* edit = static_cast<TfmCounters&>(d).box->edit(indxOf(storage), column);
    // The edit carries the name of its staging row, as the write-back reads it.
    return edit && edit->objectName() == p + QString::number(indxOf(storage)) ? edit : nullptr;
}

} // namespace

class TestCounters : public QObject {
    Q_OBJECT
    EntryFixture f;

private Q_SLOTS:
    void initTestCase()
    {
        f.start();
        // A second gas boiler house of the branch, on a gas fuel of its own, with no readings yet.
        EntryFixture::exec(u"INSERT INTO fuel (code, name, fuel_type) VALUES (60, 'Сжиженный газ', 3)"_qs);
        EntryFixture::exec(u"INSERT INTO storage (code, name, org, city, type) VALUES (70, 'Газовая котельная №2', 1, 2, 1)"_qs);
        EntryFixture::exec(u"INSERT INTO storage_fuel (storage, fuel, sort) VALUES (70, 60, 9)"_qs);
    }
    void cleanupTestCase() { f.finish(); }
    void init()
    {
        f.open(rlFuel, 1, 6);
        // The days the tests write lie in the period, whatever day of the month it is.
        fmMain->data_s->setDate(kToday.addDays(-20));
        fmMain->waitForBackgroundLoad();
    }
    void cleanup() { f.close(); }

    void oneRowPerGasBoilerHouseWithThePreviousReading()
    {
        f.run(u"Fuel_4Click"_qs, [&](QDialog& d) {
            auto* form = static_cast<TfmCounters*>(&d);
            QCOMPARE(d.windowTitle(), u"Показания счетчиков газовых котельных"_qs);
            QCOMPARE(form->data->currentText(), kYesterday.toString(u"dd.MM.yyyy"_qs));
            vesk::forms::BatchRowView* box = form->box;
            QCOMPARE(box->count(), 2);
            const int gas = indxOf(3), second = indxOf(70);
            QVERIFY(box->line(gas) && box->line(second));
            QCOMPARE(box->text(gas, TfmCounters::kName), u"Газовая котельная"_qs);
            QCOMPARE(box->text(gas, TfmCounters::kFuel), u"Природный газ"_qs);
            QCOMPARE(box->edit(gas, TfmCounters::kValue)->y(), 0);
            QCOMPARE(box->edit(second, TfmCounters::kValue)->y(), 21);
            QCOMPARE(vesk::numberFromText(box->edit(gas, TfmCounters::kValue)->text()), readingOn(kYesterday));
            QCOMPARE(vesk::numberFromText(box->text(gas, TfmCounters::kPrevious)), readingOn(kYesterday.addDays(-1)));
            QCOMPARE(box->text(second, TfmCounters::kPrevious), QString()); // no reading before
            QCOMPARE(box->edit(second, TfmCounters::kValue)->text(), u"0"_qs);
            // Enter runs across a row, then down.
            box->edit(gas, TfmCounters::kValue)->setFocus();
            for (auto [key, column] : {std::pair{gas, TfmCounters::kTemperature},
                                       {gas, TfmCounters::kPressure},
                                       {second, TfmCounters::kValue}}) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), box->edit(key, column));
            }
            d.reject();
        });
        QVERIFY(!SQL->spDay.isOpen());
        QCOMPARE(fmCounters->box->count(), 0);
    }

    void valuesAreWrittenBackAsEachEditIsLeft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("written");
        QTest::newRow("a number") << u"-12,5"_qs << u"-12,5"_qs << -12.5;
        QTest::newRow("empty") << QString() << u"0"_qs << 0.0;
        QTest::newRow("a lone minus") << u"-"_qs << u"0"_qs << 0.0;
        QTest::newRow("a lone comma") << u","_qs << u"0"_qs << 0.0;
        QTest::newRow("minus comma") << u"-,"_qs << u"0"_qs << 0.0;
    }
    void valuesAreWrittenBackAsEachEditIsLeft()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, written);
        f.run(u"Fuel_4Click"_qs, [&](QDialog& d) {
            EntryFixture::exec(u"UPDATE vrem_counter SET t = 99 WHERE code_operator = 6"_qs);
            QLineEdit* temp = editOf(d, "temp", 3);
            temp->setFocus();
            temp->selectAll();
            QTest::keyClick(temp, Qt::Key_Backspace);
            QTest::keyClicks(temp, typed);
            editOf(d, "pres", 3)->setFocus();
            QCOMPARE(temp->text(), shown);
            QCOMPARE(staged(3, "t").toDouble(), written);
            // Leaving an edit unchanged writes its value again.
            EntryFixture::exec(u"UPDATE vrem_counter SET pressure = 99 WHERE code_operator = 6"_qs);
            editOf(d, "mes", 70)->setFocus();
            QCOMPARE(staged(3, "pressure").toDouble(), vesk::numberFromText(editOf(d, "pres", 3)->text()));
            d.reject();
        });
    }

    void theCommitWritesTheReadingsAndTheOverviewsGasConsumption()
    {
        // Without today's reading, yesterday's alone decides the consumption that follows it.
        EntryFixture::exec(u"DELETE FROM counter WHERE storage = 3 AND data = :d"_qs, {{u"d"_qs, day(kToday)}});
        EntryFixture::exec(u"DELETE FROM expense WHERE storage = 3 AND data = :d"_qs, {{u"d"_qs, day(kToday)}});
        fmMain->RefConsumption();
        const double post = EntryFixture::overviewFigure(3, 4, "post");
        const double before = readingOn(kYesterday.addDays(-1));
        const double reading = readingOn(kYesterday) + 10;
        f.run(u"Fuel_4Click"_qs, [&](QDialog& d) {
            auto* form = static_cast<TfmCounters*>(&d);
            EntryFixture::type(editOf(d, "mes", 3), vesk::floatToStr(reading));
            EntryFixture::type(editOf(d, "temp", 3), u"11"_qs);
            form->BOk->click(); // the edit being typed is written back first
        });
        QCOMPARE(readingOn(kYesterday), reading);
        QCOMPARE(EntryFixture::scalar(u"SELECT t FROM counter WHERE storage = 3 AND data = :d"_qs,
                                      {{u"d"_qs, day(kYesterday)}})
                     .toDouble(),
                 11.0);
        QCOMPARE(EntryFixture::scalar(u"SELECT value FROM expense WHERE storage = 3 AND fuel = 4 AND data = :d"_qs,
                                      {{u"d"_qs, day(kYesterday)}})
                     .toDouble(),
                 std::round((reading - before) * 1000) / 1000);
        // The second boiler house, left at 0 without a reading, gets none.
        QCOMPARE(EntryFixture::scalar(u"SELECT COUNT(*) FROM counter WHERE storage = 70"_qs).toInt(), 0);
        QCOMPARE(EntryFixture::scalar(u"SELECT COUNT(*) FROM vrem_counter WHERE code_operator = 6"_qs).toInt(), 0);
        QCOMPARE(fmCounters->box->count(), 0);
        QVERIFY(fmCounters->box->widget()->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(EntryFixture::overviewFigure(3, 4, "post"), post + 10);
    }

    // A reading entered in the card with more decimals than the batch types
    // is shown whole, and passing through its edit writes it back as it is.
    void aFinerReadingIsShownAndKeptWhole()
    {
        const double fine = std::floor(readingOn(kYesterday)) + 0.56789;
        EntryFixture::exec(u"UPDATE counter SET value = :v WHERE storage = 3 AND fuel = 4 AND data = :d"_qs,
                           {{u"v"_qs, fine}, {u"d"_qs, day(kYesterday)}});
        f.run(u"Fuel_4Click"_qs, [&](QDialog& d) {
            auto* form = static_cast<TfmCounters*>(&d);
            QLineEdit* reading = editOf(d, "mes", 3);
            QCOMPARE(reading->text(), vesk::floatToStr(fine));
            reading->setFocus();
            QTest::keyClick(reading, Qt::Key_Tab);
            QCOMPARE(staged(3, "value").toDouble(), fine);
            form->BOk->click();
        });
        QCOMPARE(readingOn(kYesterday), fine);
    }

    void aRefusedCommitIsShownAndTheFormStays()
    {
        f.run(u"Fuel_4Click"_qs, [&](QDialog& d) {
            auto* form = static_cast<TfmCounters*>(&d);
            // Another workstation of the same operator opened another day since.
            EntryFixture::exec(u"UPDATE vrem_counter SET data = :d WHERE code_operator = 6"_qs,
                               {{u"d"_qs, day(kToday.addDays(-5))}});
            form->BOk->click();
            QCOMPARE(f.messages(),
                     QStringList{u"Сервер не принял показания счетчиков за этот день: данные не сохранены."_qs});
            QVERIFY(d.isVisible());
            d.reject();
        });
    }

    void rowsOfAnyKeyAndAChangeOfDay()
    {
        f.run(u"Fuel_4Click"_qs, [&](QDialog& d) {
            auto* form = static_cast<TfmCounters*>(&d);
            form->FreePanels();
            EntryFixture::exec(u"UPDATE vrem_counter SET indx = indx + 5000 WHERE code_operator = 6"_qs);
            form->RefPanels();
            QCOMPARE(form->box->count(), 2);
            QVERIFY(indxOf(3) > 5000);
            QLineEdit* pres = editOf(d, "pres", 3);
            QVERIFY(pres);
            EntryFixture::type(pres, u"0,42"_qs);
            editOf(d, "mes", 70)->setFocus();
            QCOMPARE(staged(3, "pressure").toDouble(), 0.42);
            // Another day: the old rows go before the new ones are built.
            const QDate other = kToday.addDays(-4);
            QVERIFY(EntryFixture::choose(form->data, other.toString(u"dd.MM.yyyy"_qs)));
            QCOMPARE(form->box->count(), 2);
            QCOMPARE(form->box->widget()->findChildren<QLineEdit*>().size(), 6);
            QCOMPARE(vesk::numberFromText(editOf(d, "mes", 3)->text()), readingOn(other));
            d.reject();
        });
        // The rows built after the server renumbered them are gone with the form.
        QVERIFY(fmCounters->box->widget()->findChildren<QLineEdit*>().isEmpty());
    }

    void aLongBranchTabsThroughTheRowsInView()
    {
        // Forty more gas boiler houses: more rows than the box shows at once.
        const auto drop = qScopeGuard([] {
            EntryFixture::exec(u"DELETE FROM vrem_counter WHERE storage >= 100"_qs);
            EntryFixture::exec(u"DELETE FROM storage_fuel WHERE storage >= 100"_qs);
            EntryFixture::exec(u"DELETE FROM storage WHERE code >= 100"_qs);
        });
        for (int code = 100; code < 140; ++code) {
            EntryFixture::exec(u"INSERT INTO storage (code, name, org, city, type) VALUES (:c, :n, 1, 2, 1)"_qs,
                               {{u"c"_qs, code}, {u"n"_qs, u"Котельная %1"_qs.arg(code)}});
            EntryFixture::exec(u"INSERT INTO storage_fuel (storage, fuel, sort) VALUES (:c, 60, :c)"_qs,
                               {{u"c"_qs, code}});
        }
        f.run(u"Fuel_4Click"_qs, [&](QDialog& d) {
            auto* form = static_cast<TfmCounters*>(&d);
            vesk::forms::BatchRowView* box = form->box;
            const std::vector<int> keys = box->keys();
            QCOMPARE(box->count(), 42);
            QVERIFY(box->boundLines() < box->count());
            const TfmCounters::Column columns[] = {TfmCounters::kValue, TfmCounters::kTemperature,
                                                   TfmCounters::kPressure};
            const char* prefixes[] = {"mes", "temp", "pres"};
            auto focusedCell = [&] {
                QWidget* focused = QApplication::focusWidget();
                const auto cell = box->cellOf(focused);
                return cell ? std::pair{cell->key, cell->column} : std::pair{0, -1};
            };
            // From the day into the first reading; then across each row and down,
            // a pressure typed into every row and written back as it is left.
            form->data->setFocus();
            QTest::keyClick(form->data, Qt::Key_Tab);
            for (int key : keys)
                for (int c = 0; c < 3; ++c) {
                    QCOMPARE(focusedCell(), (std::pair{key, int(columns[c])}));
                    QCOMPARE(QApplication::focusWidget()->objectName(),
                             QString::fromLatin1(prefixes[c]) + QString::number(key));
                    if (columns[c] == TfmCounters::kPressure)
                        EntryFixture::type(static_cast<QLineEdit*>(QApplication::focusWidget()),
                                           QString::number(key) + u",5"_qs);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
            QCOMPARE(QApplication::focusWidget(), form->BOk); // off the last edit
            QVERIFY(box->boundLines() < box->count());
            for (int key : keys)
                QCOMPARE(EntryFixture::scalar(
                             u"SELECT pressure FROM vrem_counter WHERE code_operator = 6 AND indx = :k"_qs,
                             {{u"k"_qs, key}})
                             .toDouble(),
                         key + 0.5);
            QCOMPARE(box->text(keys.back(), TfmCounters::kPressure), QString::number(keys.back()) + u",5"_qs);
            // And back: into the last pressure, out of the first reading to the day.
            QTest::keyClick(form->BOk, Qt::Key_Backtab);
            QCOMPARE(focusedCell(), (std::pair{keys.back(), int(TfmCounters::kPressure)}));
            box->edit(keys.front(), TfmCounters::kValue)->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), form->data);
            d.reject();
        });
    }

    void aBranchWithoutGasDoesNotOpen()
    {
        f.close();
        f.open(rlFuel, 0, 2); // the head office chooses the branch
        fmMain->Org->setKeyValue(3);
        f.run(u"Fuel_4Click"_qs, [](QDialog&) { QFAIL("no form without a gas boiler house"); });
        QCOMPARE(f.messages(), QStringList{u"Нет котельных с видом топлива Природный газ."_qs});
    }

    void theViewerChangesNothing()
    {
        f.close();
        f.open(rlFuelView, 0, 4);
        QVERIFY(!fmCounters->BOk->isEnabled());
        fmMain->Org->setKeyValue(1);
        // He sees the day's rows, which take no typing, and nothing is staged for him.
        f.run(u"Fuel_4Click"_qs, [](QDialog& d) {
            vesk::forms::BatchRowView* box = static_cast<TfmCounters&>(d).box;
            QCOMPARE(box->count(), 2);
            for (int key : box->keys())
                for (int column : {TfmCounters::kValue, TfmCounters::kTemperature, TfmCounters::kPressure})
                    QVERIFY(box->edit(key, column)->isReadOnly());
            d.reject();
        });
        QCOMPARE(f.messages(), QStringList());
        QCOMPARE(EntryFixture::scalar(u"SELECT COUNT(*) FROM vrem_counter WHERE code_operator = 4"_qs).toInt(), 0);
        // Rows put there by other means are still not committed for him.
        EntryFixture::exec(u"INSERT INTO vrem_counter (code_operator, indx, org, data, storage, fuel, value) "
                           "VALUES (4, 1, 1, :d, 3, 4, 1)"_qs,
                           {{u"d"_qs, day(kToday.addDays(-6))}});
        const double kept = readingOn(kToday.addDays(-6));
        QCOMPARE(vesk::forms::execWrite(SQL->spSave_counter, {{u"@data", kToday.addDays(-6).toString(u"dd.MM.yyyy"_qs)},
                                                              {u"@user", 4}}),
                 -1);
        QCOMPARE(readingOn(kToday.addDays(-6)), kept);
    }
};

QTEST_MAIN(TestCounters)
#include "test_counters.moc"
