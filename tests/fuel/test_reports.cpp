// The fuel reports through their commands, on a small branch of the test's
// own (branch 9) added to the demo catalogue: each workbook read back with
// openpyxl and compared cell by cell with figures the test computes from
// the entries it wrote; the report frame's failure path (no panel, no open
// dataset, no file), the signatories read afresh, and the guards.

#include "../xlsx/OpenpyxlProbe.h"
#include "EntryFixture.h"
#include "excel/ExcelSettings.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "forms/FormRegistry.h"
#include "fuel/FuelReports.h"
#include "fuel/fmDate.h"
#include "fuel/fmFilter.h"
#include "server/Procedure.h"

#include <QDir>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <cmath>

using vesk::testing::EntryFixture;

namespace {

// The fixture's period: the current month's first day and 27 days on.
const QDate kToday = QDate::currentDate();
// The date is read once at start-up, so all the dates derived from it keep to one month even if
// the run passes midnight at a month's end.
const QDate kStart(kToday.year(), kToday.month(), 1);
// The 28th exists in each month, so the period stays inside one calendar month even in February.
// The one-month headings, and the single limit column filled by addBranch, depend on that.
const QDate kEnd = kStart.addDays(27);

// Gives a date as the text stored in the data columns, with a zero time of day. The meter report's
// lookup compares it for equality and the entry count compares it with >=, so the form must match
// the stored rows exactly.
QString at(QDate d) { return d.toString(u"yyyy-MM-dd 00:00:00"_qs); }

// Rounds to three decimals, the precision of the #,##0.000 cells, so that sums and differences
// made here match the figures in the workbook.
double r3(double v) { return std::round(v * 1000.0) / 1000.0; }
// Rounds to one decimal for the days of stock: 115 / 13 = 8.846 becomes 8.8.
double r1(double v) { return std::round(v * 10.0) / 10.0; }

// Branch 9 "Опытный филиал": settlement 9 "Тестовый" with "Котельная А"
// (coal 1, diesel 3) and "Котельная Б" (gas 4), settlement 10 "Второй" with
// "Котельная В" (coal 1).
void addBranch()
{
    // Goes through the fixture's static current_ pointer, so the fixture must have been started
    // before addBranch is called.
    auto exec = [](const QString& sql, std::initializer_list<QVariant> v = {}) {
        EntryFixture::current_->catalogue->exec(sql, v);
    };
    exec(u"INSERT INTO org (code, name, full_name) VALUES (9, 'Опытный филиал', 'Опытный филиал «Теплоэнерго»')"_qs);
    exec(u"INSERT INTO city (code, name, org, region) VALUES (9, 'Тестовый', 9, 1), (10, 'Второй', 9, 1)"_qs);
    exec(u"INSERT INTO storage (code, name, org, city, type, zone) VALUES (91, 'Котельная А', 9, 9, 1, 2.5), "
         "(92, 'Котельная Б', 9, 9, 1, 0), (93, 'Котельная В', 9, 10, 1, 0)"_qs);
    exec(u"INSERT INTO storage_fuel (storage, fuel, sort) VALUES (91, 1, 1), (91, 3, 2), (92, 4, 3), (93, 1, 4)"_qs);
    // The limits table has one column per month. The limit is written to the column of the month
    // the tests run in, so a report on that month finds 300 and 100.
    const QString month = u"mes%1"_qs.arg(kStart.month());
    exec(u"INSERT INTO planned (season, storage, fuel, %1) VALUES (1, 91, 1, 300), (1, 93, 1, 100)"_qs.arg(month));
    const QString correction = u"INSERT INTO correction (type, storage, fuel, data, value, reason, user) "
                               "VALUES (?, ?, ?, ?, ?, ?, 1)"_qs;
    // The four type 1 entries lie ten days before the period, so they reach the reports as opening
    // stock and stay out of the corrections register for the period.
    exec(correction, {1, 91, 1, at(kStart.addDays(-10)), 100.0, u"Остаток"_qs});
    exec(correction, {1, 91, 3, at(kStart.addDays(-10)), 5.0, u"Остаток"_qs});
    exec(correction, {1, 92, 4, at(kStart.addDays(-10)), 1000.0, u"Остаток"_qs});
    exec(correction, {1, 93, 1, at(kStart.addDays(-10)), 20.0, u"Остаток"_qs});
    // A type 3 correction inside the period is added to the consumption of «Котельная В»: 5 + 1.5
    // = 6.5. It is also the one row the corrections register has to show.
    exec(correction, {3, 93, 1, at(kStart.addDays(4)), 1.5, u"Ошибка ввода расхода"_qs});
    const QString expense = u"INSERT INTO expense (storage, fuel, data, value, user) VALUES (?, ?, ?, ?, 6)"_qs;
    // This expense falls before the period and so lowers the opening stock: 100 - 10 = 90. It must
    // not appear in the period's consumption.
    exec(expense, {91, 1, at(kStart.addDays(-5)), 10.0});
    // Two entries on two days give a consumption of 12 + 13 = 25 and two worked days. The later
    // one, 13, is the divisor for the days of stock.
    exec(expense, {91, 1, at(kStart.addDays(2)), 12.0});
    exec(expense, {91, 1, at(kStart.addDays(3)), 13.0});
    exec(expense, {92, 4, at(kStart.addDays(2)), 40.0});
    exec(expense, {93, 1, at(kStart.addDays(2)), 5.0});
    // With no sending storage the 50 counts as a receipt, not as a transfer, so the expected row
    // has nach 50 and perem 0.
    exec(u"INSERT INTO coming (storage_out, storage_in, fuel, data, value, user) VALUES (NULL, 91, 1, ?, 50, 6)"_qs,
         {at(kStart.addDays(1))});
}

// One object row of the operational report as the test reckons it from
// the entries above.
struct Expected {
    QString storage, fuel;
    // The figures of the period: opening stock, receipts, transfers, consumption, then the
    // object's zone value and the month's limit. The rows of kObjects are filled by position, so
    // this order must not change on its own.
    double saldoN, nach, perem, post, zone, plan;
    // The latest expense entry of the period, without corrections: for «Котельная В» it is 5,
    // although the consumption is 6.5. It is empty when the object has no expense entry.
    std::optional<double> lastEntry;
    // Closing stock is opening plus receipts plus transfers less consumption: 90 + 50 + 0 - 25 =
    // 115 for the first row.
    double saldoK() const { return r3(saldoN + nach + perem - post); }
    // Days the closing stock lasts at the rate of the last entry: 13.5 / 5 = 2.7 for «Котельная
    // В». The result is empty without a positive entry, which also keeps the division away from
    // zero, and the report must then leave its cell blank.
    std::optional<double> days() const
    {
        return lastEntry && *lastEntry > 0 ? std::optional(r1(saldoK() / *lastEntry)) : std::nullopt;
    }
};

// The order is that of the object rows in the operational report. The tests pick rows by index: 0
// and 3 are the two coal rows, whose closing stocks 115 and 13.5 add up to 128.5 for the branch.
const Expected kObjects[] = {
    {u"Котельная А"_qs, u"Кангаласский уголь"_qs, 90, 50, 0, 25, 2.5, 300, 13.0},
    {u"Котельная А"_qs, u"Дизельное топливо"_qs, 5, 0, 0, 0, 2.5, 0, std::nullopt},
    {u"Котельная Б"_qs, u"Природный газ"_qs, 1000, 0, 0, 40, 0, 0, 40.0},
    {u"Котельная В"_qs, u"Кангаласский уголь"_qs, 20, 0, 0, 6.5, 0, 100, 5.0},
};

// A crafted operational result: a branch change that keeps the object's
// text, a row of no branch, and a last branch.
void craftedOper(vesk::server::ProcedureContext& c)
{
    vesk::ResultSet rs;
    // The rows below are filled by column number, so the order here fixes the indices: 0 org, 1
    // storage, 2 ord1, 5 fuel, 6 saldo_n. Columns 3 and 4 are declared but never set.
    const char* names[] = {"org", "storage", "ord1", "ord2", "code", "fuel", "saldo_n"};
    for (const char* n : names)
        rs.addColumn(QString::fromLatin1(n), n == std::string("org") || n == std::string("storage")
                                                     || n == std::string("ord2") || n == std::string("fuel")
                                                 ? vesk::FieldType::Text
                                                 : vesk::FieldType::Float);
    // X and Y share the storage text S, so that grouping by text alone would join their rows. The
    // null org is the row of no branch, and Z follows it to show how the numbering goes on.
    const struct {
        const char *org, *storage;
    } rows[] = {{"X", "S"}, {"Y", "S"}, {nullptr, "T"}, {"Z", "U"}};
    for (const auto& r : rows) {
        rs.appendRow();
        const int i = rs.rowCount() - 1;
        // For the null org the cell is left unset, which makes it differ from a branch with an
        // empty name.
        if (r.org)
            rs.setText(i, 0, QString::fromUtf8(r.org));
        rs.setText(i, 1, QString::fromUtf8(r.storage));
        rs.setReal(i, 2, 2);
        rs.setText(i, 5, u"Дрова"_qs);
        // The opening stocks run 1, 2, 3, 4, so no two rows carry the same figure.
        rs.setReal(i, 6, i + 1);
    }
    c.addResult(std::move(rs));
}

// A form-4 result with a third row of a type the form has no block for.
void forma4ThreeRows(vesk::server::ProcedureContext& c)
{
    vesk::ResultSet rs;
    for (const char* n : {"type", "saldo_n_tek", "saldo_n", "rashod"})
        rs.addColumn(QString::fromLatin1(n), vesk::FieldType::Float);
    // Type 2 comes before type 1, so a report that took rows by position would swap the two
    // blocks. Type 3 comes last, after both valid types have been met.
    for (int t : {2, 1, 3}) {
        rs.appendRow();
        const int i = rs.rowCount() - 1;
        rs.setReal(i, 0, t);
        // Each figure carries its type: type 2 gives 20, 200 and 2000, so a value put in the wrong
        // block can be recognised.
        rs.setReal(i, 1, t * 10);
        rs.setReal(i, 2, t * 100);
        rs.setReal(i, 3, t * 1000);
    }
    c.addResult(std::move(rs));
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
    EntryFixture f;
    // Receives the finished workbooks of the whole run and is deleted with the test object. Files
    // pile up from test to test, so the failure checks compare counts instead of expecting an
    // empty folder.
    QTemporaryDir reports;
    // The paths handed to the opener installed in initTestCase, which records them instead of
    // starting a spreadsheet program.
    QStringList opened;

    // Hidden files are counted too, so a leftover whose name begins with a dot is noticed as well.
    int filesInReports() const { return QDir(reports.path()).entryList(QDir::Files | QDir::Hidden).size(); }

    // Sets the branch and the period in the main form's own controls, which is where the report
    // commands take them from. The default is the test branch, and the gas meter test passes 1 to
    // get the demo branch.
    void setPeriod(QDate from, QDate to, int branch = 9)
    {
        fmMain->Org->setKeyValue(branch);
        fmMain->data_s->setDate(from);
        fmMain->data_po->setDate(to);
    }

    // Loads a finished workbook through the probe. If it can't be read, the probe's message is
    // logged and an empty object is returned, so the failure surfaces in the caller's comparisons
    // with the reason beside it in the log.
    QJsonObject readBack(const QString& file)
    {
        QString error;
        const QJsonObject book = probe::read(file, &error);
        if (book.isEmpty())
            qWarning("%s", qPrintable(error));
        return book;
    }

    // Nothing of a report is left: no panel, no open dataset, no file, nothing opened.
    void verifyNothingLeft(int filesBefore)
    {
        QVERIFY(!fmMain->Panel2->isVisible());
        // The datasets are of different classes, and the braced list needs one common pointer
        // type, hence the casts to the base class. A new report dataset has to be added here to be
        // covered by the failure tests.
        for (vesk::Dataset* d : {static_cast<vesk::Dataset*>(&SQL->spOtchet_oper), static_cast<vesk::Dataset*>(&SQL->spIspolnitel),
                                 static_cast<vesk::Dataset*>(&SQL->spOtchet), static_cast<vesk::Dataset*>(&SQL->spOtchet_forma4),
                                 static_cast<vesk::Dataset*>(&SQL->spOtchet_akt), static_cast<vesk::Dataset*>(&SQL->spOtchet_counters),
                                 static_cast<vesk::Dataset*>(&SQL->spOtchet_fuel), static_cast<vesk::Dataset*>(&SQL->spReestr_correction)})
            QVERIFY2(!d->isOpen(), qPrintable(d->objectName()));
        // The caller takes filesBefore ahead of the failing command, so a half-written workbook
        // would show up as one file more.
        QCOMPARE(filesInReports(), filesBefore);
        QVERIFY(opened.isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase stops the whole run, so a machine without the needed Python
        // setup gives one clear message instead of a failure in each test.
        QVERIFY2(!probe::python().isEmpty(), probe::missing());
        // Both test procedures ignore their parameters and return fixed rows, so the chosen period
        // has no effect on them. They declare the four parameters the report datasets pass, and a
        // test switches to them by changing the dataset's procedure name.
        vesk::server::addProcedureForTesting({u"usp_test_crafted_oper"_qs,
                                              {vesk::server::in("@data_s", vesk::FieldType::Text, 20),
                                               vesk::server::in("@data_po", vesk::FieldType::Text, 20),
                                               vesk::server::in("@user", vesk::FieldType::Integer),
                                               vesk::server::in("@otch", vesk::FieldType::Integer)},
                                              vesk::server::Access::Read, craftedOper});
        vesk::server::addProcedureForTesting({u"usp_test_forma4_three_rows"_qs,
                                              {vesk::server::in("@data_s", vesk::FieldType::Text, 20),
                                               vesk::server::in("@data_po", vesk::FieldType::Text, 20),
                                               vesk::server::in("@user", vesk::FieldType::Integer),
                                               vesk::server::in("@otch", vesk::FieldType::Integer)},
                                              vesk::server::Access::Read, forma4ThreeRows});
        // The start must come before addBranch, which writes through the fixture's current
        // catalogue.
        f.start();
        addBranch();
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        vesk::ExcelSettings::setReportsDir(reports.path());
        vesk::ExcelSettings::setOpener([this](const QString& path) { opened << path; });
    }
    void cleanupTestCase() { f.finish(); }
    void init()
    {
        // Opened afresh for each test function and each data row. The list of opened files is
        // emptied and the default period set after it, so a test starts from branch 9 and the
        // current month.
        f.open(rlFuel, 0, 2);
        opened.clear();
        setPeriod(kStart, kEnd);
    }
    void cleanup() { f.close(); }

    void theOperationalReport()
    {
        // The command is run by its registered name, as the menu would do it. This covers the
        // registration as well as the report, and run returns true when the name is known.
        QVERIFY(vesk::forms::registry().run(u"Fuel_7Click"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(OperatorContext.OtchCode, 1);
        // The command also copies the main form's period into the filter form, whose two dates are
        // checked here.
        QCOMPARE(fmFilter->dat1->date(), kStart);
        QCOMPARE(fmFilter->dat2->date(), kEnd);
        // The progress panel and both datasets have to be closed after a success too, not just on
        // the failure path that verifyNothingLeft covers.
        QVERIFY(!fmMain->Panel2->isVisible());
        QVERIFY(!SQL->spOtchet_oper.isOpen());
        QVERIFY(!SQL->spIspolnitel.isOpen());
        const QJsonObject book = readBack(opened.first());
        QVERIFY(!book.isEmpty());
        // Sheets are numbered from 1 in the probe. A cell comes back as an object: v is the value,
        // fmt the number format, and fill, bold and border the look.
        auto cell = [&](const QString& ref) { return probe::cell(book, 1, ref); };
        auto text = [&](const QString& ref) { return cell(ref)[u"v"].toString(); };
        QCOMPARE(text(u"C3"_qs), kStart.toString(u"dd.MM.yyyy"_qs) + u" - "_qs + kEnd.toString(u"dd.MM.yyyy"_qs));
        QCOMPARE(text(u"E4"_qs), vesk::formatDateTime(u"mmmm yyyy", kStart));

        // The rows: A and B the groups; C the fuel, D..O the figures.
        // Settlement "Тестовый": А coal, А diesel, Б gas, its totals (coal,
        // liquid, gas); "Второй": В coal, its coal total; the branch's totals.
        const int objectRows[] = {10, 11, 12, 16};
        // The table starts at row 10. Three objects of «Тестовый» fill 10 to 12 and its three fuel
        // totals 13 to 15, so the fourth object lands on 16. Its settlement total is 17 and the
        // branch totals are 18 to 20.
        for (int i = 0; i < 4; ++i) {
            const Expected& e = kObjects[i];
            const QString r = QString::number(objectRows[i]);
            QCOMPARE(text(u"C"_qs + r), e.fuel);
            // Column K is the limit less the consumption: 300 - 25 = 275 in row 10, and 0 - 40 =
            // -40 in row 12, where there is no limit.
            const std::pair<const char*, double> figures[] = {{"D", e.saldoN}, {"E", e.nach},  {"F", e.post},
                                                              {"G", e.perem},   {"H", e.saldoK()}, {"I", e.plan},
                                                              {"K", r3(e.plan - e.post)}};
            for (const auto& [col, v] : figures) {
                QCOMPARE(cell(QString::fromLatin1(col) + r)[u"v"].toDouble(), v);
                QCOMPARE(cell(QString::fromLatin1(col) + r)[u"fmt"].toString(), u"#,##0.000"_qs);
            }
            // Column J is the consumption as a percentage of the limit, to two decimals: 25 / 300
            // gives 8.33 and 6.5 / 100 gives 6.5. Without a limit the cell has to be blank, not
            // zero, as for the diesel and the gas.
            if (e.plan != 0)
                QCOMPARE(cell(u"J"_qs + r)[u"v"].toDouble(), std::round(e.post / e.plan * 10000.0) / 100.0);
            else
                QVERIFY(cell(u"J"_qs + r)[u"v"].isNull());
            // The zone belongs to the object, not to the fuel, so 2.5 is repeated in both rows of
            // «Котельная А».
            QCOMPARE(cell(u"M"_qs + r)[u"v"].toDouble(), e.zone);
            // Expected from the top: 8.8, blank, 24 and 2.7. Diesel has no expense entry and
            // therefore no number of days.
            if (e.days())
                QCOMPARE(cell(u"L"_qs + r)[u"v"].toDouble(), *e.days());
            else
                QVERIFY(cell(u"L"_qs + r)[u"v"].isNull());
            QCOMPARE(cell(u"D"_qs + r)[u"border"].toArray().at(0).toString(), u"thin"_qs);
        }
        // Red days of stock: coal of А (8.8 days, limit 300) and of В (2.7 days,
        // limit 100); not diesel (no limit), not gas.
        QCOMPARE(cell(u"L10"_qs)[u"fill"].toString(), u"FFFF0000"_qs);
        QVERIFY(cell(u"L10"_qs)[u"bold"].toBool());
        QCOMPARE(cell(u"L16"_qs)[u"fill"].toString(), u"FFFF0000"_qs);
        QVERIFY(cell(u"L11"_qs)[u"fill"].isNull());
        // The gas row does have a value, 960 / 40 = 24 days, and has to stay without a fill all
        // the same.
        QVERIFY(cell(u"L12"_qs)[u"fill"].isNull());
        // The settlement totals yellow, the branch totals turquoise.
        QCOMPARE(text(u"B13"_qs), u"Итого по нас. пункту"_qs);
        QCOMPARE(text(u"B17"_qs), u"Итого по нас. пункту"_qs);
        QCOMPARE(text(u"B18"_qs), u"Итого по виду топлива"_qs);
        // The colours are read back as alpha, red, green, blue in hex, so FFFFFF00 is opaque
        // yellow.
        for (const char* r : {"13", "14", "15", "17"})
            QCOMPARE(cell(u"D"_qs + QLatin1String(r))[u"fill"].toString(), u"FFFFFF00"_qs);
        // Looked up in column O, the last of the table, which shows that the fill reaches the
        // right-hand end of the row.
        for (const char* r : {"18", "19", "20"})
            QCOMPARE(cell(u"O"_qs + QLatin1String(r))[u"fill"].toString(), u"FF00FFFF"_qs);
        QCOMPARE(cell(u"D13"_qs)[u"v"].toDouble(), r3(kObjects[0].saldoN));            // coal of Тестовый
        // The branch total adds the two coal objects of different settlements: 115 + 13.5 = 128.5.
        QCOMPARE(cell(u"H18"_qs)[u"v"].toDouble(), r3(kObjects[0].saldoK() + kObjects[3].saldoK())); // coal of the branch
        // Row 21 is blank, so the table is exactly eleven rows long, and the position of the
        // signatures is counted from that.
        QVERIFY(cell(u"A21"_qs)[u"v"].isNull());
        // The groups: one branch, numbered 1, outlined medium at its end; objects merged in B.
        const QJsonArray merges = probe::sheet(book, 1)[u"merges"].toArray();
        QStringList m;
        for (const QJsonValue& v : merges)
            m << v.toString();
        // The whole branch is one merged cell in A, and the two fuels of «Котельная А» share one
        // in B. The name cell of each group of totals is merged as well. Other merges, such as
        // those of the heading, are allowed.
        for (const char* range : {"A10:A20", "B10:B11", "B13:B15", "B18:B20"})
            QVERIFY2(m.contains(QLatin1String(range)), qPrintable(m.join(u' ')));
        // A merged range keeps its value in the top left cell, so the number and the names are
        // read from the first row of each group.
        QCOMPARE(cell(u"A10"_qs)[u"v"].toInt(), 1);
        QCOMPARE(text(u"B10"_qs), u"Котельная А"_qs);
        QCOMPARE(text(u"B16"_qs), u"Котельная В"_qs);
        // O20 is the last column of the last row, the corner where the outline of the branch has
        // to close.
        QCOMPARE(cell(u"O20"_qs)[u"border"].toArray().at(2).toString(), u"medium"_qs);
        QCOMPARE(cell(u"O20"_qs)[u"border"].toArray().at(3).toString(), u"medium"_qs);
        // The signatures two rows below the table (11 rows: RC + 11 = 22).
        QCOMPARE(text(u"B22"_qs), u"Директор:"_qs);
        QCOMPARE(text(u"D22"_qs), u"Иванов И.И."_qs);
        QCOMPARE(text(u"G22"_qs), u"Исполнитель:"_qs);
        QCOMPARE(text(u"I22"_qs), u"Фёдорова Ф.Ф."_qs);
        QCOMPARE(text(u"B24"_qs), u"Главный инженер:"_qs);
        QCOMPARE(text(u"D24"_qs), u"Петров П.П."_qs);
        QCOMPARE(text(u"G24"_qs), u"Телефон:"_qs);
        QCOMPARE(text(u"I24"_qs), u"40-10-05"_qs);
        QVERIFY(cell(u"D24"_qs)[u"bold"].toBool());
        const QJsonObject sheet = probe::sheet(book, 1);
        QCOMPARE(sheet[u"orientation"].toString(), u"landscape"_qs);
        // Rows 7 to 9 are the column headings right above the first data row, and they are
        // repeated on each printed page.
        QCOMPARE(sheet[u"print_titles"].toString(), u"7:9"_qs);
    }

    // The report and the overview agree on every figure of the same period.
    void theOperationalReportAgreesWithTheOverview()
    {
        // The overview is refreshed first, so spConsumption holds the same branch and period that
        // the report then asks for.
        fmMain->RefConsumption();
        const QString file = fuelreports::Fuel_7Click();
        const QJsonObject book = readBack(file);
        const vesk::Dataset& o = SQL->spConsumption;
        int checked = 0;
        for (int row = 0; row < o.recordCount(); ++row) {
            // Total rows have no code and are skipped, but they still count in the row number.
            // Both results list objects and totals in the same order, so overview rows 0, 1, 2 and
            // 6 stand at sheet rows 10, 11, 12 and 16.
            if (o.value(row, o.fieldIndex(u"code")).isNull())
                continue;
            const QString r = QString::number(10 + row);
            const std::pair<const char*, const char*> pairs[] = {
                {"D", "saldo_n"}, {"E", "nach"}, {"F", "post"}, {"G", "perem"}, {"H", "saldo_k"}, {"I", "plan_mes"}};
            for (const auto& [col, field] : pairs)
                QCOMPARE(probe::cell(book, 1, QString::fromLatin1(col) + r)[u"v"].toDouble(),
                         o.value(row, o.fieldIndex(QString::fromLatin1(field))).toDouble());
            ++checked;
        }
        // Without this count the test would pass on an empty overview, having compared nothing.
        QCOMPARE(checked, 4);
    }

    void aBranchChangeClosesTheObjectGroupAndNumbersHaveNoGaps()
    {
        // Points the dataset at the crafted rows. The name takes the ;1 suffix here, although the
        // procedure was registered without it.
        SQL->spOtchet_oper.setProcedureName(u"usp_test_crafted_oper;1"_qs);
        const QString file = fuelreports::Fuel_7Click();
        // Restored right after the call and before the comparisons, since a failed comparison
        // would leave the function and the wrong name with it.
        SQL->spOtchet_oper.setProcedureName(u"usp_otchet_oper;1"_qs);
        const QJsonObject book = readBack(file);
        auto v = [&](const char* ref) -> QJsonValue { return probe::cell(book, 1, QString::fromLatin1(ref))[u"v"]; };
        QCOMPARE(v("B10").toString(), u"S"_qs);
        QCOMPARE(v("B11").toString(), u"S"_qs); // its own group, in its own branch
        QCOMPARE(v("B12").toString(), u"T"_qs);
        QCOMPARE(v("B13").toString(), u"U"_qs);
        // The running number follows the branches that have a name: X is 1, Y is 2, the row of no
        // branch gets none, and Z is 3, not 4.
        QCOMPARE(v("A10").toInt(), 1);
        QCOMPARE(v("A11").toInt(), 2);
        QVERIFY(v("A12").isNull()); // a row of no branch is no numbered group
        QCOMPARE(v("A13").toInt(), 3);
        // The prefix matches a merge from B10 down to any of the rows 11 to 19, so it catches S
        // being joined across the two branches however far the merge runs.
        for (const QJsonValue& m : probe::sheet(book, 1)[u"merges"].toArray())
            QVERIFY2(!m.toString().startsWith(u"B10:B1"_qs), qPrintable(m.toString()));
    }

    void theSignatoriesAreReadAfreshByEachReport()
    {
        // The consumption report first: it is the one that used to leave the settings row open.
        fuelreports::Fuel_8Click();
        QVERIFY(!SQL->spIspolnitel.isOpen());
        // The director's name changes between two reports of one session. A settings row still
        // held from the first report would put the old name into the second.
        f.catalogue->exec(u"UPDATE ispolnitel SET dir = 'Новиков Н.Н.' WHERE id = 1"_qs);
        const QString second = fuelreports::Fuel_7Click();
        // Put back before the workbook is read, because the other tests expect «Иванов И.И.» from
        // the same shared row.
        f.catalogue->exec(u"UPDATE ispolnitel SET dir = 'Иванов И.И.' WHERE id = 1"_qs);
        const QJsonObject book = readBack(second);
        QCOMPARE(probe::cell(book, 1, u"D22"_qs)[u"v"].toString(), u"Новиков Н.Н."_qs);
    }

    void theFuelConsumptionReport()
    {
        // A period from the 15th still asks from the month's first day.
        setPeriod(kStart.addDays(14), kEnd);
        QVERIFY(vesk::forms::registry().run(u"Fuel_8Click"));
        QCOMPARE(OperatorContext.OtchCode, 4);
        QVERIFY(!SQL->spOtchet.isOpen());
        QVERIFY(!SQL->spIspolnitel.isOpen());
        QVERIFY(!fmMain->Panel2->isVisible());
        const QJsonObject book = readBack(opened.value(0));
        auto cell = [&](const QString& ref) { return probe::cell(book, 1, ref); };
        auto text = [&](const QString& ref) { return cell(ref)[u"v"].toString(); };
        QCOMPARE(text(u"B2"_qs), u"Опытный филиал"_qs);
        QCOMPARE(text(u"E6"_qs), u"Опытный филиал"_qs);
        QCOMPARE(text(u"B3"_qs), u"____________________/Иванов И.И./"_qs);
        QCOMPARE(text(u"C7"_qs), vesk::formatDateTime(u"mmmm", kStart));
        QCOMPARE(text(u"D7"_qs), QString::number(kStart.year()) + u" года"_qs);
        // Rows: А coal, А diesel, Б gas, the three totals of Тестовый, В coal,
        // the total of Второй, the three totals of the branch.
        const struct {
            int row;
            const char *city, *storage;
            double post;
        } rows[] = {{11, "Тестовый", "Котельная А", 25},   {12, "Тестовый", "Котельная А", 0},
                    {13, "Тестовый", "Котельная Б", 40},   {14, "Итого по Тестовый", nullptr, 25},
                    {17, "Второй", "Котельная В", 6.5},   {18, "Итого по Второй", nullptr, 6.5},
                    {19, "Итого по филиалу: Опытный филиал", nullptr, 31.5}};
        for (const auto& r : rows) {
            const QString n = QString::number(r.row);
            QCOMPARE(cell(u"A"_qs + n)[u"v"].toInt(), r.row - 10);
            QCOMPARE(text(u"B"_qs + n), QString::fromUtf8(r.city));
            if (r.storage)
                QCOMPARE(text(u"C"_qs + n), QString::fromUtf8(r.storage));
            QCOMPARE(cell(u"F"_qs + n)[u"v"].toDouble(), r.post);
            QCOMPARE(cell(u"F"_qs + n)[u"fmt"].toString(), u"#,##0.000"_qs);
        }
        QCOMPARE(cell(u"G11"_qs)[u"v"].toDouble(), kObjects[0].saldoK());
        QCOMPARE(cell(u"E11"_qs)[u"v"].toDouble(), 300.0);
        // Merges only over a total row's B:C, so no object's text is under one;
        // the blocks are bold and never share a row.
        QStringList merges;
        for (const QJsonValue& v : probe::sheet(book, 1)[u"merges"].toArray())
            merges << v.toString();
        for (const char* m : {"B14:C14", "B15:C15", "B16:C16", "B18:C18", "B19:C19", "B20:C20", "B21:C21"})
            QVERIFY2(merges.contains(QLatin1String(m)), qPrintable(merges.join(u' ')));
        for (const QString& m : merges) {
            const QStringList ends = m.split(u':');
            if (ends.first().startsWith(u'B'))
                QCOMPARE(ends.first().mid(1), ends.last().mid(1)); // one row each
        }
        QVERIFY(cell(u"A11"_qs)[u"bold"].toBool());
        QVERIFY(cell(u"G21"_qs)[u"bold"].toBool());
        // The signature block from one row below the table (11 rows: RC + 12 = 23).
        const std::pair<const char*, QString> block[] = {
            {"B23", u"Директор филиала"_qs}, {"D23", u"Иванов И.И."_qs},   {"B26", u"Главный инженер"_qs},
            {"D26", u"Петров П.П."_qs},      {"B29", u"Главный бухгалтер"_qs}, {"D29", u"Сидорова С.С."_qs},
            {"D30", u"м.п."_qs},             {"B32", u"Главный экономист"_qs}, {"D32", u"Кузнецова К.К."_qs},
            {"B35", u"Исполнитель"_qs},      {"D35", u"Фёдорова Ф.Ф."_qs}, {"F35", u"Тел.: 40-10-05"_qs}};
        for (const auto& [ref, expected] : block) {
            QCOMPARE(text(QString::fromLatin1(ref)), expected);
            QVERIFY(cell(QString::fromLatin1(ref))[u"bold"].toBool());
        }
        QCOMPARE(cell(u"D30"_qs)[u"h"].toString(), u"center"_qs);
    }

    void theHeadOfficesConsumptionReportNamesEachBranchInItsTotals()
    {
        setPeriod(kStart, kEnd, 0);
        const QJsonObject book = readBack(fuelreports::Fuel_8Click());
        QVERIFY(!book.isEmpty());
        QStringList totals;
        const QJsonObject cells = probe::sheet(book, 1)[u"cells"].toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().startsWith(u'B') && it.value()[u"v"].toString().startsWith(u"Итого по филиалу"_qs))
                totals << it.value()[u"v"].toString();
        // Each branch's totals, one per kind of fuel, name it; several branches appear.
        QVERIFY2(totals.contains(u"Итого по филиалу: Опытный филиал"_qs), qPrintable(totals.join(u" | ")));
        QStringList branches;
        for (const QString& t : totals) {
            QVERIFY2(t.startsWith(u"Итого по филиалу: "_qs) && t.size() > 18, qPrintable(t));
            if (!branches.contains(t))
                branches << t;
        }
        QVERIFY2(branches.size() >= 2, qPrintable(branches.join(u" | ")));
    }

    void theMonthAndYearHeadings_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("c7");
        QTest::addColumn<QString>("d7");
        // Fixed dates, so the expected month names can be written out and the case of two years
        // does not depend on the day of the run.
        QTest::newRow("one month") << QDate(2026, 3, 2) << QDate(2026, 3, 20) << u"Март"_qs << u"2026 года"_qs;
        QTest::newRow("two months") << QDate(2026, 3, 2) << QDate(2026, 4, 20) << u"Март - Апрель"_qs
                                    << u"2026 года"_qs;
        // When the years differ, the year cell changes its form as well: both years with a dash
        // and «г.» instead of «года».
        QTest::newRow("over a year end") << QDate(2025, 12, 2) << QDate(2026, 1, 20) << u"Декабрь - Январь"_qs
                                         << u"2025 - 2026 г."_qs;
    }
    void theMonthAndYearHeadings()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, c7);
        QFETCH(QString, d7);
        setPeriod(from, to);
        // Both reports are made before the loop starts, as the braced list is built first. Branch
        // 9 has no meter readings, so for the second report the headings alone are of interest
        // here.
        for (const QString& file : {fuelreports::Fuel_8Click(), fuelreports::Fuel_9Click()}) {
            const QJsonObject book = readBack(file);
            QCOMPARE(probe::cell(book, 1, u"C7"_qs)[u"v"].toString(), c7);
            QCOMPARE(probe::cell(book, 1, u"D7"_qs)[u"v"].toString(), d7);
        }
    }

