// The printed waybills: a waybill of each kind written into the catalogue,
// printed through the main window's command or the journal's variant, and
// each form read back with openpyxl. Every expectation is worked out here
// from the fixture's own values, cell by cell, for each map; the template
// choice as a table; failures that leave no file and name the field.

#include "../xlsx/OpenpyxlProbe.h"
#include "RegisterFixture.h"
#include "data/Variant.h"
#include "excel/ExcelSettings.h"
#include "format/Clock.h"
#include "format/Errors.h"
#include "forms/FormHelpers.h"
#include "forms/FormRegistry.h"
#include "ui/RadioGroup.h"
#include "waybills/WaybillPrint.h"

#include <QDir>
#include <QJsonArray>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using vesk::testing::RegisterFixture;
using namespace vesk::waybills;

namespace {

// What a cell is expected to hold: a text, a number, or nothing (the
// template's empty cell, or a Null written).
struct Expect {
    // A reference in A1 style, column letters then row, such as "BG5"; the sheet number is passed
    // separately to check().
    QString cell;
    QVariant value; // null: the cell is empty
};

} // namespace

class TestWaybillPrint : public QObject, RegisterFixture {
    Q_OBJECT

    // Set before the demo is made: its waybills end on this day, before the
    // fixture's 3 March 2027.
    vesk::TestClock clock_{QDateTime(QDate(2027, 2, 20), QTime(10, 0))};

    QTemporaryDir reports_;
    // Paths passed to the opener since the last clear. One successful print adds exactly one path,
    // and a refused or failed print adds none.
    QStringList opened_;

    // Hidden files are listed too, so a hidden leftover of a failed print also shows. Reports of
    // earlier tests stay in the directory for the whole run, so callers compare this list before
    // and after a print and do not expect it to be empty.
    QStringList files() const { return QDir(reports_.path()).entryList(QDir::Files | QDir::Hidden); }

    // A waybill of vehicle 1 on 3 March 2027 (no other waybill that day),
    // with every printed field set to a value of its own; `set` overrides
    // fields of troute ("spid_posle = 0"). Tasks: 1 (route 1), 2 (route 3),
    // 4 (route 2) and 5 (Null route); task 3 has route 0.
    void waybill(int kind, const QString& set = QString())
    {
        // The code 9000 is fixed, so the row of an earlier call has to go first; this is what lets
        // one test call waybill() several times with different fields.
        exec(u"DELETE FROM troute WHERE code = 9000"_qs);
        // Only the kind is bound; the rest is fixed so that mixed-up fields show. The scheduled
        // times (08:05, 17:00) differ from the actual ones (08:15, 17:20), the distance 125 cannot
        // be taken for either odometer reading, and the issued fuel 40.5 lies exactly between two
        // whole numbers, which makes the rounding visible.
        catalogue_->exec(u"INSERT INTO troute (code, code_org, code_ts, data, code_vid_ts, code_type_ts, code_vid_deyat, gos_num, "
             "inv_num, code_driver, prava, code_fuel_type, code_fuel, vidano, ost_do, ost_posle, code_fuel_type2, "
             "code_fuel2, vidano2, ost_do2, ost_posle2, norma, spid_do, spid_posle, spid, km, viezdGraf, vozrGraf, "
             "viezdFakt, vozrFakt, special_work, dvig, pricep, pricepGosNum, pricepNum, Lin, Zak1, Prost, PlanRez, "
             "NeplanRez, ProstPoZak, Rem, Drug, Marsh1, Marsh2, Zak2, Noch, NolProb, Rab, Reys, zadanie, watermark) "
             "VALUES (9000, 1, 1, '2027-03-03 00:00:00', ?, 1, 1, 'А123ВС 14', '00001241', 1, '14 07 123456', 1, 1, "
             "40.5, 12.25, 20.75, 3, 6, 30, 7.5, 11, 15.5, 184230, 184355, 125, 37, '2027-03-03 08:05:00', "
             "'2027-03-03 17:00:00', '2027-03-03 08:15:00', '2027-03-03 17:20:00', 2.5, 6, 6, 'АН 1122 14', "
             "'00001303', 3, 5, 1, 2, 9, 4, 1, 7, 2, 1, 4, 1, 0, 6, 5, 'Объезд котельных', 0)"_qs,
             {kind});
        // The gap at task 3 is deliberate: tasks 4 and 5 follow it, so a form that closed up
        // skipped rows, or stopped at the first one, would put them in the wrong place. The last
        // two numbers of a task are its ez and tn, which the forms print in columns of their own.
        exec(u"INSERT INTO troute_task (route, n, code_marshrut, gr, km, ez, tn) VALUES "
             "(9000, 1, 1, 1, 4.5, 2, 3), (9000, 2, 3, 2, 27, 1, 4.5), (9000, 3, 0, 0, 0, 0, 0), "
             "(9000, 4, 2, 1, 3.2, 3, 6), (9000, 5, NULL, NULL, 0, 0, 0)"_qs);
        // The overrides are pasted into the statement as they stand, so `set` must be a valid SET
        // list, with commas between several fields and NULL written out.
        if (!set.isEmpty())
            exec(u"UPDATE troute SET "_qs + set + u" WHERE code = 9000"_qs);
        // Printing reads from the open data set and not from the table, so it is reopened once the
        // rows are complete. The range covers the whole of 3 March, up to 23:59.
        vesk::forms::reopen(SQL->spTRoute,
                            {{u"@code_ts", 1}, {u"@data_s", u"03.03.2027"_qs}, {u"@data_po", u"03.03.2027 23:59:00"_qs}});
        // A failure here leaves only this helper, and the calling test runs on; its later checks
        // then fail as well, but this is the message to read first.
        QCOMPARE(SQL->spTRoute.recordCount(), 1);
    }

    // Sets the form choice of the main window, Form4S or Form4P. It has to be called before
    // print(), which reads the choice at the moment of printing.
    void choose(int item) { fmMain->RadioGroup1->setItemIndex(item); }

    // The main window's "Путевой лист", or the journal's variant.
    QJsonObject print(PrintVariant variant = PrintVariant::MainWindow)
    {
        // Cleared first, so that the path read below can only come from this print, even when a
        // test prints several times.
        opened_.clear();
        // The main window's command is run by its registered name and finds the data set and the
        // choice by itself. The journal's variant is called directly and is given both, so the two
        // ways in are covered separately.
        if (variant == PrintVariant::MainWindow)
            vesk::forms::registry().run(u"BRoutePrintClick");
        else
            PrintWaybill(SQL->spTRoute, PrintVariant::Journal, fmMain->RadioGroup1->ItemIndex(), fmMain);
        // An empty object means that there was not exactly one workbook to read. Tests that expect
        // no print look at opened_ and files() instead of this result.
        if (opened_.size() != 1)
            return {};
        QString error;
        // A read error is only a warning here; the test fails afterwards, when the expected values
        // are not found in what was read.
        const QJsonObject book = probe::read(opened_.last(), &error);
        if (!error.isEmpty())
            qWarning() << error;
        return book;
    }

