/*
 * Fills one workbook through either a private application and sheet pair or a pair lent by the
 * caller, with the same code behind both. Writes that name a sheet resolve their cells through the
 * open workbook, the others through the connected sheet object, so SelectSheet has to come before
 * them. The workbook pointer is the central state: opening sets it, showing or closing clears it,
 * and the destructor cleans up only while it is set.
 */
#include "excel/ExcelWriter.h"

#include "format/Errors.h"

namespace vesk {

// The raw pointers are taken from the owning ones, which works because members are initialised in
// declaration order and the owners are declared first.
TExcelWriter::TExcelWriter()
    : ownApplication_(std::make_unique<ExcelApplication>()), ownSheets_(std::make_unique<ExcelWorksheet>()),
      application_(ownApplication_.get()), sheets_(ownSheets_.get()), earlyBound_(false)
{
}

// The writer keeps plain pointers to the caller's pair, so both objects must outlive it; the
// owning pointers stay null.
TExcelWriter::TExcelWriter(ExcelApplication& myExcel, ExcelWorksheet& mySheets)
    : application_(&myExcel), sheets_(&mySheets), earlyBound_(true)
{
}

TExcelWriter::~TExcelWriter()
{
    // No workbook means nothing was opened or it was already handed over, so a shared pair that
    // may be in other use by now is left alone.
    if (!workbook_)
        return;
    application_->CloseWorkbook(workbook_);
    sheets_->Disconnect();
    application_->Disconnect();
}

std::shared_ptr<ExcelWorkbook> TExcelWriter::workbook() const
{
    if (!workbook_)
        throw Error(QStringLiteral("Книга отчёта не открыта"));
    return workbook_;
}

ExcelRange TExcelWriter::range(int sheet, const QString& first, const QString& last) const
{
    return workbook()->Range(sheet, first, last);
}

void TExcelWriter::requireEarlyBound() const
{
    if (!earlyBound_)
        throw Error(QStringLiteral("Операция доступна только для книги MyExcel"));
}

ExcelRange TExcelWriter::selected(const QString& first, const QString& last) const
{
    requireEarlyBound();
    return sheets_->Range(first, last);
}

void TExcelWriter::Open(const QString& templateName)
{
    workbook_ = application_->AddWorkbook(templateName);
}

void TExcelWriter::SetValue(int sheet, const QString& first, const QString& last, const QVariant& value)
{
    range(sheet, first, last).SetValue2(value);
}

void TExcelWriter::SetRow(int sheet, const QString& first, const QString& last, const TRowBuffer& buffer)
{
    // The count passed is the buffer's full 101, whatever the width of first..last.
    range(sheet, first, last).SetValues(buffer.data(), int(buffer.size()));
}

void TExcelWriter::Merge(int sheet, const QString& first, const QString& last)
{
    range(sheet, first, last).Merge();
}

void TExcelWriter::SetBold(int sheet, const QString& first, const QString& last)
{
    range(sheet, first, last).SetBold();
}

void TExcelWriter::SetAlignment(int sheet, const QString& first, const QString& last, TAlignment which)
{
    ExcelRange r = range(sheet, first, last);
    if (which == TAlignment::Horizontal)
        r.SetHorizontalAlignment(xl::Center);
    else
        r.SetVerticalAlignment(xl::Center);
}

void TExcelWriter::SetNumberFormat(int sheet, const QString& first, const QString& last, const QString& format)
{
    range(sheet, first, last).SetNumberFormat(format);
}

void TExcelWriter::SetFormula(int sheet, const QString& first, const QString& last, const QString& formula)
{
    range(sheet, first, last).SetFormula(formula);
}

void TExcelWriter::SetGrid(int sheet, const QString& first, const QString& last)
{
    range(sheet, first, last).SetLineStyle(xl::Continuous);
}

void TExcelWriter::SetEdgeWeight(int sheet, const QString& first, const QString& last, int edge, int weight)
{
    range(sheet, first, last).SetBorderWeight(edge, weight);
}

void TExcelWriter::SetFill(int sheet, const QString& first, const QString& last, int colorIndex)
{
    range(sheet, first, last).SetColorIndex(colorIndex);
}

QString TExcelWriter::Show()
{
    // Called only for its check: with no workbook open it throws before the application is
    // touched.
    workbook();
    // The writer lets go first: a failure while saving or opening leaves
    // nothing behind to be shown later.
    workbook_.reset();
    const QStringList shown = application_->SetVisible(true);
    sheets_->Disconnect();
    application_->Disconnect();
    // value(0) gives an empty string when the list is empty, where plain indexing would be out of
    // range.
    return shown.value(0);
}

void TExcelWriter::OpenTemplate(const QString& path)
{
    requireEarlyBound();
    // A throw on a fresh writer leaves workbook_ unset, so the destructor would return early and
    // not disconnect the sheet; it has to happen here.
    try {
        workbook_ = application_->AddWorkbook(path);
    } catch (...) {
        sheets_->Disconnect(); // AddWorkbook has let go of MyExcel
        throw;
    }
}

void TExcelWriter::SelectSheet(int index)
{
    requireEarlyBound();
    // workbook() throws when nothing is open, before the sheet object is connected to anything.
    sheets_->ConnectTo(workbook(), index);
}

int TExcelWriter::SheetCount() const
{
    return workbook()->WorksheetCount();
}

QString TExcelWriter::SheetName(int index) const
{
    return workbook()->WorksheetName(index);
}

void TExcelWriter::SetValue(const QString& first, const QString& last, const QVariant& value)
{
    selected(first, last).SetValue2(value);
}

void TExcelWriter::SetGrid(const QString& first, const QString& last)
{
    selected(first, last).SetLineStyle(xl::Continuous);
}

void TExcelWriter::SetRow(const QString& first, const QString& last, const TRowBuffer& buffer)
{
    selected(first, last).SetValues(buffer.data(), int(buffer.size()));
}

QVariant TExcelWriter::GetValue(const QString& first, const QString& last) const
{
    return selected(first, last).Value();
}

std::vector<QVariant> TExcelWriter::GetValues(const QString& first, const QString& last) const
{
    return selected(first, last).Values();
}

int TExcelWriter::UsedRows() const
{
    requireEarlyBound();
    return sheets_->UsedRows();
}

QString TExcelWriter::ShowAndRelease()
{
    requireEarlyBound();
    return Show();
}

void TExcelWriter::CloseAndQuit(const QString&)
{
    // Works without an open workbook too: the sheet is still disconnected and the application
    // still quits.
    if (workbook_)
        application_->CloseWorkbook(workbook_);
    workbook_.reset();
    sheets_->Disconnect();
    application_->Quit();
}

} // namespace vesk