    void theStockForm4()
    {
        QVERIFY(vesk::forms::registry().run(u"Fuel_11Click"));
        QCOMPARE(OperatorContext.OtchCode, 3);
        QVERIFY(!SQL->spOtchet_forma4.isOpen());
        const QJsonObject book = readBack(opened.value(0));
        // The form describes the stock at the end of the period, so its month and year come from
        // kEnd. The day is in the same month as kStart in this test.
        QCOMPARE(probe::cell(book, 1, u"CA12"_qs)[u"v"].toString(), vesk::formatDateTime(u"mmmm", kEnd));
        QCOMPARE(probe::cell(book, 1, u"CU12"_qs)[u"v"].toString(), kEnd.toString(u"yy"_qs));
        QCOMPARE(probe::cell(book, 2, u"DC3"_qs)[u"v"].toString(), vesk::formatDateTime(u"mmmm yyyy", kEnd));
        QCOMPARE(probe::cell(book, 2, u"CA12"_qs)[u"v"].toString(), vesk::formatDateTime(u"mmmm", kEnd));
        // Coal (А and В) in rows 7, 8, 10; liquid fuel (А's diesel) in 13, 14, 16.
        const double coalNow = kObjects[0].saldoK() + kObjects[3].saldoK();
        // Opening coal is 90 + 20 = 110 and the consumption 25 + 6.5 = 31.5, with 115 + 13.5 =
        // 128.5 left. The gas of «Котельная Б» belongs to neither block.
        const double coalStart = kObjects[0].saldoN + kObjects[3].saldoN;
        const double coalUsed = kObjects[0].post + kObjects[3].post;
        for (int r : {7, 8, 10}) {
            QCOMPARE(probe::cell(book, 2, u"CG%1"_qs.arg(r))[u"v"].toDouble(), coalNow);
            QCOMPARE(probe::cell(book, 2, u"DC%1"_qs.arg(r))[u"v"].toDouble(), coalStart);
            QCOMPARE(probe::cell(book, 2, u"DY%1"_qs.arg(r))[u"v"].toDouble(), coalUsed);
        }
        // The diesel has stock but no consumption, so an explicit 0 is expected there.
        for (int r : {13, 14, 16}) {
            QCOMPARE(probe::cell(book, 2, u"CG%1"_qs.arg(r))[u"v"].toDouble(), 5.0);
            QCOMPARE(probe::cell(book, 2, u"DY%1"_qs.arg(r))[u"v"].toDouble(), 0.0);
        }
        QVERIFY(probe::cell(book, 2, u"CG9"_qs)[u"v"].isNull());
        QCOMPARE(probe::sheet(book, 1)[u"orientation"].toString(), u"landscape"_qs);
    }

