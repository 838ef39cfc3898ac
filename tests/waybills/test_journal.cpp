// The waybill journal "Путевые листы" over the demo catalogue made on 15
// March 2029, opened by the hidden menu items' command: its own branch,
// first kind and the main window's period (to the end day's last second),
// the title-click sort, the add for the branch's first car in the narrow
// card with its duplicate refusal, an edit and a delete that keep the
// second fuel, the mileage, the distance and the watermark as stored, the
// refusals shown, the print of the journal's own row, an empty journal that
// does nothing, and the transport page's waybill list, which the journal
// never touches.

#include "RegisterFixture.h"
#include "excel/ExcelSettings.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "forms/FormHelpers.h"
#include "forms/FormRegistry.h"
#include "grid/DataGrid.h"
#include "ui/DateEdit.h"
#include "ui/LookupList.h"
#include "waybills/fmTRoute.h"
#include "waybills/fmTRoutes.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTableView>

using vesk::testing::RegisterFixture;

class TestJournal : public QObject, RegisterFixture {
    Q_OBJECT

    static TfmTRoutes& journal() { return *fmTRoutes; }
    static TfmTRoute& card() { return *fmTRoute; }
    static vesk::StoredProc& list() { return SQL->spTRoutes; }
    static const QDate kDay; // a Sunday: no demo waybill on it

    // Set before the demo is made: its waybills run from 1 January 2029 to today.
    vesk::TestClock clock_{QDateTime(QDate(2029, 3, 15), QTime(9, 0))};

    // Opens the journal through the menu items' command; `body` works in
    // it while it is shown (the cards it opens take the shows queued there).
    void inJournal(std::function<void(TfmTRoutes&)> body)
    {
        script({[body](QDialog&) { body(journal()); }});
        QVERIFY(vesk::forms::registry().run(u"TS_1Click"));
        QVERIFY(shows_.empty());
    }
    // The next card shown takes `body`.
    void onCard(std::function<void(TfmTRoute&)> body)
    {
        shows_.push_back([body](QDialog&) { body(card()); });
    }

    // The main window's period, as the operator sets it.
    static void setMainPeriod(const QDate& from, const QDate& to)
    {
        fmMain->data_s->setDate(from);
        fmMain->data_po->setDate(to);
        fmMain->waitForBackgroundLoad();
    }

    static QList<int> codes(const vesk::Dataset& ds)
    {
        QList<int> c;
        for (int r = 0; r < ds.recordCount(); ++r)
            c << ds.value(r, ds.fieldIndex(u"code")).toInt();
        return c;
    }
    QList<int> storedCodes(const QString& where)
    {
        QList<int> c;
        for (const QVariantList& row : catalogue_->rows(u"SELECT code FROM troute WHERE "_qs + where))
            c << row[0].toInt();
        return c;
    }
    static QList<int> sorted(QList<int> c)
    {
        std::sort(c.begin(), c.end());
        return c;
    }
    // The column of the journal's grid showing the field.
    static int column(QStringView field) { return journal().Transport->columnOfField(field); }
    static void clickTitle(QStringView field) { emit journal().Transport->titleClicked(column(field)); }
    static QVariantList columnValues(QStringView field)
    {
        QVariantList v;
        for (int r = 0; r < list().recordCount(); ++r)
            v << list().value(r, list().fieldIndex(field));
        return v;
    }

    // The eight fields the journal does not handle, as troute stores them.
    QString unhandled(int code)
    {
        return catalogue_
            ->scalar(u"SELECT code_fuel_type2 || '|' || code_fuel2 || '|' || vidano2 || '|' || ost_do2 || '|' || "
                     "ost_posle2 || '|' || spid || '|' || km || '|' || watermark FROM troute WHERE code = ?"_qs,
                     {code})
            .toString();
    }

    QTemporaryDir reports_;
    QStringList opened_;

private Q_SLOTS:
    void initTestCase()
    {
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        vesk::ExcelSettings::setReportsDir(reports_.path());
        vesk::ExcelSettings::setOpener([this](const QString& path) { opened_ << path; });
    }
    void cleanup() { stop(); }

