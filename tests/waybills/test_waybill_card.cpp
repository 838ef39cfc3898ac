// The waybill card "Путевой лист" over the demo catalogue made on 16 June
// 2027, opened by the transport page's commands: a waybill of each kind
// added and read back, the opening readings and stock carried over from
// the previous waybill (and zeros for a vehicle without one, with the norm
// to type), the layout of each kind, the sums, the number filter, the
// card's refusals (kept open with what was typed), the duplicate, edit and
// delete of the page's waybills of the month with their refusals, a clean
// card on every add and the shared lists left closed.

#include "RegisterFixture.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"
#include "forms/FormHelpers.h"
#include "forms/FormRegistry.h"
#include "grid/DataGrid.h"
#include "ui/DateEdit.h"
#include "ui/LookupList.h"
#include "TextFits.h"
#include "waybills/fmTRoute.h"

#include <QCheckBox>
#include <QPlainTextEdit>

using vesk::testing::RegisterFixture;

class TestWaybillCard : public QObject, RegisterFixture {
    Q_OBJECT

    // Set before the demo is made: its waybills run from 1 April 2027 to
    // today, the page's month from 1 June.
    vesk::TestClock clock_{QDateTime(QDate(2027, 6, 16), QTime(10, 0))};

    static TfmTRoute& card() { return *fmTRoute; }
    static const QDate kDay; // a Sunday of the page's month: no demo waybill on it

    // Runs a page command by its registered name and fails the test if the registry reports false.
    // QVERIFY returns only from this helper, so the calling test goes on to its next line after
    // such a failure.
    static void run(const char16_t* command) { QVERIFY(vesk::forms::registry().run(QStringView(command))); }

    // The card's date as the operator sets it: the times follow, the norm is read.
    static void setDay(const QDate& day) { card().data->setDate(day); }

    int waybillsOn(int vehicle, const QDate& day)
    {
        return scalar(u"SELECT COUNT(*) FROM troute WHERE code_ts = %1 AND data = '%2 00:00:00'"_qs.arg(vehicle).arg(
                          day.toString(u"yyyy-MM-dd"_qs)))
            .toInt();
    }
    // Reads the given columns of one vehicle's waybill for a day. The day is matched as text with
    // a midnight time, for example '2026-12-27 00:00:00'. The three-argument form of arg fills all
    // places in one pass, so text inside columns is not substituted again. With no such waybill
    // the list is empty, so callers check it or use value() before indexing.
    QVariantList storedRow(int vehicle, const QDate& day, const QString& columns)
    {
        const auto rows = catalogue_->rows(u"SELECT %1 FROM troute WHERE code_ts = %2 AND data = '%3 00:00:00'"_qs.arg(
            columns, QString::number(vehicle), day.toString(u"yyyy-MM-dd"_qs)));
        return rows.empty() ? QVariantList() : rows[0];
    }

