// The operational report ("Оперативная информация") for the head office over
// a catalogue of the enterprise's shape: 60 branches of 40 objects with two
// fuels each, and daily consumption, monthly deliveries and a few
// corrections over the last `days` days. Times the command from its start to
// the saved workbook, split into the server's query and the writing (the
// whole less the query, sample by sample), and compares the writing with
// plain libxlsxwriter writing the same cells, formats and merges from the
// same fetched rows (the floor: a new file, no template to keep).
//
//   bench_reports [samples] [days]
//
// Targets: the writing at most 1.25x the floor; the whole report within a few
// seconds.

#include "OperatorContext.h"
#include "SQL1.h"
#include "excel/ExcelSettings.h"
#include "format/DateTimeFormat.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "fuel/FuelReports.h"
#include "server/Catalogue.h"
#include "server/Seasons.h"
#include "server/Sqlite.h"
#include "ui/LookupList.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

using namespace vesk;

namespace {

// Fills a temporary catalogue, then times the report command, its query and a hand-written
// workbook writer on the same data. BenchFrame supplies the branch and period that the command
// would take from the main window, and openQuery passes the same period to the procedure. The
// query, the command and the floor share the dataset SQL->spOtchet_oper, so it is opened and
// closed around each step to decide who pays for the fetch. SQL, the report folders, the operator
// code and the main frame are global state, all set before the first report runs.
constexpr int kBranches = 60, kObjects = 40, kFuels = 2;

void fill(const QString& folder, int days)
{
    server::createCatalogue(folder, QStringLiteral("Bench"));
    server::Database db(folder + QStringLiteral("/Bench.sqlite"), false);
    server::Transaction tx(db, true);
    auto run = [&](const QString& sql, std::initializer_list<QVariant> values) { db.run(sql, values); };
    const QDate today = QDate::currentDate();
    const QDate first = today.addDays(-days);
    run(QStringLiteral("INSERT INTO fuel (code, name, fuel_type) VALUES (1, 'Уголь', 1), (2, 'Дизель', 2)"), {});
    const int season = server::fuelSeasonHolding(db, today); // made by the catalogue's open
    int object = 0;
    for (int b = 1; b <= kBranches; ++b) {
        run(QStringLiteral("INSERT INTO org (code, name, full_name) VALUES (?, ?, ?)"),
            {b, QStringLiteral("Филиал %1").arg(b), QStringLiteral("Филиал %1").arg(b)});
        for (int c = 0; c < 2; ++c)
            run(QStringLiteral("INSERT INTO city (code, name, org) VALUES (?, ?, ?)"),
                {b * 10 + c, QStringLiteral("Посёлок %1-%2").arg(b).arg(c), b});
        for (int o = 0; o < kObjects; ++o) {
            ++object;
            run(QStringLiteral("INSERT INTO storage (code, name, org, city, type) VALUES (?, ?, ?, ?, 1)"),
                {object, QStringLiteral("Котельная %1").arg(object), b, b * 10 + o % 2});
            for (int f = 1; f <= kFuels; ++f) {
                run(QStringLiteral("INSERT INTO storage_fuel (storage, fuel, sort) VALUES (?, ?, ?)"), {object, f, o});
                run(QStringLiteral("INSERT INTO planned (season, storage, fuel, mes1, mes2, mes3, mes4, mes5, mes6, "
                                   "mes7, mes8, mes9, mes10, mes11, mes12) "
                                   "VALUES (?, ?, ?, 300, 280, 250, 180, 90, 30, 20, 20, 60, 150, 220, 290)"),
                    {season, object, f});
                int i = 0;
                for (QDate d = first; d <= today; d = d.addDays(1), ++i) {
                    const QDateTime at(d, QTime(0, 0));
                    run(QStringLiteral("INSERT INTO expense (storage, fuel, data, value) VALUES (?, ?, ?, ?)"),
                        {object, f, at, 5.0 + (i % 7)});
                    if (d.day() == 1)
                        run(QStringLiteral("INSERT INTO coming (storage_out, storage_in, fuel, data, value) "
                                           "VALUES (NULL, ?, ?, ?, 200)"),
                            {object, f, at});
                    if (d.day() == 15)
                        run(QStringLiteral("INSERT INTO correction (type, storage, fuel, data, value) "
                                           "VALUES (?, ?, ?, ?, 3.5)"),
                            {1 + (i % 4), object, f, at});
                }
            }
        }
    }
    tx.commit();
    db.execScript(QStringLiteral("ANALYZE"));
}

// The main window as the report sees it: the head office, the current month.
class BenchFrame : public forms::MainFrame {
public:
    ui::LookupList selector;
    QDate start, end;
    QWidget* frameWidget() override { return &selector; }
    // The interface wants a non-const pointer from a const method, hence the cast. The same widget
    // also serves as the frame's window.
    ui::LookupList* branchSelector() const override { return const_cast<ui::LookupList*>(&selector); }
    QDate periodStart() const override { return start; }
    QDate periodEnd() const override { return end; }
    QString periodStartText() const override { return formatDateTime(u"dd/mm/yyyy", start); }
    QString periodEndText() const override { return formatDateTime(u"dd/mm/yyyy 23:59:00", end); }
    void ShowLoading() override {}
    void HideLoading() override {}
    void RefConsumption() override {}
    bool CheckOrg() override { return true; }
    void OrgClick() override {}
    int GetIndexByName(const QString&) const override { return -1; }
    // The frame has no grids or print form choice. Code that reaches for them through it gets
    // null, so a report that needs one cannot be timed with this class as it stands.
    DataGrid* overviewGrid() const override { return nullptr; }
    DataGrid* vehicleGrid() const override { return nullptr; }
    DataGrid* waybillGrid() const override { return nullptr; }
    ui::RadioGroup* printFormChoice() const override { return nullptr; }
};

void openQuery(const BenchFrame& frame)
{
    // User 2 must agree with the operator code set in main, otherwise the query timed alone and
    // the one inside the report could run for different operators.
    forms::reopen(SQL->spOtchet_oper, {{u"@data_s", formatDateTime(u"dd/mm/yyyy", frame.start)},
                                       {u"@data_po", formatDateTime(u"dd/mm/yyyy  23:59:00", frame.end)},
                                       {u"@user", 2},
                                       {u"@otch", 0}});
}

// The floor: the same rows into the same cells, formats and merges with libxlsxwriter.
void writeFloor(const Dataset& list, const QString& path)
{
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    // Each call adds a new format owned by the workbook, which workbook_close frees. A fill of 0
    // means no fill and no bold, so black cannot be asked for here.
    auto format = [&](bool number, int fill) {
        lxw_format* f = workbook_add_format(wb);
        format_set_border(f, LXW_BORDER_THIN);
        if (number)
            format_set_num_format(f, "#,##0.000");
        if (fill) {
            format_set_bold(f);
            format_set_bg_color(f, fill);
            format_set_pattern(f, LXW_PATTERN_SOLID);
        }
        return f;
    };
    // First index is the row kind (ordinary, yellow, cyan), second is whether the column takes the
    // three-decimal number format.
    lxw_format* plain[3][2] = {{format(false, 0), format(true, 0)},
                               {format(false, 0xFFFF00), format(true, 0xFFFF00)},
                               {format(false, 0x00FFFF), format(true, 0x00FFFF)}};
    lxw_format* red = format(false, 0xFF0000);
    lxw_format* date = workbook_add_format(wb);
    format_set_border(date, LXW_BORDER_THIN);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* merged = workbook_add_format(wb);
    // The two calls do not override each other: libxlsxwriter keeps horizontal and vertical
    // alignment separately.
    format_set_align(merged, LXW_ALIGN_CENTER);
    format_set_align(merged, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(merged, LXW_BORDER_MEDIUM);
    const int fields = list.fieldCount();
    const int ord1 = list.fieldIndex(u"ord1"), ord2 = list.fieldIndex(u"ord2");
    QString lastOrg, lastObject;
    int orgStart = 0, objectStart = 0, number = 0;
    // Merges column A over the branch's records, orgStart to last, and writes its running number.
    // Record 0 sits at zero-based row 9, which is row 10 in Excel. The empty lastOrg before the
    // first record makes the first call do nothing.
    auto closeOrg = [&](int last) {
        if (!lastOrg.isEmpty() && last >= orgStart)
            worksheet_merge_range(ws, lxw_row_t(orgStart + 9), 0, lxw_row_t(last + 9), 0,
                                  QByteArray::number(++number).constData(), merged);
    };
    auto closeObject = [&](int last) {
        if (!lastObject.isEmpty() && last >= objectStart)
            worksheet_merge_range(ws, lxw_row_t(objectStart + 9), 1, lxw_row_t(last + 9), 1,
                                  lastObject.toUtf8().constData(), merged);
    };
    for (int n = 0; n < list.recordCount(); ++n) {
        const QString org = list.value(n, 0).toString(), storage = list.value(n, 1).toString();
        const bool orgChange = org != lastOrg;
        if (orgChange) {
            closeOrg(n - 1);
            orgStart = n;
        }
        // A branch change also ends the object's group, so equal object names at the end of one
        // branch and the start of the next are not merged together.
        if (orgChange || storage != lastObject) {
            closeObject(n - 1);
            objectStart = n;
        }
        // Null and empty differ here: an ord2 that is present but empty marks kind 1, while a null
        // ord2 falls through to the ord1 test, where 1 gives kind 2. Everything else is an
        // ordinary row.
        const int kind = list.value(n, ord2).toString().isEmpty() && !list.value(n, ord2).isNull() ? 1
                         : list.value(n, ord1).toInt() == 1                                      ? 2
                                                                                                 : 0;
        const lxw_row_t r = lxw_row_t(n + 9);
        // Fields 0 and 1 go into the merged columns A and B, and fields 2 to 4 are not written.
        // Field 5 lands in column index 2, field 6 in 3, and so on.
        for (int c = 5; c < fields; ++c) {
            const lxw_col_t col = lxw_col_t(c - 3);
            const QVariant v = list.value(n, c);
            lxw_format* f = plain[kind][col >= 3 && col <= 10];
            if (col == 11 && kind == 0 && !v.isNull() && v.toDouble() < 10)
                f = red;
            // Null is tested before the types, or it could be written as a 0 or an empty string.
            // The blank still carries the format, so the border and fill stay unbroken.
            if (v.isNull())
                worksheet_write_blank(ws, r, col, f);
            else if (v.typeId() == QMetaType::QString)
                worksheet_write_string(ws, r, col, v.toString().toUtf8().constData(), f);
            else if (v.typeId() == QMetaType::QDateTime) {
                // Only the date part is kept, and the cell takes the date format in place of f, so
                // it has no group fill.
                const QDateTime t = v.toDateTime();
                lxw_datetime dt = {t.date().year(), t.date().month(), t.date().day(), 0, 0, 0};
                worksheet_write_datetime(ws, r, col, &dt, date);
            } else
                worksheet_write_number(ws, r, col, v.toDouble(), f);
        }
        lastOrg = org;
        lastObject = storage;
    }
    // Groups are closed when the next one starts, so the last branch and object need closing here.
    // With no records both names are still empty and nothing is merged.
    closeOrg(list.recordCount() - 1);
    closeObject(list.recordCount() - 1);
    // libxlsxwriter assembles and saves the file in this call, so it has to stay inside the timed
    // function.
    workbook_close(wb);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int samples = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    const int days = argc > 2 ? QByteArray(argv[2]).toInt() : 60;
    QTemporaryDir dir, out;
    std::printf("filling the catalogue (%d branches x %d objects x %d fuels, %d days)...\n", kBranches, kObjects,
                kFuels, days);
    std::fflush(stdout);
    fill(dir.path(), days);

    SQL = new TSQL;
    SQL->conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=x;Persist Security Info=True;"
                                                 "User ID=sa;Initial Catalog=Bench;Data Source=")
                                  + dir.path());
    ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
    ExcelSettings::setReportsDir(out.path());
    ExcelSettings::setOpener([](const QString&) {});
    OperatorContext.UserCode = 2;

