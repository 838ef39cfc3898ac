// "Стоимость транспорта" over the demo catalogue: the journal of the
// current vehicle with the server's three total rows (checked against sums
// worked out here), the journal following the vehicle list by keyboard, the
// card's live current cost as a table (type 1 subtracts, the others add),
// the amount that can be emptied and take a minus, a new change defaulting
// to the vehicle selected above and the journal showing the vehicle it was
// booked on, total rows refused for edit and delete, "Выход", and the
// viewer's switches.

#include "RegisterFixture.h"
#include "ScopedTimeZone.h"
#include "forms/FormHelpers.h"
#include "grid/DataGrid.h"
#include "transport/fmTWorth.h"
#include "transport/fmTWorths.h"
#include "ui/LookupList.h"

#include <QTableView>

using vesk::testing::RegisterFixture;

namespace {
// One journal row as the test reads it: type text and amount.
struct Row {
    QString type;
    double value;
    // qFuzzyCompare works relative to its arguments, so a 0 would match only an exact 0. Adding 1
    // to both sides gives totals near zero a tolerance too, while at 3190000 the allowed
    // difference is about 0.000003.
    bool operator==(const Row& o) const { return type == o.type && qFuzzyCompare(value + 1, o.value + 1); }
};
QDebug operator<<(QDebug d, const Row& r) { return d << r.type << r.value; }
} // namespace

class TestWorth : public QObject, RegisterFixture {
    Q_OBJECT

    static TfmTWorth& card() { return *fmTWorth; }
    // The tests read and move the same shared procedures that the forms display, so a cursor set
    // here counts as the form's own selection.
    static vesk::StoredProc& vehicles() { return SQL->spTransport; }
    static vesk::StoredProc& journal() { return SQL->spTWorth; }