    // The journal lists its own branch, first kind and the main window's
    // period; a new period end runs to the end day's last second; the
    // transport page's list is left alone and works after the journal.
    void opensWithTheMainWindowsPeriodAndLeavesThePageAlone()
    {
        start(rlAdmin, 0, 1, 1);
        setMainPeriod(QDate(2029, 1, 10), QDate(2029, 2, 5));
        goToVehicle(2);
        const QList<int> pageRows = codes(SQL->spTRoute);
        QCOMPARE(pageRows, storedCodes(u"code_ts = 2 AND data >= '2029-01-10' AND data < '2029-02-06' ORDER BY code"_qs));
        QVERIFY(!pageRows.isEmpty());
        inJournal([&](TfmTRoutes& j) {
            QCOMPARE(j.org->keyValue().toInt(), 1);
            QCOMPARE(j.tVid_ts->keyValue().toInt(), 1); // the first kind, cars
            QCOMPARE(j.data_s->date(), QDate(2029, 1, 10));
            QCOMPARE(j.data_po->date(), QDate(2029, 2, 5));
            QCOMPARE(list().paramByName(u"@data_s").value().toString(), u"10.01.2029"_qs);
            QCOMPARE(list().paramByName(u"@data_po").value().toString(), u"05.02.2029 23:59:59"_qs);
            QCOMPARE(sorted(codes(list())),
                     storedCodes(u"code_org = 1 AND code_vid_ts = 1 AND data >= '2029-01-10' AND data < '2029-02-06' "
                                 "ORDER BY code"_qs));
            // A new end: the end day counts whole.
            j.data_po->setDate(QDate(2029, 2, 8));
            QCOMPARE(list().paramByName(u"@data_po").value().toString(), u"08.02.2029 23:59:59"_qs);
            QVERIFY(!storedCodes(u"code_org = 1 AND code_vid_ts = 1 AND data = '2029-02-08 00:00:00'"_qs).isEmpty());
            QCOMPARE(sorted(codes(list())),
                     storedCodes(u"code_org = 1 AND code_vid_ts = 1 AND data >= '2029-01-10' AND data < '2029-02-09' "
                                 "ORDER BY code"_qs));
            j.org->setKeyValue(2);
            emit j.org->click();
            QCOMPARE(sorted(codes(list())),
                     storedCodes(u"code_org = 2 AND code_vid_ts = 1 AND data >= '2029-01-10' AND data < '2029-02-09' "
                                 "ORDER BY code"_qs));
            // The page's list, shown behind, is as it was.
            QCOMPARE(codes(SQL->spTRoute), pageRows);
            j.BExit->click();
        });
        for (vesk::StoredProc* l : {&SQL->SpOrg, &SQL->spTRoutes, &SQL->spTVid_ts})
            QVERIFY(!l->isOpen());
        // The page's waybill grid follows its vehicles and its period as before.
        QCOMPARE(codes(SQL->spTRoute), pageRows);
        goToVehicle(3);
        QCOMPARE(codes(SQL->spTRoute),
                 storedCodes(u"code_ts = 3 AND data >= '2029-01-10' AND data < '2029-02-06' ORDER BY code"_qs));
        QCOMPARE(fmMain->tRoute->dataset(), static_cast<vesk::Dataset*>(&SQL->spTRoute));
        QCOMPARE(fmMain->tRoute->view()->model()->rowCount(), SQL->spTRoute.recordCount());
        setMainPeriod(QDate(2029, 2, 1), QDate(2029, 2, 20));
        goToVehicle(3);
        QCOMPARE(codes(SQL->spTRoute),
                 storedCodes(u"code_ts = 3 AND data >= '2029-02-01' AND data < '2029-02-21' ORDER BY code"_qs));
        QVERIFY(takeMessages().isEmpty());
    }

