#include "excel/ExcelApplication.h"

#include "excel/ExcelSettings.h"
#include "format/Clock.h"
#include "format/Errors.h"
#include "xlsx/FormatCode.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace vesk {

namespace {

// Only chooses the wording of the error in workbookFile; a workbook of another extension is opened
// just the same.
bool isTemplateName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"xlt" || suffix == u"xltx" || suffix == u"xltm";
}

// The file a workbook is made from. "\oper.xlt", as the reports name their
// templates, is a name in the templates folder; any other relative path is
// taken from the current folder, an absolute one as it stands. A name ending
// in .xlt also finds the .xltx of that name (our templates carry the
// template format's own extension).
QString workbookFile(const QString& name)
{
    QString path = name;
    path.replace(u'\\', u'/');
    // "\oper.xlt" becomes "/oper.xlt" with its last slash at 0, so "oper.xlt" is looked up in the
    // templates folder. "\a\oper.xlt" has its last slash at 2 and is taken as a path, as is a name
    // written with a leading '/'.
    if (path.lastIndexOf(u'/') == 0 && name.startsWith(u'\\'))
        path = QDir(ExcelSettings::templatesDir()).filePath(path.mid(1));
    else
        path = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(path).isFile())
        return path;
    // Reached only when the .xlt itself is not there, so an existing .xlt wins over the .xltx
    // beside it.
    if (path.endsWith(QStringLiteral(".xlt"), Qt::CaseInsensitive) && QFileInfo(path + u'x').isFile())
        return path + u'x';
    if (isTemplateName(path))
        throw Error(QStringLiteral("Не найден шаблон «%1»").arg(QDir::toNativeSeparators(path)));
    throw Error(QStringLiteral("Файл «%1» не найден").arg(QDir::toNativeSeparators(path)));
}

xlsx::LineWeight lineWeight(int xlWeight)
{
    // Excel's weights are not in order of thickness (Medium is -4138), so they are matched one by
    // one.
    switch (xlWeight) {
    case xl::Hairline: return xlsx::LineWeight::Hair;
    case xl::Thin: return xlsx::LineWeight::Thin;
    case xl::Medium: return xlsx::LineWeight::Medium;
    case xl::Thick: return xlsx::LineWeight::Thick;
    }
    throw Error(QStringLiteral("Неизвестная толщина линии %1").arg(xlWeight));
}

QByteArray alignment(int xlAlignment)
{
    switch (xlAlignment) {
    case xl::Center: return "center";
    case xl::Left: return "left";
    case xl::Right: return "right";
    case xl::Top: return "top";
    case xl::Bottom: return "bottom";
    }
    throw Error(QStringLiteral("Неизвестное выравнивание %1").arg(xlAlignment));
}

// A new file name in the reports folder: the template's name and the time.
QString newReportPath(const QString& baseName)
{
    QDir dir(ExcelSettings::reportsDir());
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        throw Error(QStringLiteral("Не удалось создать папку отчётов «%1»").arg(QDir::toNativeSeparators(dir.path())));
    const QString stem = baseName + u' ' + vesk::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString path = dir.filePath(stem + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(stem + QStringLiteral(" (%1).xlsx").arg(n));
    return path;
}

} // namespace

// ---- ExcelRange -------------------------------------------------------------

ExcelRange::ExcelRange(std::shared_ptr<ExcelWorkbook> workbook, xlsx::Sheet* sheet, xlsx::CellRange cells)
    : workbook_(std::move(workbook)), sheet_(sheet), cells_(cells)
{
}

// sheet_ is a plain pointer into this book; workbook_ keeps the book alive for as long as the
// range exists, even after the application has let go of it.
xlsx::Workbook& ExcelRange::book() const
{
    return workbook_->book();
}

void ExcelRange::SetValue2(const QVariant& value)
{
    book().setValue(*sheet_, cells_, value);
}

void ExcelRange::SetValues(const QVariant* values, int count)
{
    book().setRowValues(*sheet_, cells_, values, count);
}

QVariant ExcelRange::Value() const
{
    return book().value(*sheet_, cells_.firstRow, cells_.firstColumn);
}