    // Stands for the operator's choice. Setting the key alone emits no click, so the click is
    // emitted by hand to run the handlers that depend on it. A failed check returns from this
    // helper only, and the calling script goes on.
    static void choose(vesk::ui::LookupList* lookup, const QVariant& key)
    {
        lookup->setKeyValue(key);
        QVERIFY2(lookup->hasChoice(), qPrintable(lookup->objectName() + u" has no key "_qs + key.toString()));
        emit lookup->click();
    }
    // Puts the list's cursor on the row with the given field value. There is no early exit, so
    // with duplicates the last match wins. If nothing matches, the cursor stays put and the
    // closing comparison reports it.
    static void goTo(vesk::StoredProc& list, const char16_t* field, const QVariant& value)
    {
        for (int r = 0; r < list.recordCount(); ++r)
            if (list.value(r, list.fieldIndex(field)) == value)
                list.setCurrentRow(r);
        QCOMPARE(list.fieldByName(field).value().raw(), value);
    }
    // Reads by row number and so leaves the cursor alone. Tests that check the current change
    // after calling this depend on that.
    static QList<Row> rows()
    {
        QList<Row> out;
        for (int r = 0; r < journal().recordCount(); ++r)
            out.push_back({journal().value(r, journal().fieldIndex(u"type")).toString(),
                           journal().value(r, journal().fieldIndex(u"value")).toDouble()});
        return out;
    }
    // The journal the server should answer: the changes in date order, then
    // the decreases (type 1), the increases (the others) and the initial
    // cost less the one plus the other.
    QList<Row> expectedJournal(int vehicle)
    {
        QList<Row> out;
        double down = 0, up = 0;
        // Read straight from the tables, so the sums do not lean on the procedure under test. The
        // order by date and then code settles changes of the same day. The inner join would drop a
        // change whose type has no name row.
        for (const QVariantList& r : catalogue_->rows(u"SELECT y.name, w.value, w.code_type FROM tworth w "
                                                        "JOIN tworth_type y ON y.code = w.code_type "
                                                        "WHERE w.code_ts = ? ORDER BY w.data, w.code"_qs,
                                                        {vehicle})) {
            const double v = r[1].toDouble();
            out.push_back({r[0].toString(), v});
            (r[2].toInt() == 1 ? down : up) += v;
        }
        const double initial = scalar(u"SELECT stoim FROM transport WHERE code = %1"_qs.arg(vehicle)).toDouble();
        out.push_back({u"Итого по уменьшению стоимости:"_qs, down});
        out.push_back({u"Итого по увеличению стоимости:"_qs, up});
        // Vehicle 1, for example, has one change, which brings its 420000 down to 360000. The
        // three total rows are appended even when there are no changes, and the current cost then
        // equals the initial one.
        out.push_back({u"Текущая стоимость:"_qs, initial - down + up});
        return out;
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, even when a check has
    // returned early, so a failed test does not leave its session to the next one.
    void cleanup() { stop(); }

    void theJournalHasTheServersTotalsAndFollowsTheKeyboard()
    {
        // The last argument is the branch selected in the main window. Branch 1 gives a filled
        // vehicle list, and 0 means that no branch is chosen.
        start(rlAdmin, 0, 1, 1);
        // Vehicle 2 by hand: 3150000 − 240000 + (185000 + 95000).
        QCOMPARE(expectedJournal(2).last().value, 3190000.0);
        // Queued before the menu command because the handler runs while the dialog is shown,
        // inside that command.
        script({[this](QDialog& d) {
            QCOMPARE(d.windowTitle(), u"Стоимость транспорта"_qs);
            QCOMPARE(vehicles().fieldByName(u"code").asInteger(), 1);
            QCOMPARE(rows(), expectedJournal(1));
            // One change and the three total rows.
            QCOMPARE(rows().size(), 4);
            // Down the list with the keyboard: УАЗ, then ГАЗ-3309, then КамАЗ.
            QTableView* view = fmTWorths->Transport->view();
            view->setFocus();
            // The list is not in code order: its first three rows carry codes 1, 3 and 2. The key
            // goes to the view rather than to the procedure, so this covers the whole path from
            // grid to cursor to journal.
            QTest::keyClick(view, Qt::Key_Down);
            QCOMPARE(vehicles().fieldByName(u"code").asInteger(), 3);
            QCOMPARE(rows(), expectedJournal(3));
            QTest::keyClick(view, Qt::Key_Down);
            QCOMPARE(vehicles().fieldByName(u"code").asInteger(), 2);
            QCOMPARE(rows(), expectedJournal(2));
            // Three changes (240000, 185000 and 95000) and the three totals.
            QCOMPARE(rows().size(), 6);
            QCOMPARE(rows()[0].type, u"Дооборудование"_qs);
            // Another branch: its first vehicle's journal.
            choose(fmTWorths->org, 2);
            QCOMPARE(rows(), expectedJournal(vehicles().fieldByName(u"code").asInteger()));
            fmTWorths->BExit->click();
        }});
        fmMain->TS_3Click();
        // An entry left in the queue would mean a dialog that never appeared, and its checks would
        // have been skipped without a failure.
        QVERIFY(shows_.empty());
        QVERIFY(!fmTWorths->isVisible());
        // Leaving the journal must close the lists it opened. The form object itself outlives the
        // showing, which is why it can still be asked whether it is visible.
        QVERIFY(!vehicles().isOpen() && !journal().isOpen() && !SQL->SpOrg.isOpen());
    }

    void theLiveCurrentCost_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        // A current cost of 1000.
        QTest::newRow("type 1 subtracts") << 1 << u"150"_qs << u"850"_qs;
        QTest::newRow("type 2 adds") << 2 << u"150"_qs << u"1150"_qs;
        QTest::newRow("type 3 adds") << 3 << u"150"_qs << u"1150"_qs;
        // The amount has a decimal comma and three places, and both must survive: 1000 − 0.125 =
        // 999.875.
        QTest::newRow("a fraction") << 1 << u"0,125"_qs << u"999,875"_qs;
        // While typing, an empty amount counts as zero. Pressing the card's apply button with it
        // is another matter and is refused.
        QTest::newRow("emptied") << 1 << QString() << u"1000"_qs;
        QTest::newRow("a lone minus") << 2 << u"-"_qs << u"1000"_qs;
        // The sign of the amount is kept, so a negative decrease raises the cost: 1000 − (−50) =
        // 1050.
        QTest::newRow("a negative decrease") << 1 << u"-50"_qs << u"1050"_qs;
        QTest::newRow("a negative increase") << 2 << u"-50"_qs << u"950"_qs;
    }
    void theLiveCurrentCost()
    {
        QFETCH(int, type);
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        start(rlAdmin, 0, 1, 1);
        // With the changes gone and the initial cost set to 1000, the expected results depend on
        // the row's amount alone. Both statements run before the journal opens, so it reads the
        // altered data.
        exec(u"DELETE FROM tworth WHERE code_ts = 1"_qs);
        exec(u"UPDATE transport SET stoim = 1000 WHERE code = 1"_qs);
        // The first handler serves the journal. Its click opens the card, which takes the second
        // handler, so the second runs nested inside the first.
        script({[this](QDialog&) { fmTWorths->BitBtn1->click(); },
                [&](QDialog& d) {
                    QCOMPARE(card().balance->text(), u"1000"_qs);
                    QCOMPARE(card().volume->text(), u"0"_qs);
                    choose(card().tWorth_type, type);
                    // Typed as the operator types: the edit emptied, then the keys.
                    card().volume->setFocus();
                    card().volume->selectAll();
                    // The edit must stay empty here. If it put a 0 back, the typed keys would join
                    // that digit and the amount would differ from what the operator entered.
                    QTest::keyClick(card().volume, Qt::Key_Backspace);
                    QCOMPARE(card().volume->text(), QString());
                    // For the emptied row this sends no keys, so the checks below look at the
                    // state the Backspace left.
                    QTest::keyClicks(card().volume, amount);
                    QCOMPARE(card().volume->text(), amount);
                    QCOMPARE(card().balance->text(), shown);
                    d.reject();
                }});
        // Both handlers finish before this returns, which keeps the locals they capture by
        // reference alive.
        fmMain->TS_3Click();
        QVERIFY(shows_.empty());
    }