    // Each field keeps its own flag: "Дата" ascending, descending,
    // ascending, whatever "Модель" did in between; flags start again at
    // each opening.
    void theTitleClickSort()
    {
        start(rlAdmin, 0, 1, 1);
        setMainPeriod(QDate(2029, 1, 1), QDate(2029, 3, 15));
        const auto ordered = [](QStringView field, bool ascending) {
            const QVariantList v = columnValues(field);
            for (qsizetype i = 1; i < v.size(); ++i) {
                const bool inOrder = v[i - 1].typeId() == QMetaType::QDateTime
                    ? (ascending ? v[i - 1].toDateTime() <= v[i].toDateTime() : v[i - 1].toDateTime() >= v[i].toDateTime())
                    : (ascending ? v[i - 1].toString() <= v[i].toString() : v[i - 1].toString() >= v[i].toString());
                if (!inOrder)
                    return false;
            }
            return v.size() > 1;
        };
        inJournal([&](TfmTRoutes& j) {
            // Every kind of the branch, so that the models differ.
            j.tVid_ts->setKeyValue(QVariant());
            emit j.tVid_ts->click();
            QVERIFY(list().recordCount() > 20);
            clickTitle(u"data");
            QVERIFY(ordered(u"data", true));
            clickTitle(u"model");
            QVERIFY(ordered(u"model", true));
            QVERIFY(!ordered(u"data", true) && !ordered(u"data", false));
            clickTitle(u"data");
            QVERIFY(ordered(u"data", false));
            clickTitle(u"data");
            QVERIFY(ordered(u"data", true));
            clickTitle(u"model");
            QVERIFY(ordered(u"model", false));
            QCOMPARE(j.Transport->sortKeys(), (QList<vesk::SortKey>{{u"model"_qs, Qt::DescendingOrder}}));
            j.BExit->click();
        });
        inJournal([&](TfmTRoutes& j) {
            QVERIFY(j.Transport->sortKeys().isEmpty());
            clickTitle(u"model"); // its flag was 0 again
            QCOMPARE(j.Transport->sortKeys(), (QList<vesk::SortKey>{{u"model"_qs, Qt::AscendingOrder}}));
        });
    }

