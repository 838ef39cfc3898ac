// The import of limits: the workbook is read by the program itself (the
// early-bound pair of the data module), each sheet row from row 21 goes to
// the operator's staging rows on the server (one procedure call per row, a
// batch of rows to one call of the data layer and one transaction), the
// operator previews, matches names and commits. A read or a server call that fails midway empties the
// staging rows again, so nothing of a half import is left behind.

#include "fuel/LimitsImport.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "excel/ExcelWriter.h"
#include "format/Errors.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "fuel/fmListExcel.h"
#include "fuel/fmPlanExcel.h"
#include "fuel/fmPlans.h"
#include "ui/Dialogs.h"

#include <QProgressDialog>

namespace fuel {

namespace {

// Rows from here on; columns B to R (17 cells).
constexpr int kFirstRow = 21;
// Long sheets show their progress.
constexpr int kProgressFrom = 200;

// Whether a cell's value reads as empty text (such a cell goes as Null). A
// number never does: it needs no text made of it to tell.
bool readsEmpty(const QVariant& v)
{
    return v.typeId() != QMetaType::Double && v.toString().isEmpty();
}

void clearStaging()
{
    vesk::Query& q = SQL->qUpdate;
    for (const QString& sql : {u"DELETE FROM vrem_excel WHERE code_operator = :user"_qs,
                               u"DELETE FROM vrem_chekExcel WHERE code_operator = :user"_qs}) {
        q.close();
        q.setSql(sql);
        q.paramByName(u"user") = OperatorContext.UserCode;
        q.execSql();
    }
}

// Rows sent to the server together: one call and one transaction each.
constexpr int kBatchRows = 250;

// Sends `runs` (the sheet rows `sheetRows`) as one batch; throws naming the
// row when the server refuses one. A batch that fails was taken back whole:
// its rows are sent again one call each, which names the row that fails
// and gives its reason.
void sendBatch(vesk::StoredProc& row, const std::vector<std::vector<QVariant>>& runs,
               const std::vector<int>& sheetRows)
{
    auto refusedRow = [&](const std::vector<int>& returned, size_t first) {
        for (size_t i = 0; i < returned.size(); ++i)
            if (vesk::forms::refused(returned[i]))
                throw vesk::Error(u"Строка %1: сервер не принял строку"_qs.arg(sheetRows[first + i]));
    };
    std::vector<int> returned;
    try {
        returned = row.execBatch(runs);
    } catch (const vesk::Error&) {
        for (size_t i = 0; i < runs.size(); ++i) {
            try {
                returned = row.execBatch({runs[i]});
            } catch (const vesk::Error& e) {
                throw vesk::Error(u"Строка %1: %2"_qs.arg(sheetRows[i]).arg(e.message()));
            }
            refusedRow(returned, i);
        }
        return;
    }
    refusedRow(returned, 0);
}

// The sheet's rows into the staging rows, in batches; throws naming the row
// when a cell or the server call fails, and when the server refuses a row.
void importRows(vesk::TExcelWriter& xl, const QVariant& branch)
{
    vesk::StoredProc& row = SQL->spImport_excel_plan;
    row.refreshParameters();
    vesk::ParameterList& p = row.parameters();
    const int base = p.count() > 0 && p[0].name().compare(u"@RETURN_VALUE", Qt::CaseInsensitive) == 0 ? 1 : 0;
    if (p.count() < base + 19)
        throw vesk::Error(u"usp_import_excel_plan: %1 parameters, 19 expected"_qs.arg(p.count() - base));
    const int used = xl.UsedRows();
    std::unique_ptr<QProgressDialog> progress;
    if (used - kFirstRow + 1 >= kProgressFrom) {
        progress = std::make_unique<QProgressDialog>(u"Загрузка строк листа…"_qs, QString(), kFirstRow, used,
                                                     fmPlans);
        progress->setWindowTitle(u"Загрузка из Excel"_qs);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
    }
    std::vector<std::vector<QVariant>> runs;
    std::vector<int> sheetRows;
    runs.reserve(kBatchRows);
    sheetRows.reserve(kBatchRows);
    auto send = [&](int upTo) {
        sendBatch(row, runs, sheetRows);
        runs.clear();
        sheetRows.clear();
        if (progress)
            progress->setValue(upTo);
    };
    for (int r = kFirstRow; r <= used; ++r) {
        const QString rowText = QString::number(r);
        const std::vector<QVariant> cells = xl.GetValues(u'B' + rowText, u'R' + rowText);
        if (readsEmpty(cells[1]))
            break; // an empty object name ends the sheet
        for (int i = 0; i < 17; ++i)
            p[base + i] = readsEmpty(cells[i]) ? QVariant() : cells[i];
        p[base + 17] = OperatorContext.UserCode;
        p[base + 18] = branch;
        runs.push_back(p.values());
        sheetRows.push_back(r);
        if (int(runs.size()) == kBatchRows)
            send(r);
    }
    if (!runs.empty())
        send(sheetRows.back());
}

} // namespace

void importSheetRows(vesk::TExcelWriter& xl, const QVariant& branch) { importRows(xl, branch); }

void importLimits()
{
    TfmPlans& window = *fmPlans;
    const QVariant branch = window.org->keyValue();
    if (branch.isNull() || branch.toLongLong() == 0) {
        vesk::ui::showMessage(u"Необходимо выбрать филиал!"_qs, &window);
        return;
    }
    // XlsOpen. The program's current folder stays as it is.
    const QString path = vesk::ui::openFileName(
        {vesk::ui::FileRequest::Open, u"Открыть"_qs, QString(), u"Файлы Excel (*.xls *.xlsx);;Все файлы (*)"_qs},
        &window);
    if (!path.isEmpty()) {
        // Read by the program itself: the workbook is never opened for
        // writing, and the writer lets it go however the import ends.
        vesk::TExcelWriter xl(SQL->MyExcel, SQL->MySheets);
        xl.OpenTemplate(path);
        TfmListExcel& sheets = *fmListExcel;
        sheets.ListBox1->clear();
        for (int i = 1; i <= xl.SheetCount(); ++i)
            sheets.ListBox1->addItem(xl.SheetName(i));
        sheets.ListBox1->setCurrentRow(0); // "Применить" with no choice takes the first sheet
        if (vesk::ui::showModal(sheets) == QDialog::Accepted && sheets.ListBox1->count() > 0) {
            xl.SelectSheet(qMax(0, sheets.ListBox1->currentRow()) + 1);
            clearStaging();
            try {
                importRows(xl, branch);
            } catch (const vesk::Error& e) {
                xl.CloseAndQuit();
                vesk::guarded([] { clearStaging(); });
                vesk::ui::showMessage(u"Загрузка из Excel прервана, ничего не загружено.\n"_qs + e.message(),
                                      &window);
                window.showRowCount();
                return;
            }
            xl.CloseAndQuit();
            for (vesk::StoredProc* list : {&SQL->spExcel_plan, &SQL->spError_excel_plan, &SQL->spList_excel_plan})
                vesk::forms::reopen(*list, {{u"@user", OperatorContext.UserCode}});
            if (const int errors = SQL->spError_excel_plan.recordCount(); errors > 0)
                vesk::ui::showMessage(u"Найдено "_qs + QString::number(errors)
                                          + u" ошибок! Данные будут загружены не полностью."_qs,
                                      &window);
            fmPlanExcel->branch = branch;
            if (vesk::ui::showModal(*fmPlanExcel) == QDialog::Accepted) {
                const int rv = vesk::forms::execWrite(SQL->spSave_excel, {{u"@season", window.season->keyValue()},
                                                                         {u"@user", OperatorContext.UserCode}});
                if (vesk::forms::refused(rv))
                    vesk::ui::showMessage(u"Не удалось загрузить лимиты!"_qs, &window);
                SQL->spPlanned.requery();
                // The overview's limits, days of stock and coverage come from
                // the limits written.
                if (rv > 0 && vesk::forms::hasMainFrame())
                    vesk::forms::mainFrame().RefConsumption();
            }
            for (vesk::StoredProc* list : {&SQL->spList_excel_plan, &SQL->spError_excel_plan, &SQL->spExcel_plan})
                list->close();
        }
        xl.CloseAndQuit();
    }
    window.showRowCount();
}

} // namespace fuel
