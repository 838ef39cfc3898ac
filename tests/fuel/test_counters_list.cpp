// The batch gas-meter form's list of readings, reached from code
// (TfmCounters::showList) and driven as the operator drives it: the
// branch's readings over the period in a dataset of its own (the fuel
// page's gas-meter detail keeps its parameters), the date rule, a branch
// pick that keeps the period, add, edit and delete through the reading card
// with the list reloaded for its own branch and period, the print against
// the counters report's cells, and the branch guard.

#include "../xlsx/OpenpyxlProbe.h"
#include "EntryFixture.h"
#include "excel/ExcelSettings.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "format/NumberFormat.h"
#include "fuel/FuelReports.h"
#include "fuel/fmCounter.h"
#include "fuel/fmCounters.h"
#include "grid/DataGrid.h"
#include "ui/DateEdit.h"
#include "ui/EntryControls.h"

#include <QDir>
#include <QTemporaryDir>
#include <deque>

using vesk::testing::EntryFixture;

namespace {

const QDate kToday = QDate::currentDate();

QDateTime day(QDate d) { return QDateTime(d, QTime(0, 0)); }

// Branch 9 "Опытный филиал": settlement 9 "Тестовый" with "Котельная А" on
// natural gas 4 and liquefied gas 60, settlement 10 "Второй" with
// "Котельная Б" on natural gas. Readings: А gas and Б gas every day from 10
// days ago to yesterday, А liquefied gas 5 days ago.
constexpr int kBranch = 9, kHouseA = 91, kHouseB = 92, kGas = 4, kLiquid = 60;

void addBranch()
{
    EntryFixture::exec(u"INSERT INTO org (code, name, full_name) VALUES (9, 'Опытный филиал', 'Опытный филиал «Теплоэнерго»')"_qs);
    EntryFixture::exec(u"INSERT INTO city (code, name, org, region) VALUES (9, 'Тестовый', 9, 2), (10, 'Второй', 9, 2)"_qs);
    EntryFixture::exec(u"INSERT INTO fuel (code, name, fuel_type) VALUES (60, 'Сжиженный газ', 3)"_qs);
    EntryFixture::exec(u"INSERT INTO storage (code, name, org, city, type) VALUES (91, 'Котельная А', 9, 9, 1), "
                       "(92, 'Котельная Б', 9, 10, 1)"_qs);
    EntryFixture::exec(u"INSERT INTO storage_fuel (storage, fuel, sort) VALUES (91, 4, 1), (91, 60, 2), (92, 4, 3)"_qs);
    for (int i = 1; i <= 10; ++i)
        for (int storage : {kHouseA, kHouseB})
            EntryFixture::exec(u"INSERT INTO counter (storage, fuel, data, value, t, pressure, ed, user) "
                               "VALUES (:s, 4, :d, :v, -5, 0.3, 2, 6)"_qs,
                               {{u"s"_qs, storage}, {u"d"_qs, day(kToday.addDays(-i))}, {u"v"_qs, 1000 + storage - i}});
    EntryFixture::exec(u"INSERT INTO counter (storage, fuel, data, value, ed, user) VALUES (91, 60, :d, 50, 2, 6)"_qs,
                       {{u"d"_qs, day(kToday.addDays(-5))}});
}

// The readings of the branch (every branch for 0) whose day lies in the period, as the test counts them.
int readingsIn(int branch, QDate from, QDate to)
{
    return EntryFixture::scalar(u"SELECT COUNT(*) FROM counter k JOIN storage s ON s.code = k.storage "
                                "WHERE (:o = 0 OR s.org = :o) AND date(k.data) BETWEEN :f AND :t"_qs,
                                {{u"o"_qs, branch},
                                 {u"f"_qs, from.toString(u"yyyy-MM-dd"_qs)},
                                 {u"t"_qs, to.toString(u"yyyy-MM-dd"_qs)}})
        .toInt();
}

QVariant readingOn(int storage, int fuel, QDate d, const char* column = "value")
{
    return EntryFixture::scalar(u"SELECT %1 FROM counter WHERE storage = :s AND fuel = :f AND date(data) = :d"_qs.arg(
                                    QString::fromLatin1(column)),
                                {{u"s"_qs, storage}, {u"f"_qs, fuel}, {u"d"_qs, d.toString(u"yyyy-MM-dd"_qs)}});
}

vesk::StoredProc& list() { return SQL->spCounters_list; }

QString param(const char* name) { return list().paramByName(QString::fromLatin1(name)).value().toString(); }

// Moves the list to the reading of an object, fuel and day; false when it has none.
bool goToReading(int storage, int fuel, QDate d)
{
    vesk::StoredProc& l = list();
    for (int r = 0; r < l.recordCount(); ++r)
        if (l.value(r, l.fieldIndex(u"code_storage")).toInt() == storage
            && l.value(r, l.fieldIndex(u"code_fuel")).toInt() == fuel
            && l.value(r, l.fieldIndex(u"data")).toDateTime().date() == d) {
            l.setCurrentRow(r);
            return true;
        }
    return false;
}

} // namespace