    // With the kind filter on buses the add still offers a car, the
    // branch's first in its vehicle list, with its base norm, in the narrow
    // card; a duplicate is refused with the card kept open; a completed add
    // runs the list again.
    void addForTheFirstCarAndTheDuplicate()
    {
        start(rlAdmin, 0, 1, 1);
        // A second car of the branch, before the УАЗ of code 1 in the vehicle list (by model).
        exec(u"INSERT INTO transport (code, code_org, code_city, code_vid_ts, code_model, code_type_ts, code_vid_deyat, "
             "god, gos_num, inv_num, code_fuel_type, code_fuel, norma) VALUES (901, 1, 1, 1, 2, 1, 1, 2020, "
             "'О901ОО 14', '00009010', 1, 1, 11.1)"_qs);
        setMainPeriod(QDate(2029, 3, 1), QDate(2029, 3, 15));
        const int rows = scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt();
        inJournal([&](TfmTRoutes& j) {
            j.tVid_ts->setKeyValue(6);
            emit j.tVid_ts->click();
            const QList<int> buses = codes(list());
            onCard([&](TfmTRoute& f) {
                QCOMPARE(f.windowTitle(), u"Добавление путевого листа"_qs);
                QCOMPARE(f.tVid_ts->keyValue().toInt(), 1);
                QCOMPARE(f.ts_lkmbx->keyValue().toInt(), 901);
                QCOMPARE(f.tGosNum->text(), u"О901ОО 14"_qs);
                QCOMPARE(f.norma->text(), u"11,1"_qs);
                QCOMPARE(f.ost_do->text(), u"0"_qs); // no previous waybill
                QCOMPARE(f.layoutSize(), QSize(f.narrowWidth(), 397));
                QVERIFY(!f.Panel1->isVisibleTo(&f) && !f.GroupBox1->isVisibleTo(&f));
                QCOMPARE(TfmTRoute::dateTimeOf(f.viezdGraf).date(), vesk::currentDate());
                QVERIFY(!f.vidano2->isEnabled() && !f.tFuel_type2->isEnabled() && !f.spid->isEnabled());
                {
                    const QSignalBlocker quiet(f.data); // the day without reading the norm again
                    f.data->setDate(kDay);
                }
                for (QLineEdit* e : {f.viezdGraf, f.vozrGraf, f.viezdFakt, f.vozrFakt})
                    TfmTRoute::setDateTime(e, QDateTime(kDay, QTime(9, 0)));
                f.vidano->setText(u"20"_qs);
                f.BOk->click();
                QVERIFY2(!f.isVisible(), qPrintable(takeMessages().join(u'|')));
            });
            j.BitBtn1->click();
            QVERIFY(shows_.empty());
            QCOMPARE(scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt(), rows + 1);
            const QVariant added = scalar(u"SELECT code FROM troute WHERE code_ts = 901 AND data = '2029-03-11 00:00:00'"_qs);
            QVERIFY(!added.isNull());
            QCOMPARE(scalar(u"SELECT code_org || '|' || code_vid_ts || '|' || vidano || '|' || norma FROM troute "
                            "WHERE code = ?"_qs.replace(u"?"_qs, added.toString()))
                         .toString(),
                     u"1|1|20.0|11.1"_qs);
            QCOMPARE(unhandled(added.toInt()), u"0|0|0.0|0.0|0.0|0.0|0.0|0"_qs);
            QCOMPARE(codes(list()), buses); // run again, still the buses

            // The same car and day again: refused, the card keeps what was typed.
            j.tVid_ts->setKeyValue(1);
            emit j.tVid_ts->click();
            QVERIFY(codes(list()).contains(added.toInt()));
            onCard([&](TfmTRoute& f) {
                {
                    const QSignalBlocker quiet(f.data);
                    f.data->setDate(kDay);
                }
                for (QLineEdit* e : {f.viezdGraf, f.vozrGraf, f.viezdFakt, f.vozrFakt})
                    TfmTRoute::setDateTime(e, QDateTime(kDay, QTime(9, 0)));
                f.vidano->setText(u"33"_qs);
                f.BOk->click();
                QCOMPARE(takeMessages(), QStringList{u"Невозможно добавить повторяющиеся данные"_qs});
                QVERIFY(f.isVisible());
                QCOMPARE(f.vidano->text(), u"33"_qs);
                // Another day goes through.
                {
                    const QSignalBlocker quiet(f.data);
                    f.data->setDate(kDay.addDays(1));
                }
                f.BOk->click();
                QVERIFY(!f.isVisible());
            });
            j.BitBtn1->click();
            QVERIFY(shows_.empty());
            const QVariant next = scalar(u"SELECT code FROM troute WHERE code_ts = 901 AND data = '2029-03-12 00:00:00'"_qs);
            QVERIFY(!next.isNull());
            QVERIFY(codes(list()).contains(next.toInt()));
            // The card is the main window's again: the unsent controls are back.
            QVERIFY(card().vidano2->isEnabled() && card().tFuel_type2->isEnabled() && card().spid->isEnabled());
            QVERIFY(card().unsent().isEmpty());
        });
        QVERIFY(!SQL->spTs_lkmbx.isOpen() && !SQL->spTDrivers.isOpen() && !SQL->spTMarshrut1.isOpen());
    }

