// "Нормы расхода ГСМ" over the demo catalogue made on 15 January 2028: the
// list on the season holding today, the norm arithmetic of the card as a
// table (the worked example, ages 4, 5, 7, 8, a year to come, transport work
// on and off, the age counted from the season's year, later or earlier),
// "Разбить" then "Применить" with the months and half-year sums worked out
// here, a month typed and left, the months cleared before they are
// filled, the stored values shown on edit, a duplicate refused with the
// card kept, the delete, and the viewer's read-only look that writes no
// staging rows.

#include "RegisterFixture.h"
#include "format/Clock.h"
#include "format/NumberFormat.h"
#include "grid/DataGrid.h"
#include "transport/fmTGsmPlan.h"
#include "transport/fmTGsmPlans.h"
#include "ui/LookupList.h"

#include <QGroupBox>
#include <QToolButton>
#include <cmath>

using vesk::testing::RegisterFixture;

class TestNorms : public QObject, RegisterFixture {
    Q_OBJECT

    // Set before the demo is made: its waybills run from November 2027, so
    // the seasons 2027 and 2028 have the demo's norms, 2029 none yet.
    vesk::TestClock clock_{QDateTime(QDate(2028, 1, 15), QTime(12, 0))};

    static TfmTGsmPlan& card() { return *fmTGsmPlan; }
    static vesk::StoredProc& list() { return SQL->spTGsmPlan; }

    static void choose(vesk::ui::LookupList* lookup, const QVariant& key)
    {
        lookup->setKeyValue(key);
        // Guards against a key that the lookup's list does not hold, which would otherwise show up
        // later as a puzzling wrong figure. A failed check leaves this helper but not the handler
        // that called it.
        QVERIFY2(lookup->hasChoice(), qPrintable(lookup->objectName() + u" has no key "_qs + key.toString()));
        emit lookup->click();
    }
    // Finds the list row by vehicle code, so the tests do not depend on how the list is sorted.
    // The final comparison catches a vehicle that has no norm in the season and branch shown.
    static void goTo(int vehicle)
    {
        for (int r = 0; r < list().recordCount(); ++r)
            if (list().value(r, list().fieldIndex(u"code_ts")).toInt() == vehicle)
                list().setCurrentRow(r);
        QCOMPARE(list().fieldByName(u"code_ts").asInteger(), vehicle);
    }
    // Index 0 is January, so mes[6] is July and the second half-year begins there. Texts are
    // compared, not numbers, because an empty month and a "0" mean different things to these
    // tests.
    static QStringList months()
    {
        QStringList texts;
        for (QLineEdit* e : card().mes)
            texts << e->text();
        return texts;
    }
    // The excavator (vehicle 11 of the first branch, no norm yet) with a
    // base norm of 12,5, made in `year`, technical or not.
    void excavator(int year, bool technical)
    {
        // Must run before the card's vehicle is chosen, since that choice is what brings the
        // vehicle's norm, year and technical mark into the card.
        exec(u"UPDATE transport SET norma = 12.5, god = %1, rab = %2 WHERE code = 11"_qs.arg(year).arg(technical ? 1 : 0));
    }
    // The three figures of the card, as it shows them.
    static QStringList figures() { return {card().tRab->text(), card().RasGod->text(), card().volume->text()}; }
    int stagingRows(int user)
    {
        return scalar(u"SELECT COUNT(*) FROM vrem_tGsmPlan WHERE code_operator = %1"_qs.arg(user)).toInt();
    }

private Q_SLOTS:
    // The tests rely on start() giving a fresh catalogue each time: one test adds a norm and
    // another deletes one, yet each of them begins from the same five norms of the first branch.
    void cleanup() { stop(); }

