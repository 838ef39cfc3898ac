// The objects list and card over the demo catalogue: the card's cascades,
// the add, edit and delete with their refusals, the return to the row, the
// column widths and what a branch workstation may change.

#include "FuelFormsFixture.h"
#include "fuel/fmObject.h"
#include "fuel/fmObjects.h"
#include "grid/DataGrid.h"

using vesk::testing::FuelFormsFixture;

class TestObjects : public QObject {
    Q_OBJECT
    FuelFormsFixture f;

    // Reads the field at the row the shared procedure stands on, so it tells where the list's
    // cursor is at the moment of the call.
    static int currentObject() { return SQL->spStorage_obj.fieldByName(u"code").asInteger(); }

    static void goToObject(int code)
    {
        vesk::StoredProc& l = SQL->spStorage_obj;
        for (int r = 0; r < l.recordCount(); ++r)
            if (l.value(r, l.fieldIndex(u"code")).toInt() == code)
                l.setCurrentRow(r);
        // If no row has the code, the cursor has not moved and this comparison fails the test. It
        // leaves the helper only; the calling handler goes on.
        QCOMPARE(currentObject(), code);
    }

    // Chooses an entry of a lookup as the operator does (its click runs).
    static void choose(vesk::ui::LookupList* l, int key)
    {
        // The signal below carries a row number and not a key, so the key is first turned into its
        // row. With codes 3, 1, 2 in rows 0 to 2, key 3 is sent as 0.
        const int column = l->listSource()->fieldColumn(u"code");
        for (int row = 0; row < l->listSource()->rowCount(); ++row)
            if (l->listSource()->data(l->listSource()->index(row, column), Qt::EditRole).toInt() == key) {
                Q_EMIT l->activated(row);
                return;
            }
        // Reached when no row matched. The test is marked failed, but only this helper returns, so
        // the caller still runs its next steps.
        QFAIL("no such entry");
    }

    // Writes the chosen keys in a fixed order: storage_type, Region, City, fuel_type, fuel, Ed,
    // Master. A lookup with nothing chosen gives "-", which keeps it apart from an entry whose key
    // is 0.
    static QString keys(TfmObject& c)
    {
        auto k = [](vesk::ui::LookupList* l) { return l->keyValue().isNull() ? u"-"_qs : l->keyValue().toString(); };
        return QStringList{k(c.storage_type), k(c.Region), k(c.City), k(c.fuel_type), k(c.fuel), k(c.Ed),
                           k(c.Master)}
            .join(u' ');
    }

    // Returns one object as a single string, so a test can compare the whole row at once. The
    // condition goes into the query as it stands and should pick one row. In SQL a NULL operand
    // makes the whole concatenation NULL, hence the COALESCE on master, which may be empty.
    QString objectOnServer(const QString& where)
    {
        return f.scalar(u"SELECT name || '|' || num || '|' || type || '|' || city || '|' || fuel || '|' || ed || '|' "
                        "|| COALESCE(master, '-') || '|' || zone || '|' || active FROM storage WHERE "_qs
                        + where)
            .toString();
    }

private Q_SLOTS:
    // Runs once before all the tests, so the data they leave behind is seen by those that follow.
    void initTestCase() { f.startCatalogue(); }
    void cleanupTestCase() { f.stopCatalogue(); }
    // Qt calls this after every test function and after every data row, also when the test has
    // failed.
    void cleanup()
    {
        f.close();
        // Codes up to 6 belong to the catalogue and stay. The fuel rows go before the objects they
        // refer to.
        f.exec(u"DELETE FROM storage_fuel WHERE storage > 6"_qs);
        f.exec(u"DELETE FROM storage WHERE code > 6"_qs);
    }

