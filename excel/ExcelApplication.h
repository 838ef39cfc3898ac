#pragma once
// The workstation's spreadsheet program as the reports and forms see it: an
// application that holds workbooks made from templates, worksheets, ranges
// addressed by A1 names, and "visible", which hands each new workbook to the
// operator. Each workbook lives in memory until it is shown: then it is saved
// as a new file in the reports folder and opened with the spreadsheet
// program (ExcelSettings). Nothing here starts a process but that opener.
//
// The data module holds one ExcelApplication as `MyExcel` and one
// ExcelWorksheet as `MySheets` for the whole run of the program.

#include "xlsx/Workbook.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace vesk {

// Excel's own numbers, as the reports send them.
namespace xl {
constexpr int Center = -4108, Left = -4131, Right = -4152, Top = -4160, Bottom = -4107;
constexpr int Continuous = 1, LineStyleNone = -4142;
constexpr int EdgeLeft = 7, EdgeTop = 8, EdgeBottom = 9, EdgeRight = 10;
constexpr int InsideVertical = 11, InsideHorizontal = 12;
constexpr int Hairline = 1, Thin = 2, Medium = -4138, Thick = 4;
constexpr int FillRed = 3, FillYellow = 6, FillTurquoise = 8;
} // namespace xl

class ExcelWorkbook;

// A block of cells of one worksheet; each call changes the workbook at once.
class ExcelRange {
public:
    ExcelRange(std::shared_ptr<ExcelWorkbook> workbook, xlsx::Sheet* sheet, xlsx::CellRange cells);

    // `Value2` := value: the same value into every cell (null clears).
    void SetValue2(const QVariant& value);
    // `Value2` := a one-dimensional array: element i into the i-th column of
    // each row; cells past the array are cleared, elements past the range's
    // width are not written.
    void SetValues(const QVariant* values, int count);
    // `Value` of the upper-left cell: null, double, QString, bool or QDateTime.
    QVariant Value() const;
    // `Value` of every cell, row by row, each as Value() gives it; at most
    // 100000 cells.
    std::vector<QVariant> Values() const;
    void Merge();
    void SetBold();
    void SetHorizontalAlignment(int xlAlignment);
    void SetVerticalAlignment(int xlAlignment);
    // The format in the reports' local notation ("# ##0,000").
    void SetNumberFormat(const QString& localFormat);
    // In the English notation of formulas, with or without the leading '='.
    void SetFormula(const QString& formula);
    // `Borders.LineStyle`: xl::Continuous draws thin lines on all edges and
    // inner lines; xl::LineStyleNone removes them.
    void SetLineStyle(int xlLineStyle);
    // `Borders(edge).Weight`, edge 7 to 12, weight 1, 2, -4138 or 4.
    void SetBorderWeight(int xlEdge, int xlWeight);
    // `Interior.ColorIndex`, 1 to 56 of the default palette.
    void SetColorIndex(int colorIndex);

    const xlsx::CellRange& cells() const { return cells_; }

private:
    xlsx::Workbook& book() const;
    std::shared_ptr<ExcelWorkbook> workbook_;
    xlsx::Sheet* sheet_;
    xlsx::CellRange cells_;
};

// One workbook made from a template (or from any workbook, to be read).
class ExcelWorkbook : public std::enable_shared_from_this<ExcelWorkbook> {
public:
    explicit ExcelWorkbook(const QString& path);

    // The name the spreadsheet program shows: the template's base name.
    QString Name() const;
    const QString& TemplatePath() const { return templatePath_; }
    int WorksheetCount() const;
    QString WorksheetName(int index) const;
    // `first` and `last` are A1 names, such as "A2" and "AG2".
    ExcelRange Range(int sheetIndex, const QString& first, const QString& last);
    int UsedRows(int sheetIndex) const;

    xlsx::Workbook& book() { return *book_; }

private:
    QString templatePath_;
    std::unique_ptr<xlsx::Workbook> book_;
};

class ExcelApplication {
public:
    ExcelApplication();
    ~ExcelApplication();
    ExcelApplication(const ExcelApplication&) = delete;
    ExcelApplication& operator=(const ExcelApplication&) = delete;

    // `Workbooks.Add(template)`: a new workbook from the template (or from a
    // workbook to be read), which becomes the active workbook. "\\oper.xlt"
    // names a template in the templates folder; another relative path is
    // taken from the current folder; a name ending in .xlt finds the .xltx
    // of that name. A workbook a failed report left behind unshown is
    // discarded first. Throws when the file is missing ("Не найден шаблон
    // «…»" for a template, "Файл «…» не найден" for a workbook) or is no
    // workbook; nothing is connected then.
    std::shared_ptr<ExcelWorkbook> AddWorkbook(const QString& templatePath);
    std::shared_ptr<ExcelWorkbook> ActiveWorkbook() const;
    int WorkbookCount() const { return int(workbooks_.size()); }

    // `Visible` := true saves every workbook not yet shown as a new file in
    // the reports folder and opens it for the operator; the shown workbooks
    // then belong to the operator and leave this object. Returns the files.
    // `Visible` := false only hides (nothing is shown anyway).
    QStringList SetVisible(bool visible);
    bool Visible() const { return visible_; }

    // Closes a workbook without saving it.
    void CloseWorkbook(const std::shared_ptr<ExcelWorkbook>& workbook);
    // Lets go of everything: workbooks not shown are discarded.
    void Disconnect();
    void Quit() { Disconnect(); }
    bool Connected() const { return connected_; }

private:
    std::vector<std::shared_ptr<ExcelWorkbook>> workbooks_;
    bool visible_ = false;
    bool connected_ = false;
};

// One worksheet of a workbook, connected and disconnected by the program.
class ExcelWorksheet {
public:
    // Lets go of the sheet it held, then works on this one (1-based).
    void ConnectTo(const std::shared_ptr<ExcelWorkbook>& workbook, int sheetIndex);
    void Disconnect();
    bool Connected() const;

    QString Name() const;
    ExcelRange Range(const QString& first, const QString& last) const;
    // The number of the last row of the used range, counted from row 1.
    int UsedRows() const;

private:
    std::shared_ptr<ExcelWorkbook> workbook() const;
    std::weak_ptr<ExcelWorkbook> workbook_;
    int index_ = 0;
};

} // namespace vesk