    void listsTheSeasonsNormsUnderTitlesForWhatTheyHold()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog& d) {
            QCOMPARE(d.windowTitle(), u"Нормы расхода ГСМ"_qs);
            // The season holding today comes first.
            QCOMPARE(fmTGsmPlans->season->keyValue().toInt(), 2028);
            QCOMPARE(fmTGsmPlans->LEhow->text(), u"5"_qs);
            vesk::DataGrid* grid = fmTGsmPlans->DBGrid1;
            QCOMPARE(grid->column(grid->columnOfField(u"norma")).title, u"Базовая норма"_qs);
            QCOMPARE(grid->column(grid->columnOfField(u"value")).title, u"Норма с надбавками"_qs);
            choose(fmTGsmPlans->season, 2029);
            QCOMPARE(fmTGsmPlans->LEhow->text(), u"0"_qs);
            // The season of the demo's first waybills has its norms too.
            choose(fmTGsmPlans->season, 2027);
            QCOMPARE(fmTGsmPlans->LEhow->text(), u"5"_qs);
            choose(fmTGsmPlans->org, 2);
            QCOMPARE(fmTGsmPlans->LEhow->text(), u"2"_qs);
        }});
        fmMain->TS_4Click();
        QVERIFY(shows_.empty());
        for (vesk::StoredProc* l : {&SQL->spTGsmPlan, &SQL->SpOrg, &SQL->spTSeason, &SQL->spTVid_ts})
            QVERIFY(!l->isOpen());
    }

    // The half-year sums sit inside the months' frame, the buttons under it.
    void theHalfYearSumsLieInsideTheirFrame()
    {
        start(rlAdmin, 0, 1, 1);
        const auto* group = card().findChild<QGroupBox*>(u"GroupBox1"_qs);
        QVERIFY(group);
        for (QWidget* w : {static_cast<QWidget*>(card().god1), static_cast<QWidget*>(card().god2)})
            QVERIFY2(group->contentsRect().contains(w->geometry()), qPrintable(w->objectName()));
        for (QWidget* w : {static_cast<QWidget*>(card().BOk), static_cast<QWidget*>(card().BCancel)}) {
            QVERIFY(card().rect().contains(w->geometry()));
            QVERIFY(!w->geometry().intersects(group->geometry()));
        }
    }

    void theNormFromTheVehicle_data()
    {
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("made");
        QTest::addColumn<bool>("technical");
        QTest::addColumn<QStringList>("shown"); // transport work, age surcharge, norm
        QTest::newRow("six years, technical") << 2028 << 2022 << true << QStringList{u"1,25"_qs, u"0,625"_qs, u"14,375"_qs};
        QTest::newRow("four years") << 2028 << 2024 << true << QStringList{u"1,25"_qs, u"0"_qs, u"13,75"_qs};
        QTest::newRow("five years") << 2028 << 2023 << true << QStringList{u"1,25"_qs, u"0,625"_qs, u"14,375"_qs};
        QTest::newRow("seven years, no work") << 2028 << 2021 << false << QStringList{u"0"_qs, u"0,625"_qs, u"13,125"_qs};
        QTest::newRow("eight years") << 2028 << 2020 << true << QStringList{u"1,25"_qs, u"1,25"_qs, u"15"_qs};
        QTest::newRow("made after the season") << 2028 << 2029 << false << QStringList{u"0"_qs, u"0"_qs, u"12,5"_qs};
        // Four years old today, five in the season edited.
        QTest::newRow("a later season") << 2029 << 2024 << true << QStringList{u"1,25"_qs, u"0,625"_qs, u"14,375"_qs};
        // Eight years old today, seven in the season edited.
        QTest::newRow("an earlier season") << 2027 << 2020 << true << QStringList{u"1,25"_qs, u"0,625"_qs, u"14,375"_qs};
    }
    void theNormFromTheVehicle()
    {
        QFETCH(int, season);
        QFETCH(int, made);
        QFETCH(bool, technical);
        QFETCH(QStringList, shown);
        start(rlAdmin, 0, 1, 1);
        excavator(made, technical);
        script({[&](QDialog&) {
                    choose(fmTGsmPlans->season, season);
                    fmTGsmPlans->BitBtn1->click();
                },
                [&](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Добавление нормы расхода ГСМ"_qs);
                    choose(card().tVid_ts, 9);
                    choose(card().ts_lkmbx, 11);
                    QCOMPARE(card().norma->text(), u"12,5"_qs);
                    QCOMPARE(card().tGod->text(), QString::number(made));
                    QCOMPARE(card().tNum->text(), u"00001256"_qs);
                    QCOMPARE(card().tFuel->keyValue().toInt(), 4);
                    QCOMPARE(figures(), shown);
                    QCOMPARE(card().tRabOb->text(), u"0"_qs);
                    d.reject();
                }});
        fmMain->TS_4Click();
        QVERIFY(shows_.empty());
    }

    void splitThenApplyCommitsTheMonths()
    {
        start(rlAdmin, 0, 1, 1);
        excavator(2022, true);
        // The split of 14,375 by hand: +15 % in winter, +10 % in March and
        // November, +5 % in April and October, to three decimals.
        const QStringList split = {u"16,531"_qs, u"16,531"_qs, u"15,813"_qs, u"15,094"_qs, u"14,375"_qs, u"14,375"_qs,
                                   u"14,375"_qs, u"14,375"_qs, u"14,375"_qs, u"15,094"_qs, u"15,813"_qs, u"16,531"_qs};
        script({[this](QDialog&) {
                    fmTGsmPlans->BitBtn1->click();
                    QCOMPARE(list().fieldByName(u"code_ts").asInteger(), 11);
                    QCOMPARE(fmTGsmPlans->LEhow->text(), u"6"_qs);
                },
                [&](QDialog&) {
                    QCOMPARE(months(), QStringList(12, u"0"_qs));
                    QCOMPARE(card().god1->text(), u"0"_qs);
                    choose(card().tVid_ts, 9);
                    choose(card().ts_lkmbx, 11);
                    QCOMPARE(card().volume->text(), u"14,375"_qs);
                    card().SpeedButton1->click();
                    QCOMPARE(months(), split);
                    QCOMPARE(card().god1->text(), u"92,719"_qs);
                    QCOMPARE(card().god2->text(), u"90,563"_qs);
                    // July typed, then "Применить" at once: the month is written first.
                    card().mes[6]->setFocus();
                    card().mes[6]->setText(u"20"_qs);
                    QCOMPARE(card().god2->text(), u"96,188"_qs);
                    card().BOk->click();
                }});
        fmMain->TS_4Click();
        QVERIFY(shows_.empty());
        QVERIFY(takeMessages().isEmpty());
        const QString months = scalar(u"SELECT mes1 || ' ' || mes2 || ' ' || mes3 || ' ' || mes4 || ' ' || mes5 || ' ' "
                                      "|| mes6 || ' ' || mes7 || ' ' || mes8 || ' ' || mes9 || ' ' || mes10 || ' ' || "
                                      "mes11 || ' ' || mes12 FROM tgsm_plan WHERE code_ts = 11"_qs)
                                   .toString();
        QCOMPARE(months, u"16.531 16.531 15.813 15.094 14.375 14.375 20.0 14.375 14.375 15.094 15.813 16.531"_qs);
        QCOMPARE(scalar(u"SELECT code_org || '|' || season || '|' || code_fuel || '|' || norma || '|' || rab || '|' || "
                        "srok || '|' || value || '|' || god_vip || '|' || user FROM tgsm_plan WHERE code_ts = 11"_qs)
                     .toString(),
                 u"1|2028|4|12.5|1.25|0.625|14.375|2022|1"_qs);
        // Committed: the operator's staging rows are gone.
        QCOMPARE(stagingRows(1), 0);
    }

    void aMonthLeftEmptyIsWrittenAsZero()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
                    goTo(1);
                    fmTGsmPlans->BitBtn2->click();
                },
                [this](QDialog& d) {
                    card().activateWindow();
                    card().mes[0]->setFocus();
                    card().mes[0]->clear();
                    card().mes[1]->setFocus();
                    QCOMPARE(card().mes[0]->text(), u"0"_qs);
                    QCOMPARE(scalar(u"SELECT value FROM vrem_tGsmPlan WHERE code_operator = 1 AND mes = 1"_qs).toDouble(),
                             0.0);
                    d.reject();
                }});
        fmMain->TS_4Click();
        QVERIFY(shows_.empty());
        // Cancelled: the stored norm keeps its January.
        QVERIFY(scalar(u"SELECT mes1 FROM tgsm_plan WHERE code_ts = 1 AND season = 2028"_qs).toDouble() > 0);
    }

    void theMonthsAreClearedBeforeTheyAreFilled()
    {
        start(rlAdmin, 0, 1, 1);
        // Two cards are opened one after the other from a single handler: the edit is met by the
        // second handler and the add by the third. Both are the same form object, so months left
        // over from the edit could show up in the add.
        script({[this](QDialog&) {
                    goTo(1);
                    fmTGsmPlans->BitBtn2->click();
                    fmTGsmPlans->BitBtn1->click();
                },
                [this](QDialog& d) {
                    QVERIFY(card().mes[11]->text().toDouble() != 0 || card().mes[11]->text() != u"0"_qs);
                    d.reject();
                },
                [this](QDialog& d) {
                    // Staging rows for the first half only: the second half shows
                    // nothing of the norm edited before.
                    exec(u"DELETE FROM vrem_tGsmPlan WHERE code_operator = 1 AND mes > 6"_qs);
                    card().FillMonthsFromStaging();
                    // A month with a staging row shows its value, here 0, and a month without one
                    // shows an empty field. The half-year sum below treats the empty fields as
                    // nothing and still gives "0".
                    QCOMPARE(months(), QStringList(6, u"0"_qs) + QStringList(6, QString()));
                    QCOMPARE(card().god2->text(), u"0"_qs);
                    d.reject();
                }});
        fmMain->TS_4Click();
        QVERIFY(shows_.empty());
    }

    void editShowsTheStoredNormUntilTheVehicleIsChosenAgain()
    {
        start(rlAdmin, 0, 1, 1);
        // Since the norm was entered the УАЗ became a technical vehicle.
        exec(u"UPDATE transport SET rab = 1 WHERE code = 1"_qs);
        script({[this](QDialog&) {
                    goTo(1);
                    emit fmTGsmPlans->DBGrid1->doubleClicked();
                },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Редактирование нормы расхода ГСМ"_qs);
                    // Stored: 15,5 made in 2012, no transport work, 10 % for age.
                    QCOMPARE(card().norma->text(), u"15,5"_qs);
                    QCOMPARE(figures(), (QStringList{u"0"_qs, u"1,55"_qs, u"17,05"_qs}));
                    QCOMPARE(card().tGod->text(), u"2012"_qs);
                    QCOMPARE(months().first(),
                             vesk::floatToStr(
                                 scalar(u"SELECT mes1 FROM tgsm_plan WHERE code_ts = 1 AND season = 2028"_qs).toDouble()));
                    card().tRabOb->setText(u"2,5"_qs);
                    choose(card().ts_lkmbx, 1);
                    QCOMPARE(figures(), (QStringList{u"1,55"_qs, u"1,55"_qs, u"18,6"_qs}));
                    QCOMPARE(card().tRabOb->text(), u"0"_qs);
                    d.reject();
                }});
        fmMain->TS_4Click();
        QVERIFY(shows_.empty());
    }

    void aDuplicateIsRefusedAndTheCardKeepsWhatWasTyped()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) { fmTGsmPlans->BitBtn1->click(); },
                [this](QDialog&) {
                    // The УАЗ on АИ-92 has its norm of 2028 already.
                    choose(card().tVid_ts, 1);
                    choose(card().ts_lkmbx, 1);
                    card().tRabOb->setText(u"1,5"_qs);
                    card().mes[2]->setFocus();
                    card().mes[2]->setText(u"33"_qs);
                    // Apply is refused and the card comes up a second time, which is the third
                    // handler. It must show what was typed; a refill as for a new norm would put 0
                    // in both fields.
                    card().BOk->click();
                },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Добавление нормы расхода ГСМ"_qs);
                    QCOMPARE(card().tRabOb->text(), u"1,5"_qs);
                    QCOMPARE(card().mes[2]->text(), u"33"_qs);
                    d.reject();
                }});
        // Counted before the dialogs open, so that it can be compared with the count after the
        // refusal.
        const int norms = scalar(u"SELECT COUNT(*) FROM tgsm_plan"_qs).toInt();
        fmMain->TS_4Click();
        QVERIFY(shows_.empty());
        QCOMPARE(takeMessages(), QStringList{u"Невозможно добавить повторяющиеся данные"_qs});
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tgsm_plan"_qs).toInt(), norms);
    }

    void deleteAsksAndRemovesTheNorm()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
            goTo(3);
            seam_->answers = {QMessageBox::Yes};
            fmTGsmPlans->BitBtn3->click();
            QCOMPARE(fmTGsmPlans->LEhow->text(), u"4"_qs);
        }});
        fmMain->TS_4Click();
        QCOMPARE(takeMessages(), QStringList{u"Вы действительно хотите удалить нормы ГСМ для транспорта: ГАЗ-3309 с "
                                             "инвентарным номером 00001277?"_qs});
        // The norm of the season shown goes; the vehicle's norm of 2027 stays.
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tgsm_plan WHERE code_ts = 3 AND season = 2028"_qs).toInt(), 0);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tgsm_plan WHERE code_ts = 3 AND season = 2027"_qs).toInt(), 1);
    }

    // A refused change or delete says why: the norm removed on another
    // workstation, the operator's role taken away meanwhile, the operator's
    // months dropped meanwhile (the same operator elsewhere).
    void aRefusalNamesItsCause_data()
    {
        // The norm of vehicle 3 in the season shown.
        refusalTable(3, u"DELETE FROM tgsm_plan WHERE code_ts = 3 AND season = 2028"_qs,
                     u"Эта норма расхода удалена на другом рабочем месте: изменения не сохранены."_qs,
                     u"Эта норма расхода удалена на другом рабочем месте."_qs);
        QTest::newRow("change, the months dropped")
            << false << 3 << u"DELETE FROM vrem_tGsmPlan WHERE code_operator = 1"_qs
            << u"Норма не сохранена: помесячные значения на сервере сброшены (карточка открыта под этим пользователем "
               "на другом рабочем месте?). Закройте карточку и откройте её снова."_qs;
    }
    void aRefusalNamesItsCause()
    {
        QFETCH(QString, meanwhile);
        start(rlAdmin, 0, 1, 1);
        const QString stored = u"SELECT RabOb FROM tgsm_plan WHERE code_ts = 3 AND season = 2028"_qs;
        const QVariant before = scalar(stored);
        provokeRefusal(
            {.row = [](int row) { goTo(row); },
             .edit = fmTGsmPlans->BitBtn2,
             .del = fmTGsmPlans->BitBtn3,
             .change = [](QDialog&) { card().tRabOb->setText(u"2,5"_qs); },
             .accept = [](QDialog&) { card().BOk->click(); },
             .kept = [](QDialog&) { QCOMPARE(card().tRabOb->text(), u"2,5"_qs); }},
            [] { fmMain->TS_4Click(); });
        if (!meanwhile.startsWith(u"DELETE FROM tgsm_plan"))
            QCOMPARE(scalar(stored), before);
    }

    void noBranchOpensNoCard()
    {
        start(rlAdmin, 0, 1, 0);
        script({[this](QDialog&) {
            fmTGsmPlans->BitBtn1->click();
            fmTGsmPlans->BitBtn2->click();
            fmTGsmPlans->BitBtn3->click();
            fmTGsmPlans->BitBtn4->click();
        }});
        fmMain->TS_4Click();
        QCOMPARE(takeMessages(), QStringList(4, u"Необходимо выбрать филиал!"_qs));
        // One dialog was shown, the list itself: each of the four buttons stopped at the message
        // before it reached a card.
        QCOMPARE(shownNames_.size(), 1);
    }

    // The register on a branch, and at the head office on every branch: the
    // card shows the norm's own vehicle, from the norm's branch's vehicles.
    void theViewerLooksReadOnlyAndWritesNoStagingRows_data()
    {
        QTest::addColumn<int>("registerBranch");
        QTest::newRow("the register on branch 1") << 1;
        QTest::newRow("the register on every branch") << 0;
    }
    void theViewerLooksReadOnlyAndWritesNoStagingRows()
    {
        QFETCH(int, registerBranch);
        start(rlTransportView, 0, 5, registerBranch);
        for (QPushButton* b : {fmTGsmPlans->BitBtn1, fmTGsmPlans->BitBtn2, fmTGsmPlans->BitBtn3, fmTGsmPlan->BOk})
            QVERIFY(!b->isEnabled());
        QVERIFY(fmTGsmPlans->BitBtn4->isEnabled());
        // Rows he was left with from an earlier role stay as they are.
        exec(u"INSERT INTO vrem_tGsmPlan (code_operator, mes, value) SELECT 5, mes, 7 FROM (SELECT 1 AS mes UNION "
             "SELECT 2 UNION SELECT 3)"_qs);
        script({[this](QDialog&) {
                    goTo(2);
                    emit fmTGsmPlans->DBGrid1->doubleClicked();
                },
                [this](QDialog& d) {
                    QVERIFY(!card().BOk->isEnabled());
                    QVERIFY(card().mes[0]->isReadOnly() && card().volume->isReadOnly());
                    QVERIFY(!card().SpeedButton1->isEnabled());
                    QCOMPARE(card().ts_lkmbx->keyValue().toInt(), 2);
                    QCOMPARE(months()[11],
                             vesk::floatToStr(
                                 scalar(u"SELECT mes12 FROM tgsm_plan WHERE code_ts = 2 AND season = 2028"_qs).toDouble()));
                    card().activateWindow();
                    card().mes[0]->setFocus();
                    card().mes[1]->setFocus();
                    card().mes[2]->setFocus();
                    d.reject();
                }});
        fmMain->TS_4Click();
        QVERIFY(shows_.empty());
        QCOMPARE(scalar(u"SELECT COUNT(*) || ' ' || SUM(value) FROM vrem_tGsmPlan WHERE code_operator = 5"_qs).toString(),
                 u"3 21.0"_qs);
        QVERIFY(!fmTGsmPlan->isReadOnly());
    }
};

QTEST_MAIN(TestNorms)
#include "test_norms.moc"