std::vector<QVariant> ExcelRange::Values() const
{
    // A row or a block of a sheet is read so, not a whole sheet at once.
    constexpr qint64 kMostValues = 100000;
    // Widened to 64 bits before multiplying: a whole sheet of 1048576 rows by 16384 columns is
    // about 17 billion cells, which would overflow int and could slip under the limit.
    if (qint64(cells_.rows()) * cells_.columns() > kMostValues)
        throw Error(QStringLiteral("Диапазон «%1» больше %2 ячеек").arg(cells_.toString()).arg(kMostValues));
    const xlsx::Workbook& b = book();
    std::vector<QVariant> out;
    out.reserve(size_t(cells_.rows()) * size_t(cells_.columns()));
    // Cell (r, c) lands at (r - firstRow) * columns + (c - firstColumn): for A1:B2 the order is
    // A1, B1, A2, B2.
    for (int r = cells_.firstRow; r <= cells_.lastRow; ++r)
        for (int c = cells_.firstColumn; c <= cells_.lastColumn; ++c)
            out.push_back(b.value(*sheet_, r, c));
    return out;
}

void ExcelRange::Merge()
{
    book().merge(*sheet_, cells_);
}

void ExcelRange::SetBold()
{
    book().setBold(*sheet_, cells_);
}

void ExcelRange::SetHorizontalAlignment(int xlAlignment)
{
    book().setAlignment(*sheet_, cells_, xlsx::Alignment::Horizontal, alignment(xlAlignment));
}

void ExcelRange::SetVerticalAlignment(int xlAlignment)
{
    book().setAlignment(*sheet_, cells_, xlsx::Alignment::Vertical, alignment(xlAlignment));
}

void ExcelRange::SetNumberFormat(const QString& localFormat)
{
    book().setNumberFormat(*sheet_, cells_, xlsx::formatCodeFromLocal(localFormat));
}

void ExcelRange::SetFormula(const QString& formula)
{
    book().setFormula(*sheet_, cells_, formula);
}

void ExcelRange::SetLineStyle(int xlLineStyle)
{
    if (xlLineStyle == xl::Continuous)
        book().setGrid(*sheet_, cells_, xlsx::LineWeight::Thin);
    else if (xlLineStyle == xl::LineStyleNone)
        book().setGrid(*sheet_, cells_, xlsx::LineWeight::None);
    else
        throw Error(QStringLiteral("Неизвестный тип линии %1").arg(xlLineStyle));
}

void ExcelRange::SetBorderWeight(int xlEdge, int xlWeight)
{
    // The number is cast to xlsx::Edge as it stands, so anything outside 7 to 12 has to be stopped
    // here.
    if (xlEdge < xl::EdgeLeft || xlEdge > xl::InsideHorizontal)
        throw Error(QStringLiteral("Неизвестная граница %1").arg(xlEdge));
    book().setEdge(*sheet_, cells_, xlsx::Edge(xlEdge), lineWeight(xlWeight));
}

void ExcelRange::SetColorIndex(int colorIndex)
{
    if (colorIndex < 1 || colorIndex > 56)
        throw Error(QStringLiteral("Неизвестный номер цвета %1").arg(colorIndex));
    book().setFill(*sheet_, cells_, xlsx::paletteColor(colorIndex));
}

// ---- ExcelWorkbook ----------------------------------------------------------

ExcelWorkbook::ExcelWorkbook(const QString& path)
    : templatePath_(workbookFile(path)), book_(xlsx::Workbook::open(templatePath_))
{
}

QString ExcelWorkbook::Name() const
{
    // Only the last extension is cut, so "oper.new.xltx" gives "oper.new". SetVisible builds the
    // report's file name from this.
    return QFileInfo(templatePath_).completeBaseName();
}

int ExcelWorkbook::WorksheetCount() const
{
    return book_->sheetCount();
}

QString ExcelWorkbook::WorksheetName(int index) const
{
    return book_->sheet(index).name();
}

ExcelRange ExcelWorkbook::Range(int sheetIndex, const QString& first, const QString& last)
{
    xlsx::Sheet& sheet = book_->sheet(sheetIndex);
    // shared_from_this needs a workbook already owned by a shared_ptr, as AddWorkbook makes it; on
    // one created otherwise it throws.
    return ExcelRange(shared_from_this(), &sheet,
                      xlsx::CellRange::fromCorners(xlsx::parseCellName(first), xlsx::parseCellName(last)));
}

int ExcelWorkbook::UsedRows(int sheetIndex) const
{
    return book_->sheet(sheetIndex).lastRowWithValue();
}