    // What the card sends, as the columns of troute and troute_task should
    // hold it: column (or "task column n") and the value.
    static std::vector<std::pair<QString, QVariant>> sent(const TfmTRoute& f)
    {
        // Numbers go out as double variants, and compareStored relies on that type to choose a
        // tolerant comparison. Text that does not parse, such as an empty field, is expected to be
        // stored as 0.
        const auto number = [](const QLineEdit* e) { return QVariant(vesk::parseFloat(e->text()).value_or(0)); };
        std::vector<std::pair<QString, QVariant>> v = {
            {u"code_vid_ts"_qs, f.tVid_ts->keyValue()},       {u"code_ts"_qs, f.ts_lkmbx->keyValue()},
            {u"code_type_ts"_qs, f.tTypeTS->keyValue()},      {u"code_vid_deyat"_qs, f.tVid_deyat->keyValue()},
            {u"code_fuel_type"_qs, f.tFuel_type->keyValue()}, {u"code_fuel"_qs, f.tFuel->keyValue()},
            {u"code_fuel_type2"_qs, f.tFuel_type2->keyValue()},
            {u"code_fuel2"_qs, f.tFuel_type2->keyValue().toInt() == 0 ? QVariant(0) : f.tFuel2->keyValue()},
            {u"code_driver"_qs, f.tDrivers->keyValue()},      {u"gos_num"_qs, f.tGosNum->text()},
            {u"inv_num"_qs, f.tNum->text()},                  {u"prava"_qs, f.prava->text()},
            {u"zadanie"_qs, f.txt->toPlainText()},            {u"watermark"_qs, f.WaterMark->isChecked() ? 1 : 0},
            {u"special_work"_qs, number(f.special_work)},             {u"spid_do"_qs, number(f.tSpid_do)},
            {u"spid_posle"_qs, number(f.tSpid_posle)},
        };
        // For these fields the object name is also the column name of troute, so renaming a widget
        // changes the column that is queried.
        for (const QLineEdit* e : {f.norma, f.vidano, f.ost_do, f.ost_posle, f.vidano2, f.ost_do2, f.ost_posle2, f.dvig,
                                   f.spid, f.km})
            v.push_back({e->objectName(), number(e)});
        for (const QLineEdit* e : f.hours())
            v.push_back({e->objectName(), number(e)});
        for (int n = 1; n <= TfmTRoute::kTasks; ++n) {
            // A space in the name marks a task column: "km 3" means column km of the troute_task
            // row with n = 3. compareStored splits the name at that space, so plain column names
            // must not contain one.
            const QString i = u' ' + QString::number(n);
            v.push_back({u"code_marshrut"_qs + i, f.tMarshrut[n]->keyValue()});
            v.push_back({u"gr"_qs + i, f.gr[n]->keyValue()});
            v.push_back({u"km"_qs + i, number(f.kmN[n])});
            v.push_back({u"ez"_qs + i, number(f.ez[n])});
            v.push_back({u"tn"_qs + i, number(f.tn[n])});
        }
        return v;
    }
    // Compares what the card sent with the stored waybill, field by field.
    void compareStored(int vehicle, const std::vector<std::pair<QString, QVariant>>& expected)
    {
        // The waybill is looked up by vehicle and kDay alone, so the caller must have saved it on
        // that day. Its code is then the key for both tables.
        const QVariant code = scalar(u"SELECT code FROM troute WHERE code_ts = %1 AND data = '%2 00:00:00'"_qs.arg(
            vehicle).arg(kDay.toString(u"yyyy-MM-dd"_qs)));
        QVERIFY(!code.isNull());
        for (const auto& [column, value] : expected) {
            // Column names cannot be bound as parameters, so they are put into the statement text,
            // while the code and the task number are bound.
            const QVariant got = column.contains(u' ')
                ? catalogue_->scalar(u"SELECT %1 FROM troute_task WHERE route = ? AND n = ?"_qs.arg(
                                         column.section(u' ', 0, 0)),
                                     {code, column.section(u' ', 1).toInt()})
                : catalogue_->scalar(u"SELECT %1 FROM troute WHERE code = ?"_qs.arg(column), {code});
            // Doubles may differ by less than 1e-9, which absorbs binary rounding. Everything else
            // is compared as text, so an integer key matches whatever numeric type the database
            // returns, and an unset key matches NULL, since both give an empty string.
            const bool same = value.typeId() == QMetaType::Double ? qAbs(got.toDouble() - value.toDouble()) < 1e-9
                                                                   : got.toString() == value.toString();
            QVERIFY2(same, qPrintable(column + u": "_qs + got.toString() + u" for "_qs + value.toString()));
        }
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, even a failed one, so a
    // session left by an early return is still ended.
    void cleanup() { stop(); }

    // One vehicle of each kind of branch 1 (and branch 2 for the kinds it
    // alone has): the card opens laid out for the kind, with the previous
    // waybill's closing figures as its opening ones, and what it holds on
    // "Применить" is stored.
    void aWaybillOfEachKindIsAddedThroughTheCard()
    {
        for (int branch : {1, 2, 3}) {
            start(rlAdmin, 0, 1, branch);
            const auto vehicles = catalogue_->rows(
                u"SELECT t.code, t.code_vid_ts, t.gos_num FROM transport t WHERE t.code_org = %1 AND t.code_vid_ts <> 8 "
                "AND t.code = (SELECT MIN(u.code) FROM transport u WHERE u.code_org = t.code_org AND "
                "u.code_vid_ts = t.code_vid_ts)"_qs.arg(branch));
            QVERIFY(!vehicles.empty());
            for (const QVariantList& v : vehicles) {
                const int code = v[0].toInt(), kind = v[1].toInt();
                const auto prev = catalogue_->rows(
                    u"SELECT ost_posle, ost_posle2, spid_posle FROM troute WHERE code_ts = ? ORDER BY data DESC LIMIT 1"_qs,
                    {code});
                goToVehicle(code);
                std::vector<std::pair<QString, QVariant>> expected;
                script({[&](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Добавление путевого листа"_qs);
                    TfmTRoute& f = card();
                    QCOMPARE(f.tVid_ts->keyValue().toInt(), kind);
                    QCOMPARE(f.ts_lkmbx->keyValue().toInt(), code);
                    QCOMPARE(f.tGosNum->text(), v[2].toString());
                    const double ostDo = prev.empty() ? 0 : prev[0][0].toDouble();
                    const double spidDo = prev.empty() ? 0 : prev[0][2].toDouble();
                    QCOMPARE(f.ost_do->text(), vesk::floatToStr(ostDo));
                    QCOMPARE(f.tSpid_do->text(), vesk::floatToStr(spidDo));
                    QCOMPARE(f.ost_posle->text(), u"0"_qs);
                    QCOMPARE(f.tSpid_posle->text(), u"0"_qs);
                    QCOMPARE(f.spid->text(), u"0"_qs);
                    QCOMPARE(f.layoutSize().width(), kind == 1 ? f.narrowWidth() : f.wideWidth());
                    QCOMPARE(f.GroupBox1->isVisibleTo(&f), kind == 6 || kind == 9);
                    QCOMPARE(f.Panel1->isVisibleTo(&f), kind != 1 && kind != 6 && kind != 9);
                    setDay(kDay);
                    QCOMPARE(f.viezdGraf->text(), u"13.06.2027 08:00"_qs);
                    QCOMPARE(f.vozrFakt->text(), u"13.06.2027 18:00"_qs);
                    if (f.norma->text().isEmpty())
                        f.norma->setText(u"10"_qs);
                    f.vidano->setText(u"35,5"_qs);
                    f.tSpid_posle->setText(vesk::floatToStr(spidDo + 120.25));
                    QCOMPARE(f.spid->text(), u"120,25"_qs);
                    f.Lin->setText(u"300,5"_qs); // hours beyond 255
                    int k = 0;
                    for (QLineEdit* e : f.hours())
                        if (e != f.Lin)
                            e->setText(QString::number(++k) + u",25"_qs);
                    for (int n = 1; n <= TfmTRoute::kTasks; ++n) {
                        f.ez[n]->setText(QString::number(n) + u",5"_qs);
                        f.tn[n]->setText(QString::number(n * 3) + u",125"_qs);
                    }
                    f.special_work->setText(u"2,75"_qs);
                    f.ost_posle2->setText(u"4,5"_qs);
                    f.txt->setPlainText(u"Вывоз шлака\nна полигон"_qs);
                    expected = sent(f);
                    f.BOk->click();
                    QVERIFY2(!f.isVisible(), qPrintable(takeMessages().join(u'|')));
                }});
                run(u"BRouteAddClick");
                QVERIFY(shows_.empty());
                compareStored(code, expected);
                const QVariantList row = storedRow(code, kDay, u"vidano, spid, code_vid_ts, ost_do, Lin, viezdGraf"_qs);
                QVERIFY2(!row.isEmpty(), qPrintable(QString::number(code)));
                QCOMPARE(row[0].toDouble(), 35.5);
                QCOMPARE(row[1].toDouble(), 120.25);
                QCOMPARE(row[2].toInt(), kind);
                QCOMPARE(row[3].toDouble(), prev.empty() ? 0.0 : prev[0][0].toDouble());
                QCOMPARE(row[4].toDouble(), 300.5);
                QCOMPARE(row[5].toString(), u"2027-06-13 08:00:00"_qs);
                // Back on the vehicle; the shared lists are left closed.
                QCOMPARE(SQL->spTConsumption.fieldByName(u"code").asInteger(), code);
                QVERIFY(!SQL->spTFuel.isOpen() && !SQL->spTFuel2.isOpen() && !SQL->spTPricep.isOpen());
            }
            stop();
        }
    }

    void aVehicleWithoutWaybillOrNormStartsFromZero()
    {
        start(rlAdmin, 0, 1, 1);
        // Copies vehicle 2 under code 900 with its own plate and inventory number. The new vehicle
        // has no rows in troute, so there is nothing to carry over.
        exec(u"INSERT INTO transport (code, code_org, code_city, code_vid_ts, code_model, code_type_ts, code_vid_deyat, "
             "god, gos_num, inv_num, code_fuel_type, code_fuel, norma) SELECT 900, code_org, code_city, code_vid_ts, "
             "code_model, code_type_ts, code_vid_deyat, god, 'Н900НН 14', '00009000', code_fuel_type, code_fuel, norma "
             "FROM transport WHERE code = 2"_qs);
        // The row was inserted after the session had started, so the page has to take the branch's
        // vehicles again before it can move to 900.
        fmMain->OrgClick();
        goToVehicle(900);
        script({[&](QDialog&) {
            TfmTRoute& f = card();
            QCOMPARE(f.ost_do->text(), u"0"_qs);
            QCOMPARE(f.ost_do2->text(), u"0"_qs);
            QCOMPARE(f.tSpid_do->text(), u"0"_qs);
            QCOMPARE(f.norma->text(), QString());
            QVERIFY(!f.norma->isReadOnly());
            setDay(kDay);
            f.BOk->click();
            // Setting the date did not supply a norm, so the save stops with this one message and
            // the card stays open for the value to be typed.
            QCOMPARE(takeMessages(), QStringList{u"Не указана норма ГСМ."_qs});
            QVERIFY(f.isVisible());
            f.norma->setText(u"31,4"_qs);
            f.BOk->click();
            QVERIFY(!f.isVisible());
        }});
        run(u"BRouteAddClick");
        // value(0) gives an empty variant when no row was stored, so a missing waybill fails the
        // comparison instead of indexing an empty list. The typed "31,4" must arrive as the number
        // 31.4.
        QCOMPARE(storedRow(900, kDay, u"norma"_qs).value(0).toDouble(), 31.4);
    }

    void theDuplicateAndTheChecksKeepTheCardOpenWithWhatWasTyped()
    {
        start(rlAdmin, 0, 1, 1);
        goToVehicle(2);
        const auto add = [this](std::function<void(TfmTRoute&)> body) {
            script({[body](QDialog&) { body(card()); }});
            run(u"BRouteAddClick");
            QVERIFY(shows_.empty());
        };
        add([](TfmTRoute& f) {
            setDay(kDay);
            f.BOk->click();
            QVERIFY(!f.isVisible());
        });
        const int rows = scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt();
        add([this](TfmTRoute& f) {
            setDay(kDay);
            f.vidano->setText(u"77"_qs);
            f.BOk->click();
            QCOMPARE(takeMessages(), QStringList{u"Путевой лист для данного транспорта и водителя уже существует."_qs});
            QVERIFY(f.isVisible());
            QCOMPARE(f.vidano->text(), u"77"_qs);
            // What the server would refuse or store wrongly, each named.
            const std::vector<std::pair<QLineEdit*, QString>> wrong = {
                {f.vozrFakt, u"13.06.2027 07:00"_qs}, {f.viezdGraf, u""_qs},
                {f.vidano, u","_qs},                  {f.tn[3], u"12a"_qs},
                {f.tSpid_posle, u"1234567890"_qs}};
            const QStringList expected = {
                u"Фактическое возвращение раньше фактического выезда."_qs,
                u"Поле «Выезд»: «» не является датой и временем (дд.мм.гггг чч:мм)."_qs,
                u"Поле «vidano»: «,» не является числом."_qs, u"Поле «tn3»: «12a» не является числом."_qs,
                u"Поле «tSpid_posle»: не больше 9 цифр до запятой."_qs};
            for (size_t i = 0; i < wrong.size(); ++i) {
                const QString was = wrong[i].first->text();
                wrong[i].first->setText(wrong[i].second);
                f.BOk->click();
                QCOMPARE(takeMessages(), QStringList{expected[int(i)]});
                QVERIFY(f.isVisible());
                wrong[i].first->setText(was);
            }
            f.tDrivers->setKeyValue(QVariant());
            f.BOk->click();
            QCOMPARE(takeMessages(), QStringList{u"Не выбран водитель."_qs});
            f.BCancel->click();
        });
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt(), rows);
    }

