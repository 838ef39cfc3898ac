// The fuels, masters and organizations lists over the demo catalogue, driven
// from the main window's commands through the dialog seam; and the refusals
// of every reference list (objects and limits too), each naming its cause.

#include "FuelFormsFixture.h"
#include "fuel/fmFuel.h"
#include "fuel/fmFuels.h"
#include "fuel/fmMasters.h"
#include "fuel/fmObject.h"
#include "fuel/fmObjects.h"
#include "fuel/fmOrganizations.h"
#include "fuel/fmPlan.h"
#include "fuel/fmPlans.h"
#include "forms/FormRegistry.h"
#include "grid/DataGrid.h"

#include <QListView>

using vesk::testing::FuelFormsFixture;

namespace {

// Finds the edit by object name, so it yields null for a dialog that has no child called Edit;
// callers use it while the input box is the dialog on show.
QLineEdit* inputEdit(QDialog& d) { return d.findChild<QLineEdit*>(u"Edit"_qs); }

// Serves dialogs that name their confirming button either way: BOk is tried first, and OKButton is
// looked up when there is no BOk.
void pressOk(QDialog& d)
{
    if (auto* ok = d.findChild<QPushButton*>(u"BOk"_qs))
        FuelFormsFixture::click(ok);
    else
        FuelFormsFixture::click(d.findChild<QPushButton*>(u"OKButton"_qs));
}

} // namespace

class TestFuelReference : public QObject {
    Q_OBJECT
    FuelFormsFixture f;

    // The fuels of the demo's kind 1 ("Уголь") as the list shows them.
    static QStringList fuelNames()
    {
        // Reads whatever rows spFuel holds at the moment, so the kind picked in the form decides
        // the result, not only kind 1. Call it from a step while the list is up, because the
        // dataset is closed with the form.
        QStringList names;
        vesk::StoredProc& l = SQL->spFuel;
        for (int r = 0; r < l.recordCount(); ++r)
            names << l.value(r, l.fieldIndex(u"f_name")).toString();
        return names;
    }

    // The counterpart of fuelNames for spMasters: it lists the masters of the branch the form has
    // chosen, in dataset order, and is likewise meant for use while the dialog is open.
    static QStringList masterNames()
    {
        QStringList names;
        vesk::StoredProc& l = SQL->spMasters;
        for (int r = 0; r < l.recordCount(); ++r)
            names << l.value(r, l.fieldIndex(u"name")).toString();
        return names;
    }

    // Fills the fuel card as the operator types it.
    static void fillFuel(QDialog& d, const QString& name, const QString& tnt, const QString& tut)
    {
        // The cast is unchecked, so the dialog passed in must be the fuel card. The factors are
        // typed with a decimal comma, as in "1,05".
        auto& card = static_cast<TfmFuel&>(d);
        FuelFormsFixture::type(card.ename, name);
        FuelFormsFixture::type(card.tnt, tnt);
        FuelFormsFixture::type(card.tut, tut);
        // Takes the focus off the last edit, as an operator does on the way to the button, before
        // the caller clicks BOk.
        card.BOk->setFocus();
    }

private Q_SLOTS:
    void initTestCase() { f.startCatalogue(); }
    void cleanupTestCase() { f.stopCatalogue(); }
    // Qt Test runs this after each data row as well as after each plain case, so every row begins
    // by opening the main window again.
    void cleanup() { f.close(); }