class TestCountersList : public QObject {
    Q_OBJECT
    EntryFixture f;
    QTemporaryDir reports;
    QStringList opened;
    // What each modal show does, in the order the dialogs come; a show with no step left is cancelled.
    std::deque<std::function<void(QDialog&)>> steps;

    // The texts of the boxes shown since the last call.
    QStringList takeMessages()
    {
        const QStringList texts = f.messages();
        f.seam->messages.clear();
        return texts;
    }

    int filesInReports() const { return QDir(reports.path()).entryList(QDir::Files | QDir::Hidden).size(); }

    void then(std::function<void(QDialog&)> step) { steps.push_back(std::move(step)); }

    // Shows the list for a branch and period; `drive` runs while it is up.
    int showList(int branch, QDate from, QDate to, std::function<void(TfmCounters&)> drive)
    {
        steps.push_front([drive = std::move(drive)](QDialog& d) { drive(static_cast<TfmCounters&>(d)); });
        return fmCounters->showList(branch, from, to);
    }

    QJsonObject readBack(const QString& file)
    {
        QString error;
        const QJsonObject book = probe::read(file, &error);
        if (book.isEmpty())
            qWarning("%s", qPrintable(error));
        return book;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!probe::python().isEmpty(), probe::missing());
        f.start();
        addBranch();
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        vesk::ExcelSettings::setReportsDir(reports.path());
        vesk::ExcelSettings::setOpener([this](const QString& path) { opened << path; });
    }
    void cleanupTestCase() { f.finish(); }
    void init()
    {
        // A fuel operator of the head office, the main window on branch 1 and its gas boiler house.
        f.open(rlFuel, 0, 2);
        fmMain->Org->setKeyValue(1);
        fmMain->OrgClick();
        fmMain->data_s->setDate(kToday.addDays(-20));
        fmMain->waitForBackgroundLoad();
        QVERIFY(f.goToOverviewRow(3, 4));
        opened.clear();
        steps.clear();
        f.seam->onShow = [this](QDialog& d) {
            if (steps.empty())
                return;
            auto step = std::move(steps.front());
            steps.pop_front();
            step(d);
        };
    }
    void cleanup()
    {
        QVERIFY2(steps.empty(), "a dialog the test expected was not shown");
        f.close();
    }

    void theListShowsTheBranchsReadingsAndLeavesThePageDetailAlone()
    {
        // The page's gas-meter detail: the readings of branch 1's gas boiler house.
        const int pageRows = SQL->spCounters.recordCount();
        QVERIFY(pageRows > 0);
        const QVariant pageStorage = SQL->spCounters.paramByName(u"@storage").value();
        const QDate from = kToday.addDays(-20), to = kToday;
        const int rv = showList(kBranch, from, to, [&](TfmCounters& form) {
            QVERIFY(form.Panel3->isVisible());
            QVERIFY(!form.P_Box->isVisible() && !form.P_Data->isVisible() && !form.P_Bot->isVisible());
            QCOMPARE(form.org->keyValue().toInt(), kBranch);
            QCOMPARE(form.data_s->date(), from);
            QCOMPARE(form.data_po->date(), to);
            QCOMPARE(list().recordCount(), 21);
            QCOMPARE(list().recordCount(), readingsIn(kBranch, from, to));
            QCOMPARE(form.LEhow->text(), u"21"_qs);
            QCOMPARE(param("@data_po"), to.toString(u"dd.MM.yyyy"_qs) + u" 23:59:59"_qs);
            // Both objects of the branch, with their region.
            QVERIFY(goToReading(kHouseB, kGas, kToday.addDays(-3)));
            QCOMPARE(list().fieldByName(u"region").asString(), u"Южный район"_qs);
            QCOMPARE(form.DBGrid1->column(0).title, u"Регион"_qs);
            QVERIFY(goToReading(kHouseA, kLiquid, kToday.addDays(-5)));
            // The page's detail is its own.
            QCOMPARE(SQL->spCounters.recordCount(), pageRows);
            QCOMPARE(SQL->spCounters.paramByName(u"@storage").value(), pageStorage);
            form.BExit->click();
        });
        QCOMPARE(rv, int(QDialog::Rejected));
        QVERIFY(!list().isOpen() && !SQL->SpOrg.isOpen());
        QVERIFY(SQL->spCounters.isOpen());
        QCOMPARE(SQL->spCounters.recordCount(), pageRows);
        // The form opens in its batch layout again.
        QVERIFY(!fmCounters->listShown());
        QVERIFY(!fmCounters->Panel3->isVisibleTo(fmCounters) && fmCounters->P_Box->isVisibleTo(fmCounters));
    }

    void theDateRule_data()
    {
        QTest::addColumn<int>("startShift"); // months and days from today of the new start
        QTest::addColumn<int>("startDays");
        QTest::addColumn<int>("endDays"); // of the end before the change
        QTest::addColumn<int>("endAfter");
        QTest::newRow("start after end moves the end") << 0 << -3 << -6 << -3;
        QTest::newRow("start before end leaves it") << 0 << -8 << -2 << -2;
        QTest::newRow("start a month back leaves it") << -1 << 0 << -2 << -2;
        QTest::newRow("start on the end leaves it") << 0 << -4 << -4 << -4;
    }
    void theDateRule()
    {
        QFETCH(int, startShift);
        QFETCH(int, startDays);
        QFETCH(int, endDays);
        QFETCH(int, endAfter);
        const QDate start = kToday.addMonths(startShift).addDays(startDays);
        showList(kBranch, kToday.addDays(-20), kToday.addDays(endDays), [&](TfmCounters& form) {
            form.data_s->setDate(start);
            const QDate end = kToday.addDays(endAfter);
            QCOMPARE(form.data_po->date(), end);
            QCOMPARE(param("@data_s"), start.toString(u"dd.MM.yyyy"_qs));
            QCOMPARE(param("@data_po"), end.toString(u"dd.MM.yyyy"_qs) + u" 23:59:59"_qs);
            QCOMPARE(param("@org").toInt(), kBranch);
            QCOMPARE(list().recordCount(), readingsIn(kBranch, start, end));
            QCOMPARE(form.LEhow->text(), QString::number(readingsIn(kBranch, start, end)));
            form.BExit->click();
        });
    }

    void theEndRunsToTheLastSecondOfItsDay()
    {
        // A reading stamped in the end day's last minute (entered outside the card, which keeps days whole).
        const QDate end = kToday.addDays(-12);
        EntryFixture::exec(u"INSERT INTO counter (storage, fuel, data, value, ed, user) VALUES (92, 4, :d, 7, 2, 6)"_qs,
                           {{u"d"_qs, QDateTime(end, QTime(23, 59, 30))}});
        showList(kBranch, end.addDays(-3), end.addDays(-1), [&](TfmCounters& form) {
            QCOMPARE(list().recordCount(), 0);
            form.data_po->setDate(end);
            QCOMPARE(list().recordCount(), 1);
            QCOMPARE(form.LEhow->text(), u"1"_qs);
            form.BExit->click();
        });
        EntryFixture::exec(u"DELETE FROM counter WHERE storage = 92 AND date(data) = :d"_qs,
                           {{u"d"_qs, end.toString(u"yyyy-MM-dd"_qs)}});
    }

    void pickingABranchKeepsThePeriod()
    {
        const QDate from = kToday.addDays(-6), to = kToday.addDays(-2);
        showList(kBranch, from, to, [&](TfmCounters& form) {
            QVERIFY(EntryFixture::choose(form.org, u"Северный филиал «Теплоэнерго»"_qs));
            QCOMPARE(param("@org").toInt(), 1);
            QCOMPARE(param("@data_s"), from.toString(u"dd.MM.yyyy"_qs));
            QCOMPARE(param("@data_po"), to.toString(u"dd.MM.yyyy"_qs) + u" 23:59:59"_qs);
            QCOMPARE(list().recordCount(), readingsIn(1, from, to));
            QCOMPARE(list().recordCount(), 5); // the demo's gas boiler house, every day
            QCOMPARE(form.LEhow->text(), u"5"_qs);
            form.BExit->click();
        });
    }

    void addGoesThroughTheCardForTheListsBranch()
    {
        const int before = readingsIn(kBranch, kToday.addDays(-20), kToday);
        showList(kBranch, kToday.addDays(-20), kToday, [&](TfmCounters& form) {
            then([&](QDialog& d) {
                auto* c = static_cast<TfmCounter*>(&d);
                QCOMPARE(d.windowTitle(), u"Добавление показаний счетчика"_qs);
                // The branch's first settlement by name and its object; nothing fixed.
                QCOMPARE(c->City->currentText(), u"Второй"_qs);
                QCOMPARE(c->Storage->keyValue().toInt(), kHouseB);
                QVERIFY(c->City->isEnabled() && c->Storage->isEnabled() && c->fuel_type->isEnabled()
                        && c->fuel->isEnabled() && c->data->isEnabled());
                QCOMPARE(c->data->date(), kToday);
                QCOMPARE(c->volume->text(), QString()); // the placeholder "0" cleared on entry
                // Another settlement of the list's branch (the main window is on branch 1).
                QVERIFY(EntryFixture::choose(c->City, u"Тестовый"_qs));
                QCOMPARE(c->Storage->keyValue().toInt(), kHouseA);
                QCOMPARE(c->fuel->keyValue().toInt(), kGas);
                EntryFixture::type(c->volume, u"1200,5"_qs);
                c->BOk->click();
            });
            form.BitBtn1->click();
            QVERIFY(form.isVisible());
            // The list reloaded itself for its own branch and period, not narrowed to an object.
            QCOMPARE(list().recordCount(), before + 1);
            QCOMPARE(form.LEhow->text(), QString::number(before + 1));
            QCOMPARE(param("@org").toInt(), kBranch);
            QVERIFY(goToReading(kHouseA, kGas, kToday));
            QVERIFY(goToReading(kHouseB, kGas, kToday.addDays(-1)));
            form.BExit->click();
        });
        QCOMPARE(readingOn(kHouseA, kGas, kToday).toDouble(), 1200.5);
        QCOMPARE(fmCounter->windowTitle(), u"Показание счетчика"_qs);
        QVERIFY(!SQL->spCity_gas.isOpen() && !SQL->spStorage_gas.isOpen() && !SQL->spFuel_storage.isOpen());
        EntryFixture::exec(u"DELETE FROM counter WHERE storage = 91 AND date(data) = :d"_qs,
                           {{u"d"_qs, kToday.toString(u"yyyy-MM-dd"_qs)}});
    }

    void addForABranchWithoutGasKeepsTheListOpen()
    {
        // Branch 2 has no gas boiler house.
        showList(2, kToday.addDays(-20), kToday, [&](TfmCounters& form) {
            form.LEhow->setText(u"x"_qs);
            form.BitBtn1->click();
            QCOMPARE(f.messages(), QStringList{u"Нет котельных с видом топлива Природный газ."_qs});
            QVERIFY(form.isVisible());
            QCOMPARE(form.LEhow->text(), u"0"_qs);
            QVERIFY(!SQL->spCity_gas.isOpen() && !SQL->spStorage_gas.isOpen());
            form.BExit->click();
        });
        QCOMPARE(f.seam->shown.size(), size_t(1)); // the list only
    }

    void editGoesThroughTheCardAndTheListShowsTheChange()
    {
        const QDate d = kToday.addDays(-4);
        showList(kBranch, kToday.addDays(-20), kToday, [&](TfmCounters& form) {
            QVERIFY(goToReading(kHouseB, kGas, d));
            const QString count = form.LEhow->text();
            then([&](QDialog& dialog) {
                auto* c = static_cast<TfmCounter*>(&dialog);
                QCOMPARE(dialog.windowTitle(), u"Редактирование показаний счетчика"_qs);
                QVERIFY(!c->City->isEnabled() && !c->Storage->isEnabled() && !c->fuel_type->isEnabled()
                        && !c->fuel->isEnabled() && !c->data->isEnabled());
                QCOMPARE(c->Storage->keyValue().toInt(), kHouseB);
                QCOMPARE(c->data->date(), d);
                QCOMPARE(vesk::numberFromText(c->volume->text()), readingOn(kHouseB, kGas, d).toDouble());
                EntryFixture::type(c->volume, u"2000"_qs);
                c->BOk->click();
            });
            form.BitBtn2->click();
            QCOMPARE(readingOn(kHouseB, kGas, d).toDouble(), 2000.0);
            QVERIFY(goToReading(kHouseB, kGas, d));
            QCOMPARE(list().fieldByName(u"value").asFloat(), 2000.0);
            QCOMPARE(form.LEhow->text(), count);
            form.BExit->click();
        });
        QCOMPARE(fmCounter->windowTitle(), u"Показание счетчика"_qs);
        QVERIFY(fmCounter->data->isEnabled()); // the page's add finds the date free again
    }

    void editAndDeleteOnAnEmptyListSaySo()
    {
        // A period without readings.
        showList(kBranch, kToday.addDays(-40), kToday.addDays(-30), [&](TfmCounters& form) {
            QCOMPARE(list().recordCount(), 0);
            form.BitBtn2->click();
            form.BitBtn3->click();
            QCOMPARE(f.messages(), (QStringList{u"Необходимо сперва добавить показание счетчика"_qs,
                                                u"Необходимо сперва добавить показание счетчика"_qs}));
            QVERIFY(!SQL->spCity_gas.isOpen());
            form.BExit->click();
        });
        QCOMPARE(f.seam->shown.size(), size_t(1));
    }

    void deleteAsksRemovesTheRowsOwnFuelAndReadsTheResult()
    {
        const QDate d = kToday.addDays(-5);
        const int before = readingsIn(kBranch, kToday.addDays(-20), kToday);
        showList(kBranch, kToday.addDays(-20), kToday, [&](TfmCounters& form) {
            // Answered No: nothing sent, the count still refreshed.
            QVERIFY(goToReading(kHouseA, kGas, d));
            form.LEhow->setText(u"x"_qs);
            f.seam->answers.push_back(QMessageBox::No);
            form.BitBtn3->click();
            QCOMPARE(f.seam->messages.size(), size_t(1));
            QCOMPARE(f.seam->messages[0].text, u"Вы действительно хотите удалить показание счетчика: Котельная А за "_qs
                                                   + d.toString(u"dd.MM.yyyy"_qs) + u"?"_qs);
            QCOMPARE(f.seam->messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
            QVERIFY(!readingOn(kHouseA, kGas, d).isNull());
            QCOMPARE(form.LEhow->text(), QString::number(before));
            takeMessages();

            // Yes: the row's reading goes; the same object's other gas fuel that day stays.
            QVERIFY(goToReading(kHouseA, kGas, d));
            form.BitBtn3->click();
            QCOMPARE(f.messages().size(), 1); // the question only
            QVERIFY(readingOn(kHouseA, kGas, d).isNull());
            QCOMPARE(readingOn(kHouseA, kLiquid, d).toDouble(), 50.0);
            QCOMPARE(list().recordCount(), before - 1);
            QCOMPARE(form.LEhow->text(), QString::number(before - 1));
            QVERIFY(!goToReading(kHouseA, kGas, d));
            takeMessages();

            // A reading gone behind the list's back: the server's refusal is shown.
            QVERIFY(goToReading(kHouseB, kGas, d));
            EntryFixture::exec(u"DELETE FROM counter WHERE storage = 92 AND date(data) = :d"_qs,
                               {{u"d"_qs, d.toString(u"yyyy-MM-dd"_qs)}});
            form.BitBtn3->click();
            QCOMPARE(f.messages().value(1), u"Сервер не принял удаление показания счетчика: показание не удалено."_qs);
            QCOMPARE(list().recordCount(), before - 2);
            QCOMPARE(form.LEhow->text(), QString::number(before - 2));
            form.BExit->click();
        });
        // The fixture's readings of that day back for the tests after this one.
        for (int storage : {kHouseA, kHouseB})
            EntryFixture::exec(u"INSERT OR IGNORE INTO counter (storage, fuel, data, value, t, pressure, ed, user) "
                               "VALUES (:s, 4, :d, :v, -5, 0.3, 2, 6)"_qs,
                               {{u"s"_qs, storage}, {u"d"_qs, day(d)}, {u"v"_qs, 1000 + storage - 5}});
        EntryFixture::exec(u"INSERT OR IGNORE INTO counter (storage, fuel, data, value, ed, user) "
                           "VALUES (91, 60, :d, 50, 2, 6)"_qs,
                           {{u"d"_qs, day(d)}});
    }

    void thePrintHasTheCountersReportsCells()
    {
        const QDate from = kToday.addDays(-9), to = kToday.addDays(-2);
        // The counters report for branch 9 and the period, from the main window.
        fmMain->Org->setKeyValue(kBranch);
        fmMain->data_s->setDate(from);
        fmMain->data_po->setDate(to);
        const QString report = fuelreports::Fuel_9Click();
        QVERIFY(!report.isEmpty());
        // The list's print of the same, the main window back on another branch and period.
        fmMain->Org->setKeyValue(1);
        fmMain->data_s->setDate(kToday.addDays(-20));
        fmMain->data_po->setDate(kToday);
        opened.clear();
        const int rv = showList(kBranch, from, to, [&](TfmCounters& form) { form.BPrint->click(); });
        QCOMPARE(rv, int(QDialog::Accepted)); // printed: the form closed
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0] != report);
        const QJsonObject printed = readBack(opened[0]);
        const QJsonObject expected = readBack(report);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(printed[u"sheets"_qs], expected[u"sheets"_qs]);
        // And they are the readings: settlement, object, fuel from B.
        const int rows = readingsIn(kBranch, from, to);
        QCOMPARE(rows, 17);
        auto cell = [&](const QString& ref) -> QJsonValue { return probe::cell(printed, 1, ref)[u"v"_qs]; };
        QCOMPARE(cell(u"E6"_qs).toString(), u"Опытный филиал"_qs);
        QCOMPARE(cell(u"B11"_qs).toString(), u"Второй"_qs);
        QCOMPARE(cell(u"C11"_qs).toString(), u"Котельная Б"_qs);
        QCOMPARE(cell(u"D11"_qs).toString(), u"Природный газ"_qs);
        QCOMPARE(cell(u"F11"_qs).toDouble(), readingOn(kHouseB, kGas, from).toDouble());
        QCOMPARE(cell(u"A%1"_qs.arg(10 + rows)).toInt(), rows);
        QVERIFY(!SQL->spOtchet_counters.isOpen() && !SQL->spIspolnitel.isOpen());
    }

    void theBranchGuardStopsEveryActionAndThePrintKeepsTheFormOpen()
    {
        const int files = filesInReports();
        // Key 0, the head office: every branch's readings, but no action.
        showList(0, kToday.addDays(-20), kToday, [&](TfmCounters& form) {
            QCOMPARE(list().recordCount(), readingsIn(0, kToday.addDays(-20), kToday));
            for (QPushButton* b : {form.BitBtn1, form.BitBtn2, form.BitBtn3, form.BPrint}) {
                b->click();
                QCOMPARE(takeMessages(), QStringList{u"Необходимо выбрать филиал!"_qs});
                QVERIFY(form.isVisible());
            }
            form.BExit->click();
        });
        QCOMPARE(f.seam->shown.size(), size_t(1)); // no card
        QCOMPARE(filesInReports(), files);
        QVERIFY(opened.isEmpty());
        QVERIFY(!SQL->spOtchet_counters.isOpen() && !SQL->spIspolnitel.isOpen());
    }

    void aFailedPrintKeepsTheFormOpenAndLeavesNothing()
    {
        const int files = filesInReports();
        QTemporaryDir empty;
        const int rv = showList(kBranch, kToday.addDays(-20), kToday, [&](TfmCounters& form) {
            vesk::ExcelSettings::setTemplatesDir(empty.path());
            QVERIFY_THROWS_EXCEPTION(vesk::Error, form.BPrintClick());
            vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
            QVERIFY(form.isVisible());
            QVERIFY(!SQL->spOtchet_counters.isOpen() && !SQL->spIspolnitel.isOpen());
            QVERIFY(list().isOpen());
            form.BExit->click();
        });
        QCOMPARE(rv, int(QDialog::Rejected));
        QCOMPARE(filesInReports(), files);
        QVERIFY(opened.isEmpty());
    }
};

QTEST_MAIN(TestCountersList)
#include "test_counters_list.moc"