    void editAndDeleteWithTheirRefusals()
    {
        start(rlAdmin, 0, 1, 1);
        goToVehicle(2);
        vesk::StoredProc& list = SQL->spTRoute;
        QVERIFY(list.recordCount() > 0);
        const int code = list.fieldByName(u"code").asInteger();
        // The edit shows the stored waybill; a trailer and the watermark are put on.
        const int trailer = scalar(u"SELECT MIN(code) FROM transport WHERE code_vid_ts = 8 AND code_org = 1"_qs).toInt();
        script({[&](QDialog& d) {
            TfmTRoute& f = card();
            QCOMPARE(d.windowTitle(), u"Редактирование путевого листа"_qs);
            QCOMPARE(f.vidano->text(), vesk::floatToStr(catalogue_->scalar(u"SELECT vidano FROM troute WHERE code = ?"_qs, {code}).toDouble()));
            QCOMPARE(f.km->text(), vesk::floatToStr(catalogue_->scalar(u"SELECT km FROM troute WHERE code = ?"_qs, {code}).toDouble()));
            f.vidano->setText(u"12,125"_qs);
            // The trailer lookup comes into use with this box checked, so the box is set before a
            // trailer is chosen.
            f.CheckBox1->setChecked(true);
            f.tPricep->setKeyValue(trailer);
            f.WaterMark->setChecked(true);
            f.BOk->click();
            QVERIFY(!f.isVisible());
        }});
        // Editing is started here by a double click on the waybill list. The button's command is
        // used further down.
        emit fmMain->tRoute->doubleClicked();
        QVERIFY(shows_.empty());
        // The three columns are joined into one text, so a single comparison covers them. A NULL
        // in one of them would make the whole text NULL and fail the test.
        QCOMPARE(catalogue_->scalar(u"SELECT vidano || '|' || pricep || '|' || watermark FROM troute WHERE code = ?"_qs, {code})
                     .toString(),
                 u"12.125|%1|1"_qs.arg(trailer));

        // The next add starts clean: no trailer, numbers or watermark of the edit.
        script({[&](QDialog&) {
            TfmTRoute& f = card();
            QVERIFY(!f.CheckBox1->isChecked());
            QVERIFY(!f.tPricep->hasChoice());
            QCOMPARE(f.tPricGosNum->text(), QString());
            QVERIFY(!f.WaterMark->isChecked());
            f.BCancel->click();
        }});
        run(u"BRouteAddClick");

        // A waybill gone behind the list: the edit's refusal keeps the card, the delete says so.
        goToVehicle(2);
        const int current = list.fieldByName(u"code").asInteger();
        // The task rows go first, so no task is left pointing at a deleted waybill. The open list
        // is not reloaded, so it still stands on the removed code, which is the stale state the
        // next two commands need.
        exec(u"DELETE FROM troute_task WHERE route = %1"_qs.arg(current));
        exec(u"DELETE FROM troute WHERE code = %1"_qs.arg(current));
        script({[&](QDialog&) {
            TfmTRoute& f = card();
            f.BOk->click();
            QCOMPARE(takeMessages().size(), 1);
            QVERIFY(f.isVisible());
            f.BCancel->click();
        }});
        run(u"BRouteEditClick");
        // The answer for the confirmation box must be set before the command, which asks while it
        // runs.
        seam_->answers = {QMessageBox::Yes};
        run(u"BRouteDelClick");
        const QStringList said = takeMessages();
        // The question is recorded as a message too, so the refusal is the second entry. Only the
        // start of the question is compared, because the vehicle's details follow it.
        QCOMPARE(said.size(), 2);
        QVERIFY(said[0].startsWith(u"Вы действительно хотите удалить путевой лист транспорта: "_qs));
        QCOMPARE(said[1], u"Путевой лист не удалён: его уже нет."_qs);

        // A delete of a waybill there.
        goToVehicle(2);
        // Moving to the vehicle again loads its waybills anew, so this code belongs to one that
        // still exists. Answering No must keep it, and Yes must remove it and leave the page on
        // vehicle 2.
        const int next = list.fieldByName(u"code").asInteger();
        seam_->answers = {QMessageBox::No};
        run(u"BRouteDelClick");
        QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute WHERE code = ?"_qs, {next}).toInt(), 1);
        seam_->answers = {QMessageBox::Yes};
        run(u"BRouteDelClick");
        QCOMPARE(catalogue_->scalar(u"SELECT COUNT(*) FROM troute WHERE code = ?"_qs, {next}).toInt(), 0);
        QCOMPARE(SQL->spTConsumption.fieldByName(u"code").asInteger(), 2);
    }

