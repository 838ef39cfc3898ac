#pragma once
// TExcelWriter: how every report and printed form fills a workbook made from
// its template and hands it to the operator.
//
// Two forms, one class:
// - the late-bound writer, `TExcelWriter writer;` — a workbook of its own
//   per report: Open, the writes (each naming its 1-based sheet), Show;
// - the early-bound writer, `TExcelWriter writer(SQL.MyExcel, SQL.MySheets);`
//   — the data module's pair: OpenTemplate, SelectSheet, the writes on the
//   selected sheet, ShowAndRelease (or GetValue/UsedRows and CloseAndQuit
//   when reading a workbook).
//
// A writer that is destroyed before Show / ShowAndRelease / CloseAndQuit
// (a report that failed midway) discards its workbook and, in the early-bound
// form, disconnects MySheets and MyExcel: no file is written and the next
// report starts clean.

#include "excel/ExcelApplication.h"

#include <QString>
#include <QVariant>
#include <array>
#include <memory>

namespace vesk {

// The values of one result row, written into a sheet row in one assignment.
// Positions never filled are null and clear their cells.
using TRowBuffer = std::array<QVariant, 101>;

enum class TAlignment { Horizontal, Vertical };

class TExcelWriter {
public:
    TExcelWriter();
    TExcelWriter(ExcelApplication& myExcel, ExcelWorksheet& mySheets);
    ~TExcelWriter();
    TExcelWriter(const TExcelWriter&) = delete;
    TExcelWriter& operator=(const TExcelWriter&) = delete;

    // ---- late-bound form: sheet is 1-based, cells are A1 names ----
    // The template's name as the reports give it ("\oper.xlt"), found in the
    // templates folder.
    void Open(const QString& templateName);
    void SetValue(int sheet, const QString& first, const QString& last, const QVariant& value);
    void SetRow(int sheet, const QString& first, const QString& last, const TRowBuffer& buffer);
    void Merge(int sheet, const QString& first, const QString& last);
    void SetBold(int sheet, const QString& first, const QString& last);
    // Centres the range horizontally or vertically (the only alignment the
    // reports set).
    void SetAlignment(int sheet, const QString& first, const QString& last, TAlignment which);
    void SetNumberFormat(int sheet, const QString& first, const QString& last, const QString& format);
    void SetFormula(int sheet, const QString& first, const QString& last, const QString& formula);
    void SetGrid(int sheet, const QString& first, const QString& last);
    void SetEdgeWeight(int sheet, const QString& first, const QString& last, int edge, int weight);
    void SetFill(int sheet, const QString& first, const QString& last, int colorIndex);
    // Saves the workbook as a new file in the reports folder and opens it;
    // returns the file. The writer is done with it afterwards.
    QString Show();

    // ---- early-bound form, on MyExcel and MySheets ----
    void OpenTemplate(const QString& path);
    void SelectSheet(int index);
    int SheetCount() const;
    QString SheetName(int index) const;
    void SetValue(const QString& first, const QString& last, const QVariant& value);
    void SetGrid(const QString& first, const QString& last);
    void SetRow(const QString& first, const QString& last, const TRowBuffer& buffer);
    // The upper-left cell's value: null, double, QString, bool or QDateTime.
    QVariant GetValue(const QString& first, const QString& last) const;
    // The value of every cell of first..last, row by row, each as GetValue
    // gives it for that one cell (at most 100000 cells).
    std::vector<QVariant> GetValues(const QString& first, const QString& last) const;
    // The last row of the selected sheet's used range, counted from row 1.
    int UsedRows() const;
    QString ShowAndRelease();
    // Closes the workbook unsaved and releases MyExcel and MySheets.
    void CloseAndQuit(const QString& path = {});

private:
    ExcelRange range(int sheet, const QString& first, const QString& last) const;
    ExcelRange selected(const QString& first, const QString& last) const;
    std::shared_ptr<ExcelWorkbook> workbook() const;
    void requireEarlyBound() const;

    std::unique_ptr<ExcelApplication> ownApplication_;
    std::unique_ptr<ExcelWorksheet> ownSheets_;
    ExcelApplication* application_;
    ExcelWorksheet* sheets_;
    bool earlyBound_;
    std::shared_ptr<ExcelWorkbook> workbook_;
};

} // namespace vesk