    BenchFrame frame;
    forms::reopen(SQL->spOrg_main, {{u"@org", 0}});
    frame.selector.setListSource(&SQL->source(SQL->spOrg_main), u"code"_qs, u"name"_qs);
    frame.selector.setKeyValue(0);
    const QDate today = QDate::currentDate();
    frame.start = QDate(today.year(), today.month(), 1);
    frame.end = today;
    forms::setMainFrame(&frame);

    openQuery(frame);
    const int rows = SQL->spOtchet_oper.recordCount();
    SQL->spOtchet_oper.close();
    bench::printEnvironment("the operational report, head office",
                            {"rows:     " + QByteArray::number(rows) + " result rows of 15 printed columns"});

    std::vector<double> query, whole, writing, floorWriting;
    fuelreports::Fuel_7Click(); // warm both sides once
    for (int i = 0; i < samples; ++i) {
        const double q = bench::timeOnce({}, [&] { openQuery(frame); });
        const double w = bench::timeOnce([] { SQL->spOtchet_oper.close(); }, [] { fuelreports::Fuel_7Click(); });
        query.push_back(q);
        whole.push_back(w);
        writing.push_back(w - q);
        openQuery(frame);
        const QString path = out.filePath(QStringLiteral("floor-%1.xlsx").arg(i));
        floorWriting.push_back(bench::timeOnce({}, [&] { writeFloor(SQL->spOtchet_oper, path); }));
        SQL->spOtchet_oper.close();
    }
    const bench::Summary q = bench::summarise(query), w = bench::summarise(whole), wr = bench::summarise(writing),
                         fl = bench::summarise(floorWriting);
    std::printf("milliseconds, median (lowest..highest) of %d samples\n", samples);
    std::printf("%-34s %s\n", "server query (usp_otchet_oper)", bench::spread(q).constData());
    std::printf("%-34s %s\n", "writing (whole - query)", bench::spread(wr).constData());
    std::printf("%-34s %s\n", "libxlsxwriter, same cells", bench::spread(fl).constData());
    std::printf("%-34s %s\n", "whole report, command to file", bench::spread(w).constData());
    const double ratio = fl.median > 0 ? wr.median / fl.median : 0;
    std::printf("writing / floor: %.2f (target 1.25): %s; whole report %.0f ms (target 3000): %s\n", ratio,
                ratio <= 1.25 ? "met" : "MISSED", w.median, w.median <= 3000 ? "met" : "MISSED");
    forms::setMainFrame(nullptr);
    delete SQL;
    SQL = nullptr;
    return ratio <= 1.25 && w.median <= 3000 ? 0 : 1;
}