    void theBranchAndListGuards()
    {
        // Branch 0 means that none is chosen, and each of the three commands must stop at that
        // check.
        start(rlAdmin, 0, 1, 0);
        for (const char16_t* c : {u"BRouteAddClick", u"BRouteEditClick", u"BRouteDelClick"}) {
            run(c);
            QCOMPARE(takeMessages(), QStringList{u"Необходимо выбрать филиал!"_qs});
        }
        stop();
        start(rlAdmin, 0, 1, 1);
        // Pointing the list at a vehicle code without waybills leaves it empty, so the edit
        // command has no row to open.
        SQL->spTRoute.paramByName(u"@code_ts") = 999;
        SQL->spTRoute.requery();
        run(u"BRouteEditClick");
        QCOMPARE(takeMessages(), QStringList{u"Сперва необходимо добавить путевой лист."_qs});

        // A vehicle gone from the branch's vehicles since the page was loaded:
        // refused, and no other vehicle's numbers are written.
        goToVehicle(2);
        // The vehicle moves to branch 2 in the database while the page still shows it under branch
        // 1.
        exec(u"UPDATE transport SET code_org = 2 WHERE code = 2"_qs);
        const int rows = scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt();
        // No handler is scripted, because the command must refuse before the card opens.
        script({});
        run(u"BRouteAddClick");
        QCOMPARE(takeMessages(), QStringList{u"Транспорт не найден в списке транспорта выбранного филиала."_qs});
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM troute"_qs).toInt(), rows);
        // The refusal has to close the vehicle list it searched, or the list would stay open for
        // its next user.
        QVERIFY(!SQL->spTs_lkmbx.isOpen());
    }

