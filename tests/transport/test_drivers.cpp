// "Водители" over the demo catalogue: a branch's drivers, the card with its
// sixteen category boxes read and written through one table, the refusals
// (no name, no licence, a birth date to come, a licence the branch has, a
// driver whom waybills name), the branch guard and the viewer's switches.

#include "RegisterFixture.h"
#include "grid/DataGrid.h"
#include "transport/fmDriver.h"
#include "transport/fmDrivers.h"
#include "ui/LookupList.h"

using vesk::testing::RegisterFixture;

namespace {
// Object names of the category check boxes on the card. The order pairs with kColumns index by
// index, so a change here needs the same change there. It is also the order in which ticked()
// reports.
const QStringList kBoxes = {u"A"_qs,  u"A1"_qs, u"B"_qs,  u"B1"_qs,  u"BE"_qs, u"C"_qs,  u"C1"_qs, u"CE"_qs,
                            u"C1E"_qs, u"D"_qs, u"D1"_qs, u"DE"_qs, u"D1E"_qs, u"M"_qs, u"Tm"_qs, u"Tb"_qs};
// Column names in the driver table, parallel to kBoxes. The first entry is where the two differ:
// box "A" is kept in column "catA", while the other fifteen names agree.
const QStringList kColumns = {u"catA"_qs, u"A1"_qs, u"B"_qs,  u"B1"_qs,  u"BE"_qs, u"C"_qs,  u"C1"_qs, u"CE"_qs,
                              u"C1E"_qs,  u"D"_qs,  u"D1"_qs, u"DE"_qs, u"D1E"_qs, u"M"_qs, u"Tm"_qs, u"Tb"_qs};
} // namespace

class TestDrivers : public QObject, RegisterFixture {
    Q_OBJECT

    static TfmDriver& card() { return *fmDriver; }
    // The dataset behind the list form. Its current row is the driver that the edit and delete
    // buttons act on, so moving it here selects a driver for the form.
    static vesk::StoredProc& list() { return SQL->spTDrivers; }