    // The rows are read by type, whatever their order; a type the form has no
    // block for stops the report, nothing left behind.
    void theStockForm4ReadsRowsByType()
    {
        SQL->spOtchet_forma4.setProcedureName(u"usp_test_forma4_three_rows;1"_qs);
        // Taken before the call, so that verifyNothingLeft can tell whether the stopped report
        // left a file.
        const int before = filesInReports();
        QString message;
        // The error is caught here so that the procedure name is restored before anything is
        // compared. If nothing is thrown, the message stays empty and the comparison fails.
        try {
            fuelreports::Fuel_11Click();
        } catch (const vesk::Error& e) {
            message = e.message();
        }
        SQL->spOtchet_forma4.setProcedureName(u"usp_otchet_forma4;1"_qs);
        QCOMPARE(message, u"Отчёт «Форма №4 запасы (срочная)» не сформирован: строка вида «3» не предусмотрена "
                          "формой (её строки вида 1 и 2)"_qs);
        verifyNothingLeft(before);
    }

    void theWriteOffAct()
    {
        QVERIFY(vesk::forms::registry().run(u"Fuel_10Click"));
        QCOMPARE(OperatorContext.OtchCode, 2);
        QVERIFY(!SQL->spOtchet_akt.isOpen());
        const QJsonObject book = readBack(opened.value(0));
        auto cell = [&](const QString& ref) { return probe::cell(book, 1, ref); };
        QCOMPARE(cell(u"A8"_qs)[u"v"].toString(), u"за "_qs + vesk::formatDateTime(u"mmmm", kStart) + u" месяц "_qs
                                                      + QString::number(kStart.year()) + u" г."_qs);
        // One line per object and fuel from row 12: А coal worked 2 days, А diesel none.
        QCOMPARE(cell(u"A12"_qs)[u"v"].toInt(), 1);
        QCOMPARE(cell(u"B12"_qs)[u"v"].toString(), u"Котельная А"_qs);
        // The worked days are the days with an expense entry: two for the coal of «Котельная А»,
        // however much was burnt on each.
        QCOMPARE(cell(u"E12"_qs)[u"v"].toInt(), 2);
        QCOMPARE(cell(u"G12"_qs)[u"v"].toDouble(), 25.0);
        // The daily average is a live formula and is read back as its text, not as a result. N()
        // turns a blank or a text into 0, so a line without worked days shows an empty cell
        // instead of a division error. For row 12 it works out at 25 / 2 = 12.5.
        QCOMPARE(cell(u"F12"_qs)[u"v"].toString(), u"=IF(N(E12)=0,\"\",G12/E12)"_qs);
        QCOMPARE(cell(u"F13"_qs)[u"v"].toString(), u"=IF(N(E13)=0,\"\",G13/E13)"_qs);
        QCOMPARE(cell(u"E13"_qs)[u"v"].toInt(), 0);
        QCOMPARE(cell(u"J12"_qs)[u"v"].toDouble(), kObjects[0].saldoK());
        // The act has no total rows, so «Котельная В» stands in row 15, straight after the three
        // rows of «Тестовый». Its limit less its consumption is 100 - 6.5 = 93.5.
        QCOMPARE(cell(u"L15"_qs)[u"v"].toDouble(), r3(100 - 6.5));
        // The consumption multiplied by 0.718, to three decimals: 25 × 0.718 = 17.95.
        QCOMPARE(cell(u"M12"_qs)[u"v"].toDouble(), r3(25 * 0.718));
        for (const char* ref : {"C12", "F12", "M15"})
            QCOMPARE(cell(QString::fromLatin1(ref))[u"fmt"].toString(), u"#,##0.000"_qs);
        QCOMPARE(cell(u"M15"_qs)[u"border"].toArray().at(0).toString(), u"thin"_qs);
        // Four objects and fuels give rows 12 to 15, and nothing may follow them.
        QVERIFY(cell(u"A16"_qs)[u"v"].isNull());
        // Over two months.
        opened.clear();
        // The period now starts a month earlier, so the heading has to name both months, each with
        // its year.
        setPeriod(kStart.addMonths(-1), kEnd);
        const QJsonObject two = readBack(fuelreports::Fuel_10Click());
        QCOMPARE(probe::cell(two, 1, u"A8"_qs)[u"v"].toString(),
                 u"за период с "_qs + vesk::formatDateTime(u"mmmm yyyy", kStart.addMonths(-1)) + u" по "_qs
                     + vesk::formatDateTime(u"mmmm yyyy", kEnd));
    }