    void listOfTheMainWindowsBranchWithCountAndWidths()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QString count, countOther;
        int regionWidth = 0, fuelWidth = 0, client = 0, fixed = 0;
        f.then([&](QDialog&) {
            count = fmObjects->LEhow->text();
            fmObjects->resize(1300, 600);
            client = fmObjects->DBG_Objects->clientWidth();
            regionWidth = fmObjects->DBG_Objects->columnWidth(0);
            fuelWidth = fmObjects->DBG_Objects->columnWidth(5);
            // The fixed columns: their designed 80 px, or what their titles need.
            for (int c : {2, 4, 6, 7}) {
                QVERIFY(fmObjects->DBG_Objects->columnWidth(c) >= 80);
                fixed += fmObjects->DBG_Objects->columnWidth(c);
            }
            fmObjects->org->setKeyValue(2);
            fmObjects->orgClick();
            countOther = fmObjects->LEhow->text();
        });
        w->Fuel_17Click();
        QCOMPARE(count, u"4"_qs);
        QCOMPARE(countOther, u"1"_qs);
        QCOMPARE(regionWidth, (client - 38 - 170 - fixed) / 3);
        QCOMPARE(fuelWidth, 170);
        QVERIFY(!SQL->spStorage_obj.isOpen() && !SQL->SpOrg.isOpen() && !SQL->spRegions.isOpen());
    }

    // Region, settlement and name share the room the window leaves: worked
    // out once the list is shown (its grid laid out) and again on a resize,
    // never narrower than the longest text each holds.
    void sharedColumnsShowTheirLongestTextAfterTheShowAndAResize()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        struct Seen {
            int width, longest;
        };
        std::vector<std::vector<Seen>> seen; // per moment: region, city, name
        f.then([&](QDialog&) {
            vesk::DataGrid* grid = fmObjects->DBG_Objects;
            const vesk::StoredProc& list = SQL->spStorage_obj;
            const QFontMetrics fm(grid->font());
            auto look = [&] {
                std::vector<Seen> now;
                for (const QString& field : {u"region"_qs, u"city"_qs, u"name"_qs}) {
                    int longest = 0;
                    for (int r = 0; r < list.recordCount(); ++r)
                        longest = std::max(longest, fm.horizontalAdvance(
                                                        list.value(r, list.fieldIndex(field)).toString()));
                    now.push_back({grid->columnWidth(grid->columnOfField(field)), longest});
                }
                seen.push_back(now);
            };
            look();
            fmObjects->resize(700, 500);
            look();
            fmObjects->resize(1600, 700);
            look();
        });
        w->Fuel_17Click();
        QCOMPARE(seen.size(), size_t(3));
        for (size_t m = 0; m < seen.size(); ++m)
            for (size_t c = 0; c < 3; ++c) {
                QVERIFY(seen[m][c].longest > 0);
                QVERIFY2(seen[m][c].width >= seen[m][c].longest,
                         qPrintable(u"moment %1 column %2: %3 px for text of %4 px"_qs.arg(m).arg(c).arg(
                             seen[m][c].width).arg(seen[m][c].longest)));
            }
        // Wider window, wider shares.
        QVERIFY(seen[2][2].width > seen[1][2].width);
    }

    void addPresetsTheCascadesAndLandsOnTheNewObject()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QString preset, caption, volume, count;
        bool active = false;
        int current = 0;
        // The click returns when the card has closed, so the two reads after it show the list with
        // the new object in it.
        f.then([&](QDialog&) {
            f.click(fmObjects->BitBtn1);
            current = currentObject();
            count = fmObjects->LEhow->text();
        });
        f.then([&](QDialog& d) {
            auto& c = static_cast<TfmObject&>(d);
            caption = c.windowTitle();
            // Taken before any choice, so it holds what the card filled in by itself.
            preset = keys(c);
            active = c.ChActive->isChecked();
            volume = c.volume->text();
            choose(c.City, 2);
            // No fuel is picked by hand. The change of kind has to move the fuel on to 3, which
            // the row read from the server confirms.
            choose(c.fuel_type, 2);
            choose(c.Master, 2);
            f.type(c.ename, u"Котельная №5"_qs);
            f.type(c.eNum, u"К-105"_qs);
            f.type(c.volume, u"12,5"_qs);
            f.click(c.BOk);
        });
        w->Fuel_17Click();
        QCOMPARE(caption, u"Добавление нового объекта"_qs);
        // Kind 1, region 1 and its first settlement (by name: "Верхний" 1), fuel kind 1 and
        // its first fuel (by name: "Кангаласский уголь" 1) with that fuel's unit, no master.
        QCOMPARE(preset, u"1 1 1 1 1 1 0"_qs);
        QVERIFY(active);
        QCOMPARE(volume, u"0"_qs);
        // The server gives out the code, so the new object is looked up by its name.
        const int added = f.scalar(u"SELECT code FROM storage WHERE name = 'Котельная №5'"_qs).toInt();
        QVERIFY(added > 6);
        QCOMPARE(current, added);
        QCOMPARE(count, u"5"_qs);
        QCOMPARE(objectOnServer(u"code = %1"_qs.arg(added)), u"Котельная №5|К-105|1|2|3|1|2|12.5|1"_qs);
        // The add also has to write one storage_fuel row for the fuel chosen.
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM storage_fuel WHERE storage = %1 AND fuel = 3"_qs.arg(added)).toInt(),
                 1);
        QVERIFY(f.takeMessages().isEmpty());
    }

    void refusedAddKeepsTheCardAndTheListOnItsFirstRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("message");
        // A name of blanks only counts as empty.
        QTest::newRow("empty name") << u" "_qs << u"К-900"_qs << u"Не заполнено наименование!"_qs;
        // Object 1 has the same kind, settlement and name but for the capital letter, so the
        // comparison must ignore case in Cyrillic too.
        QTest::newRow("same kind, settlement and name") << u"котельная №1"_qs << u"К-900"_qs
                                                        << u"Невозможно добавить повторяющиеся данные"_qs;
        // The name is free here; the number alone, held by object 2, causes the refusal.
        QTest::newRow("same identification code") << u"Котельная №9"_qs << u"К-102"_qs
                                                  << u"Невозможно добавить повторяющиеся данные"_qs;
    }

    void refusedAddKeepsTheCardAndTheListOnItsFirstRow()
    {
        QFETCH(QString, name);
        QFETCH(QString, num);
        QFETCH(QString, message);
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QString nameAgain, numAgain;
        int row = -1;
        f.then([&](QDialog&) {
            // A row other than the first is chosen before the add, so that a list queried again
            // would show by its cursor having moved.
            SQL->spStorage_obj.setCurrentRow(2);
            f.click(fmObjects->BitBtn1);
            row = SQL->spStorage_obj.currentRow();
        });
        f.then([&](QDialog& d) {
            auto& c = static_cast<TfmObject&>(d);
            f.type(c.ename, name);
            f.type(c.eNum, num);
            f.click(c.BOk);
        });
        // Runs when the card comes up a second time after the refusal. Had the card closed
        // instead, both strings would stay empty and the comparisons below would fail.
        f.then([&](QDialog& d) {
            auto& c = static_cast<TfmObject&>(d);
            nameAgain = c.ename->text();
            numAgain = c.eNum->text();
        });
        w->Fuel_17Click();
        QCOMPARE(f.takeMessages(), QStringList{message});
        QCOMPARE(nameAgain, name);
        QCOMPARE(numAgain, num);
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM storage"_qs).toInt(), 6);
        QCOMPARE(row, 2); // cancelled after the refusal: no requery, the list stays
    }

    void editLoadsTheRowAndTheCascadesFollowTheChoices()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QString loaded, otherKind, ownKindAgain, regionAgain;
        bool active = true;
        int current = 0;
        f.then([&](QDialog&) {
            goToObject(2);
            // The double click on the grid has to open the same card as the edit button.
            emit fmObjects->DBG_Objects->doubleClicked();
            current = currentObject();
        });
        f.then([&](QDialog& d) {
            auto& c = static_cast<TfmObject&>(d);
            QCOMPARE(c.windowTitle(), u"Редактирование объекта"_qs);
            QCOMPARE(c.ename->text(), u"Котельная №2"_qs);
            QCOMPARE(c.eNum->text(), u"К-102"_qs);
            QCOMPARE(c.volume->text(), u"10"_qs);
            active = c.ChActive->isChecked();
            loaded = keys(c);
            choose(c.fuel_type, 2);
            otherKind = keys(c);
            choose(c.fuel_type, 1);
            ownKindAgain = keys(c);
            // The region does not change, yet choosing it runs the cascade and moves the
            // settlement from 2 to 1. That is why the server row below ends up with city 1.
            choose(c.Region, 1);
            regionAgain = keys(c);
            f.type(c.volume, u"7,25"_qs);
            f.click(c.BOk);
        });
        w->Fuel_17Click();
        QVERIFY(active);
        // storage_type region city fuel_type fuel Ed Master
        QCOMPARE(loaded, u"1 1 2 1 2 1 2"_qs);
        QCOMPARE(otherKind, u"1 1 2 2 3 1 2"_qs);    // the first fuel of the other kind; the unit stays
        QCOMPARE(ownKindAgain, u"1 1 2 1 2 1 2"_qs); // the object's own fuel back
        QCOMPARE(regionAgain, u"1 1 1 1 2 1 2"_qs);  // its own region again: the first settlement
        QCOMPARE(current, 2);
        QCOMPARE(objectOnServer(u"code = 2"_qs), u"Котельная №2|К-102|1|1|2|1|2|7.25|1"_qs);
        // Puts back the settlement and zone; cleanup does not touch codes up to 6.
        f.exec(u"UPDATE storage SET city = 2, zone = 10 WHERE code = 2"_qs);
    }

    void cancelledEditSendsNothingAndReturnsToTheObject()
    {
        // Done before the list opens, so that the row it loads already carries the new state.
        f.exec(u"UPDATE storage SET active = 0 WHERE code = 3"_qs);
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        // Starts as the opposite of what is expected, so the check fails if the card's handler did
        // not run.
        bool active = true;
        int current = 0;
        f.then([&](QDialog&) {
            goToObject(3);
            f.click(fmObjects->BitBtn2);
            current = currentObject();
        });
        f.then([&](QDialog& d) {
            auto& c = static_cast<TfmObject&>(d);
            active = c.ChActive->isChecked();
            f.type(c.ename, u"Другое имя"_qs);
            f.click(c.BCancel);
        });
        w->Fuel_17Click();
        QVERIFY(!active); // "Нет" loads the card unticked
        QCOMPARE(current, 3);
        QCOMPARE(f.scalar(u"SELECT name FROM storage WHERE code = 3"_qs).toString(), u"Газовая котельная"_qs);
        f.exec(u"UPDATE storage SET active = 1 WHERE code = 3"_qs);
    }

    void deleteAsksWithTheCodeAndKeepsAnObjectInUse()
    {
        // Nothing refers to this object, so it can be deleted. It brings the branch from 4 objects
        // to 5.
        f.exec(u"INSERT INTO storage (code, name, num, org, city, type, fuel, ed) "
               "VALUES (7, 'Склад №2', 'С-105', 1, 2, 2, 1, 1)"_qs);
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        auto deleteObject = [&](int code, QMessageBox::StandardButton answer) {
            QString count;
            f.then([&, code, answer](QDialog&) {
                goToObject(code);
                // The question is asked during the click, so the answer has to be waiting
                // beforehand.
                f.seam->answers.push_back(answer);
                f.click(fmObjects->BitBtn3);
                count = fmObjects->LEhow->text();
            });
            w->Fuel_17Click();
            return count;
        };
        QCOMPARE(deleteObject(7, QMessageBox::No), u"5"_qs);
        QCOMPARE(f.takeMessages(), QStringList{u"Вы действительно хотите удалить объект: Склад №2 (С-105)?"_qs});
        QCOMPARE(deleteObject(1, QMessageBox::Yes), u"5"_qs);
        // Entry 0 is the question and entry 1 the refusal. value() gives an empty string if the
        // refusal is absent, which fails the comparison without a crash.
        QCOMPARE(f.takeMessages().value(1), u"Нельза удалить данное значение!"_qs);
        QCOMPARE(deleteObject(7, QMessageBox::Yes), u"4"_qs);
        QCOMPARE(f.takeMessages().size(), 1);
        // Object 1 is still there and object 7 is gone, which makes one.
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM storage WHERE code IN (1, 7)"_qs).toInt(), 1);
    }

    void noBranchStopsEveryAction()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(0);
        f.then([&](QDialog&) {
            f.click(fmObjects->BitBtn1);
            f.click(fmObjects->BitBtn2);
            f.click(fmObjects->BitBtn3);
        });
        w->Fuel_17Click();
        QCOMPARE(f.takeMessages(), QStringList(3, u"Необходимо выбрать филиал!"_qs));
        // Only the list was shown: the add and edit stopped before opening a card.
        QCOMPARE(f.seam->shown, std::vector<QString>{u"fmObjects"_qs});
    }

    void branchWorkstationChangesOnlyMasterUnitAndDeadZone()
    {
        TfmMain* w = f.open(rlAdmin, 1, 1);
        // The branch is already chosen when the window opens; the test does not set it.
        QVERIFY(w->Org->keyValue().toInt() == 1);
        bool addOn = true, nameOn = true, volumeOn = false;
        f.then([&](QDialog&) {
            addOn = fmObjects->BitBtn1->isEnabled();
            goToObject(1);
            f.click(fmObjects->BitBtn2);
        });
        f.then([&](QDialog& d) {
            auto& c = static_cast<TfmObject&>(d);
            nameOn = c.ename->isEnabled();
            volumeOn = c.volume->isEnabled() && c.Master->isEnabled() && c.Ed->isEnabled();
            QCOMPARE(QApplication::focusWidget(), c.volume);
            choose(c.Master, 2);
            f.type(c.volume, u"30"_qs);
            // What a disabled edit holds is still sent; the server keeps the identity anyway.
            c.ename->setText(u"Переименована"_qs);
            f.click(c.BOk);
        });
        w->Fuel_17Click();
        QVERIFY(!addOn && !nameOn && volumeOn);
        // The new master and zone were stored, while the name stayed as it was in spite of the
        // text sent.
        QCOMPARE(objectOnServer(u"code = 1"_qs), u"Котельная №1|К-101|1|1|1|1|2|30.0|1"_qs);
        f.exec(u"UPDATE storage SET master = 1, zone = 20 WHERE code = 1"_qs);
    }

    void serverRulesOfTheObjectWrite_data()
    {
        QTest::addColumn<QString>("vid");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("punkt");
        QTest::addColumn<int>("city"); // 0: Null
        QTest::addColumn<int>("fuel");
        QTest::addColumn<int>("master");
        QTest::addColumn<int>("result"); // -1 refused, 1 accepted
        // Each refused add differs from the accepted one in a single value, so the refusal can be
        // put down to that value.
        QTest::newRow("add without a settlement") << "i" << 0 << 0 << 0 << 1 << 0 << -1;
        // Fuel 3 is of kind 2, while the call passes @fuel_type 1.
        QTest::newRow("add with a fuel of another kind") << "i" << 0 << 0 << 1 << 3 << 0 << -1;
        QTest::newRow("add with another branch's master") << "i" << 0 << 0 << 1 << 1 << 3 << -1;
        QTest::newRow("add from a branch workstation") << "i" << 0 << 1 << 1 << 1 << 0 << -1;
        QTest::newRow("add") << "i" << 0 << 0 << 1 << 1 << 0 << 1;
        QTest::newRow("change of an object not there") << "u" << 99 << 0 << 1 << 1 << 0 << -1;
        QTest::newRow("branch changes another branch's object") << "u" << 5 << 1 << 3 << 1 << 0 << -1;
        QTest::newRow("delete from a branch workstation") << "d" << 4 << 1 << 0 << 0 << 0 << -1;
    }

    void serverRulesOfTheObjectWrite()
    {
        QFETCH(QString, vid);
        QFETCH(int, code);
        QFETCH(int, punkt);
        QFETCH(int, city);
        QFETCH(int, fuel);
        QFETCH(int, master);
        QFETCH(int, result);
        // COALESCE keeps objects without a master in the snapshot: their text would otherwise be
        // NULL, and group_concat leaves NULLs out.
        const QString snapshot = f.scalar(u"SELECT group_concat(code || name || zone || COALESCE(master, ''), ',') "
                                          "FROM storage"_qs)
                                     .toString();
        // Calls the procedure directly, past the checks of the forms, so the refusals come from
        // the server itself. The zone goes as text with a decimal comma and is stored as 3.5.
        const int rv = vesk::forms::execWrite(
            SQL->spUp_storage,
            {{u"@code", code}, {u"@name", u"Котельная №8"_qs}, {u"@num", u"К-108"_qs}, {u"@type", 1},
             {u"@org", 1}, {u"@city", city ? QVariant(city) : QVariant()}, {u"@fuel_type", 1}, {u"@fuel", fuel},
             {u"@punkt", punkt}, {u"@active", 1}, {u"@zone", u"3,5"_qs}, {u"@code_ed", 1}, {u"@vid", vid},
             {u"@master", master}});
        if (result < 0) {
            QCOMPARE(rv, -1);
            QCOMPARE(f.scalar(u"SELECT group_concat(code || name || zone || COALESCE(master, ''), ',') "
                              "FROM storage"_qs)
                         .toString(),
                     snapshot);
        } else {
            // An accepted add returns the code of the new object. Its master 0 is stored as NULL,
            // which reads back as "-".
            QVERIFY(rv > 6);
            QCOMPARE(objectOnServer(u"code = %1"_qs.arg(rv)), u"Котельная №8|К-108|1|1|1|1|-|3.5|1"_qs);
        }
    }
};

// The class is declared in this source file, so the moc output is included below to get its
// meta-object linked in.
QTEST_MAIN(TestObjects)
#include "test_objects.moc"