    static QJsonValue v(const QJsonObject& book, int sheet, const QString& ref)
    {
        // The probe keeps a cell's value under "v". It is JSON null for an empty cell and
        // undefined when the key is absent; check() takes both as empty.
        return probe::cell(book, sheet, ref)[u"v"_qs];
    }

    // Every expected cell of a sheet, reported all at once.
    static void check(const QJsonObject& book, int sheet, const std::vector<Expect>& cells)
    {
        // Differences are collected before anything is asserted, so one shifted column shows as a
        // whole pattern and not as its first cell alone.
        QStringList wrong;
        for (const Expect& e : cells) {
            const QJsonValue got = v(book, sheet, e.cell);
            // The type counts as well as the value: where the text "03" is expected, the number 3
            // is wrong, and an expected 0 is not met by an empty cell. Numbers are compared
            // without tolerance, since the value written should come back unchanged.
            bool same;
            if (e.value.isNull())
                same = got.isNull() || got.isUndefined();
            else if (e.value.typeId() == QMetaType::QString)
                same = got.isString() && got.toString() == e.value.toString();
            else
                same = got.isDouble() && got.toDouble() == e.value.toDouble();
            // A line of the report reads like "1!EV15: 125, expected 184355": sheet, cell, what
            // was found, what was wanted.
            if (!same)
                wrong << u"%1!%2: %3, expected %4"_qs.arg(sheet).arg(e.cell, got.toVariant().toString(),
                                                            e.value.isNull() ? u"empty"_qs : e.value.toString());
        }
        // A failure returns from check() only, so a test with several checks reports each sheet
        // that is wrong.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; ")));
    }

    // The workbook's sheet count, orientation and template flag of sheet s.
    static QString orientation(const QJsonObject& book, int s) { return probe::sheet(book, s)[u"orientation"_qs].toString(); }

    // A print that must fail: its message, no file, nothing connected.
    QString failedPrint(PrintVariant variant = PrintVariant::MainWindow)
    {
        // Taken before the print, because files of earlier tests are already in the directory.
        const QStringList before = files();
        // Stays empty if nothing is thrown. The callers look for a field or template name in it,
        // so a print that quietly does nothing fails their test too.
        QString message;
        try {
            print(variant);
        } catch (const vesk::Error& e) {
            // Only the program's own error type is caught; any other exception passes through and
            // fails the test.
            message = e.message();
        }
        // A print that succeeds also ends here, because its path is in opened_. The returned text
        // names no field and no cell, so it cannot satisfy a caller's check. The Excel objects are
        // examined as well, since a connection or workbook left open would reach into the next
        // print.
        if (!opened_.isEmpty() || files() != before || SQL->MyExcel.Connected() || SQL->MySheets.Connected()
            || SQL->MyExcel.WorkbookCount() != 0)
            return u"left something behind"_qs;
        return message;
    }

    // Names are looked up by the same codes that waybill() stores (organisation 1, activity 1,
    // fuels 1 and 6, trailer 6), so the expectations follow the fixture's catalogue when its names
    // change.
    QString org() { return scalar(u"SELECT full_name FROM org WHERE code = 1"_qs).toString(); }
    QString activity() { return scalar(u"SELECT name FROM vid_deyat WHERE code = 1"_qs).toString(); }
    QString fuel(int code) { return catalogue_->scalar(u"SELECT name FROM tfuel WHERE code = ?"_qs, {code}).toString(); }
    // The waybill holds only the trailer's own code, 6; the printed model name is one step
    // further, through the trailer's model code.
    QString trailerModel() { return scalar(u"SELECT m.name FROM transport t JOIN tmodel m ON m.code = t.code_model WHERE t.code = 6"_qs).toString(); }

    // The cells of two books' sheet that hold a value, with the value.
    static QJsonObject values(const QJsonObject& book, int sheet)
    {
        // A map from cell reference to value, without the empty cells, so that two whole sheets
        // can be compared with one QCOMPARE. Zeros and texts are kept.
        QJsonObject out;
        const QJsonObject cells = probe::sheet(book, sheet)[u"cells"_qs].toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (!it.value().toObject()[u"v"_qs].isNull())
                out[it.key()] = it.value().toObject()[u"v"_qs];
        return out;
    }