    void theGasMeterReport()
    {
        // The first ten days of the previous month are wholly in the past on whatever day the test
        // runs. Branch 1 is a demo branch, as the test branch has no meter readings.
        setPeriod(kStart.addMonths(-1), kStart.addMonths(-1).addDays(9), 1);
        QVERIFY(vesk::forms::registry().run(u"Fuel_9Click"));
        QVERIFY(!SQL->spOtchet_counters.isOpen());
        QVERIFY(!SQL->spIspolnitel.isOpen());
        const QJsonObject book = readBack(opened.value(0));
        auto cell = [&](const QString& ref) { return probe::cell(book, 1, ref); };
        QCOMPARE(cell(u"E6"_qs)[u"v"].toString(), u"Северный филиал"_qs);
        // The demo's gas boiler house has a reading every day: ten rows.
        for (int k = 1; k <= 10; ++k) {
            // Readings start at row 11, so the k-th day is at row k + 10 and carries the number k.
            const QString r = QString::number(k + 10);
            const QDate day = kStart.addMonths(-1).addDays(k - 1);
            QCOMPARE(cell(u"A"_qs + r)[u"v"].toInt(), k);
            QCOMPARE(cell(u"B"_qs + r)[u"v"].toString(), u"Верхний"_qs);
            QCOMPARE(cell(u"C"_qs + r)[u"v"].toString(), u"Газовая котельная"_qs);
            // The expected value is read from the catalogue by the exact stored text of the day,
            // not written out here, so the test follows the demo data.
            QCOMPARE(cell(u"F"_qs + r)[u"v"].toDouble(),
                     EntryFixture::scalar(u"SELECT value FROM counter WHERE storage = 3 AND data = :d"_qs,
                                          {{u"d"_qs, at(day)}})
                         .toDouble());
            QCOMPARE(cell(u"I"_qs + r)[u"border"].toArray().at(0).toString(), u"thin"_qs);
        }
        // Rows 11 to 20 hold the ten days. The blank row 21 shows there is no eleventh, and the
        // signatures start in row 22.
        QVERIFY(cell(u"A21"_qs)[u"v"].isNull());
        QCOMPARE(cell(u"B22"_qs)[u"v"].toString(), u"Директор:"_qs);
        QCOMPARE(cell(u"E22"_qs)[u"v"].toString(), u"Иванов И.И."_qs);
        QCOMPARE(cell(u"B28"_qs)[u"v"].toString(), u"Телефон:"_qs);
        QCOMPARE(cell(u"E28"_qs)[u"v"].toString(), u"40-10-05"_qs);
        QVERIFY(cell(u"E28"_qs)[u"bold"].toBool());
    }