    // An edit sends the eight fields it does not handle from the row, so
    // the server keeps them; the card lists the trailers of the journal's
    // branch, not the main window's.
    void anEditKeepsTheEightUnsentFields()
    {
        start(rlAdmin, 0, 1, 2); // the main window on branch 2
        setMainPeriod(QDate(2029, 2, 1), QDate(2029, 2, 20));
        // Vehicle 3 of branch 1 tows trailer 6 of branch 1.
        const QList<int> of3 = storedCodes(u"code_ts = 3 AND data >= '2029-02-01' AND data < '2029-02-21' ORDER BY data"_qs);
        QVERIFY(!of3.isEmpty());
        exec(u"UPDATE troute SET code_fuel_type2 = 3, code_fuel2 = 6, vidano2 = 7.5, ost_do2 = 12.25, ost_posle2 = 3.5, "
             "spid = 99.9, km = 42.5, watermark = 1 WHERE code_ts = 3"_qs);
        const QString stored = u"3|6|7.5|12.25|3.5|99.9|42.5|1"_qs;
        inJournal([&](TfmTRoutes& j) {
            j.org->setKeyValue(1);
            emit j.org->click();
            j.tVid_ts->setKeyValue(2);
            emit j.tVid_ts->click();
            QCOMPARE(sorted(codes(list())), sorted(of3));
            const int code = list().fieldByName(u"code").asInteger();
            onCard([&](TfmTRoute& f) {
                QCOMPARE(f.windowTitle(), u"Редактирование путевого листа"_qs);
                QVERIFY(f.CheckBox1->isChecked());
                QCOMPARE(f.tPricep->keyValue().toInt(), 6);
                QCOMPARE(SQL->spTPricep.paramByName(u"@org").value().toInt(), 1);
                for (QWidget* w : std::initializer_list<QWidget*>{f.tFuel_type2, f.tFuel2, f.vidano2, f.ost_do2,
                                                                  f.ost_posle2, f.spid, f.km, f.WaterMark})
                    QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
                QCOMPARE(f.km->text(), u"42,5"_qs); // the stored total, not the tasks' sum
                f.vidano->setText(u"12,125"_qs);
                f.BOk->click();
                QVERIFY2(!f.isVisible(), qPrintable(takeMessages().join(u'|')));
            });
            emit j.Transport->doubleClicked();
            QVERIFY(shows_.empty());
            QCOMPARE(catalogue_->scalar(u"SELECT vidano FROM troute WHERE code = ?"_qs, {code}).toDouble(), 12.125);
            QCOMPARE(unhandled(code), stored);
            // Run again: the list shows what was written.
            const int row = int(codes(list()).indexOf(code));
            QVERIFY(row >= 0);
            QCOMPARE(list().value(row, list().fieldIndex(u"vidano")).toDouble(), 12.125);
        });
    }

    // Delete asks with the model and the short date; a waybill gone behind
    // the list: the edit's and the delete's refusals are shown, and the
    // refused card stays open.
    void deleteAndTheRefusals()
    {
        start(rlAdmin, 0, 1, 1);
        setMainPeriod(QDate(2029, 2, 1), QDate(2029, 2, 20));
        inJournal([&](TfmTRoutes& j) {
            const int first = list().fieldByName(u"code").asInteger();
            const QString day = list().fieldByName(u"data").value().toDateTime().toString(u"dd.MM.yyyy"_qs);
            const QString question =
                u"Вы действительно хотите удалить путевой лист транспорта: УАЗ-3909 за %1?"_qs.arg(day);
            seam_->answers = {QMessageBox::No};
            j.BitBtn3->click();
            QCOMPARE(takeMessages(), QStringList{question});
            QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute WHERE code = ?"_qs, {first}).toInt(), 1);
            seam_->answers = {QMessageBox::Yes};
            j.BitBtn3->click();
            QCOMPARE(takeMessages(), QStringList{question});
            QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute WHERE code = ?"_qs, {first}).toInt(), 0);
            QVERIFY(!codes(list()).contains(first)); // run again

            const int gone = list().fieldByName(u"code").asInteger();
            exec(u"DELETE FROM troute_task WHERE route = %1"_qs.arg(gone));
            exec(u"DELETE FROM troute WHERE code = %1"_qs.arg(gone));
            onCard([&](TfmTRoute& f) {
                f.BOk->click();
                QCOMPARE(takeMessages(),
                         QStringList{u"Путевой лист не сохранён: он удалён или для данного транспорта на эту дату уже "
                                     "есть путевой лист."_qs});
                QVERIFY(f.isVisible());
                f.BCancel->click();
            });
            j.BitBtn2->click();
            QVERIFY(shows_.empty());
            QVERIFY(codes(list()).contains(gone)); // cancelled: not run again
            seam_->answers = {QMessageBox::Yes};
            j.BitBtn3->click();
            const QStringList said = takeMessages();
            QCOMPARE(said.size(), 2);
            QCOMPARE(said[1], u"Путевой лист не удалён: его уже нет."_qs);
            QVERIFY(!codes(list()).contains(gone));
        });
    }

