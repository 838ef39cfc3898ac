#pragma once
// The frame every fuel report shares: the loading panel, the report kind
// (OtchCode), the period copied into the filter dialog's dat1 and dat2, the
// signatories read afresh from the settings row, the report's dataset, and
// the end: the workbook saved and opened, the datasets closed, the panel
// hidden. A report that fails midway (a template missing, a server error, a
// row the form cannot hold) leaves no panel up, no dataset open and no file
// behind, and the operator is told which report failed and why.

#include "SQL1.h"
#include "excel/ExcelWriter.h"
#include "forms/FormHelpers.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace fuelreports {

struct FrameOptions {
    int otchCode = 0;         // the report kind; 0 leaves OtchCode as it is
    bool panel = true;        // the loading panel while the report runs
    bool copyPeriod = false;  // the main window's period into dat1 and dat2
    bool signatories = false; // the settings row (dir, inj, buh, eko, isp, tel)
};

class ReportFrame {
public:
    explicit ReportFrame(FrameOptions options);
    // Closes every dataset the report opened and hides the panel, whether the
    // report ended or failed.
    ~ReportFrame();
    ReportFrame(const ReportFrame&) = delete;
    ReportFrame& operator=(const ReportFrame&) = delete;

    // The report's dataset: parameters refreshed, set in the order given, opened.
    vesk::StoredProc& open(vesk::StoredProc& list, vesk::forms::ParamValues params);
    // A field of the settings row, as text ("" for none).
    QString signatory(const char* field) const;
    // Saves and opens the workbook; returns the file.
    QString show(vesk::TExcelWriter& writer);

    // The period of the headings (dat1 and dat2 once copied).
    QDate dat1, dat2;

private:
    FrameOptions options_;
    std::vector<vesk::Dataset*> opened_;
};

// Runs a report's body; an error is passed on naming the report
// ("Отчёт «…» не сформирован: …").
QString runReport(const QString& title, const std::function<QString()>& body);

// Sheet columns by number: 1 "A", 27 "AA".
QString column(int n);
QString cell(int columnNumber, int row);
QString cell(const char* columnName, int row);

} // namespace fuelreports