    void theGasMeterReportAsksForABranch()
    {
        // Kept to show that a refused command leaves the current report kind as it was.
        const int otch = OperatorContext.OtchCode;
        // Key 0 means no branch is selected. The command is still found and run, so run returns
        // true, and the refusal shows in the message and in the unchanged state.
        fmMain->Org->setKeyValue(0);
        QVERIFY(vesk::forms::registry().run(u"Fuel_9Click"));
        QCOMPARE(f.messages(), QStringList{u"Необходимо выбрать филиал!"_qs});
        QCOMPARE(OperatorContext.OtchCode, otch);
        verifyNothingLeft(filesInReports());
    }

    void theCorrectionsRegister()
    {
        QVERIFY(vesk::forms::registry().run(u"Fuel_12Click"));
        QCOMPARE(OperatorContext.OtchCode, 5);
        QVERIFY(!SQL->spReestr_correction.isOpen());
        const QJsonObject book = readBack(opened.value(0));
        auto cell = [&](const QString& ref) { return probe::cell(book, 1, ref); };
        QCOMPARE(cell(u"A2"_qs)[u"v"].toString(), u"за период с "_qs + kStart.toString(u"dd.MM.yyyy"_qs) + u" г. по "_qs
                                                      + kEnd.toString(u"dd.MM.yyyy"_qs) + u" г."_qs);
        // The opening balances were entered as corrections too, but ten days before the period, so
        // one row is left and it has number 1.
        QCOMPARE(cell(u"A6"_qs)[u"v"].toInt(), 1);
        QCOMPARE(cell(u"A6"_qs)[u"h"].toString(), u"center"_qs);
        QCOMPARE(cell(u"A6"_qs)[u"vert"].toString(), u"center"_qs);
        // The cell holds a date with a time, and its first ten characters are the date in ISO
        // form.
        QCOMPARE(cell(u"B6"_qs)[u"v"].toString().left(10), kStart.addDays(4).toString(u"yyyy-MM-dd"_qs));
        QCOMPARE(cell(u"C6"_qs)[u"v"].toString(), u"Второй"_qs);
        QCOMPARE(cell(u"D6"_qs)[u"v"].toString(), u"Котельная В"_qs);
        // The stored type 3 is shown in words, as a correction of the consumption.
        QCOMPARE(cell(u"F6"_qs)[u"v"].toString(), u"Расход"_qs);
        QCOMPARE(cell(u"G6"_qs)[u"v"].toDouble(), 1.5);
        QCOMPARE(cell(u"H6"_qs)[u"v"].toString(), u"Ошибка ввода расхода"_qs);
        QCOMPARE(cell(u"H6"_qs)[u"border"].toArray().at(0).toString(), u"thin"_qs);
        QVERIFY(cell(u"A7"_qs)[u"v"].isNull());
        // A single day.
        setPeriod(kStart.addDays(4), kStart.addDays(4));
        // The day chosen is that of the correction itself. When both ends are equal, the heading
        // names one date instead of a period.
        const QJsonObject day = readBack(fuelreports::Fuel_12Click());
        QCOMPARE(probe::cell(day, 1, u"A2"_qs)[u"v"].toString(),
                 u"за "_qs + kStart.addDays(4).toString(u"dd.MM.yyyy"_qs) + u" г."_qs);
    }

