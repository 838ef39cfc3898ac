/*
 * Fills three workbook templates from the results of stored procedures. A print opens its dataset,
 * checks that the fields fit the form, and only then makes the workbook, writes the title and
 * walks the rows from the first to the end. A row becomes one line: a running number in column A,
 * its fields as a block from column B, and a grid around them. Statistics and the vehicle list
 * take their branch from the main frame, while the norms print gets branch and season from its
 * caller. The datasets are shared members of SQL, so a print closes and reruns whatever its
 * dataset held before.
 */
#include "transport/FleetPrints.h"

#include "SQL1.h"
#include "excel/ExcelSettings.h"
#include "excel/ExcelWriter.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "ui/Dialogs.h"

#include <QDir>

namespace vesk::transport {

namespace {

// Closes a report's dataset however the report ends.
struct ClosedAfter {
    // Held by reference because the dataset belongs to SQL and outlives the guard. The destructor
    // also runs when requireFit or the writer throws, so no path needs a close of its own.
    StoredProc& list;
    ~ClosedAfter() { list.close(); }
};

// The column letters of a 1-based column number (1: A, 27: AA).
QString columnName(int column)
{
    QString name;
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

// The printed fields of a result: from the 1-based field `first` to the
// last, which must fit the form's `columns` columns.
void requireFit(const StoredProc& list, int first, int columns, const QString& form)
{
    // Both ends count, hence the + 1: with 21 fields and first = 2, fields 2 to 21 make 20, which
    // just fills a form of 20 columns.
    const int printed = list.fieldCount() - first + 1;
    if (printed > columns)
        throw Error(u"%1: the result has %2 fields to print, the form has room for %3"_qs.arg(form)
                        .arg(printed)
                        .arg(columns));
}

// The row buffer of the current row: its fields from the 1-based `first` on.
TRowBuffer rowOf(const StoredProc& list, int first)
{
    // Field numbers count from 1, but value() and the buffer count from 0, so field `first` lands
    // in slot 0: with first = 3, the third field is read at index 2 and stored at 0. Callers run
    // requireFit beforehand, which bounds how many slots are filled.
    TRowBuffer buffer;
    for (int f = first - 1; f < list.fieldCount(); ++f)
        buffer[size_t(f - first + 1)] = list.value(list.currentRow(), f);
    return buffer;
}

// The name of a branch in a branch list, by key.
QString branchName(const StoredProc& branches, const QVariant& key)
{
    // Reads by row number and so leaves the list's current row alone. A closed list or an unknown
    // key gives an empty name rather than an error, and the title is then printed without it.
    if (branches.isOpen())
        for (int r = 0; r < branches.recordCount(); ++r)
            if (branches.value(r, branches.fieldIndex(u"code")) == key)
                return branches.value(r, branches.fieldIndex(u"name")).toString();
    return QString();
}

QString quoted(QStringView text) { return u'"' + text.toString() + u'"'; }

void nothingToPrint(QWidget* parent) { ui::showMessage(u"Нет данных для печати."_qs, parent); }

} // namespace

void printStatistics(QWidget* parent)
{
    forms::MainFrame& frame = forms::mainFrame();
    const QDate from = frame.periodStart(), to = frame.periodEnd();
    StoredProc& list = SQL->spOtchet_stat;
    ClosedAfter closed{list};
    // The period's end is the last second of its day.
    forms::reopen(list, {{u"@data_s", formatDateTime(u"dd/mm/yyyy", from)},
                         {u"@data_po", formatDateTime(u"dd/mm/yyyy 23:59:59", to)},
                         {u"@org", frame.branchKey()}});
    // Field 1 stays off the form. The 20 columns are B to U, the same range SetRow and SetGrid use
    // below, so the three must change together.
    requireFit(list, 2, 20, u"stat.xlt"_qs);
    // This print works through the shared MyExcel and MySheets and must end with ShowAndRelease.
    // The other two use a writer of their own and end with Show.
    TExcelWriter writer(SQL->MyExcel, SQL->MySheets);
    writer.OpenTemplate(QDir(ExcelSettings::templatesDir()).filePath(u"stat.xlt"_qs));
    writer.SelectSheet(1);
    list.first();
    writer.SetValue(u"A2"_qs, u"A2"_qs,
                    QString(u"с "_qs + formatDateTime(u"dd.mm.yyyy", from) + u" по "_qs + formatDateTime(u"dd.mm.yyyy", to)));
    for (int k = 1; !list.eof(); ++k, list.next()) {
        const QString r = QString::number(k + 4);
        writer.SetValue(u"A"_qs + r, u"A"_qs + r, k);
        writer.SetRow(u"B"_qs + r, u"U"_qs + r, rowOf(list, 2));
        writer.SetGrid(u"A"_qs + r, u"U"_qs + r);
    }
    // Noted before the workbook is released and used after it, so the message comes when the form
    // is already on screen.
    const bool empty = list.isEmpty();
    writer.ShowAndRelease();
    if (empty)
        nothingToPrint(parent);
}

void printVehicleList(QWidget* parent)
{
    forms::MainFrame& frame = forms::mainFrame();
    const QVariant branch = frame.branchKey();
    // Unlike the statistics, this list cannot be printed for the head office, so key 0 is turned
    // away together with Null before any dataset is opened.
    if (branch.isNull() || branch.toInt() == 0) {
        ui::showMessage(u"Необходимо выбрать филиал!"_qs, parent);
        return;
    }
    StoredProc& list = SQL->spOtchet_ts;
    ClosedAfter closed{list};
    forms::reopen(list, {{u"@org", branch}});
    // Fields 1 and 2 are not printed; fields 3 to 24 at most fill the 22 columns B to W.
    requireFit(list, 3, 22, u"ts.xlt"_qs);
    TExcelWriter writer;
    writer.Open(u"\\ts.xlt"_qs);
    list.first();
    // The name is looked up in spOrg_main, which has to be open by now. The "а" joined to it is a
    // genitive ending.
    writer.SetValue(1, u"A1"_qs, u"A1"_qs,
                    QString(u"Список ТС "_qs + branchName(SQL->spOrg_main, branch) + u"а ГУП "_qs + quoted(kEnterprise)));
    for (int k = 1; !list.eof(); ++k, list.next()) {
        const QString r = QString::number(k + 4);
        writer.SetValue(1, u"A"_qs + r, u"A"_qs + r, k);
        writer.SetRow(1, u"B"_qs + r, u"W"_qs + r, rowOf(list, 3));
        writer.SetGrid(1, u"A"_qs + r, u"W"_qs + r);
    }
    const bool empty = list.isEmpty();
    writer.Show();
    if (empty)
        nothingToPrint(parent);
}

void printNorms(const QVariant& season, int seasonYear, const QVariant& branch, QWidget* parent)
{
    // The transport department's checker, a setting of the catalogue.
    StoredProc& signatory = SQL->spTIspolnitel;
    // The checker's name is fetched and its dataset closed before the report starts. With no row
    // the name stays empty and only the line to sign on is printed.
    forms::reopen(signatory, {});
    const QString checker = signatory.isEmpty() ? QString() : signatory.fieldByName(u"proveril").asString().trimmed();
    signatory.close();

    StoredProc& list = SQL->spOtchet_tGsmPlan;
    ClosedAfter closed{list};
    forms::reopen(list, {{u"@season", season}, {u"@org", branch}});
    requireFit(list, 2, 17, u"gsm.xlt"_qs);
    TExcelWriter writer;
    writer.Open(u"\\gsm.xlt"_qs);
    list.first();
    const int n = list.recordCount();
    // Taken from SpOrg, not spOrg_main as in the vehicle list; the caller must have that list open
    // for the title to carry a name.
    const QString name = branchName(SQL->SpOrg, branch);
    // The title's year: the first norm's, or the season's when there is none.
    const int year = n > 0 ? list.fieldByName(u"god").asInteger() : seasonYear;
    const auto cell = [&writer](const QString& column, int row, const QVariant& value) {
        const QString ref = column + QString::number(row);
        writer.SetValue(1, ref, ref, value);
    };
    writer.SetValue(1, u"P2"_qs, u"P2"_qs, QString(u"Директор "_qs + name + u"а ГУП "_qs + quoted(kEnterprise)));
    writer.SetValue(1, u"A7"_qs, u"A7"_qs,
                    QString(u"по перечню автотранспортных средств "_qs + name + u"а ГУП "_qs + quoted(kEnterprise)
                            + u" на "_qs + QString::number(year) + u" год"_qs));
    static const char16_t* const notes[] = {
        u"Прогрев в период применяемых надбавок 1 час простоя равен 10 км пробега в данный период",
        u"Для автомашин выполняющих работу учитываемую в тн-км дополнительно к баз. норме: А-76 - 2л, Дт - 1,3л.",
        u"Расход А-76 для пусковых двигателей от расхода Дт: в летнее время до 3%, в зимнее время до 4,5%",
        u"Норма на заполнение, слив для автоцистерн - не применяется при наливе и сливе самотеком",
        u"Нормы расхода топлива при пробеге первой тысячи километров новыми автомобилями - 10%",
        u"При сезонной распутице для дорог 1, 2, 3 категории до 35% для дорог 4, 5 категории до 50% согласно "
        u"приказа вышестоящей организации",
    };
    // The bound 6 is the length of notes; a note added there needs this bound and the signature
    // offsets below moved too.
    for (int i = 0; i < 6; ++i)
        cell(u"B"_qs, n + 14 + i, QString::fromUtf16(notes[i]));
    const QString line = QString(18, u'_');
    cell(u"B"_qs, n + 21, u"Исполнитель"_qs);
    cell(u"D"_qs, n + 21, line);
    cell(u"B"_qs, n + 23, u"Проверил вед. спец. транспортного отдела"_qs);
    cell(u"D"_qs, n + 23, line);
    cell(u"E"_qs, n + 23, checker);
    writer.SetBold(1, u"B"_qs + QString::number(n + 21), u"E"_qs + QString::number(n + 23));
    for (int i = 1; !list.eof(); ++i, list.next()) {
        const QString r = QString::number(12 + i);
        writer.SetValue(1, u"A"_qs + r, u"A"_qs + r, i);
        writer.SetRow(1, u"B"_qs + r, u"R"_qs + r, rowOf(list, 2));
        writer.SetGrid(1, u"A"_qs + r, u"R"_qs + r);
    }
    writer.Show();
    if (n == 0)
        nothingToPrint(parent);
}

} // namespace vesk::transport