    void anotherTypeRecomputesTheCurrentCost()
    {
        start(rlAdmin, 0, 1, 1);
        exec(u"DELETE FROM tworth WHERE code_ts = 1"_qs);
        exec(u"UPDATE transport SET stoim = 1000 WHERE code = 1"_qs);
        script({[this](QDialog&) { fmTWorths->BitBtn1->click(); },
                [this](QDialog& d) {
                    choose(card().tWorth_type, 1);
                    card().volume->setText(u"150"_qs);
                    QCOMPARE(card().balance->text(), u"850"_qs);
                    // The amount is not touched between the two choices, so only the change of
                    // type can trigger the new figure. It is worked out from the 1000 again:
                    // adding to the 850 already shown would give 1000, not 1150.
                    choose(card().tWorth_type, 2);
                    QCOMPARE(card().balance->text(), u"1150"_qs);
                    d.reject();
                }});
        fmMain->TS_3Click();
    }

    void aNewChangeStartsOnTheSelectedVehicleAndTheJournalShowsTheVehicleBooked()
    {
        // In a zone whose day is not UTC's at this hour, the card still starts on the local day.
        const vesk::testing::ScopedTimeZone inZone(QDateTime::currentDateTimeUtc().time().hour() >= 12 ? "Etc/GMT-14"
                                                                                                    : "Etc/GMT+12");
        // Makes sure the zone took effect. The signs of these zone names are reversed: Etc/GMT-14
        // is 14 hours ahead, so 12:00 UTC is already 02:00 tomorrow, and Etc/GMT+12 is 12 hours
        // behind, so 11:00 UTC is still 23:00 yesterday. Without a difference the date check in
        // the card would prove nothing.
        QVERIFY(QDate::currentDate() != QDateTime::currentDateTimeUtc().date());
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
                    goTo(vehicles(), u"code", 2); // КамАЗ, a tipper
                    QCOMPARE(rows(), expectedJournal(2));
                    // Returns only when the card has closed, so the second handler runs within
                    // this line and the checks after it see the journal as run again.
                    fmTWorths->BitBtn1->click();
                    // Booked on the УАЗ: the list and the journal show the УАЗ,
                    // on the new change.
                    QCOMPARE(vehicles().fieldByName(u"code").asInteger(), 1);
                    QCOMPARE(rows(), expectedJournal(1));
                    QCOMPARE(journal().fieldByName(u"txt").asString(), u"Замена кузова"_qs);
                },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Изменение стоимости транспорта"_qs);
                    // The card takes both the kind and the vehicle from the selection: kind 3 and
                    // vehicle 2.
                    QCOMPARE(card().tVid_ts->keyValue().toInt(), 3);
                    QCOMPARE(card().ts_lkmbx->keyValue().toInt(), 2);
                    QCOMPARE(card().Stoim->text(), u"3150000"_qs);
                    QCOMPARE(card().balance->text(), u"3190000"_qs);
                    QVERIFY(card().balance->isVisible());
                    QCOMPARE(card().data->date(), QDate::currentDate());
                    // Another kind brings another vehicle list, and the card must settle on a
                    // vehicle of that kind and refresh both costs.
                    choose(card().tVid_ts, 1);
                    QCOMPARE(card().ts_lkmbx->keyValue().toInt(), 1);
                    QCOMPARE(card().Stoim->text(), u"420000"_qs);
                    // No amount is entered yet, so this is the current cost with the earlier
                    // change counted, 360000, and not the initial 420000.
                    QCOMPARE(card().balance->text(), u"360000"_qs);
                    choose(card().tWorth_type, 2);
                    card().volume->setText(u"12500,5"_qs);
                    // 360000 + 12500.5, since type 2 adds.
                    QCOMPARE(card().balance->text(), u"372500,5"_qs);
                    card().data->setDate(QDate(2026, 12, 1));
                    card().txt->setPlainText(u"Замена кузова"_qs);
                    card().BOk->click();
                }});
        fmMain->TS_3Click();
        QVERIFY(shows_.empty());
        // The typed comma must reach the table as a decimal point and the date as midnight of the
        // chosen day. The last field is the user who booked the change.
        QCOMPARE(scalar(u"SELECT code_ts || '|' || code_type || '|' || data || '|' || value || '|' || user FROM tworth "
                        "WHERE txt = 'Замена кузова'"_qs)
                     .toString(),
                 u"1|2|2026-12-01 00:00:00|12500.5|1"_qs);
    }

    void theCardRefusesAnAmountThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("empty") << QString();
        QTest::newRow("a lone minus") << u"-"_qs;
        QTest::newRow("a lone comma") << u","_qs;
    }
    // These texts are tolerated while typing, where the live cost has to cope with half-finished
    // input, but they must not be booked.
    void theCardRefusesAnAmountThatIsNoNumber()
    {
        QFETCH(QString, amount);
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) { fmTWorths->BitBtn1->click(); },
                [&](QDialog& d) {
                    card().volume->setText(amount);
                    card().txt->setPlainText(u"Переоценка"_qs);
                    card().BOk->click();
                    // A refusal keeps the card open with the operator's text in it, so that only
                    // the amount has to be corrected.
                    QVERIFY(d.isVisible());
                    QCOMPARE(card().txt->toPlainText(), u"Переоценка"_qs);
                    d.reject();
                }});
        const int before = scalar(u"SELECT COUNT(*) FROM tworth"_qs).toInt();
        fmMain->TS_3Click();
        // The message quotes the amount as typed, so an empty one appears as a pair of quotes with
        // nothing between them.
        QCOMPARE(takeMessages(), QStringList{u"Неверная сумма: «%1»"_qs.arg(amount)});
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tworth"_qs).toInt(), before);
        // The server refuses a change without an amount on its own.
        QVERIFY(vesk::forms::refused(vesk::forms::execWrite(
            SQL->spUp_TWorth, {{u"@code", 0}, {u"@type", 1}, {u"@vid_ts", 1}, {u"@ts", 1}, {u"@data", u"01/12/2026"_qs},
                               {u"@value", QVariant()}, {u"@txt", QString()}, {u"@punkt", 0}, {u"@vid", u"i"_qs},
                               {u"@User", 1}})));
    }

    void editAndDeleteAChangeButNoTotalRow()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
                    goTo(vehicles(), u"code", 2);
                    for (const QString& total : {u"Итого по уменьшению стоимости:"_qs,
                                                 u"Итого по увеличению стоимости:"_qs, u"Текущая стоимость:"_qs}) {
                        goTo(journal(), u"type", total);
                        fmTWorths->BitBtn2->click();
                        fmTWorths->BitBtn3->click();
                    }
                    goTo(journal(), u"type", u"Уменьшение стоимости"_qs);
                    emit fmTWorths->Worth->doubleClicked();
                    QCOMPARE(rows(), expectedJournal(2));
                    QCOMPARE(journal().fieldByName(u"value").asFloat(), 200000.0);
                    seam_->answers = {QMessageBox::Yes};
                    fmTWorths->BitBtn3->click();
                    QCOMPARE(rows(), expectedJournal(2));
                    QCOMPARE(rows().size(), 5);
                },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Редактирование изменения стоимости транспорта"_qs);
                    QVERIFY(!card().balance->isVisible() && !card().Label5->isVisible());
                    QCOMPARE(card().tWorth_type->keyValue().toInt(), 1);
                    QCOMPARE(card().ts_lkmbx->keyValue().toInt(), 2);
                    // The day the change is stored on.
                    const QDate stored = QDate::fromString(
                        scalar(u"SELECT date(data) FROM tworth WHERE code_ts = 2 AND code_type = 1"_qs).toString(),
                        Qt::ISODate);
                    QVERIFY(stored.isValid());
                    QCOMPARE(card().data->date(), stored);
                    QCOMPARE(card().volume->text(), u"240000"_qs);
                    QCOMPARE(card().txt->toPlainText(), u"Износ по акту инвентаризации"_qs);
                    card().volume->setText(u"200000"_qs);
                    card().BOk->click();
                }});
        fmMain->TS_3Click();
        QVERIFY(shows_.empty());
        QCOMPARE(takeMessages(), (QStringList(6, u"Выбрана строка с итогами!"_qs)
                                  << u"Вы действительно хотите удалить: 200000?"_qs));
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tworth WHERE code_ts = 2 AND code_type = 1"_qs).toInt(), 0);
    }

    // A refused change or delete says why: the cost change removed on
    // another workstation, or the operator's role taken away meanwhile.
    void aRefusalNamesItsCause_data()
    {
        // Vehicle 2's decrease.
        refusalTable(2, u"DELETE FROM tworth WHERE code_ts = 2 AND code_type = 1"_qs,
                     u"Это изменение стоимости удалено на другом рабочем месте: изменения не сохранены."_qs,
                     u"Это изменение стоимости удалено на другом рабочем месте."_qs);
    }
    void aRefusalNamesItsCause()
    {
        start(rlAdmin, 0, 1, 1);
        provokeRefusal(
            {.row =
                 [](int row) {
                     goTo(vehicles(), u"code", row);
                     goTo(journal(), u"type", u"Уменьшение стоимости"_qs);
                 },
             .edit = fmTWorths->BitBtn2,
             .del = fmTWorths->BitBtn3,
             .change = [](QDialog&) { card().volume->setText(u"123456"_qs); },
             .accept = [](QDialog&) { card().BOk->click(); },
             .kept = [](QDialog&) { QCOMPARE(card().volume->text(), u"123456"_qs); }},
            [] { fmMain->TS_3Click(); });
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tworth WHERE value = 123456"_qs).toInt(), 0);
    }

    void noBranchOpensNoCard()
    {
        start(rlAdmin, 0, 1, 0);
        script({[this](QDialog&) {
            fmTWorths->BitBtn1->click();
            fmTWorths->BitBtn2->click();
            fmTWorths->BitBtn3->click();
        }});
        fmMain->TS_3Click();
        QCOMPARE(takeMessages(), QStringList(3, u"Необходимо выбрать филиал!"_qs));
        // Only the journal was shown: each command stopped before opening a card.
        QCOMPARE(shownNames_.size(), 1);
    }

    void theViewerSeesTheCardButCannotApply()
    {
        start(rlTransportView, 0, 5, 1);
        // The rights are applied when the session starts, so the buttons can be checked before
        // either form is shown.
        for (QPushButton* b : {fmTWorths->BitBtn1, fmTWorths->BitBtn2, fmTWorths->BitBtn3, fmTWorth->BOk})
            QVERIFY(!b->isEnabled());
        QVERIFY(fmTWorths->BExit->isEnabled());
        // The disabled edit button does not block the double click. The viewer can still read a
        // change this way, and the card's own disabled button is what stops a write.
        script({[this](QDialog&) { emit fmTWorths->Worth->doubleClicked(); },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Редактирование изменения стоимости транспорта"_qs);
                    QVERIFY(!card().BOk->isEnabled());
                    d.reject();
                }});
        fmMain->TS_3Click();
        QVERIFY(shows_.empty());
    }
};

QTEST_MAIN(TestWorth)
#include "test_worth.moc"