    // Edit, delete and print on an empty journal: no card, no question, no
    // message, nothing written.
    void anEmptyJournalDoesNothing()
    {
        start(rlAdmin, 0, 1, 1);
        setMainPeriod(QDate(2030, 3, 1), QDate(2030, 3, 31));
        const int rows = scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt();
        opened_.clear();
        inJournal([&](TfmTRoutes& j) {
            QVERIFY(list().isEmpty());
            j.BitBtn2->click();
            emit j.Transport->doubleClicked();
            seam_->answers = {QMessageBox::Yes};
            j.BitBtn3->click();
            j.BitBtn4->click();
            QVERIFY(takeMessages().isEmpty());
        });
        QCOMPARE(shownNames_.size(), 1); // the journal only
        QVERIFY(opened_.isEmpty());
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt(), rows);
    }

    // "Печать" prints the journal's current waybill, whatever the page's
    // waybill list stands on.
    void printsTheJournalsCurrentWaybill()
    {
        start(rlAdmin, 0, 1, 1);
        setMainPeriod(QDate(2029, 2, 1), QDate(2029, 2, 20));
        goToVehicle(4); // a bus: the page would print ListBus
        QVERIFY(!SQL->spTRoute.isEmpty());
        opened_.clear();
        inJournal([&](TfmTRoutes& j) {
            QCOMPARE(list().fieldByName(u"code_vid_ts").asInteger(), 1);
            j.BitBtn4->click();
            QVERIFY(takeMessages().isEmpty());
        });
        QCOMPARE(opened_.size(), 1);
        QVERIFY2(QFileInfo(opened_[0]).fileName().startsWith(u"ListAuto "_qs), qPrintable(opened_[0]));
    }

    // What stops a command before its card, each said in words: no branch,
    // no car in the branch, a waybill with an empty field.
    void whatStopsACommandIsSaid()
    {
        start(rlAdmin, 0, 1, 0);
        setMainPeriod(QDate(2029, 2, 1), QDate(2029, 2, 20));
        inJournal([&](TfmTRoutes& j) {
            QCOMPARE(j.org->keyValue().toInt(), 0);
            QVERIFY(!list().isEmpty()); // every branch
            for (QPushButton* b : {j.BitBtn1, j.BitBtn2, j.BitBtn3}) {
                b->click();
                QCOMPARE(takeMessages(), QStringList{u"Необходимо выбрать филиал!"_qs});
            }
            j.org->setKeyValue(3); // no car in branch 3
            emit j.org->click();
            j.BitBtn1->click();
            QCOMPARE(takeMessages(), QStringList{u"В выбранном филиале нет транспорта вида «Легковой автомобиль»."_qs});
            QVERIFY(!SQL->spTs_lkmbx.isOpen());
            // A trailer's waybill without the trailer's number.
            j.org->setKeyValue(1);
            emit j.org->click();
            j.tVid_ts->setKeyValue(2);
            emit j.tVid_ts->click();
            QCOMPARE(list().fieldByName(u"pricep").asInteger(), 6);
            exec(u"UPDATE troute SET pricepGosNum = NULL WHERE code = %1"_qs.arg(list().fieldByName(u"code").asInteger()));
            list().requery();
            j.BitBtn2->click();
            QCOMPARE(takeMessages(),
                     QStringList{u"Путевой лист нельзя открыть: в нём не заполнено поле «pricepGosNum»."_qs});
        });
        QCOMPARE(shownNames_.size(), 1);
    }

    // The items "Путевой лист" of the transport and administrator menus stay
    // hidden, and each opens the journal.
    void theHiddenItemsOpenTheJournal()
    {
        start(rlAdmin, 0, 1, 1);
        for (QAction* item : {fmMain->TS_1, fmMain->Adm_TS_1}) {
            QVERIFY(!item->isVisible());
            script({[](QDialog& d) { QCOMPARE(d.windowTitle(), u"Путевые листы"_qs); }});
            item->trigger();
            QCOMPARE(shownNames_, QStringList{u"fmTRoutes:Путевые листы"_qs});
        }
    }

    void theViewerReadsOnly()
    {
        start(rlTransportView, 0, 5, 1);
        for (QPushButton* b : {journal().BitBtn1, journal().BitBtn2, journal().BitBtn3})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(journal().BitBtn4->isEnabled());
    }
};

const QDate TestJournal::kDay(2029, 3, 11);

QTEST_MAIN(TestJournal)
#include "test_journal.moc"