    void fuelAddedUnderTheChosenKindWithItsFactorsAsTyped()
    {
        // The arguments are the role, the punkt and the user, in the order
        // roleSwitchesOfTheReferenceForms passes them.
        TfmMain* w = f.open(rlAdmin, 0, 1);
        QString caption, edBefore;
        QStringList before, after;
        // Steps are queued before the menu command, because Fuel_19Click returns only when the
        // list has been closed. The click on BitBtn1 inside this step opens the card, the second
        // step fills and accepts it, and only then does the click return, so `after` already holds
        // the new fuel.
        f.then([&](QDialog&) {
            QCOMPARE(fmFuels->fuel_type->keyValue().toInt(), 1);
            // Another kind chosen by the operator shows its fuels at once.
            fmFuels->fuel_type->setKeyValue(2);
            // The key is set from code, so the handler that follows an operator's choice is called
            // by hand before the list is read.
            fmFuels->fuel_typeClick();
            before = fuelNames();
            f.click(fmFuels->BitBtn1);
            after = fuelNames();
        });
        f.then([&](QDialog& d) {
            // A QCOMPARE that fails inside a step leaves just that lambda and the case runs on.
            // Values copied to outer variables are compared in the body of the case, where a
            // failure ends it.
            caption = d.windowTitle();
            edBefore = fmFuel->Ed->currentText();
            QCOMPARE(fmFuel->tnt->text(), u"0"_qs);
            fmFuel->Ed->setKeyValue(3);
            fillFuel(d, u"Мазут топочный"_qs, u"1,05"_qs, u"1,37"_qs);
            f.click(fmFuel->BOk);
        });
        w->Fuel_19Click();
        QCOMPARE(caption, u"Добавление нового вида топлива"_qs);
        QCOMPARE(edBefore, u"т"_qs);
        QCOMPARE(before, QStringList{u"Дизельное топливо"_qs});
        QCOMPARE(after, (QStringList{u"Дизельное топливо"_qs, u"Мазут топочный"_qs}));
        // The row must carry kind 2 from the list, unit 3 from the card, and "1,05" and "1,37"
        // stored as 1.05 and 1.37. Joining with || gives null if any part is null, so one
        // comparison also shows that all four were written.
        QCOMPARE(f.scalar(u"SELECT fuel_type || '/' || ed || '/' || tnt || '/' || tut FROM fuel "
                          "WHERE name = 'Мазут топочный'"_qs)
                     .toString(),
                 u"2/3/1.05/1.37"_qs);
        QVERIFY(f.takeMessages().isEmpty());
        // The lists are closed with the form.
        QVERIFY(!SQL->spFuel.isOpen() && !SQL->spFuel_type.isOpen() && !SQL->spEd.isOpen());
        // The catalogue is shared, and other cases expect to find the demo's fuels alone.
        f.exec(u"DELETE FROM fuel WHERE name = 'Мазут топочный'"_qs);
    }