    // The front of 4-С as the fixture gives it from the main window.
    std::vector<Expect> gruzFront()
    {
        // Task n is printed on row 36 + n, so tasks 1 to 14 fill rows 37 to 50; FB, FL and FV take
        // ez, km and tn. Days, hours and minutes are two-digit texts: 08:05 becomes "08" in EA14
        // and "05" in EH14, while the actual departure stands whole in FH14. The fuel text in N52
        // ends in 40, because 40.5 is rounded to the even neighbour, and DO24 keeps 40.5.
        const QString garage = u"Гараж"_qs, coal = u"Склад угля"_qs;
        return {{u"BG5"_qs, u"03"_qs}, {u"BP5"_qs, u"Март"_qs}, {u"CL5"_qs, u"2027"_qs}, {u"Q6"_qs, org()},
                {u"Q13"_qs, u"УАЗ-3909"_qs}, {u"AB14"_qs, u"А123ВС 14"_qs}, {u"CI14"_qs, u"00001241"_qs},
                {u"I15"_qs, u"Николаев Пётр Сергеевич"_qs}, {u"P17"_qs, u"14 07 123456"_qs},
                {u"I21"_qs, trailerModel()}, {u"AR21"_qs, u"АН 1122 14"_qs}, {u"CI21"_qs, u"00001303"_qs},
                // task 1: route 1, cargo 1
                {u"A37"_qs, activity()}, {u"AT37"_qs, garage}, {u"CE37"_qs, u"Котельная №1"_qs}, {u"DP37"_qs, u"Уголь"_qs},
                {u"FB37"_qs, 2}, {u"FL37"_qs, 4.5}, {u"FV37"_qs, 3},
                // task 2: route 3, cargo 2
                {u"A38"_qs, activity()}, {u"AT38"_qs, coal}, {u"CE38"_qs, u"Котельная №2"_qs}, {u"DP38"_qs, u"Дрова"_qs},
                {u"FB38"_qs, 1}, {u"FL38"_qs, 27}, {u"FV38"_qs, 4.5},
                // task 3 has route 0: its row keeps the template's
                {u"A39"_qs, {}}, {u"AT39"_qs, {}}, {u"FB39"_qs, {}}, {u"FL39"_qs, {}},
                // task 4: route 2
                {u"A40"_qs, activity()}, {u"AT40"_qs, coal}, {u"CE40"_qs, u"Котельная №1"_qs}, {u"FB40"_qs, 3},
                {u"FL40"_qs, 3.2}, {u"FV40"_qs, 6},
                // task 5: a Null route is printed, its Nulls empty
                {u"A41"_qs, activity()}, {u"AT41"_qs, {}}, {u"CE41"_qs, {}}, {u"DP41"_qs, {}}, {u"FB41"_qs, 0},
                {u"FL41"_qs, 0}, {u"FV41"_qs, 0},
                // tasks 6 to 14 are not set
                {u"A42"_qs, {}}, {u"FB42"_qs, {}}, {u"A50"_qs, {}}, {u"FV50"_qs, {}},
                {u"N52"_qs, QString(fuel(1) + u" 40"_qs)},
                {u"DM14"_qs, u"03"_qs}, {u"DT14"_qs, u"03"_qs}, {u"EA14"_qs, u"08"_qs}, {u"EH14"_qs, u"05"_qs},
                {u"EV14"_qs, 184230}, {u"FH14"_qs, u"03.03.2027 08:15"_qs},
                {u"DM15"_qs, u"03"_qs}, {u"DT15"_qs, u"03"_qs}, {u"EA15"_qs, u"17"_qs}, {u"EH15"_qs, u"00"_qs},
                {u"EV15"_qs, 184355}, {u"FH15"_qs, u"03.03.2027 17:20"_qs},
                {u"CX24"_qs, fuel(1)}, {u"DO24"_qs, 40.5}, {u"DX24"_qs, 12.25}, {u"EG24"_qs, 20.75},
                {u"CX26"_qs, fuel(6)}, {u"DO26"_qs, 30}, {u"DX26"_qs, 7.5}, {u"EG26"_qs, 11},
                {u"EZ24"_qs, 15.5}, {u"FK24"_qs, 2.5}, {u"FW24"_qs, 6}};
    }
    static std::vector<Expect> gruzBack()
    {
        // Task n goes to row 6 + n, with both ends of the route joined by " - ". Task 3 leaves row
        // 9 empty without moving task 4 up from row 10. Task 5, with its Null route, has a row on
        // the front but no line here.
        return {{u"A7"_qs, u"Гараж - Котельная №1"_qs}, {u"A8"_qs, u"Склад угля - Котельная №2"_qs}, {u"A9"_qs, {}},
                {u"A10"_qs, u"Склад угля - Котельная №1"_qs}, {u"A11"_qs, {}}, {u"A12"_qs, {}}, {u"A20"_qs, {}}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without Python no workbook can be read back. Failing here makes Qt Test skip all the
        // test functions, so the cause is reported once.
        if (probe::python().isEmpty())
            QFAIL(probe::missing());
        // These settings are static and hold for the whole run; a test that changes one has to put
        // it back.
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        vesk::ExcelSettings::setReportsDir(reports_.path());
        // The opener only records the path, so no spreadsheet program is started and print()
        // learns which file was made.
        vesk::ExcelSettings::setOpener([this](const QString& path) { opened_ << path; });
    }
    void init()
    {
        opened_.clear();
        // Qt Test calls init() and cleanup() around each test function and each data row, so
        // changes to the waybill do not carry over.
        start(rlAdmin, 0, 1, 1);
    }
    void cleanup() { stop(); }

    // ---- the routine ----

    void theTemplateByKindChoiceAndWatermark_data()
    {
        // Kind and watermark are variants because both may be Null in the table. An empty file
        // name in the last two columns means that the kind has no form.
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QVariant>("watermark");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("journal");
        const QVariant null;
        // For a car neither the choice nor the watermark matters; the second row sets both and
        // still gets the same template.
        QTest::newRow("car") << QVariant(1) << 0 << QVariant(0) << u"ListAuto.xlt"_qs << u"ListAuto.xlt"_qs;
        QTest::newRow("car 4-П") << QVariant(1) << 1 << QVariant(1) << u"ListAuto.xlt"_qs << u"ListAuto.xlt"_qs;
        QTest::newRow("truck 4-С") << QVariant(3) << 0 << QVariant(0) << u"ListGruz.xlt"_qs << u"ListGruz.xlt"_qs;
        // The marked template needs three things at once: the main window, 4-С and the flag set.
        // The journal gives the plain one for the same waybill, and the next row shows that a Null
        // flag counts as not set.
        QTest::newRow("truck 4-С mark") << QVariant(3) << 0 << QVariant(1) << u"ListGruzWatermark.xlt"_qs << u"ListGruz.xlt"_qs;
        QTest::newRow("truck 4-С no flag") << QVariant(3) << 0 << null << u"ListGruz.xlt"_qs << u"ListGruz.xlt"_qs;
        // With 4-П the main window takes its own template whether the flag is set or not, while
        // the journal stays with ListGruz.
        QTest::newRow("truck 4-П") << QVariant(2) << 1 << QVariant(0) << u"ListGruz4p.xlt"_qs << u"ListGruz.xlt"_qs;
        QTest::newRow("truck 4-П mark") << QVariant(5) << 1 << QVariant(1) << u"ListGruz4p.xlt"_qs << u"ListGruz.xlt"_qs;
        QTest::newRow("tractor 4-П") << QVariant(7) << 1 << QVariant(1) << u"ListTrakt.xlt"_qs << u"ListTrakt.xlt"_qs;
        QTest::newRow("bus") << QVariant(6) << 0 << QVariant(0) << u"ListBus.xlt"_qs << u"ListBus.xlt"_qs;
        QTest::newRow("special") << QVariant(9) << 1 << QVariant(0) << u"ListBus.xlt"_qs << u"ListBus.xlt"_qs;
        // Kinds without a form give an empty name and not a default template; 8, 0 and Null are
        // treated alike.
        QTest::newRow("trailer") << QVariant(8) << 0 << QVariant(0) << QString() << QString();
        QTest::newRow("kind 0") << QVariant(0) << 0 << QVariant(0) << QString() << QString();
        QTest::newRow("no kind") << null << 0 << QVariant(0) << QString() << QString();
    }
    void theTemplateByKindChoiceAndWatermark()
    {
        QFETCH(QVariant, kind);
        QFETCH(int, choice);
        QFETCH(QVariant, watermark);
        QFETCH(QString, main);
        QFETCH(QString, journal);
        // The choice is made from the four values alone, so the table needs no stored waybill and
        // no workbook.
        QCOMPARE(templateName(waybillForm(kind, PrintVariant::MainWindow, choice, watermark)), main);
        QCOMPARE(templateName(waybillForm(kind, PrintVariant::Journal, choice, watermark)), journal);
    }

    void noWaybillToPrint()
    {
        // A date without waybills leaves the data set open but empty, which is the state under
        // test; the next line makes sure of it.
        vesk::forms::reopen(SQL->spTRoute,
                            {{u"@code_ts", 1}, {u"@data_s", u"03.03.2030"_qs}, {u"@data_po", u"03.03.2030 23:59:00"_qs}});
        QVERIFY(SQL->spTRoute.isEmpty());
        const QStringList before = files();
        print();
        // The main window tells the user to add a waybill first. The journal below refuses in
        // silence, so its message list has to be empty.
        QCOMPARE(takeMessages(), QStringList{u"Сперва необходимо добавить путевой лист."_qs});
        print(PrintVariant::Journal);
        QVERIFY(takeMessages().isEmpty());
        QVERIFY(opened_.isEmpty());
        QCOMPARE(files(), before);
    }

    void aKindWithoutFormPrintsNothing()
    {
        // The values are written as SQL text, so that NULL can take the same path as a number.
        for (const QString kind : {u"8"_qs, u"NULL"_qs}) {
            waybill(1, u"code_vid_ts = "_qs + kind);
            const QStringList before = files();
            print();
            print(PrintVariant::Journal);
            // Unlike an empty data set, a kind without a form brings no message from either
            // variant.
            QVERIFY(takeMessages().isEmpty());
            QVERIFY(opened_.isEmpty());
            QCOMPARE(files(), before);
        }
    }

    // ---- ListAuto ----

    void theCarForm()
    {
        waybill(1);
        choose(1); // the choice does not matter for a car
        const QJsonObject book = print();
        QVERIFY(takeMessages().isEmpty());
        QCOMPARE(probe::sheet(book, 1)[u"paper"_qs].toInt(), 9); // A4
        QCOMPARE(orientation(book, 1), u"portrait"_qs);
        // BT holds the first fuel's quantities and CA the second's, on the same rows. Times here
        // are whole texts taken from the schedule: 08:05 and 17:00, not the actual 08:15 and
        // 17:20. R8 and A22 both show the organisation.
        check(book, 1,
              {{u"AD5"_qs, u"03"_qs}, {u"AI5"_qs, u"Март"_qs}, {u"AU5"_qs, u"2027"_qs},
               {u"R8"_qs, scalar(u"SELECT full_name FROM org WHERE code = 1"_qs)}, {u"V10"_qs, u"УАЗ-3909"_qs},
               {u"AI11"_qs, u"А123ВС 14"_qs}, {u"BP11"_qs, u"00001241"_qs}, {u"M12"_qs, u"Николаев Пётр Сергеевич"_qs},
               {u"S14"_qs, u"14 07 123456"_qs}, {u"Q20"_qs, scalar(u"SELECT name FROM vid_deyat WHERE code = 1"_qs)},
               {u"A22"_qs, scalar(u"SELECT full_name FROM org WHERE code = 1"_qs)}, {u"BU19"_qs, 184230},
               {u"A27"_qs, u"Объезд котельных"_qs}, {u"AE30"_qs, u"08:05"_qs}, {u"AG35"_qs, u"17:00"_qs},
               {u"BF29"_qs, scalar(u"SELECT name FROM tfuel WHERE code = 1"_qs)},
               {u"BF30"_qs, scalar(u"SELECT name FROM tfuel WHERE code = 6"_qs)}, {u"BT45"_qs, 184355},
               {u"BT34"_qs, 40.5}, {u"CA34"_qs, 30}, {u"BT37"_qs, 12.25}, {u"CA37"_qs, 7.5}, {u"BT38"_qs, 20.75},
               {u"CA38"_qs, 11}, {u"BT39"_qs, 15.5}});
    }

    void theCarFormWithoutReturnAndSecondFuel()
    {
        // Zeros are not treated alike: an issued quantity or a closing remainder of 0 leaves its
        // cell empty, while the opening remainder is printed as 0 in BT37. Without a return
        // reading AG35 stays empty, although the scheduled return is still set.
        waybill(1, u"spid_posle = 0, code_fuel2 = 0, code_fuel_type2 = 0, vidano2 = 0, ost_do2 = 0, ost_posle2 = 0, "
                   "vidano = 0, ost_do = 0, ost_posle = 0"_qs);
        const std::vector<Expect> common{{u"AG35"_qs, {}}, {u"BF30"_qs, {}}, {u"CA34"_qs, {}}, {u"CA37"_qs, {}},
                                         {u"CA38"_qs, {}}, {u"BT34"_qs, {}}, {u"BT37"_qs, 0}, {u"BT38"_qs, {}}};
        QJsonObject book = print();
        check(book, 1, common);
        // With no return reading the main window prints the stored distance, 125, in the reading's
        // cell; the journal leaves that cell empty.
        check(book, 1, {{u"BT45"_qs, 125}});
        book = print(PrintVariant::Journal);
        check(book, 1, common);
        check(book, 1, {{u"BT45"_qs, {}}});
    }

    void theCarFormFromTheJournal()
    {
        // The second fuel is fully set in this waybill, yet the journal's car form shows neither
        // its name nor its quantities.
        waybill(1);
        const QJsonObject book = print(PrintVariant::Journal);
        check(book, 1,
              {{u"AD5"_qs, u"03"_qs}, {u"AE30"_qs, u"08:05"_qs}, {u"AG35"_qs, u"17:00"_qs}, {u"BF30"_qs, {}},
               {u"BT45"_qs, 184355}, {u"BT34"_qs, 40.5}, {u"CA34"_qs, {}}, {u"CA37"_qs, {}}, {u"CA38"_qs, {}},
               {u"BT39"_qs, 15.5}});
    }

    void aNullScheduledDepartureStopsTheCarForm()
    {
        // A departure time that is missing stops the print; it is not printed as an empty cell.
        // The message has to give both the field's caption and the cell.
        waybill(1, u"viezdGraf = NULL"_qs);
        const QString message = failedPrint();
        QVERIFY2(message.contains(u"«Выезд по графику»"_qs) && message.contains(u"AE30"_qs), qPrintable(message));
    }


    // ---- ListGruz and ListGruzWatermark ----

    void theCargoForm4S()
    {
        waybill(3);
        choose(Form4S);
        const QJsonObject book = print();
        QVERIFY(takeMessages().isEmpty());
        // The space after the name matters: without it ListGruzWatermark and ListGruz4p would
        // match as well.
        QVERIFY(QFileInfo(opened_.last()).fileName().startsWith(u"ListGruz "_qs));
        QCOMPARE(book[u"sheets"_qs].toArray().size(), 2);
        QCOMPARE(orientation(book, 1), u"landscape"_qs);
        QCOMPARE(orientation(book, 2), u"landscape"_qs);
        check(book, 1, gruzFront());
        check(book, 2, gruzBack());
        // Nothing beyond the route lines on the back.
        QCOMPARE(values(book, 2).keys().filter(QRegularExpression(u"^A([7-9]|1[0-9]|20)$"_qs)).size(), 3);
    }

    void theWatermarkChangesOnlyTheTemplate()
    {
        waybill(3);
        choose(Form4S);
        const QJsonObject plainBook = print();
        // The same row is written again with only the flag changed, so any other difference
        // between the two books comes from the template.
        waybill(3, u"watermark = 1"_qs);
        const QJsonObject marked = print();
        QVERIFY(QFileInfo(opened_.last()).fileName().startsWith(u"ListGruzWatermark "_qs));
        check(marked, 1, gruzFront());
        check(marked, 2, gruzBack());
        // The same cells, but for the mark the template carries.
        QJsonObject front = values(marked, 1);
        // The mark is found by its text and not by a fixed cell, must occur once, and is taken out
        // before the sheets are compared.
        QStringList marks;
        for (auto it = front.begin(); it != front.end(); ++it)
            if (it.value().toString() == u"ОПАСНЫЙ ГРУЗ"_qs)
                marks << it.key();
        QCOMPARE(marks.size(), 1);
        front.remove(marks.first());
        QCOMPARE(front, values(plainBook, 1));
        QCOMPARE(values(marked, 2), values(plainBook, 2));
    }

    void theCargoFormWithoutReturnReadingAndTrailer()
    {
        // The actual return in FH15 goes away with the return reading although vozrFakt is still
        // set, and EV15 falls back to the distance 125. The second fuel's name and quantities are
        // written independently: without a fuel code CX26 is empty, but DO26 still shows 30.
        waybill(3, u"spid_posle = 0, pricep = NULL, pricepGosNum = NULL, pricepNum = NULL, ost_posle = 0, "
                   "code_fuel2 = 0, code_fuel_type2 = 0, special_work = 0"_qs);
        const QJsonObject book = print();
        check(book, 1,
              {{u"EV15"_qs, 125}, {u"FH15"_qs, {}}, {u"I21"_qs, {}}, {u"AR21"_qs, {}}, {u"CI21"_qs, {}},
               {u"EG24"_qs, {}}, {u"CX26"_qs, {}}, {u"DO26"_qs, 30}, {u"FK24"_qs, {}}, {u"FW24"_qs, 6},
               {u"FH14"_qs, u"03.03.2027 08:15"_qs}});
        // The journal: no return reading, no actual times, no second fuel.
        const QJsonObject journal = print(PrintVariant::Journal);
        check(journal, 1, {{u"EV15"_qs, {}}, {u"FH14"_qs, {}}, {u"FH15"_qs, {}}, {u"DO26"_qs, {}}});
    }

    void theCargoFormFromTheJournal()
    {
        waybill(3, u"watermark = 1"_qs);
        choose(Form4P); // the journal always prints 4-С, without the mark
        const QJsonObject book = print(PrintVariant::Journal);
        QVERIFY(QFileInfo(opened_.last()).fileName().startsWith(u"ListGruz "_qs));
        // Built from the main window's list, so that only the differences are spelled out: the
        // fuel text moves from N52 to N48, the actual times lose their year, and the second fuel's
        // cells stay empty. In that list only the second fuel's cells end in 26.
        std::vector<Expect> front;
        for (const Expect& e : gruzFront()) {
            if (e.cell == u"N52"_qs)
                front.push_back({u"N52"_qs, {}});
            else if (e.cell == u"FH14"_qs)
                front.push_back({e.cell, u"03.03 08:15"_qs});
            else if (e.cell == u"FH15"_qs)
                front.push_back({e.cell, u"03.03 17:20"_qs});
            else if (e.cell.endsWith(u"26"_qs))
                front.push_back({e.cell, {}});
            else
                front.push_back(e);
        }
        front.push_back({u"N48"_qs, QString(fuel(1) + u" 40"_qs)});
        check(book, 1, front);
        check(book, 2, gruzBack());
    }

    void theFuelCellRoundsHalfToEven_data()
    {
        QTest::addColumn<double>("issued");
        QTest::addColumn<QString>("printed");
        // A half goes to the even neighbour: 40.5 and 12.5 go down, 41.5 and 13.5 go up. An
        // ordinary fraction goes to the nearest number, 36.6 to 37, and zero is printed as "0" and
        // not left out.
        QTest::newRow("40.5") << 40.5 << u"40"_qs;
        QTest::newRow("41.5") << 41.5 << u"42"_qs;
        QTest::newRow("12.5") << 12.5 << u"12"_qs;
        QTest::newRow("13.5") << 13.5 << u"14"_qs;
        QTest::newRow("36.6") << 36.6 << u"37"_qs;
        QTest::newRow("0") << 0.0 << u"0"_qs;
    }
    void theFuelCellRoundsHalfToEven()
    {
        QFETCH(double, issued);
        QFETCH(QString, printed);
        waybill(2, u"vidano = "_qs + QString::number(issued));
        const QJsonObject book = print();
        // Only the text beside the fuel's name is rounded; the quantity in DO24 keeps its
        // fraction.
        check(book, 1, {{u"N52"_qs, QString(fuel(1) + u' ' + printed)}, {u"DO24"_qs, issued}});
    }

    void aFuelOutOfRangeStopsThePrint()
    {
        // 3e10 is far above 2147483647, the largest signed 32-bit number. The print has to stop at
        // the rounded text in N52 and write no figure there.
        waybill(2, u"vidano = 3e10"_qs);
        const QString message = failedPrint();
        QVERIFY2(message.contains(u"«Выдано горючего»"_qs) && message.contains(u"N52"_qs), qPrintable(message));
    }

    void aNullActualDepartureStopsTheMainWindowsPrint()
    {
        waybill(4, u"viezdFakt = NULL"_qs);
        const QString message = failedPrint();
        QVERIFY2(message.contains(u"«Выезд фактически»"_qs) && message.contains(u"FH14"_qs), qPrintable(message));
        // The journal does not read it when there is no return reading.
        waybill(4, u"viezdFakt = NULL, spid_posle = 0"_qs);
        // DM15, the scheduled return day, is expected to be filled, which shows that the form was
        // really printed and only the actual times were left out.
        const QJsonObject book = print(PrintVariant::Journal);
        check(book, 1, {{u"FH14"_qs, {}}, {u"DM15"_qs, u"03"_qs}});
    }


    // ---- every template ----

    // A4, the orientation of the paper form, the sheets the maps write, and
    // each mapped cell free to take its value: outside every merged area or
    // its upper-left cell (a cell inside a merge would print nothing).
    void everyTemplateHoldsItsMapsCells_data()
    {
        // The form travels as an int and is cast back in the test. The last two columns are the
        // sheet count and the orientation that all sheets of the template share.
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QString>("orientation");
        QTest::newRow("ListAuto") << int(WaybillForm::ListAuto) << 1 << u"portrait"_qs;
        QTest::newRow("ListGruz") << int(WaybillForm::ListGruz) << 2 << u"landscape"_qs;
        QTest::newRow("ListGruzWatermark") << int(WaybillForm::ListGruzWatermark) << 2 << u"landscape"_qs;
        QTest::newRow("ListGruz4p") << int(WaybillForm::ListGruz4p) << 2 << u"landscape"_qs;
        QTest::newRow("ListTrakt") << int(WaybillForm::ListTrakt) << 2 << u"landscape"_qs;
        QTest::newRow("ListBus") << int(WaybillForm::ListBus) << 1 << u"portrait"_qs;
    }
    void everyTemplateHoldsItsMapsCells()
    {
        QFETCH(int, form);
        QFETCH(int, sheets);
        QFETCH(QString, orientation);
        const auto f = WaybillForm(form);
        // templateName() gives the old .xlt name, and the added letter makes it the .xltx file
        // that openpyxl can read. The template itself is opened here; nothing is printed.
        QString file = QDir(QStringLiteral(VESK_TEMPLATES_DIR)).filePath(templateName(f) + u'x');
        QString error;
        const QJsonObject book = probe::read(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(book[u"template"_qs].toBool());
        QCOMPARE(book[u"sheets"_qs].toArray().size(), sheets);
        const QRegularExpression ref(u"^([A-Z]+)([0-9]+)$"_qs);
        const auto position = [&ref](const QString& cell) {
            const auto m = ref.match(cell);
            int column = 0;
            // Column letters count in base 26 with A as 1, so BG is 2 * 26 + 7 = 59. Columns
            // become comparable numbers this way; as plain text, "AA" would sort before "B".
            for (QChar c : m.captured(1))
                column = column * 26 + (c.unicode() - u'A' + 1);
            return std::pair{column, m.captured(2).toInt()};
        };
        for (int s = 1; s <= sheets; ++s) {
            const QJsonObject sheet = probe::sheet(book, s);
            QCOMPARE(sheet[u"paper"_qs].toInt(), 9);
            QCOMPARE(sheet[u"orientation"_qs].toString(), orientation);
            QStringList blocked;
            // Both variants are checked against the same file, because they may write to different
            // cells of it, as with N52 and N48 on ListGruz. Sheets count from 1 and the map's list
            // from 0.
            for (const PrintVariant variant : {PrintVariant::MainWindow, PrintVariant::Journal})
                for (const CellWrite& w : cellMap(f, variant).at(size_t(s - 1))) {
                    const auto [c, r] = position(w.cell);
                    for (const QJsonValue merge : sheet[u"merges"_qs].toArray()) {
                        // A merge comes as two corners joined by a colon. Both corners belong to
                        // the area, hence the inclusive comparisons; the upper-left cell alone is
                        // let through, as it holds the value of the merged area.
                        const QStringList corners = merge.toString().split(u':');
                        const auto [c0, r0] = position(corners.at(0));
                        const auto [c1, r1] = position(corners.at(1));
                        if (c >= c0 && c <= c1 && r >= r0 && r <= r1 && (c != c0 || r != r0))
                            blocked << w.cell + u" in "_qs + merge.toString();
                    }
                }
            // Checked sheet by sheet, so the message lists all blocked cells of one sheet together
            // with the merge each lies in.
            QVERIFY2(blocked.isEmpty(), qPrintable(blocked.join(u", ")));
        }
    }

    // ---- ListGruz4p ----

    void theCargoForm4P()
    {
        waybill(4);
        choose(Form4P);
        const QJsonObject book = print();
        QVERIFY(QFileInfo(opened_.last()).fileName().startsWith(u"ListGruz4p "_qs));
        const QString trailer = trailerModel();
        // Tasks 1 and 2 stand on rows 32 and 33, each with its activity and, in CF, its ez.
        check(book, 1,
              {{u"BN5"_qs, u"03"_qs}, {u"BW5"_qs, u"Март"_qs}, {u"CS5"_qs, u"2027"_qs}, {u"Q6"_qs, org()},
               {u"P12"_qs, u"УАЗ-3909"_qs}, {u"Z13"_qs, u"А123ВС 14"_qs}, {u"CF13"_qs, u"00001241"_qs},
               {u"I14"_qs, u"Николаев Пётр Сергеевич"_qs}, {u"O16"_qs, u"14 07 123456"_qs}, {u"I21"_qs, trailer},
               {u"AR21"_qs, u"АН 1122 14"_qs}, {u"CI21"_qs, u"00001303"_qs}, {u"A32"_qs, activity()}, {u"CF32"_qs, 2},
               {u"A33"_qs, activity()}, {u"CF33"_qs, 1}, {u"Y35"_qs, QString(fuel(1) + u" 40"_qs)},
               {u"DI13"_qs, u"03"_qs}, {u"DQ13"_qs, u"03"_qs}, {u"DY13"_qs, u"08"_qs}, {u"EG13"_qs, u"05"_qs},
               {u"EX13"_qs, 184230}, {u"FJ13"_qs, u"03.03.2027 08:15"_qs}, {u"DI14"_qs, u"03"_qs},
               {u"DQ14"_qs, u"03"_qs}, {u"DY14"_qs, u"17"_qs}, {u"EG14"_qs, u"00"_qs}, {u"EX14"_qs, 184355},
               {u"FJ14"_qs, u"03.03.2027 17:20"_qs}, {u"CS24"_qs, fuel(1)}, {u"DM24"_qs, 40.5}, {u"DW24"_qs, 12.25},
               {u"EF24"_qs, 20.75}, {u"CS26"_qs, fuel(6)}, {u"DM26"_qs, 30}, {u"DW26"_qs, 7.5}, {u"EF26"_qs, 11},
               {u"EW24"_qs, 15.5}, {u"FI24"_qs, 2.5}, {u"FX24"_qs, 6}});
        // The back carries the organisation, vehicle and trailer twice, once from column P and
        // once from column DH, so each value is expected in both halves.
        check(book, 2,
              {{u"P36"_qs, org()}, {u"V38"_qs, u"УАЗ-3909"_qs}, {u"BO38"_qs, u"А123ВС 14"_qs}, {u"V39"_qs, trailer},
               {u"BO39"_qs, u"АН 1122 14"_qs}, {u"DH36"_qs, org()}, {u"DN38"_qs, u"УАЗ-3909"_qs},
               {u"FG38"_qs, u"А123ВС 14"_qs}, {u"DN39"_qs, trailer}, {u"FG39"_qs, u"АН 1122 14"_qs}});
    }

    void theCargoForm4PWithoutTrailerSecondTaskAndReturn()
    {
        // Only the trailer's code is cleared; its plate and number stay in the row. AR21 and CI21
        // must be empty all the same, so the code decides for all the trailer's cells.
        waybill(5, u"pricep = NULL, spid_posle = 0, vidano = 37.5"_qs);
        exec(u"UPDATE troute_task SET code_marshrut = 0 WHERE route = 9000 AND n = 2"_qs);
        // waybill() has already opened the data set, so the task changed afterwards has to be read
        // in again before printing.
        SQL->spTRoute.requery();
        choose(Form4P);
        const QJsonObject book = print();
        // 37.5 becomes 38, the even neighbour. The scheduled return day in DI14 stays, although
        // the actual return in FJ14 is gone.
        check(book, 1,
              {{u"I21"_qs, {}}, {u"AR21"_qs, {}}, {u"CI21"_qs, {}}, {u"A33"_qs, {}}, {u"CF33"_qs, {}},
               {u"EX14"_qs, 125}, {u"FJ14"_qs, {}}, {u"DI14"_qs, u"03"_qs}, {u"Y35"_qs, QString(fuel(1) + u" 38"_qs)}});
        check(book, 2, {{u"V39"_qs, {}}, {u"BO39"_qs, {}}, {u"DN39"_qs, {}}, {u"FG39"_qs, {}}, {u"DH36"_qs, org()}});
    }


    // ---- ListTrakt ----

    std::vector<Expect> traktFront(const QString& departure, const QString& arrival)
    {
        // Task n stands on row 24 + n, up to row 38 for task 14, with km in BI, ez in CR and tn in
        // DL. The actual times are parameters because the two variants write them differently.
        // ER25 to ER27 hold the opening remainder, the issued fuel and the closing remainder, in
        // that order.
        return {{u"DE9"_qs, u"03"_qs}, {u"DQ9"_qs, u"Март"_qs}, {u"EG9"_qs, u"2027"_qs}, {u"DE16"_qs, u"03"_qs},
                {u"DR16"_qs, u"Март"_qs}, {u"EH16"_qs, u"2027"_qs}, {u"BZ7"_qs, u"03"_qs}, {u"CI7"_qs, u"2027"_qs},
                {u"M8"_qs, org()}, {u"L10"_qs, u"Николаев Пётр Сергеевич"_qs}, {u"O12"_qs, u"УАЗ-3909"_qs},
                {u"BZ12"_qs, u"А123ВС 14"_qs}, {u"BZ13"_qs, u"00001241"_qs}, {u"I14"_qs, trailerModel()},
                {u"BZ14"_qs, u"АН 1122 14"_qs}, {u"BZ15"_qs, u"00001303"_qs}, {u"AB21"_qs, u"Объезд котельных"_qs},
                {u"A25"_qs, activity()}, {u"U25"_qs, u"Гараж"_qs}, {u"AO25"_qs, u"Котельная №1"_qs},
                {u"BT25"_qs, u"Уголь"_qs}, {u"CR25"_qs, 2}, {u"BI25"_qs, 4.5}, {u"DL25"_qs, 3},
                {u"A26"_qs, activity()}, {u"U26"_qs, u"Склад угля"_qs}, {u"AO26"_qs, u"Котельная №2"_qs},
                {u"BT26"_qs, u"Дрова"_qs}, {u"CR26"_qs, 1}, {u"BI26"_qs, 27}, {u"DL26"_qs, 4.5},
                {u"A27"_qs, {}}, {u"U27"_qs, {}}, {u"CR27"_qs, {}},
                {u"A28"_qs, activity()}, {u"U28"_qs, u"Склад угля"_qs}, {u"BI28"_qs, 3.2},
                {u"A29"_qs, activity()}, {u"U29"_qs, {}}, {u"BT29"_qs, {}}, {u"CR29"_qs, 0},
                {u"A30"_qs, {}}, {u"A38"_qs, {}}, {u"DL38"_qs, {}},
                {u"AA43"_qs, departure}, {u"CC43"_qs, arrival}, {u"ER25"_qs, 12.25}, {u"ER26"_qs, 40.5},
                {u"ER27"_qs, 20.75}};
    }
    static std::vector<Expect> traktBack()
    {
        // As on the back of ListGruz, task n goes to row 6 + n, but start, destination and cargo
        // each have a column here: A, M and Y.
        return {{u"A7"_qs, u"Гараж"_qs}, {u"M7"_qs, u"Котельная №1"_qs}, {u"Y7"_qs, u"Уголь"_qs},
                {u"A8"_qs, u"Склад угля"_qs}, {u"M8"_qs, u"Котельная №2"_qs}, {u"Y8"_qs, u"Дрова"_qs},
                {u"A9"_qs, {}}, {u"Y9"_qs, {}}, {u"A10"_qs, u"Склад угля"_qs}, {u"M10"_qs, u"Котельная №1"_qs},
                {u"Y10"_qs, u"Уголь"_qs}, {u"A11"_qs, {}}, {u"A12"_qs, {}}, {u"Y20"_qs, {}}};
    }

    void theTractorForm()
    {
        waybill(7);
        choose(Form4P); // no matter for a tractor
        const QJsonObject book = print();
        QVERIFY(QFileInfo(opened_.last()).fileName().startsWith(u"ListTrakt "_qs));
        check(book, 1, traktFront(u"03.03.2027 08:15"_qs, u"03.03.2027 17:20"_qs));
        check(book, 2, traktBack());
        const QJsonObject journal = print(PrintVariant::Journal);
        // The journal uses the same template and the same cells; only the year is missing from the
        // actual times.
        check(journal, 1, traktFront(u"03.03 08:15"_qs, u"03.03 17:20"_qs));
        check(journal, 2, traktBack());
    }

    void theTractorFormWithoutTrailerAndReturnFuel()
    {
        // Here zeros of the opening remainder and the issued fuel are printed, and only a closing
        // remainder of 0 is left out. The car form differs: it leaves an issued 0 empty as well.
        waybill(7, u"pricep = NULL, ost_posle = 0, ost_do = 0, vidano = 0"_qs);
        const QJsonObject book = print();
        check(book, 1, {{u"I14"_qs, {}}, {u"BZ14"_qs, {}}, {u"BZ15"_qs, {}}, {u"ER25"_qs, 0}, {u"ER26"_qs, 0},
                        {u"ER27"_qs, {}}});
    }

    void aNullActualDepartureStopsTheTractorForm()
    {
        // The journal's variant stops here too: this waybill has a return reading, and the tractor
        // form puts the actual departure in AA43.
        waybill(7, u"viezdFakt = NULL"_qs);
        const QString message = failedPrint(PrintVariant::Journal);
        QVERIFY2(message.contains(u"«Выезд фактически»"_qs) && message.contains(u"AA43"_qs), qPrintable(message));
    }


    // ---- ListBus ----

    // Each hour row twice, in FC and FW.
    static std::vector<Expect> twice(std::initializer_list<std::pair<int, QVariant>> rows)
    {
        // A pair such as {34, 8} becomes two expectations, FC34 and FW34, both 8; an empty value
        // is expected empty in both columns.
        std::vector<Expect> out;
        for (const auto& [row, value] : rows)
            for (const QString column : {u"FC"_qs, u"FW"_qs})
                out.push_back({column + QString::number(row), value});
        return out;
    }

    void theBusForm()
    {
        waybill(6);
        const QJsonObject book = print();
        QVERIFY(QFileInfo(opened_.last()).fileName().startsWith(u"ListBus "_qs));
        check(book, 1,
              {{u"AL5"_qs, u"03"_qs}, {u"AT5"_qs, u"марта"_qs}, {u"BK5"_qs, u"2027"_qs}, {u"O6"_qs, org()},
               {u"BM6"_qs, u"УАЗ-3909"_qs}, {u"CA7"_qs, u"А123ВС 14"_qs}, {u"DB7"_qs, u"00001241"_qs},
               {u"BH14"_qs, u"Николаев Пётр Сергеевич"_qs}, {u"CS14"_qs, u"14 07 123456"_qs},
               {u"CG19"_qs, u"Объезд котельных"_qs}, {u"BH25"_qs, org()}, {u"CW25"_qs, u"Объезд котельных"_qs},
               {u"FD10"_qs, 12.25}, {u"FD12"_qs, QString(fuel(1) + u" - 40"_qs)}, {u"FD15"_qs, 20.75},
               {u"FD20"_qs, 15.5}});
        // Lin 3 + Zak1 5 = 8; Marsh1 2 + Marsh2 1 + Zak2 4 + Noch 1 + NolProb 0 + Rab 6 + Reys 5 = 19,
        // of which 2 + 1 + 4 = 7; NolProb 0 and NeplanRez (never printed) leave their rows.
        check(book, 1,
              twice({{34, 8}, {36, 3}, {38, 5}, {39, 1}, {40, 2}, {41, {}}, {42, 4}, {43, 1}, {44, 7}, {45, 19},
                     {46, 7}, {47, 2}, {48, 1}, {49, 4}, {50, 1}, {51, {}}, {52, 6}, {53, 5}}));
        // The journal prints the very same sheet.
        const QJsonObject journal = print(PrintVariant::Journal);
        QCOMPARE(values(journal, 1), values(book, 1));
        // Kind 9 prints the same form.
        waybill(9);
        QCOMPARE(values(print(), 1), values(book, 1));
    }

    void theBusFormWithNoHours()
    {
        // A single hour of 0 leaves its row empty, but the totals on rows 34, 45 and 46 are
        // printed as 0. The issued 41.5 shows as 42, the even neighbour.
        waybill(6, u"Lin = 0, Zak1 = 0, Prost = 0, PlanRez = 0, NeplanRez = 0, ProstPoZak = 0, Rem = 0, Drug = 0, "
                   "Marsh1 = 0, Marsh2 = 0, Zak2 = 0, Noch = 0, NolProb = 0, Rab = 0, Reys = 0, ost_posle = 0, "
                   "vidano = 41.5"_qs);
        const QJsonObject book = print();
        check(book, 1, twice({{34, 0}, {45, 0}, {46, 0}, {36, {}}, {38, {}}, {44, {}}, {47, {}}, {53, {}}}));
        check(book, 1, {{u"FD15"_qs, {}}, {u"FD12"_qs, QString(fuel(1) + u" - 42"_qs)}});
    }

    void anHourThatIsNoWholeNumberStopsThePrint()
    {
        // A fraction outside every sum prints as it is.
        waybill(6, u"Drug = 1.5"_qs);
        // Drug is printed alone on row 44, so its 1.5 goes through and the total on row 45 stays
        // 19.
        check(print(), 1, twice({{44, 1.5}, {45, 19}}));
        // Noch is one of the parts of row 45, so its fraction stops the print. The message names
        // the hour at fault and the total's first cell, FC45, and not the row where Noch itself is
        // printed.
        waybill(6, u"Noch = 2.5"_qs);
        const QString message = failedPrint();
        QVERIFY2(message.contains(u"«Ночные»"_qs) && message.contains(u"FC45"_qs),
                 qPrintable(message));
    }

    void aMissingTemplateLeavesNothing()
    {
        waybill(1);
        QTemporaryDir empty;
        // The directory setting is shared by all tests, so it is put back before the assertion: a
        // failed QVERIFY2 returns at once and would leave the later tests without templates.
        vesk::ExcelSettings::setTemplatesDir(empty.path());
        const QString message = failedPrint();
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        QVERIFY2(message.contains(u"ListAuto"_qs), qPrintable(message));
        // Printing again with the template back shows the new workbook.
        print();
        // One opened file shows that the failed attempt left nothing that blocks the next print.
        QCOMPARE(opened_.size(), 1);
    }
};

// QTEST_MAIN supplies main(). The moc file is included below because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_MAIN(TestWaybillPrint)
#include "test_waybill_print.moc"