// ---- ExcelApplication -------------------------------------------------------

ExcelApplication::ExcelApplication() = default;
ExcelApplication::~ExcelApplication() = default;

// Clearing the list drops only this object's hold: a caller that still keeps the earlier workbook
// or one of its ranges can go on using it, but SetVisible will not show it.
std::shared_ptr<ExcelWorkbook> ExcelApplication::AddWorkbook(const QString& templatePath)
{
    // Only the workbook of the report now running is ever pending: one that
    // is still here was left by a report that failed, and is not shown.
    workbooks_.clear();
    std::shared_ptr<ExcelWorkbook> workbook;
    try {
        workbook = std::make_shared<ExcelWorkbook>(templatePath);
    } catch (...) {
        Disconnect(); // a file that cannot be opened leaves nothing connected
        // Rethrows the same exception, so the caller still gets the message of workbookFile or of
        // the xlsx reader.
        throw;
    }
    connected_ = true;
    workbooks_.push_back(workbook);
    return workbook;
}

std::shared_ptr<ExcelWorkbook> ExcelApplication::ActiveWorkbook() const
{
    // AddWorkbook empties the list before adding, so it holds one workbook at most, and none once
    // SetVisible(true) has shown it.
    if (workbooks_.empty())
        throw Error(QStringLiteral("Нет открытой книги"));
    return workbooks_.back();
}

QStringList ExcelApplication::SetVisible(bool visible)
{
    connected_ = true;
    visible_ = visible;
    QStringList shown;
    // Hiding leaves the pending workbook in the list, so a later SetVisible(true) still saves and
    // shows it.
    if (!visible)
        return shown;
    while (!workbooks_.empty()) {
        // Leaves this object before it is saved: a workbook that fails to
        // save or to open is not offered again.
        std::shared_ptr<ExcelWorkbook> workbook = workbooks_.front();
        // The copy taken above is now what keeps the workbook alive through the save; when it goes
        // out of scope, worksheets connected to it disconnect unless a caller holds it too.
        workbooks_.erase(workbooks_.begin());
        const QString path = newReportPath(workbook->Name());
        // Saved before it is opened, since the opener is given only the path. If either step
        // throws, the error goes to the caller and no list of files is returned.
        workbook->book().save(path);
        ExcelSettings::openReport(path);
        shown << path;
    }
    return shown;
}

void ExcelApplication::CloseWorkbook(const std::shared_ptr<ExcelWorkbook>& workbook)
{
    // Compares pointers, so a workbook that was already shown or dropped is simply not found. The
    // connected state stays as it was.
    std::erase(workbooks_, workbook);
}

void ExcelApplication::Disconnect()
{
    workbooks_.clear();
    connected_ = false;
    visible_ = false;
}

// ---- ExcelWorksheet ---------------------------------------------------------

void ExcelWorksheet::ConnectTo(const std::shared_ptr<ExcelWorkbook>& workbook, int sheetIndex)
{
    // The old sheet is let go before the new one is checked, so a wrong index leaves the worksheet
    // disconnected rather than still writing to the previous workbook.
    Disconnect();
    workbook->WorksheetName(sheetIndex); // throws for a sheet the workbook lacks
    workbook_ = workbook;
    index_ = sheetIndex;
}

void ExcelWorksheet::Disconnect()
{
    workbook_.reset();
    index_ = 0;
}

bool ExcelWorksheet::Connected() const
{
    // Turns false by itself when the workbook's last owner releases it, without a call to
    // Disconnect.
    return !workbook_.expired();
}

std::shared_ptr<ExcelWorkbook> ExcelWorksheet::workbook() const
{
    // lock() both tests and holds: the returned pointer keeps the workbook alive until the
    // caller's statement is done.
    auto wb = workbook_.lock();
    if (!wb)
        throw Error(QStringLiteral("Лист книги не подключён"));
    return wb;
}

QString ExcelWorksheet::Name() const
{
    return workbook()->WorksheetName(index_);
}

ExcelRange ExcelWorksheet::Range(const QString& first, const QString& last) const
{
    // The range returned owns a share of the workbook, so it stays usable after this worksheet
    // disconnects or moves to another sheet.
    return workbook()->Range(index_, first, last);
}

int ExcelWorksheet::UsedRows() const
{
    return workbook()->UsedRows(index_);
}

} // namespace vesk