    void refusedFuelCardStaysOpenWithWhatWasTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Two spaces count as an empty name.
        QTest::newRow("empty name, refused before the call") << u"  "_qs << u"Не заполнено наименование!"_qs;
        // The demo spells this fuel with a capital letter, so the row also shows that the
        // duplicate check ignores case, Cyrillic included.
        QTest::newRow("a name the kind has") << u"нерюнгринский уголь"_qs
                                             << u"Невозможно добавить повторяющиеся данные"_qs;
    }

    void refusedFuelCardStaysOpenWithWhatWasTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        TfmMain* w = f.open(rlAdmin, 0, 1);
        const int fuels = f.scalar(u"SELECT COUNT(*) FROM fuel"_qs).toInt();
        QString again, tntAgain;
        int shows = 0;
        // Three steps for three dialogs: the list, the card as first filled, and the card shown
        // again after the refusal.
        f.then([&](QDialog&) { f.click(fmFuels->BitBtn1); });
        f.then([&](QDialog& d) {
            ++shows;
            fillFuel(d, name, u"2,5"_qs, u"0,5"_qs);
            f.click(fmFuel->BOk);
        });
        f.then([&](QDialog&) {
            ++shows;
            again = fmFuel->ename->text();
            tntAgain = fmFuel->tnt->text();
        }); // cancelled
        w->Fuel_19Click();
        // Two shows prove that the card came back: had the refusal closed it for good, the third
        // step would not have run and the count would be 1.
        QCOMPARE(shows, 2);
        // The text returns exactly as typed, so the blank name still has its two spaces.
        QCOMPARE(again, name);
        QCOMPARE(tntAgain, u"2,5"_qs);
        QCOMPARE(f.takeMessages(), QStringList{message});
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM fuel"_qs).toInt(), fuels);
    }

    void fuelEditedFromItsRow()
    {
        TfmMain* w = f.open(rlAdmin, 0, 1);
        QString name, tnt, tut, ed;
        f.then([&](QDialog&) {
            SQL->spFuel.setCurrentRow(1); // "Нерюнгринский уголь"
            // The signal is emitted directly, without a mouse position; the card takes its values
            // from the dataset's current row, set just before.
            emit fmFuels->PriemKomPlatGrid->doubleClicked();
        });
        f.then([&](QDialog& d) {
            QCOMPARE(d.windowTitle(), u"Редактирование вида топлива"_qs);
            name = fmFuel->ename->text();
            tnt = fmFuel->tnt->text();
            tut = fmFuel->tut->text();
            ed = fmFuel->Ed->currentText();
            fillFuel(d, u"Нерюнгринский уголь марки СС"_qs, u"1"_qs, u"0,8"_qs);
            f.click(fmFuel->BOk);
        });
        w->Fuel_19Click();
        QCOMPARE(name, u"Нерюнгринский уголь"_qs);
        QCOMPARE(tnt, u"1"_qs);
        QCOMPARE(tut, u"0,764"_qs);
        QCOMPARE(ed, u"т"_qs);
        // The typed "0,8" is stored as 0.8, and the kind remains 1 although the card was saved
        // without touching it.
        QCOMPARE(f.scalar(u"SELECT name || '/' || fuel_type || '/' || tut FROM fuel WHERE code = 2"_qs).toString(),
                 u"Нерюнгринский уголь марки СС/1/0.8"_qs);
        // Puts back the name and tut. The other factor needs nothing, since the value typed for
        // it, 1, is the one it had.
        f.exec(u"UPDATE fuel SET name = 'Нерюнгринский уголь', tut = 0.764 WHERE code = 2"_qs);
    }

    void fuelDeleteAsksAndTheServerKeepsAFuelInUse()
    {
        // Fuel 50 is new and no record uses it, so its deletion depends on the operator's answer
        // alone.
        f.exec(u"INSERT INTO fuel (code, name, fuel_type, ed) VALUES (50, 'Бурый уголь', 1, 1)"_qs);
        TfmMain* w = f.open(rlAdmin, 0, 1);
        // Runs the whole command once: opens the list, makes the named fuel current, and presses
        // delete with the answer already waiting. The answer has to be queued before the click,
        // because the question is asked and answered while the click is being handled.
        auto deleteFuel = [&](const QString& fuelName, QMessageBox::StandardButton answer) {
            f.then([&, fuelName, answer](QDialog&) {
                vesk::StoredProc& l = SQL->spFuel;
                for (int r = 0; r < l.recordCount(); ++r)
                    if (l.value(r, l.fieldIndex(u"f_name")).toString() == fuelName)
                        l.setCurrentRow(r);
                f.seam->answers.push_back(answer);
                f.click(fmFuels->BitBtn3);
            });
            w->Fuel_19Click();
        };
        deleteFuel(u"Бурый уголь"_qs, QMessageBox::No);
        QCOMPARE(f.takeMessages(), QStringList{u"Вы действительно хотите удалить: Бурый уголь, т?"_qs});
        // takeMessages empties the seam's store, so each later check sees the messages of its own
        // deletion and no earlier ones.
        QCOMPARE(f.seam->messages.size(), size_t(0));
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM fuel WHERE code = 50"_qs).toInt(), 1);

        // This fuel is in use. Yes passes the question, then the server refuses, which gives two
        // messages in that order and leaves the row in place.
        deleteFuel(u"Кангаласский уголь"_qs, QMessageBox::Yes);
        QCOMPARE(f.takeMessages(), (QStringList{u"Вы действительно хотите удалить: Кангаласский уголь, т?"_qs,
                                                u"Нельза удалить данное значение!"_qs}));
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM fuel WHERE code = 1"_qs).toInt(), 1);

        deleteFuel(u"Бурый уголь"_qs, QMessageBox::Yes);
        // One message is the question itself; a refusal would have made it two.
        QCOMPARE(f.takeMessages().size(), 1);
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM fuel WHERE code = 50"_qs).toInt(), 0);
    }

    void fuelInUseByAnyRecordIsNotDeletable_data()
    {
        QTest::addColumn<QString>("use");
        // Each row is a statement that makes one table refer to fuel 50: storage, coming, planned
        // or correction. Just one use exists per run, so a table the server failed to check would
        // show up under its own row name.
        QTest::newRow("an object's fuel") << u"UPDATE storage SET fuel = 50 WHERE code = 6"_qs;
        QTest::newRow("a delivery") << u"INSERT INTO coming (storage_in, fuel, data, value) "
                                       "VALUES (1, 50, '2026-01-01 00:00:00', 1)"_qs;
        QTest::newRow("a limit") << u"INSERT INTO planned (season, storage, fuel) VALUES (1, 6, 50)"_qs;
        QTest::newRow("a correction") << u"INSERT INTO correction (type, storage, fuel, data, value) "
                                         "VALUES (1, 6, 50, '2026-01-01 00:00:00', 1)"_qs;
    }

    void fuelInUseByAnyRecordIsNotDeletable()
    {
        QFETCH(QString, use);
        f.exec(u"INSERT INTO fuel (code, name, fuel_type, ed) VALUES (50, 'Бурый уголь', 1, 1)"_qs);
        f.exec(use);
        vesk::StoredProc& up = SQL->spUp_fuel;
        // Calls the procedure directly, with no form or question in between, so the return value
        // is the server's own: -1 for a refusal, 0 for a deletion.
        const int rv = vesk::forms::execWrite(up, {{u"@code", 50}, {u"@vid", u"d"_qs}});
        QCOMPARE(rv, -1);
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM fuel WHERE code = 50"_qs).toInt(), 1);
        // Undoes all four kinds of use, whichever one this row made. Object 6 gets its fuel 5
        // back, and the deletes match nothing in the tables that were not touched.
        f.exec(u"UPDATE storage SET fuel = 5 WHERE code = 6"_qs);
        for (const char* t : {"coming", "planned", "correction"})
            f.exec(u"DELETE FROM %1 WHERE fuel = 50"_qs.arg(QLatin1String(t)));
        // The same call now succeeds, which shows that the use was what blocked it. It also frees
        // code 50, which the next data row inserts again.
        QCOMPARE(vesk::forms::execWrite(up, {{u"@code", 50}, {u"@vid", u"d"_qs}}), 0);
    }

    void mastersOfTheMainWindowsBranchAndOfTheOneChosen()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        // The masters form starts on the branch chosen in the main window, so this must be set
        // before the command opens it.
        w->Org->setKeyValue(1);
        QStringList first, second;
        f.then([&](QDialog&) {
            QCOMPARE(fmMasters->org->keyValue().toInt(), 1);
            first = masterNames();
            fmMasters->org->setKeyValue(3);
            fmMasters->orgClick();
            second = masterNames();
        });
        w->Fuel_20Click();
        QCOMPARE(first, (QStringList{u"Кононов С.П."_qs, u"Лебедева А.В."_qs}));
        QCOMPARE(second, QStringList{u"Попова М.И."_qs});
        QVERIFY(!SQL->spMasters.isOpen() && !SQL->SpOrg.isOpen());
    }

    void masterAddedEditedAndDeletedThroughTheInputBox()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(2);
        QString addCaption, editCaption, editText, prompt;
        QStringList afterAdd, afterEdit, afterDelete;
        // This step stays in progress through both input boxes. Its BitBtn1 click is served by the
        // second step and its double click by the third, so those two must be queued in the order
        // add, then edit.
        f.then([&](QDialog&) {
            f.click(fmMasters->BitBtn1);
            afterAdd = masterNames();
            vesk::StoredProc& l = SQL->spMasters;
            // The list is reloaded after a write, so the row is looked up again by name instead of
            // by a remembered position.
            for (int r = 0; r < l.recordCount(); ++r)
                if (l.value(r, l.fieldIndex(u"name")).toString() == u"Алексеев Д.Д.")
                    l.setCurrentRow(r);
            emit fmMasters->Streets->doubleClicked(fmMasters->Streets->currentIndex());
            afterEdit = masterNames();
            for (int r = 0; r < l.recordCount(); ++r)
                if (l.value(r, l.fieldIndex(u"name")).toString() == u"Алексеев Д.Д.-2")
                    l.setCurrentRow(r);
            f.seam->answers.push_back(QMessageBox::Yes);
            f.click(fmMasters->BitBtn3);
            afterDelete = masterNames();
        });
        f.then([&](QDialog& d) {
            addCaption = d.windowTitle();
            prompt = d.findChild<QLabel*>(u"Prompt"_qs)->text();
            QVERIFY(inputEdit(d)->text().isEmpty());
            f.type(inputEdit(d), u"Алексеев Д.Д."_qs);
            pressOk(d);
        });
        f.then([&](QDialog& d) {
            editCaption = d.windowTitle();
            editText = inputEdit(d)->text();
            f.type(inputEdit(d), u"Алексеев Д.Д.-2"_qs);
            pressOk(d);
        });
        w->Fuel_20Click();
        QCOMPARE(addCaption, u"Добавить мастера"_qs);
        QCOMPARE(prompt, u"Ф.И.О."_qs);
        QCOMPARE(afterAdd, (QStringList{u"Алексеев Д.Д."_qs, u"Гаврильев Н.Е."_qs}));
        QCOMPARE(editCaption, u"Редактирование мастера"_qs);
        QCOMPARE(editText, u"Алексеев Д.Д."_qs);
        QCOMPARE(afterEdit, (QStringList{u"Алексеев Д.Д.-2"_qs, u"Гаврильев Н.Е."_qs}));
        QCOMPARE(afterDelete, QStringList{u"Гаврильев Н.Е."_qs});
        // The question before the deletion is the sole message: adding and editing report nothing
        // when they succeed.
        QCOMPARE(f.takeMessages(), QStringList{u"Вы действительно хотите удалить мастера: Алексеев Д.Д.-2?"_qs});
        // The added master is gone again, so branch 2 is left with the one it started with.
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM masters WHERE org = 2"_qs).toInt(), 1);
    }

    // The fuel viewer's double click in each reference list opens what he may
    // look at: nothing in the dialog writes, and nothing is refused.
    void viewersDoubleClickOpensTheRowReadOnly_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("masters") << u"Fuel_20Click"_qs;
        QTest::newRow("fuels") << u"Fuel_19Click"_qs;
        QTest::newRow("objects") << u"Fuel_17Click"_qs;
        QTest::newRow("limits") << u"Fuel_15Click"_qs;
    }
    void viewersDoubleClickOpensTheRowReadOnly()
    {
        QFETCH(QString, command);
        TfmMain* w = f.open(rlFuelView, 0, 4);
        w->Org->setKeyValue(1);
        const QString mastersBefore = f.scalar(u"SELECT group_concat(name, '|') FROM masters"_qs).toString();
        QString shown, caption;
        QStringList writers;
        f.then([&](QDialog&) {
            if (command == u"Fuel_20Click")
                emit fmMasters->Streets->doubleClicked(fmMasters->Streets->currentIndex());
            else if (command == u"Fuel_19Click")
                emit fmFuels->PriemKomPlatGrid->doubleClicked();
            else if (command == u"Fuel_17Click")
                emit fmObjects->DBG_Objects->doubleClicked();
            else {
                SQL->spPlanned.setCurrentRow(0);
                emit fmPlans->DBG_Plans->doubleClicked();
            }
        });
        f.then([&](QDialog& d) {
            caption = d.windowTitle();
            if (QLineEdit* name = inputEdit(d)) {
                shown = name->text();
                if (!name->isReadOnly())
                    writers << u"Edit"_qs;
            }
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->isEnabled() && (b->objectName() == u"BOk" || b->objectName() == u"OKButton"))
                    writers << b->objectName();
            d.reject();
        });
        QVERIFY(vesk::forms::registry().run(command));
        QVERIFY2(!caption.isEmpty(), "no dialog was shown");
        QVERIFY2(writers.isEmpty(), qPrintable(writers.join(u' ')));
        QVERIFY(f.takeMessages().isEmpty());
        if (command == u"Fuel_20Click")
            QCOMPARE(shown, u"Кононов С.П."_qs);
        QCOMPARE(f.scalar(u"SELECT group_concat(name, '|') FROM masters"_qs).toString(), mastersBefore);
    }

    void masterWritesRefusedOrAbandoned_data()
    {
        QTest::addColumn<int>("branch");
        QTest::addColumn<QString>("typed"); // empty: the input box is cancelled
        QTest::addColumn<QStringList>("messages");
        // A name is given here although no box should appear, so the steps that would type it are
        // queued and must stay unused.
        QTest::newRow("no branch") << 0 << u"Иванов"_qs << QStringList{u"Необходимо выбрать филиал!"_qs};
        QTest::newRow("cancelled") << 2 << QString() << QStringList{};
        QTest::newRow("empty name") << 2 << u" "_qs << QStringList{u"Не заполнено Ф.И.О.!"_qs};
        // The name differs from the stored one in case only, and still counts as a repeat.
        QTest::newRow("a name the branch has") << 2 << u"гаврильев н.е."_qs
                                               << QStringList{u"Невозможно добавить повторяющиеся данные"_qs};
    }

    void masterWritesRefusedOrAbandoned()
    {
        QFETCH(int, branch);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(branch);
        const int masters = f.scalar(u"SELECT COUNT(*) FROM masters"_qs).toInt();
        int boxes = 0;
        f.then([&](QDialog&) { f.click(fmMasters->BitBtn1); });
        // With nothing typed no step is queued for the input box, and a dialog without a step is
        // cancelled.
        if (!typed.isEmpty()) {
            f.then([&](QDialog& d) {
                ++boxes;
                f.type(inputEdit(d), typed);
                pressOk(d);
            });
            f.then([&](QDialog& d) {
                ++boxes;
                QCOMPARE(inputEdit(d)->text(), typed); // shown again with what was typed; cancelled
            });
        }
        w->Fuel_20Click();
        QCOMPARE(f.takeMessages(), messages);
        // Two boxes mean the first was refused and shown again, as for " " in branch 2. Zero has
        // two meanings: without a branch no box opened, while in the cancelled row no step was
        // there to count it.
        QCOMPARE(boxes, branch == 0 || typed.isEmpty() ? 0 : 2);
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM masters"_qs).toInt(), masters);
    }

    void masterNamedByAnObjectIsNotDeleted()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        f.then([&](QDialog&) {
            SQL->spMasters.setCurrentRow(0); // "Кононов С.П.", master of objects 1 and 3
            f.seam->answers.push_back(QMessageBox::Yes);
            f.click(fmMasters->BitBtn3);
        });
        w->Fuel_20Click();
        // The question comes first and the refusal after it, hence the last message.
        QCOMPARE(f.takeMessages().last(), u"Нельза удалить данное значение!"_qs);
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM masters WHERE code = 1"_qs).toInt(), 1);
    }

    void roleSwitchesOfTheReferenceForms_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("punkt");
        QTest::addColumn<int>("user");
        // The controls expected to be disabled, as one string separated by spaces. The order
        // matters: it has to follow the table of forms in the test and the names within each form.
        QTest::addColumn<QString>("off");
        const QString limits = u"fmPlans.BitBtn1 fmPlans.BitBtn2 fmPlans.BitBtn3 fmPlans.BitBtn4 fmPlan.BOk"_qs;
        const QString fuels = u"fmFuels.BitBtn1 fmFuels.BitBtn2 fmFuels.BitBtn3 fmFuel.BOk"_qs;
        const QString identity = u"fmObject.storage_type fmObject.ename fmObject.Label1 fmObject.eNum "
                                 "fmObject.Label2 fmObject.Region fmObject.Label3 fmObject.City fmObject.Label4 "
                                 "fmObject.fuel_type fmObject.fuel fmObject.ChActive"_qs;
        // At a branch BitBtn2 of fmObjects stays enabled, and so do the controls of fmObject that
        // are not in `identity`: Master, Ed, volume, their labels and both buttons.
        const QString branch = limits + u" fmObjects.BitBtn1 fmObjects.BitBtn3 "_qs + identity + u' ' + fuels;
        QTest::newRow("fuel, head office") << 0 << 0 << 2 << QString();
        QTest::newRow("administrator, head office") << 1 << 0 << 1 << QString();
        QTest::newRow("fuel, branch") << 0 << 1 << 6 << branch;
        // Same role and user as the head office row above; the punkt alone takes the controls
        // away.
        QTest::newRow("administrator, branch") << 1 << 1 << 1 << branch;
        QTest::newRow("transport, branch") << 2 << 1 << 7 << QString();
        // The viewer's object card keeps its fields enabled and loses BOk, so it can be looked
        // through but not saved. This is also the one row where the masters' buttons are off.
        QTest::newRow("fuel viewer") << 3 << 0 << 4
                                     << limits + u" fmObjects.BitBtn1 fmObjects.BitBtn2 fmObjects.BitBtn3 fmObject.BOk "
                                                 "fmMasters.BitBtn1 fmMasters.BitBtn2 fmMasters.BitBtn3 "_qs
                                            + fuels;
    }

    void roleSwitchesOfTheReferenceForms()
    {
        QFETCH(int, role);
        QFETCH(int, punkt);
        QFETCH(int, user);
        QFETCH(QString, off);
        f.open(role, punkt, user);
        // The forms exist once the main window is open, so their controls are checked without
        // showing a dialog. A control added to a form is covered only when it is listed here.
        const std::pair<QWidget*, QStringList> forms[] = {
            {fmPlans, {u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs, u"BitBtn4"_qs}},
            {fmPlan, {u"BOk"_qs}},
            {fmObjects, {u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs}},
            {fmObject, {u"storage_type"_qs, u"ename"_qs, u"Label1"_qs, u"eNum"_qs, u"Label2"_qs, u"Region"_qs,
                        u"Label3"_qs, u"City"_qs, u"Label4"_qs, u"fuel_type"_qs, u"fuel"_qs, u"ChActive"_qs,
                        u"Master"_qs, u"Label5"_qs, u"Ed"_qs, u"Label6"_qs, u"volume"_qs, u"BOk"_qs, u"BCancel"_qs}},
            {fmMasters, {u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs}},
            {fmFuels, {u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs}},
            {fmFuel, {u"BOk"_qs}},
        };
        QStringList disabled;
        for (const auto& [form, controls] : forms)
            for (const QString& name : controls) {
                QWidget* c = form->findChild<QWidget*>(name);
                // A name that finds no control fails at once; skipped silently, it would pass for
                // an enabled one.
                QVERIFY2(c, qPrintable(name));
                // Qt also reports a control as disabled when a parent widget is, so switching off
                // a whole panel would show up here too.
                if (!c->isEnabled())
                    disabled << form->objectName() + u'.' + name;
            }
        // Comparing the whole string catches a control wrongly left on as well as one wrongly
        // switched off.
        QCOMPARE(disabled.join(u' '), off);
    }

    // A refused write of every reference list says why: the record removed
    // on another workstation, the operator's role taken away meanwhile (the
    // administrator made a viewer), a name the list has.
    void aRefusalNamesItsCause_data()
    {
        QTest::addColumn<QString>("list"); // fuel, master, object, limit, organizations
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("typed"); // the name typed into the card, for a change
        QTest::addColumn<QString>("message");
        const QString viewer = u"UPDATE users SET role = 4 WHERE kod = 1"_qs;
        const QString role = u"Сервер не принял изменения: роль пользователя не позволяет изменять эти данные. "
                             "Войдите в программу под пользователем с правом записи или обратитесь к администратору."_qs;
        struct List {
            const char* name;
            QString removed, typed, gone;
        };
        const List lists[] = {
            {"fuel", u"DELETE FROM fuel WHERE code = 50"_qs, u"Бурый уголь марки Б"_qs, u"Этот вид топлива удалён"_qs},
            {"master", u"DELETE FROM masters WHERE code = 50"_qs, u"Новиков Н.Р."_qs, u"Этот мастер удалён"_qs},
            {"object", u"DELETE FROM storage WHERE code = 50"_qs, u"Склад №2а"_qs, u"Этот объект удалён"_qs},
            {"limit", u"DELETE FROM planned WHERE storage = 50"_qs, QString(), u"Этот лимит удалён"_qs},
        };
        for (const List& l : lists) {
            const QString name = QString::fromLatin1(l.name);
            QTest::addRow("%s, change, removed", l.name)
                << name << false << l.removed << l.typed << l.gone + u" на другом рабочем месте: изменения не сохранены."_qs;
            QTest::addRow("%s, change, no longer a writing role", l.name) << name << false << viewer << l.typed << role;
            QTest::addRow("%s, delete, removed", l.name)
                << name << true << l.removed << QString() << l.gone + u" на другом рабочем месте."_qs;
            QTest::addRow("%s, delete, no longer a writing role", l.name) << name << true << viewer << QString() << role;
        }
        QTest::newRow("fuel, change, a name the kind has")
            << u"fuel"_qs << false << QString() << u"Кангаласский уголь"_qs
            << u"Не удалось сохранить изменения!\nВид топлива с таким наименованием уже есть."_qs;
        QTest::newRow("master, change, a name the branch has")
            << u"master"_qs << false << QString() << u"Кононов С.П."_qs
            << u"Не удалось сохранить изменения!\nМастер с таким Ф.И.О. в филиале уже есть."_qs;
        QTest::newRow("object, change, a name the settlement has for the kind")
            << u"object"_qs << false
            << u"INSERT INTO storage (code, name, num, org, city, type, fuel, ed) "
               "VALUES (51, 'Склад №2а', 'С-106', 1, 2, 2, 1, 1)"_qs
            << u"Склад №2а"_qs
            << u"Не удалось сохранить изменения!\nВ филиале уже есть объект этого вида с таким наименованием в этом "
               "населённом пункте или объект с таким идентификационным кодом."_qs;
        QTest::newRow("organizations, refresh, no longer a writing role")
            << u"organizations"_qs << false << viewer << QString()
            << u"Не удалось обновить список организаций!\n"_qs + role;
    }
    void aRefusalNamesItsCause()
    {
        QFETCH(QString, list);
        QFETCH(bool, deleting);
        QFETCH(QString, meanwhile);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Records of no use elsewhere, of the first branch.
        f.exec(u"INSERT INTO fuel (code, name, fuel_type, ed) VALUES (50, 'Бурый уголь', 1, 1)"_qs);
        f.exec(u"INSERT INTO masters (code, name, org) VALUES (50, 'Новиков Н.Н.', 1)"_qs);
        f.exec(u"INSERT INTO storage (code, name, num, org, city, type, fuel, ed) "
               "VALUES (50, 'Склад №2', 'С-105', 1, 2, 2, 1, 1)"_qs);
        if (list == u"limit")
            f.exec(u"INSERT INTO planned (season, storage, fuel, mes1) VALUES (1, 50, 1, 5)"_qs);
        const auto restore = qScopeGuard([this] {
            f.exec(u"UPDATE users SET role = 1 WHERE kod = 1"_qs);
            f.exec(u"DELETE FROM planned WHERE storage = 50"_qs);
            f.exec(u"DELETE FROM storage_fuel WHERE storage IN (50, 51)"_qs);
            f.exec(u"DELETE FROM storage WHERE code IN (50, 51)"_qs);
            f.exec(u"DELETE FROM masters WHERE code = 50"_qs);
            f.exec(u"DELETE FROM fuel WHERE code = 50"_qs);
        });
        TfmMain* w = f.open(rlAdmin, 0, 1);
        w->Org->setKeyValue(1);
        const auto goTo = [](vesk::StoredProc& l, int code) {
            for (int r = 0; r < l.recordCount(); ++r)
                if (l.value(r, l.fieldIndex(u"code")).toInt() == code)
                    l.setCurrentRow(r);
            QCOMPARE(l.fieldByName(u"code").asInteger(), code);
        };
        QString shownAgain;
        f.then([&](QDialog&) {
            QPushButton* edit = nullptr;
            QPushButton* del = nullptr;
            if (list == u"organizations") {
                f.exec(meanwhile);
                return f.click(fmOrganizations->BitBtn1);
            }
            if (list == u"fuel") {
                goTo(SQL->spFuel, 50);
                edit = fmFuels->BitBtn2, del = fmFuels->BitBtn3;
            } else if (list == u"master") {
                goTo(SQL->spMasters, 50);
                edit = fmMasters->BitBtn2, del = fmMasters->BitBtn3;
            } else if (list == u"object") {
                goTo(SQL->spStorage_obj, 50);
                edit = fmObjects->BitBtn2, del = fmObjects->BitBtn3;
            } else {
                goTo(SQL->spPlanned, 50);
                edit = fmPlans->BitBtn2, del = fmPlans->BitBtn3;
            }
            if (!deleting)
                return f.click(edit);
            f.exec(meanwhile);
            f.seam->answers.push_back(QMessageBox::Yes);
            f.click(del);
        });
        // The card or the input box: the name typed, the record changed meanwhile, OK.
        f.then([&](QDialog& d) {
            if (QLineEdit* name = list == u"master" ? inputEdit(d) : d.findChild<QLineEdit*>(u"ename"_qs))
                f.type(name, typed);
            if (!meanwhile.isEmpty())
                f.exec(meanwhile);
            pressOk(d);
        });
        // Shown again with what was typed; cancelled.
        f.then([&](QDialog& d) {
            if (QLineEdit* name = list == u"master" ? inputEdit(d) : d.findChild<QLineEdit*>(u"ename"_qs))
                shownAgain = name->text();
            d.reject();
        });
        const QMap<QString, void (TfmMain::*)()> commands = {
            {u"fuel"_qs, &TfmMain::Fuel_19Click},   {u"master"_qs, &TfmMain::Fuel_20Click},
            {u"object"_qs, &TfmMain::Fuel_17Click}, {u"limit"_qs, &TfmMain::Fuel_15Click},
            {u"organizations"_qs, &TfmMain::Fuel_27Click}};
        (w->*commands.value(list))();
        QStringList texts = f.takeMessages();
        if (deleting)
            texts.removeFirst(); // the question
        QCOMPARE(texts, QStringList{message});
        if (!deleting && list != u"limit" && list != u"organizations")
            QCOMPARE(shownAgain, typed);
    }

    // Leaves the new branch and the changed name in the catalogue. Qt Test runs slots in the order
    // they are declared, so a case added below this one would find five branches.
    void organizationsListedAndRefreshedFromTheBranches()
    {
        TfmMain* w = f.open(rlAdmin, 0, 1);
        // The menu items are hidden even from the administrator; the case calls the command's
        // handler directly.
        QVERIFY(!w->Fuel_27->isVisible() && !w->Adm_Fuel_27->isVisible());
        // Both changes are made to org alone, before the list opens. It therefore still counts 4
        // organizations until BitBtn1 brings the branches over.
        f.exec(u"INSERT INTO org (code, name, full_name) VALUES (9, 'Горный филиал', 'Горный филиал «Теплоэнерго»')"_qs);
        f.exec(u"UPDATE org SET full_name = 'Северный филиал АО «Теплоэнерго»' WHERE code = 1"_qs);
        QString before, after;
        f.then([&](QDialog& d) {
            QCOMPARE(d.windowTitle(), u"Список организаций"_qs);
            before = fmOrganizations->LEhow->text();
            f.click(fmOrganizations->BitBtn1);
            after = fmOrganizations->LEhow->text();
        });
        w->Fuel_27Click();
        QCOMPARE(before, u"4"_qs);
        // One more, not two: branch 9 is added as ORG-9, while branch 1 updates the ORG-1 already
        // there.
        QCOMPARE(after, u"5"_qs);
        // The refresh brings the new full name and leaves the inn of the existing row filled.
        QCOMPARE(f.scalar(u"SELECT full_name || '/' || inn FROM organizations WHERE organization = 'ORG-1'"_qs)
                     .toString(),
                 u"Северный филиал АО «Теплоэнерго»/1435000024"_qs);
        QCOMPARE(f.scalar(u"SELECT type_organization FROM organizations WHERE organization = 'ORG-9'"_qs).toString(),
                 u"Филиал"_qs);
        QVERIFY(!SQL->spOrganizations.isOpen());
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included below for
// the slots to be found and the program to link.
QTEST_MAIN(TestFuelReference)
#include "test_fuel_reference.moc"