    void theProgramWorkReport()
    {
        QVERIFY(vesk::forms::registry().run(u"Fuel_29Click"));
        QVERIFY(!SQL->spOtchet_fuel.isOpen());
        const QJsonObject book = readBack(opened.value(0));
        auto cell = [&](const QString& ref) { return probe::cell(book, 1, ref); };
        // The heading gives today's date and not the end of the chosen period.
        QCOMPARE(cell(u"A2"_qs)[u"v"].toString(),
                 u"по состоянию на "_qs + kToday.toString(u"dd.MM.yyyy"_qs) + u" г."_qs);
        // One row per branch, by code: 1, 2, 3, 9.
        const char* branches[] = {"Северный филиал", "Южный филиал", "Речной филиал", "Опытный филиал"};
        // All the branches are listed although branch 9 is the one selected, so this report
        // doesn't follow the branch choice of the main form. The first of them is in row 7.
        for (int k = 1; k <= 4; ++k) {
            const QString r = QString::number(k + 6);
            QCOMPARE(cell(u"A"_qs + r)[u"v"].toInt(), k);
            QCOMPARE(cell(u"B"_qs + r)[u"v"].toString(), QString::fromUtf8(branches[k - 1]));
            QCOMPARE(cell(u"I"_qs + r)[u"border"].toArray().at(0).toString(), u"thin"_qs);
        }
        QCOMPARE(cell(u"C10"_qs)[u"v"].toInt(), 3); // the test branch's objects
        // Counts the entries of branch 1 from the month's first day on, with no upper limit. The
        // dates are stored as year, month, day text, so comparing them as text gives their order
        // in time.
        const int monthEntries = EntryFixture::scalar(u"SELECT COUNT(*) FROM expense e JOIN storage s ON s.code = "
                                                      "e.storage WHERE s.org = 1 AND e.data >= :d"_qs,
                                                      {{u"d"_qs, at(kStart)}})
                                     .toInt();
        QCOMPARE(cell(u"F7"_qs)[u"v"].toInt(), monthEntries);
        QVERIFY(cell(u"A11"_qs)[u"v"].isNull());
    }

