// The seven fuel reports. docs/REPORTS.md gives each one's cells.

#include "fuel/FuelReports.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "forms/MainFrame.h"
#include "fuel/ReportFrame.h"
#include "ui/Dialogs.h"

#include <QDate>

using vesk::TExcelWriter;
using vesk::TRowBuffer;
using vesk::formatDateTime;

namespace fuelreports {

namespace {

// Used by the operational report, the consumption report and the write-off act, so a change here
// alters the number columns of all three.
constexpr const char* kNumber = "# ##0,000";

QVariant fieldValue(const vesk::Dataset& list, const char* name)
{
    // An unknown field name gives null just as an empty cell does, so a misspelt name shows up as
    // a blank or a failed comparison, not as an error.
    const int i = list.fieldIndex(QString::fromLatin1(name));
    return i < 0 ? QVariant() : list.value(list.currentRow(), i);
}

// The fields of the current row from position `from` on, into a row buffer
// from its position `at`.
TRowBuffer rowFrom(const vesk::Dataset& list, int from, int at = 0)
{
    TRowBuffer buffer;
    // Stops at the last field or at the buffer's end, whichever comes first. With from 5 and at 2,
    // field 5 lands in position 2, field 6 in position 3, and positions 0 and 1 stay null.
    for (int i = from; i < list.fieldCount() && size_t(at + i - from) < buffer.size(); ++i)
        buffer[size_t(at + i - from)] = list.value(list.currentRow(), i);
    return buffer;
}

QString sameMonthOr(const QDate& a, const QDate& b, const QString& same, const QString& other)
{
    // Month and year are compared together, so March 2023 and March 2024 count as different.
    return formatDateTime(u"mm/yyyy", a) == formatDateTime(u"mm/yyyy", b) ? same : other;
}

// C7 and D7 of the consumption and gas-meter reports: the month (or both
// months) and the year (or both years).
std::pair<QString, QString> monthYearHeadings(const QDate& a, const QDate& b)
{
    // One date is enough here: 5 to 20 March 2024 gives the month alone and the heading 2024 года.
    if (formatDateTime(u"mm/yyyy", a) == formatDateTime(u"mm/yyyy", b))
        return {formatDateTime(u"mmmm", a), formatDateTime(u"yyyy", a) + u" года"_qs};
    const QString months = formatDateTime(u"mmmm", a) + u" - "_qs + formatDateTime(u"mmmm", b);
    // February to April 2024 gives both months and 2024 года; November 2023 to January 2024 gives
    // both months and 2023 - 2024 г.
    if (a.year() == b.year())
        return {months, formatDateTime(u"yyyy", a) + u" года"_qs};
    return {months, formatDateTime(u"yyyy", a) + u" - "_qs + formatDateTime(u"yyyy", b) + u" г."_qs};
}

} // namespace

// ---- Operational information ---------------------------------------------------------

QString Fuel_7Click()
{
    // The writer is a local of the body, so an error thrown midway destroys it and discards the
    // half-filled workbook; frame.show at the end is what hands it over.
    return runReport(u"Оперативная информация"_qs, [] {
        ReportFrame frame({.otchCode = 1, .panel = true, .copyPeriod = true, .signatories = true});
        vesk::forms::MainFrame& main = vesk::forms::mainFrame();
        // The query takes its period from the main window, while the headings below use the
        // frame's dates. The end carries the time 23:59:00 so that the last day is covered and not
        // cut off at midnight.
        vesk::StoredProc& list =
            frame.open(SQL->spOtchet_oper, {{u"@data_s", formatDateTime(u"dd/mm/yyyy", main.periodStart())},
                                            {u"@data_po", formatDateTime(u"dd/mm/yyyy  23:59:00", main.periodEnd())},
                                            {u"@user", OperatorContext.UserCode},
                                            {u"@otch", main.branchKey()}});
        TExcelWriter w;
        w.Open(u"\\oper.xlt"_qs);
        const QDate d1 = frame.dat1, d2 = frame.dat2;
        w.SetValue(1, u"E4"_qs, u"E4"_qs,
                   sameMonthOr(d1, d2, formatDateTime(u"mmmm yyyy", d1),
                               formatDateTime(u"mmmm yyyy", d1) + u" - "_qs + formatDateTime(u"mmmm yyyy", d2)));
        w.SetValue(1, u"C3"_qs, u"C3"_qs,
                   formatDateTime(u"dd/mm/yyyy", d1) == formatDateTime(u"dd/mm/yyyy", d2)
                       ? formatDateTime(u"dd/mm/yyyy", d2)
                       : formatDateTime(u"dd/mm/yyyy", d1) + u" - "_qs + formatDateTime(u"dd/mm/yyyy", d2));
        // The footer is placed from the record count. Records fill rows 10 to rc + 9, so 20
        // records end at row 29 and the two footer lines stand in rows 31 and 33.
        const int rc = list.recordCount();
        const std::pair<const char*, QString> labels[] = {
            {"B", u"Директор:"_qs}, {"D", frame.signatory("dir")}, {"G", u"Исполнитель:"_qs},
            {"I", frame.signatory("isp")}};
        for (const auto& [col, text] : labels)
            w.SetValue(1, cell(col, rc + 11), cell(col, rc + 11), text);
        const std::pair<const char*, QString> labels2[] = {
            {"B", u"Главный инженер:"_qs}, {"D", frame.signatory("inj")}, {"G", u"Телефон:"_qs},
            {"I", frame.signatory("tel")}};
        for (const auto& [col, text] : labels2)
            w.SetValue(1, cell(col, rc + 13), cell(col, rc + 13), text);
        w.SetBold(1, cell("B", rc + 11), cell("I", rc + 13));

        // Groups: a branch group in A (merged, numbered, outlined), an object
        // group in B (merged, the object's name). A branch change closes the
        // object group too; only groups that are closed take a number, so
        // the numbers run without gaps.
        QString lastBranch, lastObject;
        // The starts are zero-based record indexes, not sheet rows; adding 10 turns them into
        // rows.
        int number = 0, branchStart = 0, objectStart = 0;
        // Takes the index of the group's last record and relies on lastBranch still holding the
        // group being closed. An empty lastBranch means there is nothing to close: the first
        // record, or rows without a branch, which get neither number nor outline. With branchStart
        // 0 and last 2 it merges A10:A12.
        auto closeBranch = [&](int last, int weight) {
            if (lastBranch.isEmpty())
                return;
            const QString s = cell("A", branchStart + 10), e = cell("A", last + 10);
            w.Merge(1, s, e);
            w.SetValue(1, s, e, ++number);
            w.SetAlignment(1, s, e, vesk::TAlignment::Horizontal);
            w.SetAlignment(1, s, e, vesk::TAlignment::Vertical);
            const QString o = cell("O", last + 10);
            for (int edge : {vesk::xl::EdgeBottom, vesk::xl::EdgeLeft, vesk::xl::EdgeRight, vesk::xl::EdgeTop})
                w.SetEdgeWeight(1, s, o, edge, weight);
        };
        auto closeObject = [&](int last) {
            if (lastObject.isEmpty())
                return;
            const QString s = cell("B", objectStart + 10), e = cell("B", last + 10);
            w.Merge(1, s, e);
            // Written only at closing, because SetRow clears column B of every row it fills;
            // lastObject still holds the name of the group that ends.
            w.SetValue(1, s, e, lastObject);
            w.SetAlignment(1, s, e, vesk::TAlignment::Vertical);
        };
        int n = 0;
        for (list.first(); !list.eof(); list.next(), ++n) {
            const int r = n + 10;
            const QVariant org = fieldValue(list, "org"), storage = fieldValue(list, "storage");
            // A null branch starts a group every time, even after another null, since its stored
            // text is empty and would otherwise compare equal.
            const bool branchChange = org.isNull() || org.toString() != lastBranch;
            if (branchChange) {
                // Closing comes before branchStart moves, as it needs the old start. Branches
                // closed inside the loop get a thick outline, the last one a medium one after it.
                closeBranch(n - 1, vesk::xl::Thick);
                branchStart = n;
            }
            // branchChange is part of the test so that the same object name under two branches
            // makes two groups.
            if (branchChange || storage.isNull() || storage.toString() != lastObject) {
                closeObject(n - 1);
                objectStart = n;
            }
            // Fields 5 to 17 go to C to O; the two leading nulls leave A and B for the group
            // values.
            w.SetRow(1, cell("A", r), cell("O", r), rowFrom(list, 5, 2));
            w.SetNumberFormat(1, cell("D", r), cell("K", r), QString::fromUtf8(kNumber));
            w.SetGrid(1, cell("A", r), cell("O", r));
            const QVariant ord1 = fieldValue(list, "ord1"), ord2 = fieldValue(list, "ord2");
            // An ord2 that is present but empty marks the row; a null ord2 does not.
            if (!ord2.isNull() && ord2.toString().isEmpty()) {
                w.SetBold(1, cell("A", r), cell("O", r));
                w.SetFill(1, cell("A", r), cell("O", r), vesk::xl::FillYellow);
            }
            // Tested second, so turquoise is the fill set last when a row meets both conditions.
            if (!ord1.isNull() && ord1.toInt() == 1) {
                w.SetBold(1, cell("A", r), cell("O", r));
                w.SetFill(1, cell("A", r), cell("O", r), vesk::xl::FillTurquoise);
            }
            const QVariant days = fieldValue(list, "kol_day"), fuel = fieldValue(list, "fuel"),
                           plan = fieldValue(list, "plan_mes");
            // Missing data counts towards the mark: null days are treated as too few, a null fuel
            // as not gas, a null plan as not zero. With ord1 2, another fuel than gas and a plan
            // of 50, 9.5 days turn L red and 10 days do not.
            if (!ord1.isNull() && ord1.toInt() == 2 && (days.isNull() || days.toDouble() < 10)
                && (fuel.isNull() || fuel.toString() != u"Природный газ"_qs)
                && (plan.isNull() || plan.toDouble() != 0)) {
                w.SetBold(1, cell("L", r), cell("L", r));
                w.SetFill(1, cell("L", r), cell("L", r), vesk::xl::FillRed);
            }
            // Set last, since the tests and closings above need the previous record's values; null
            // is kept as an empty text.
            lastObject = storage.toString();
            lastBranch = org.toString();
        }
        // A group is closed when the next begins, so the last branch and object are still open
        // here. n now equals the number of records read, which makes n - 1 the last index.
        if (n > 0) {
            closeBranch(n - 1, vesk::xl::Medium);
            closeObject(n - 1);
        }
        return frame.show(w);
    });
}

// ---- Fuel consumption ------------------------------------------------------------------

QString Fuel_8Click()
{
    return runReport(u"Отчет о расходе котельного топлива"_qs, [] {
        ReportFrame frame({.otchCode = 4, .panel = true, .copyPeriod = true, .signatories = true});
        vesk::forms::MainFrame& main = vesk::forms::mainFrame();
        // The day is fixed as 01, so the query starts at the first of the month whatever day the
        // period starts on: 15 March 2024 is sent as 01/03/2024. The end keeps its own day.
        vesk::StoredProc& list =
            frame.open(SQL->spOtchet, {{u"@data_s", formatDateTime(u"01/mm/yyyy", frame.dat1)},
                                       {u"@data_po", formatDateTime(u"dd/mm/yyyy  23:59:00", frame.dat2)},
                                       {u"@user", OperatorContext.UserCode},
                                       {u"@otch", main.branchKey()}});
        TExcelWriter w;
        w.Open(u"\\otchet.xlt"_qs);
        const auto [months, years] = monthYearHeadings(frame.dat1, frame.dat2);
        w.SetValue(1, u"C7"_qs, u"C7"_qs, months);
        w.SetValue(1, u"D7"_qs, u"D7"_qs, years);
        // Without a record there is no row to read, so emptiness is tested first and both cells
        // then get an empty text.
        const QString org = list.isEmpty() ? QString() : fieldValue(list, "org").toString();
        w.SetValue(1, u"B2"_qs, u"B2"_qs, org);
        w.SetValue(1, u"E6"_qs, u"E6"_qs, org);
        w.SetValue(1, u"B3"_qs, u"B3"_qs, QString(u"____________________/"_qs + frame.signatory("dir") + u"/"_qs));
        // Records fill rows 11 to rc + 10. With 7 records the last is in row 17, the first footer
        // line in row 19 and the last in row 31.
        const int rc = list.recordCount();
        const struct {
            const char* col;
            int row;
            QString text;
        } block[] = {{"B", 12, u"Директор филиала"_qs},  {"D", 12, frame.signatory("dir")},
                     {"B", 15, u"Главный инженер"_qs},   {"D", 15, frame.signatory("inj")},
                     {"B", 18, u"Главный бухгалтер"_qs}, {"D", 18, frame.signatory("buh")},
                     {"D", 19, u"м.п."_qs},              {"B", 21, u"Главный экономист"_qs},
                     {"D", 21, frame.signatory("eko")},  {"B", 24, u"Исполнитель"_qs},
                     {"D", 24, frame.signatory("isp")},  {"F", 24, u"Тел.: "_qs + frame.signatory("tel")}};
        for (const auto& b : block)
            w.SetValue(1, cell(b.col, rc + b.row), cell(b.col, rc + b.row), b.text);
        w.SetAlignment(1, cell("D", rc + 19), cell("D", rc + 19), vesk::TAlignment::Horizontal);
        w.SetBold(1, cell("B", rc + 12), cell("F", rc + 24));

        // A row whose city equals its storage is a total: it closes the block
        // that began after the previous total. The block is bold; only the
        // total row's B:C is merged, where both cells hold the same text, so
        // no value is lost under a merge and no two blocks share a row.
        int n = 0, blockStart = 0;
        for (list.first(); !list.eof(); list.next(), ++n) {
            const int r = n + 11;
            const QVariant city = fieldValue(list, "city"), storage = fieldValue(list, "storage");
            const TRowBuffer buffer = rowFrom(list, 2);
            // Two nulls also count as a total; one null beside a name does not.
            if ((city.isNull() && storage.isNull())
                || (!city.isNull() && !storage.isNull() && city.toString() == storage.toString())) {
                // With totals at records 3 and 5, counted from 0, the bold areas are A11:G14 and
                // A15:G16. Rows after the last total belong to no block and are not made bold.
                w.SetBold(1, cell("A", blockStart + 11), cell("G", r));
                w.Merge(1, cell("B", r), cell("C", r));
                w.SetAlignment(1, cell("B", r), cell("C", r), vesk::TAlignment::Horizontal);
                w.SetAlignment(1, cell("B", r), cell("C", r), vesk::TAlignment::Vertical);
                blockStart = n + 1;
            }
            w.SetValue(1, cell("A", r), cell("A", r), n + 1);
            w.SetAlignment(1, cell("A", r), cell("A", r), vesk::TAlignment::Horizontal);
            w.SetAlignment(1, cell("A", r), cell("A", r), vesk::TAlignment::Vertical);
            w.SetRow(1, cell("B", r), cell("G", r), buffer);
            w.SetNumberFormat(1, cell("E", r), cell("G", r), QString::fromUtf8(kNumber));
            w.SetGrid(1, cell("A", r), cell("G", r));
        }
        return frame.show(w);
    });
}

// ---- Gas-meter readings ---------------------------------------------------------------

QString Fuel_9Click()
{
    vesk::forms::MainFrame& main = vesk::forms::mainFrame();
    // A null key converts to 0 too, so both are refused before a report is started, and the caller
    // gets an empty string.
    if (main.branchKey().toInt() == 0) {
        vesk::ui::showMessage(u"Необходимо выбрать филиал!"_qs, main.frameWidget());
        return {};
    }
    // The chosen branch's name, from the branch selector's list.
    QString branch;
    const vesk::Dataset& orgs = SQL->spOrg_main;
    // Reads by row number and does not step the list's cursor. The loop runs on after a match, so
    // the last match counts; with none the name stays empty.
    for (int r = 0; r < orgs.recordCount(); ++r)
        if (orgs.value(r, orgs.fieldIndex(u"code")).toInt() == main.branchKey().toInt())
            branch = orgs.value(r, orgs.fieldIndex(u"name")).toString();
    return printCounters({.org = main.branchKey(),
                          .branchName = branch,
                          .from = main.periodStart(),
                          .to = main.periodEnd(),
                          .panel = true});
}

QString printCounters(const CountersPrint& print)
{
    // print is captured by reference, so the body has to run before runReport returns: Fuel_9Click
    // passes a temporary that lives only until its call ends.
    return runReport(u"Отчет о показаниях счетчиков газовых котельных"_qs, [&print] {
        ReportFrame frame({.otchCode = 0, .panel = print.panel, .copyPeriod = false, .signatories = true});
        const QDate d1 = print.from, d2 = print.to;
        // To the end of the last day: a reading stamped in its last minute counts too.
        vesk::StoredProc& list =
            frame.open(SQL->spOtchet_counters, {{u"@data_s", formatDateTime(u"dd/mm/yyyy", d1)},
                                                {u"@data_po", formatDateTime(u"dd/mm/yyyy 23:59:59", d2)},
                                                {u"@org", print.org}});
        TExcelWriter w;
        w.Open(u"\\counters.xlt"_qs);
        w.SetValue(1, u"E6"_qs, u"E6"_qs, print.branchName);
        const auto [months, years] = monthYearHeadings(d1, d2);
        w.SetValue(1, u"C7"_qs, u"C7"_qs, months);
        w.SetValue(1, u"D7"_qs, u"D7"_qs, years);
        // Records fill rows 11 to rc + 10: 5 records end at row 15 and the footer stands in rows
        // 17, 19, 21 and 23.
        const int rc = list.recordCount();
        const std::pair<int, std::pair<QString, QString>> block[] = {
            {12, {u"Директор:"_qs, frame.signatory("dir")}},
            {14, {u"Главный инженер:"_qs, frame.signatory("inj")}},
            {16, {u"Исполнитель:"_qs, frame.signatory("isp")}},
            {18, {u"Телефон:"_qs, frame.signatory("tel")}}};
        for (const auto& [row, texts] : block) {
            w.SetValue(1, cell("B", rc + row), cell("B", rc + row), texts.first);
            w.SetValue(1, cell("E", rc + row), cell("E", rc + row), texts.second);
        }
        w.SetBold(1, cell("B", rc + 12), cell("E", rc + 18));
        // B to I: the result's fields from the ninth on (city, object, fuel,
        // day, reading, consumption, temperature, pressure).
        int k = 1;
        for (list.first(); !list.eof(); list.next(), ++k) {
            const int r = k + 10;
            w.SetValue(1, cell("A", r), cell("A", r), k);
            w.SetRow(1, cell("B", r), cell("I", r), rowFrom(list, 8));
            w.SetGrid(1, cell("A", r), cell("I", r));
        }
        return frame.show(w);
    });
}

// ---- Write-off act ----------------------------------------------------------------------

QString Fuel_10Click()
{
    return runReport(u"Акт на списание"_qs, [] {
        ReportFrame frame({.otchCode = 2, .panel = true, .copyPeriod = true, .signatories = false});
        vesk::StoredProc& list =
            frame.open(SQL->spOtchet_akt, {{u"@data_s", formatDateTime(u"dd/mm/yyyy", frame.dat1)},
                                           {u"@data_po", formatDateTime(u"dd/mm/yyyy 23:55:00", frame.dat2)},
                                           {u"@user", OperatorContext.UserCode},
                                           {u"@otch", vesk::forms::mainFrame().branchKey()}});
        TExcelWriter w;
        w.Open(u"\\akt.xlt"_qs);
        w.SetValue(1, u"A8"_qs, u"A8"_qs,
                   sameMonthOr(frame.dat1, frame.dat2,
                               u"за "_qs + formatDateTime(u"mmmm месяц yyyy", frame.dat1) + u" г."_qs,
                               u"за период с "_qs + formatDateTime(u"mmmm yyyy", frame.dat1) + u" по "_qs
                                   + formatDateTime(u"mmmm yyyy", frame.dat2)));
        int n = 0;
        for (list.first(); !list.eof(); list.next(), ++n) {
            const int r = n + 12;
            // The number goes into each %1 of the formula, so row 12 gives
            // =IF(N(E12)=0,"",G12/E12). N turns a text in E into 0, which also leaves the cell
            // empty.
            const QString row = QString::number(r);
            // Fills F with field 5 as well, which the formula then replaces, so the row has to be
            // written first.
            w.SetRow(1, cell("A", r), cell("M", r), rowFrom(list, 0));
            w.SetGrid(1, cell("A", r), cell("M", r));
            // The average per day: empty, not a division error, when E holds no days.
            w.SetFormula(1, cell("F", r), cell("F", r),
                         u"=IF(N(E%1)=0,\"\",G%1/E%1)"_qs.arg(row));
            w.SetNumberFormat(1, cell("C", r), cell("M", r), QString::fromUtf8(kNumber));
            w.SetNumberFormat(1, cell("F", r), cell("F", r), QString::fromUtf8(kNumber));
        }
        return frame.show(w);
    });
}

// ---- Stock form 4 ------------------------------------------------------------------------

QString Fuel_11Click()
{
    return runReport(u"Форма №4 запасы (срочная)"_qs, [] {
        ReportFrame frame({.otchCode = 3, .panel = true, .copyPeriod = true, .signatories = false});
        vesk::StoredProc& list =
            frame.open(SQL->spOtchet_forma4, {{u"@data_s", formatDateTime(u"dd/mm/yyyy", frame.dat1)},
                                              {u"@data_po", formatDateTime(u"dd/mm/yyyy 23:55:00", frame.dat2)},
                                              {u"@user", OperatorContext.UserCode},
                                              {u"@otch", vesk::forms::mainFrame().branchKey()}});
        TExcelWriter w;
        w.Open(u"\\forma4.xlt"_qs);
        // The form is dated by the end of the period alone; the start only goes into the query.
        const QDate end = frame.dat2;
        w.SetValue(1, u"CA12"_qs, u"CA12"_qs, formatDateTime(u"mmmm", end));
        w.SetValue(1, u"CU12"_qs, u"CU12"_qs, formatDateTime(u"yy", end));
        w.SetValue(2, u"DC3"_qs, u"DC3"_qs, formatDateTime(u"mmmm yyyy", end));
        w.SetValue(2, u"CA12"_qs, u"CA12"_qs, formatDateTime(u"mmmm", end));
        // Each row goes to the block of its own type; a type the form has no
        // block for, or a type given twice, stops the report.
        bool written[3] = {false, false, false};
        for (list.first(); !list.eof(); list.next()) {
            const QVariant type = fieldValue(list, "type");
            // Null becomes 0, and so does a text that is no number; both fall outside 1 and 2 and
            // are refused. The check also keeps t within the array, whose element 0 is not used.
            const int t = type.isNull() ? 0 : type.toInt();
            if (t != 1 && t != 2)
                throw vesk::Error(u"строка вида «%1» не предусмотрена формой (её строки вида 1 и 2)"_qs.arg(
                    type.isNull() ? u"пусто"_qs : type.toString()));
            if (written[t])
                throw vesk::Error(u"строка вида %1 пришла дважды"_qs.arg(t));
            written[t] = true;
            // Type 1 fills rows 7, 8 and 10, type 2 rows 13, 14 and 16; offset 2 is left out, so
            // nothing is written to rows 9 and 15.
            const int base = t == 1 ? 7 : 13;
            const std::pair<const char*, const char*> cols[] = {{"CG", "saldo_n_tek"}, {"DC", "saldo_n"},
                                                                {"DY", "rashod"}};
            for (const auto& [col, field] : cols)
                for (int offset : {0, 1, 3}) {
                    const QString ref = cell(col, base + offset);
                    w.SetValue(2, ref, ref, fieldValue(list, field));
                }
        }
        // A type that did not come is no error: nothing is written to its block.
        return frame.show(w);
    });
}

// ---- Corrections register ---------------------------------------------------------------

QString Fuel_12Click()
{
    return runReport(u"Реестр корректировок"_qs, [] {
        vesk::forms::MainFrame& main = vesk::forms::mainFrame();
        ReportFrame frame({.otchCode = 5, .panel = true, .copyPeriod = false, .signatories = false});
        // Query and heading use the same two dates, taken from the main window and not from the
        // frame.
        const QDate d1 = main.periodStart(), d2 = main.periodEnd();
        vesk::StoredProc& list =
            frame.open(SQL->spReestr_correction, {{u"@data_s", formatDateTime(u"dd/mm/yyyy", d1)},
                                                  {u"@data_po", formatDateTime(u"dd/mm/yyyy 23:59:00", d2)},
                                                  {u"@user", OperatorContext.UserCode},
                                                  {u"@otch", main.branchKey()}});
        TExcelWriter w;
        w.Open(u"\\reestr_corr.xlt"_qs);
        // One day gives за 05.03.2024 г., a longer period names both ends.
        w.SetValue(1, u"A2"_qs, u"A2"_qs,
                   formatDateTime(u"dd/mm/yyyy", d1) == formatDateTime(u"dd/mm/yyyy", d2)
                       ? QString(u"за "_qs + formatDateTime(u"dd.mm.yyyy", d1) + u" г."_qs)
                       : QString(u"за период с "_qs + formatDateTime(u"dd.mm.yyyy", d1) + u" г. по "_qs
                             + formatDateTime(u"dd.mm.yyyy", d2) + u" г."_qs));
        int k = 1;
        // k is both the number shown in A and the row offset, so the first record stands in row 6.
        for (list.first(); !list.eof(); list.next(), ++k) {
            const int r = k + 5;
            w.SetValue(1, cell("A", r), cell("A", r), k);
            w.SetAlignment(1, cell("A", r), cell("A", r), vesk::TAlignment::Horizontal);
            w.SetAlignment(1, cell("A", r), cell("A", r), vesk::TAlignment::Vertical);
            w.SetRow(1, cell("B", r), cell("H", r), rowFrom(list, 0));
            w.SetGrid(1, cell("A", r), cell("H", r));
        }
        return frame.show(w);
    });
}

// ---- Program work -------------------------------------------------------------------------

QString Fuel_29Click()
{
    return runReport(u"Отчет о работе программ"_qs, [] {
        ReportFrame frame({.otchCode = 0, .panel = false, .copyPeriod = false, .signatories = false});
        vesk::StoredProc& list = frame.open(SQL->spOtchet_fuel, {});
        TExcelWriter w;
        w.Open(u"\\otch.xlt"_qs);
        w.SetValue(1, u"A2"_qs, u"A2"_qs,
                   QString(u"по состоянию на "_qs + formatDateTime(u"dd.mm.yyyy", vesk::currentDate()) + u" г."_qs));
        int k = 1;
        for (list.first(); !list.eof(); list.next(), ++k) {
            const int r = k + 6;
            w.SetValue(1, cell("A", r), cell("A", r), k);
            w.SetRow(1, cell("B", r), cell("I", r), rowFrom(list, 0));
            w.SetGrid(1, cell("A", r), cell("I", r));
        }
        return frame.show(w);
    });
}

} // namespace fuelreports