    void layoutOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("extra");
        QTest::addColumn<bool>("wide"); // both columns, or the left one only
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("shown"); // GroupBox4, Panel1, GroupBox1, WaterMark, Panel2
        QTest::newRow("car") << 1 << true << false << 397 << u"00000"_qs;
        QTest::newRow("truck, extra tasks") << 2 << true << true << 677 << u"11011"_qs;
        QTest::newRow("tanker, no extra tasks") << 4 << false << true << 397 << u"11010"_qs;
        QTest::newRow("tractor") << 7 << true << true << 677 << u"11011"_qs;
        QTest::newRow("bus") << 6 << true << true << 397 << u"10100"_qs;
        QTest::newRow("special machine") << 9 << false << true << 397 << u"10100"_qs;
    }
    void layoutOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, extra);
        QFETCH(bool, wide);
        QFETCH(int, height);
        QFETCH(QString, shown);
        start(rlAdmin, 0, 1, 1);
        TfmTRoute& f = card();
        vesk::forms::reopen(SQL->spTVid_ts_PutList, {});
        f.tVid_ts->setKeyValue(kind);
        f.Set_Layout(extra);
        const QSize size(wide ? f.wideWidth() : f.narrowWidth(), height);
        QCOMPARE(f.layoutSize(), size);
        // The designed widths, wider only where the font needs it.
        QVERIFY(size.width() >= (wide ? 960 : 487));
        QString got;
        for (QWidget* w : std::initializer_list<QWidget*>{f.GroupBox4, f.Panel1, f.GroupBox1, f.WaterMark, f.Panel2})
            got += w->isVisibleTo(&f) ? u'1' : u'0';
        QCOMPARE(got, shown);
        // Shown in this layout, every text is whole and no control lies
        // outside its frame or over another (the screens are test_forms_fit's).
        f.show();
        QCoreApplication::processEvents();
        QStringList faults = vesk::testing::textFitFaults(&f);
        faults.removeIf([](const QString& fault) { return fault.startsWith(u"fmTRoute: window "_qs); });
        f.hide();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        if (shown.startsWith(u"1101"))
            QCOMPARE(f.CheckBox20->isChecked(), extra);
        // Kind 8 (a trailer) keeps the layout.
        f.tVid_ts->setKeyValue(8);
        f.Set_Layout(!extra);
        QCOMPARE(f.layoutSize(), size);
        SQL->spTVid_ts_PutList.close();
    }

    void sumKm_data()
    {
        QTest::addColumn<QStringList>("distances"); // task i: "km*ez", the other tasks 0 * 1
        QTest::addColumn<QString>("total");
        QTest::newRow("12 by 2,5") << QStringList{u"12*2,5"_qs} << u"30"_qs;
        QTest::newRow("no routes") << QStringList{} << u"0"_qs;
        // "*" splits into two empty texts, while a missing entry means 0 * 1. Empty and NULL texts
        // count as 0, so 4,5 with an empty ez adds nothing.
        QTest::newRow("empty and NULL texts") << QStringList{u"*"_qs, u"NULL*NULL"_qs, u"4,5*"_qs} << u"0"_qs;
        // Only the first and the last of fourteen tasks are filled: 1 * 1 + 2,1 * 3 = 7,3. The sum
        // must include tasks whose fields are not on view.
        QStringList hidden(14);
        hidden[0] = u"1*1"_qs;
        hidden[13] = u"2,1*3"_qs;
        QTest::newRow("hidden tasks count") << hidden << u"7,3"_qs;
        // 0,1 fourteen times, every task counted.
        QStringList tenths;
        for (int i = 0; i < 14; ++i)
            tenths << u"0,1*1"_qs;
        // 0,1 has no exact binary form, so repeated addition can drift. The displayed total must
        // still read 1,4.
        QTest::newRow("fourteen tenths") << tenths << u"1,4"_qs;
        QTest::newRow("three decimals") << QStringList{u"36,9*1"_qs, u"0,333*3"_qs} << u"37,899"_qs;
    }
    void sumKm()
    {
        QFETCH(QStringList, distances);
        QFETCH(QString, total);
        start(rlAdmin, 0, 1, 1);
        TfmTRoute& f = card();
        // All tasks are written, including those without data, because the card object is shared
        // and the total depends on each of them.
        for (int n = 1; n <= TfmTRoute::kTasks; ++n) {
            const QString d = n <= distances.size() ? distances[n - 1] : QString();
            f.kmN[n]->setText(d.isEmpty() ? u"0"_qs : d.section(u'*', 0, 0));
            f.ez[n]->setText(d.isEmpty() ? u"1"_qs : d.section(u'*', 1));
        }
        f.Sum_km();
        QCOMPARE(f.km->text(), total);
    }

    void sumSpid_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("mileage");
        // The exact text "0" counts as a closing reading not yet entered, so the mileage is 0.
        // "0,0" and an empty text are taken as a reading of zero and give the negative difference.
        QTest::newRow("after 0") << u"10500"_qs << u"0"_qs << u"0"_qs;
        QTest::newRow("after 0,0") << u"10500"_qs << u"0,0"_qs << u"-10500"_qs;
        QTest::newRow("120 km") << u"12380"_qs << u"12500"_qs << u"120"_qs;
        QTest::newRow("negative") << u"150"_qs << u"100"_qs << u"-50"_qs;
        QTest::newRow("after empty") << u"150"_qs << u""_qs << u"-150"_qs;
        QTest::newRow("before NULL") << u"NULL"_qs << u"36,9"_qs << u"36,9"_qs;
        QTest::newRow("beyond 32 767 with decimals") << u"96410,1"_qs << u"96530,3"_qs << u"120,2"_qs;
    }
    void sumSpid()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, mileage);
        start(rlAdmin, 0, 1, 1);
        TfmTRoute& f = card();
        // Starts from the "not entered" state, then sets the opening reading and last the closing
        // one. No sum method is called, because the text changes alone must bring the mileage up
        // to date.
        f.tSpid_posle->setText(u"0"_qs);
        f.tSpid_do->setText(before);
        f.tSpid_posle->setText(after);
        QCOMPARE(f.spid->text(), mileage);
    }

    void theNumberFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("digits and a comma") << u""_qs << u"12,5"_qs << u"12,5"_qs;
        QTest::newRow("fourth decimal") << u"1,234"_qs << u"5"_qs << u"1,234"_qs;
        QTest::newRow("second comma") << u"1,2"_qs << u","_qs << u"1,2"_qs;
        QTest::newRow("minus, point, letter") << u"7"_qs << u"-.a"_qs << u"7"_qs;
    }
    void theNumberFilter()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        start(rlAdmin, 0, 1, 1);
        TfmTRoute& f = card();
        // The same rule must hold in fields from different parts of the card, a task field among
        // them. Keys are sent with the cursor at the end, since setText alone does not go through
        // the key filter.
        for (QLineEdit* e : {f.vidano, f.tn[7], f.Rab}) {
            e->setText(text);
            e->setCursorPosition(text.size());
            QTest::keyClicks(e, typed);
            QCOMPARE(e->text(), result);
        }
        // A digit before the comma with three decimals present is refused too; Backspace passes.
        f.vidano->setText(u"1,234"_qs);
        // The limit looks at the whole text rather than at the side of the comma being typed on,
        // so a 9 in front of "1,234" is refused as well.
        f.vidano->setCursorPosition(0);
        QTest::keyClick(f.vidano, Qt::Key_9);
        QCOMPARE(f.vidano->text(), u"1,234"_qs);
        f.vidano->setCursorPosition(5);
        QTest::keyClick(f.vidano, Qt::Key_Backspace);
        QCOMPARE(f.vidano->text(), u"1,23"_qs);
    }

    void enterInTheLookupsMovesOn()
    {
        start(rlAdmin, 0, 1, 1);
        // Takes a vehicle of a kind that shows Panel1.
        const int truck = scalar(u"SELECT MIN(code) FROM transport WHERE code_org = 1 AND code_vid_ts IN (2, 3, 4, 5, 7)"_qs)
                              .toInt();
        goToVehicle(truck);
        script({[&](QDialog& d) {
            TfmTRoute& f = card();
            // Presses Enter in a lookup and returns where the focus went. The dialog's own
            // focusWidget() is asked because it remembers the focused child even when the window
            // is not active.
            const auto enterIn = [&](QWidget* w) {
                w->setFocus();
                QTest::keyClick(w, Qt::Key_Return);
                return d.focusWidget();
            };
            // The casts give both sides the type QWidget*, which QCOMPARE needs. With the trailer
            // off, Enter stops at its check box, and with it on, focus goes straight to the
            // trailer lookup.
            QCOMPARE(enterIn(f.gr[2]), static_cast<QWidget*>(f.CheckBox1)); // the trailer is off
            f.CheckBox1->setChecked(true);
            QCOMPARE(enterIn(f.gr[2]), static_cast<QWidget*>(f.tPricep));
            QCOMPARE(enterIn(f.tFuel2), static_cast<QWidget*>(f.vidano2));
            f.BCancel->click();
        }});
        run(u"BRouteAddClick");
        QVERIFY(shows_.empty());
    }

    void theViewerOpensTheCardWithoutApply()
    {
        // Starting a session with the view role must already disable the button, so the card does
        // not have to be opened.
        start(rlTransportView, 0, 5, 1);
        QVERIFY(!card().BOk->isEnabled());
    }
};

const QDate TestWaybillCard::kDay(2027, 6, 13);

// Creates the application object that the widgets need and runs the private slots as tests.
QTEST_MAIN(TestWaybillCard)
#include "test_waybill_card.moc"