    // ---- The period dialog ----------------------------------------------------------

    void thePeriodDialog_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("choice"); // "year", "q<N>" (item), "m<N>" (item)
        QTest::addColumn<bool>("fromYearStart");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QDate>("dat1");
        QTest::addColumn<QDate>("dat2");
        // An invalid date stands in for the result in the refused cases, where it is never
        // compared.
        const QDate none;
        // Items are counted from zero, so q1 is the second quarter. It starts on 1 April, after
        // the February in question, and is refused as lying wholly ahead.
        QTest::newRow("Feb, 2nd quarter") << QDate(2026, 2, 10) << u"q1"_qs << false << true << none << none;
        // Starting from 1 January makes the same choice valid. The end is cut to the last day of
        // the current month, 28 February, instead of 30 June.
        QTest::newRow("Feb, 2nd quarter from the year start")
            << QDate(2026, 2, 10) << u"q1"_qs << true << false << QDate(2026, 1, 1) << QDate(2026, 2, 28);
        // A quarter already begun is accepted but ends with the current month, on 30 November
        // instead of 31 December.
        QTest::newRow("Nov, 4th quarter") << QDate(2026, 11, 5) << u"q3"_qs << false << false << QDate(2026, 10, 1)
                                          << QDate(2026, 11, 30);
        QTest::newRow("Mar, December from the year start")
            << QDate(2026, 3, 5) << u"m11"_qs << true << false << QDate(2026, 1, 1) << QDate(2026, 3, 31);
        // Without the start of the year December lies wholly ahead and is refused, while the row
        // above accepts it and cuts it to 31 March.
        QTest::newRow("Mar, December") << QDate(2026, 3, 5) << u"m11"_qs << false << true << none << none;
        QTest::newRow("Mar, March") << QDate(2026, 3, 5) << u"m2"_qs << false << false << QDate(2026, 3, 1)
                                    << QDate(2026, 3, 31);
        QTest::newRow("Mar, April") << QDate(2026, 3, 5) << u"m3"_qs << false << true << none << none;
        QTest::newRow("Jul, the year") << QDate(2026, 7, 12) << u"year"_qs << false << false << QDate(2026, 1, 1)
                                       << QDate(2026, 7, 31);
        QTest::newRow("Jan, 1st quarter") << QDate(2026, 1, 3) << u"q0"_qs << false << false << QDate(2026, 1, 1)
                                          << QDate(2026, 1, 31);
        // The last day before the quarter starts is still refused, and in the next row, one day
        // later, the same choice is accepted.
        QTest::newRow("Jun, 3rd quarter") << QDate(2026, 6, 30) << u"q2"_qs << false << true << none << none;
        QTest::newRow("Jul, 3rd quarter") << QDate(2026, 7, 1) << u"q2"_qs << false << false << QDate(2026, 7, 1)
                                          << QDate(2026, 7, 31);
    }
    void thePeriodDialog()
    {
        QFETCH(QDate, today);
        QFETCH(QString, choice);
        QFETCH(bool, fromYearStart);
        QFETCH(bool, refused);
        QFETCH(QDate, dat1);
        QFETCH(QDate, dat2);
        // Fixes the dialog's idea of today, so the rows give the same result on any date.
        TfmDate::setToday(today);
        // Two dates that none of the rows can produce, so a refused choice can be seen to have
        // left the filter form untouched.
        const QDate before1(2000, 5, 5), before2(2000, 6, 6);
        fmFilter->dat1->setDate(before1);
        fmFilter->dat2->setDate(before2);
        bool stayedOpen = false;
        // BitBtn3Click doesn't return until the dialog is closed, so the choices and the checks of
        // the open dialog have to be made from this hook, while it is showing.
        f.seam->onShow = [&](QDialog& d) {
            QCOMPARE(d.windowTitle(), u"fmDate"_qs);
            QCOMPARE(fmDate->SelGod->text(), u"За %1 год"_qs.arg(today.year()));
            QVERIFY(fmDate->SelGod->isChecked());
            QVERIFY(!fmDate->Kvartal->isEnabled());
            // Integer division turns the month into the quarter's index: November gives (11 - 1) /
            // 3 = 3, the item named 4 квартал.
            QCOMPARE(fmDate->Kvartal->currentIndex(), (today.month() - 1) / 3);
            QCOMPARE(fmDate->mes->currentIndex(), today.month() - 1);
            QCOMPARE(fmDate->mes->itemText(0), u"Январь %1"_qs.arg(today.year()));
            QCOMPARE(fmDate->Kvartal->itemText(3), u"4 квартал %1"_qs.arg(today.year()));
            // The list is disabled until its own option is clicked, so the click comes first and
            // the index after it. A choice of year needs no click, as that option is already
            // selected.
            if (choice.startsWith(u'q')) {
                fmDate->SelKvartal->click();
                QVERIFY(fmDate->Kvartal->isEnabled());
                fmDate->Kvartal->setCurrentIndex(choice.mid(1).toInt());
            } else if (choice.startsWith(u'm')) {
                fmDate->SelMes->click();
                QVERIFY(fmDate->mes->isEnabled());
                QVERIFY(!fmDate->Kvartal->isEnabled());
                fmDate->mes->setCurrentIndex(choice.mid(1).toInt());
            }
            fmDate->NewGod->setChecked(fromYearStart);
            fmDate->BitBtn1->click();
            // A refused period leaves the dialog visible and not accepted. The state is kept in a
            // variable, because it can no longer be seen once the dialog is closed.
            stayedOpen = d.isVisible() && d.result() != QDialog::Accepted;
            // A dialog that stayed open has to be closed by hand, or the call of BitBtn3Click
            // would never return.
            if (stayedOpen)
                d.reject();
        };
        fmFilter->BitBtn3Click();
        // The hook holds references to local variables of this function, so it has to be gone
        // before the function ends.
        f.seam->onShow = nullptr;
        // The fixed date is dropped before the comparisons, as one that fails leaves the function
        // and would skip it.
        TfmDate::setToday({});
        fmDate->NewGod->setChecked(false);
        if (refused) {
            QVERIFY(stayedOpen);
            QCOMPARE(f.messages(), QStringList{u"Не верный период!"_qs});
            QCOMPARE(fmFilter->dat1->date(), before1);
            QCOMPARE(fmFilter->dat2->date(), before2);
        } else {
            QVERIFY(!stayedOpen);
            QVERIFY(f.messages().isEmpty());
            QCOMPARE(fmFilter->dat1->date(), dat1);
            QCOMPARE(fmFilter->dat2->date(), dat2);
        }
    }

    // ---- The filter dialog ------------------------------------------------------------

    void theFilterKindsAndTheirValues()
    {
        // Counts the stored rows of one value under kind 0. The answer must be 0 or 1, and a 2
        // would mean that a value was stored twice.
        auto rowsOf = [](const QString& name) {
            return EntryFixture::scalar(u"SELECT COUNT(*) FROM vrem_filter WHERE kod_operator = 2 AND otch = 1 "
                                        "AND code = 0 AND name = :n"_qs,
                                        {{u"n"_qs, name}})
                .toInt();
        };
        // Counts over all the kinds, so a row stored under a wrong code or name is noticed too.
        auto allRows = [] {
            return EntryFixture::scalar(u"SELECT COUNT(*) FROM vrem_filter WHERE kod_operator = 2 AND otch = 1"_qs)
                .toInt();
        };
        // The report kind decides which filter kinds are offered, so it is set before RefFilter
        // reads them.
        OperatorContext.OtchCode = 1;
        fmFilter->RefFilter();
        QCOMPARE(fmFilter->vid_filter->count(), 3);
        QCOMPARE(fmFilter->vid_filter->item(0)->text(), u"Филиалы"_qs);
        QCOMPARE(fmFilter->vid_filter->item(1)->text(), u"Виды топлива"_qs);
        // A value ticked before a kind is chosen is refused.
        fmFilter->filter->clear();
        QListWidgetItem* stray = nullptr;
        {
            // Adding the item and setting its state would already set off the change handler. The
            // signals are held back within this block, so that the tick after it is the single
            // change the form sees.
            const QSignalBlocker quiet(fmFilter->filter);
            stray = new QListWidgetItem(u"x"_qs, fmFilter->filter);
            stray->setFlags(stray->flags() | Qt::ItemIsUserCheckable);
            stray->setCheckState(Qt::Unchecked);
        }
        stray->setCheckState(Qt::Checked);
        QCOMPARE(f.messages(), QStringList{u"Не выбран вид фильтра!"_qs});
        // The refused tick must not have been stored either.
        QCOMPARE(allRows(), 0);

        fmFilter->vid_filter->setCurrentRow(0);
        fmFilter->vid_filterClick();
        // The list has one item more than there are branches, so the values start at index 1.
        QCOMPARE(fmFilter->filter->count(), 5); // "Выбрать все" and four branches
        QCOMPARE(fmFilter->filter->item(0)->text(), u"Выбрать все"_qs);
        QCOMPARE(fmFilter->filter->item(1)->text(), u"Северный филиал"_qs);
        // One value ticked, then "Выбрать все": exactly one row per value.
        fmFilter->filter->item(2)->setCheckState(Qt::Checked);
        QCOMPARE(rowsOf(u"Южный филиал"_qs), 1);
        QVERIFY(fmFilter->kindMarked(0));
        QVERIFY(!fmFilter->vid_filter->item(0)->icon().isNull());
        // Value 2 is already ticked and stored, so ticking them all must add the other three
        // without storing it again.
        fmFilter->filter->item(0)->setCheckState(Qt::Checked);
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(fmFilter->filter->item(i)->checkState(), Qt::Checked);
            QCOMPARE(rowsOf(fmFilter->filter->item(i)->text()), 1);
        }
        // Four rows for four branches: the item «Выбрать все» is not itself stored as a value.
        QCOMPARE(allRows(), 4);
        // The ticks come back when the kind is chosen again.
        fmFilter->vid_filterClick();
        // Choosing the kind again fills the list anew, so the tick can come only from the stored
        // rows.
        QCOMPARE(fmFilter->filter->item(3)->checkState(), Qt::Checked);
        // Ticked first so that clearing it is certainly a change, since the form reacts to changes
        // of state.
        fmFilter->filter->item(0)->setCheckState(Qt::Checked);
        fmFilter->filter->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(allRows(), 0);
        // With its last value gone, the kind loses its mark in the left-hand list.
        QVERIFY(!fmFilter->kindMarked(0));
        // "Обновить" clears every choice of the report kind and every mark.
        fmFilter->filter->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(allRows(), 1);
        fmFilter->BitBtn1Click();
        QCOMPARE(allRows(), 0);
        for (int i = 0; i < fmFilter->vid_filter->count(); ++i)
            QVERIFY(fmFilter->vid_filter->item(i)->icon().isNull());
        // One message in all shows that the valid steps passed without a complaint.
        QCOMPARE(f.messages().size(), 1); // the one refusal above, nothing since
    }

    // A kind whose stored list is not one of ours is refused; its text never runs.
    void aFilterKindNamesOnlyOurOwnValueLists()
    {
        // The stored list is a DELETE statement on the filter table, so running it would leave a
        // visible trace. Report kind 7 has no other filter kinds, which is why a count of one is
        // expected below.
        f.catalogue->exec(u"INSERT INTO spr_filter (code, name, query, otch) "
                          "VALUES (0, 'Чужой', 'DELETE FROM vrem_filter', 7)"_qs);
        // A row that the statement would have removed. It belongs to another report kind, and its
        // survival is what proves that the text was not executed.
        f.catalogue->exec(u"INSERT INTO vrem_filter (code, name, otch, kod_operator) VALUES (5, 'keep', 3, 2)"_qs);
        OperatorContext.OtchCode = 7;
        fmFilter->RefFilter();
        QCOMPARE(fmFilter->vid_filter->count(), 1);
        fmFilter->vid_filter->setCurrentRow(0);
        fmFilter->vid_filterClick();
        QCOMPARE(f.messages(), QStringList{u"Вид фильтра «Чужой» ссылается на неизвестный список значений "
                                           "«DELETE FROM vrem_filter»: значения не показаны."_qs});
        QCOMPARE(fmFilter->filter->count(), 0);
        QCOMPARE(EntryFixture::scalar(u"SELECT COUNT(*) FROM vrem_filter WHERE name = 'keep'"_qs).toInt(), 1);
        // Both rows are removed from the shared catalogue, so that later tests don't meet them.
        f.catalogue->exec(u"DELETE FROM spr_filter WHERE otch = 7"_qs);
        f.catalogue->exec(u"DELETE FROM vrem_filter WHERE name = 'keep'"_qs);
    }

    void aFailedReportLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure");
        // Seven commands with two failures each give fourteen rows. The printf form of addRow puts
        // the command's name in the row's title.
        for (const char* c : {"Fuel_7Click", "Fuel_8Click", "Fuel_9Click", "Fuel_10Click", "Fuel_11Click",
                              "Fuel_12Click", "Fuel_29Click"}) {
            QTest::addRow("%s, no template", c) << QString::fromLatin1(c) << u"template"_qs;
            QTest::addRow("%s, server error", c) << QString::fromLatin1(c) << u"server"_qs;
        }
    }
    void aFailedReportLeavesNothingBehind()
    {
        QFETCH(QString, command);
        QFETCH(QString, failure);
        QTemporaryDir empty;
        // A server error: every report dataset names a procedure the server lacks.
        std::vector<std::pair<vesk::StoredProc*, QString>> renamed;
        // A missing template and a server error stop a report at different points, so the clean-up
        // is tried with different things already open.
        if (failure == u"template") {
            vesk::ExcelSettings::setTemplatesDir(empty.path());
        } else {
            for (vesk::StoredProc* p : {&SQL->spOtchet_oper, &SQL->spOtchet, &SQL->spOtchet_forma4, &SQL->spOtchet_akt,
                                        &SQL->spOtchet_counters, &SQL->spOtchet_fuel, &SQL->spReestr_correction}) {
                // The current name is saved before it is replaced, and all seven are changed
                // whichever command is being tested.
                renamed.emplace_back(p, p->procedureName());
                p->setProcedureName(u"usp_no_such_report;1"_qs);
            }
        }
        const int before = filesInReports();
        QString message;
        try {
            // The error passes through the command registry to the caller, so it can be caught
            // here as the program's own handler would meet it.
            vesk::forms::registry().run(command);
        } catch (const vesk::Error& e) {
            message = e.message();
        }
        // Both kinds of change are undone in either case and before the first check, so a failing
        // row can't spoil the next one.
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        for (auto& [p, name] : renamed)
            p->setProcedureName(name);
        // The wording is that of the shared report frame, which puts the report's title before the
        // cause. An empty message, meaning that nothing was thrown, fails here too.
        QVERIFY2(message.startsWith(u"Отчёт «"_qs), qPrintable(message));
        QVERIFY2(message.contains(u"не сформирован: "_qs), qPrintable(message));
        verifyNothingLeft(before);
    }

    void theProgramStaysUsableAfterAFailure()
    {
        vesk::ExcelSettings::setTemplatesDir(u"/nonexistent"_qs);
        QVERIFY_THROWS_EXCEPTION(vesk::Error, fuelreports::Fuel_7Click());
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        // The same command succeeds in the same session straight after failing, so nothing left by
        // the failure blocks it. The single opened file below belongs to this second run.
        QVERIFY(!fuelreports::Fuel_7Click().isEmpty());
        QCOMPARE(opened.size(), 1);
    }
};

// Creates the Qt application the forms need and runs the slots in the order of their declaration.
// The moc file is included after it because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestReports)
#include "test_reports.moc"