    // The boxes now checked on the card, in kBoxes order rather than the order of ticking.
    // Expected lists are compared as sequences and must keep that order.
    static QStringList ticked()
    {
        QStringList names;
        for (const QString& name : kBoxes)
            if (card().findChild<QCheckBox*>(name)->isChecked())
                names << name;
        return names;
    }
    // The categories the server keeps for a driver, by column name.
    QStringList heldOnServer(const QString& fio)
    {
        // Reads the columns one by one, since the name is put into the statement text. A value
        // other than 1 counts as not held. The result follows kColumns, ready to compare with a
        // list mapped from kBoxes.
        QStringList held;
        for (const QString& column : kColumns)
            if (scalar(u"SELECT %1 FROM driver WHERE fio = '%2'"_qs.arg(column, fio)).toInt() == 1)
                held << column;
        return held;
    }
    // Makes the named driver current. The scan doesn't stop at a match, so with two equal names
    // the last one wins. The closing comparison fails the test if the name is not listed, but it
    // returns from this helper alone and the caller runs on.
    static void goTo(const QString& fio)
    {
        for (int r = 0; r < list().recordCount(); ++r)
            if (list().value(r, list().fieldIndex(u"fio")).toString() == fio)
                list().setCurrentRow(r);
        QCOMPARE(list().fieldByName(u"fio").asString(), fio);
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also after a failure, so the
    // forms and SQL are gone before the next start() creates new ones.
    void cleanup() { stop(); }

    void listsTheBranchsDriversWithTheirCategories()
    {
        // The last argument puts the main window's branch selector on 2, with the workstation left
        // at 0. The driver form is expected to open on that same branch.
        start(rlAdmin, 0, 1, 2);
        script({[this](QDialog&) {
            QCOMPARE(fmDrivers->org->keyValue().toInt(), 2);
            QCOMPARE(fmDrivers->LEhow->text(), u"3"_qs);
            goTo(u"Семёнов Илья Романович"_qs);
            QCOMPARE(list().fieldByName(u"Category").asString(), u"B, C, C1, CE, C1E"_qs);
            QCOMPARE(list().fieldByName(u"region").asString(), u"Южный район"_qs);
            // Setting the key is followed by the click signal, as when an operator picks a branch.
            // The count falling from 3 to 1 shows that the list was read again for branch 3.
            fmDrivers->org->setKeyValue(3);
            emit fmDrivers->org->click();
            QCOMPARE(fmDrivers->LEhow->text(), u"1"_qs);
        }});
        fmMain->TS_12Click();
        // Closing the form must also close the driver list and the branch lookup it opened.
        QVERIFY(!list().isOpen() && !SQL->SpOrg.isOpen());
    }

    void categoriesRoundTrip_data()
    {
        // The rows list their boxes in kBoxes order, because the reopened card is compared with
        // them through ticked(). The "none" row covers a driver saved without a category.
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("B, C and CE") << QStringList{u"B"_qs, u"C"_qs, u"CE"_qs};
        QTest::newRow("A only") << QStringList{u"A"_qs};
        QTest::newRow("none") << QStringList{};
        QTest::newRow("every category") << kBoxes;
        QTest::newRow("the last row") << QStringList{u"C1E"_qs, u"D1E"_qs, u"Tm"_qs, u"Tb"_qs};
    }
    // Adds a driver with the given boxes, reopens the card to see them ticked again, then reads
    // the columns from the server. The handlers are taken in order of showing: the list, the card
    // for adding, the card for editing.
    void categoriesRoundTrip()
    {
        QFETCH(QStringList, boxes);
        start(rlAdmin, 0, 1, 1);
        // Translates box names to column names by position: "A" at index 0 becomes "catA", while
        // B, C and CE map to themselves.
        QStringList columns;
        for (const QString& b : boxes)
            columns << kColumns[kBoxes.indexOf(b)];
        script({[this](QDialog&) {
                    // This click shows the card from within the list's handler, so the second
                    // handler runs before the click returns. The lines after it see the list as it
                    // stands once the card has closed.
                    fmDrivers->BitBtn1->click();
                    // The list stands on the new driver; editing it ticks what was written.
                    QCOMPARE(list().fieldByName(u"fio").asString(), u"Тестов Тест Тестович"_qs);
                    fmDrivers->BitBtn2->click();
                },
                [&](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Добавление нового водителя"_qs);
                    // The card is one form object used for adding and editing alike, so a new
                    // driver must start with no ticks and today's date, whatever it held before.
                    QVERIFY(ticked().isEmpty());
                    QCOMPARE(card().Birth->date(), QDate::currentDate());
                    card().fio->setText(u"Тестов Тест Тестович"_qs);
                    card().Birth->setDate(QDate(1990, 5, 17));
                    card().prava->setText(u"14 20 000001"_qs);
                    card().data->setDate(QDate(2020, 1, 9));
                    for (const QString& b : boxes)
                        card().findChild<QCheckBox*>(b)->setChecked(true);
                    card().BOk->click();
                },
                [&](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Редактирование водителя"_qs);
                    QCOMPARE(ticked(), boxes);
                    QCOMPARE(card().Birth->date(), QDate(1990, 5, 17));
                    QCOMPARE(card().data->date(), QDate(2020, 1, 9));
                    QCOMPARE(card().prava->text(), u"14 20 000001"_qs);
                    // Leaving the second card by reject writes nothing, so the values read from
                    // the server below come from the add alone.
                    d.reject();
                }});
        fmMain->TS_12Click();
        // An empty queue proves that both cards were shown. Without this, a card that did not open
        // would leave its checks unrun and unnoticed.
        QVERIFY(shows_.empty());
        QCOMPARE(heldOnServer(u"Тестов Тест Тестович"_qs), columns);
        // Joins branch, both dates and operator into one text. In SQL a NULL part makes the whole
        // result NULL, so a field left unwritten also fails the comparison. Dates are kept with a
        // midnight time.
        QCOMPARE(scalar(u"SELECT code_org || '|' || birth || '|' || data || '|' || user FROM driver "
                        "WHERE fio = 'Тестов Тест Тестович'"_qs)
                     .toString(),
                 u"1|1990-05-17 00:00:00|2020-01-09 00:00:00|1"_qs);
    }

    // Three refusals leave the card open for correction. The licence already in use is reported
    // after the card has been accepted, and the third handler expects the card shown again with
    // the same entries.
    void refusalsKeepTheCardWithWhatWasTyped()
    {
        start(rlAdmin, 0, 1, 1);
        const int drivers = scalar(u"SELECT COUNT(*) FROM driver"_qs).toInt();
        script({[this](QDialog&) { fmDrivers->BitBtn1->click(); },
                [this](QDialog& d) {
                    card().BOk->click();
                    card().fio->setText(u"Новиков Н.Н."_qs);
                    card().BOk->click();
                    card().prava->setText(u"14 07 123456"_qs); // Николаев's licence
                    // Two faults at once: a birth date of tomorrow and a licence already held in
                    // the branch. The expected messages name the date first, so the date is
                    // checked before the licence. Tomorrow is worked out from today to stay in the
                    // future.
                    card().Birth->setDate(QDate::currentDate().addDays(1));
                    card().findChild<QCheckBox*>(u"B"_qs)->setChecked(true);
                    card().BOk->click();
                    QVERIFY(d.isVisible());
                    card().Birth->setDate(QDate(1980, 1, 1));
                    card().BOk->click();
                },
                [this](QDialog& d) {
                    QCOMPARE(card().fio->text(), u"Новиков Н.Н."_qs);
                    QCOMPARE(card().prava->text(), u"14 07 123456"_qs);
                    QCOMPARE(ticked(), QStringList{u"B"_qs});
                    d.reject();
                }});
        fmMain->TS_12Click();
        QCOMPARE(takeMessages(), (QStringList{u"Необходимо ввести Ф.И.О. водителя!"_qs,
                                              u"Необходимо ввести номер водительского удостоверения!"_qs,
                                              u"Дата рождения не может быть позже текущей даты!"_qs,
                                              u"Водитель с таким водительским удостоверением в филиале уже есть!"_qs}));
        // The count taken before the attempts must be unchanged: no refused card may leave a row
        // behind.
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM driver"_qs).toInt(), drivers);
    }

    // Three deletes: confirmed but refused, declined, confirmed and done. The answer is set anew
    // before each click. The count stays at 6 after the No and drops to 5 after the last Yes.
    void deleteAsksAndKeepsADriverWhomWaybillsName()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
            goTo(u"Николаев Пётр Сергеевич"_qs);
            seam_->answers = {QMessageBox::Yes};
            fmDrivers->BitBtn3->click();
            // After the refusal the list must still stand on the same driver.
            QCOMPARE(list().fieldByName(u"fio").asString(), u"Николаев Пётр Сергеевич"_qs);
            goTo(u"Кузьмин Виктор Павлович"_qs);
            seam_->answers = {QMessageBox::No};
            fmDrivers->BitBtn3->click();
            QCOMPARE(fmDrivers->LEhow->text(), u"6"_qs);
            seam_->answers = {QMessageBox::Yes};
            fmDrivers->BitBtn3->click();
            QCOMPARE(fmDrivers->LEhow->text(), u"5"_qs);
        }});
        fmMain->TS_12Click();
        QCOMPARE(takeMessages(), (QStringList{u"Вы действительно хотите удалить водителя: Николаев Пётр Сергеевич?"_qs,
                                              u"Нельзя удалить этого водителя, т.к. он указан в путевых листах!"_qs,
                                              u"Вы действительно хотите удалить водителя: Кузьмин Виктор Павлович?"_qs,
                                              u"Вы действительно хотите удалить водителя: Кузьмин Виктор Павлович?"_qs}));
        // The delete sends the dates as date values and no workstation.
        QCOMPARE(SQL->spUp_tDrivers.paramByName(u"@birth").value().typeId(), QMetaType::QDateTime);
        // The parameters keep the values of the last call, here the confirmed delete of the second
        // driver, so they can be read after the form has closed.
        QCOMPARE(SQL->spUp_tDrivers.paramByName(u"@punkt").value().toInt(), 0);
        // Of the two codes one row must be left, matching one refused and one completed delete.
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM driver WHERE code IN (1, 9)"_qs).toInt(), 1);
    }

    // A refused change or delete says why: the driver removed on another
    // workstation, the operator's role taken away meanwhile, the driver named
    // by waybills.
    void aRefusalNamesItsCause_data()
    {
        refusalTable(9, u"DELETE FROM driver WHERE code = 9"_qs, // Кузьмин, in no waybill
                     u"Этот водитель удалён на другом рабочем месте: изменения не сохранены."_qs,
                     u"Этот водитель удалён на другом рабочем месте."_qs);
        QTest::newRow("delete, in waybills") << true << 1 << QString()
                                             << u"Нельзя удалить этого водителя, т.к. он указан в путевых листах!"_qs;
    }
    void aRefusalNamesItsCause()
    {
        start(rlAdmin, 0, 1, 1);
        provokeRefusal(
            {.row = [](int row) { goToCode(list(), row); },
             .edit = fmDrivers->BitBtn2,
             .del = fmDrivers->BitBtn3,
             .change = [](QDialog&) { card().fio->setText(u"Переименов П.П."_qs); },
             .accept = [](QDialog&) { card().BOk->click(); },
             .kept = [](QDialog&) { QCOMPARE(card().fio->text(), u"Переименов П.П."_qs); }},
            [] { fmMain->TS_12Click(); });
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM driver WHERE fio = 'Переименов П.П.' OR code = 1"_qs).toInt(), 1);
    }

    void noBranchStopsEveryWrite()
    {
        // A selector on 0 means no branch is chosen. One handler is scripted, for the list, so a
        // card opening in spite of the guard would fail the test as an unexpected dialog.
        start(rlAdmin, 0, 1, 0);
        script({[this](QDialog&) {
            fmDrivers->BitBtn1->click();
            fmDrivers->BitBtn2->click();
            fmDrivers->BitBtn3->click();
        }});
        fmMain->TS_12Click();
        QCOMPARE(takeMessages(), QStringList(3, u"Необходимо выбрать филиал!"_qs));
    }

    void transportViewerOnlyLooks_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("punkt");
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("writes");
        // The enum values are cast because Qt Test requires the type streamed into a row to match
        // the column's declared type, here int.
        QTest::newRow("administrator, branch") << int(rlAdmin) << 1 << 1 << true;
        QTest::newRow("transport, branch") << int(rlTransport) << 1 << 7 << true;
        QTest::newRow("transport viewer") << int(rlTransportView) << 0 << 5 << false;
    }
    void transportViewerOnlyLooks()
    {
        QFETCH(int, role);
        QFETCH(int, punkt);
        QFETCH(int, user);
        QFETCH(bool, writes);
        start(role, punkt, user, 1);
        // No dialog is opened: the operator's role is set before the forms are created, and the
        // buttons are read as start() leaves them. The card's own OK button is checked along with
        // the three of the list.
        for (QPushButton* b : {fmDrivers->BitBtn1, fmDrivers->BitBtn2, fmDrivers->BitBtn3, fmDriver->BOk})
            QCOMPARE(b->isEnabled(), writes);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
QTEST_MAIN(TestDrivers)
#include "test_drivers.moc"
