/*
 * Brackets a report's run: construction shows the loading panel if asked, takes the period from
 * the main window and can open the signatory list, and destruction closes what was opened and
 * hides the panel. Lists opened through the frame are remembered for that closing. The body runs
 * inside runReport, which puts the report's title on a failure.
 */
#include "fuel/ReportFrame.h"

#include "OperatorContext.h"
#include "forms/MainFrame.h"
#include "fuel/fmFilter.h"

#include "format/Errors.h"

namespace fuelreports {

ReportFrame::ReportFrame(FrameOptions options) : options_(options)
{
    vesk::forms::MainFrame& frame = vesk::forms::mainFrame();
    if (options_.panel)
        frame.ShowLoading();
    if (options_.otchCode != 0)
        OperatorContext.OtchCode = options_.otchCode;
    dat1 = frame.periodStart();
    dat2 = frame.periodEnd();
    if (options_.copyPeriod && fmFilter) {
        fmFilter->dat1->setDate(dat1);
        fmFilter->dat2->setDate(dat2);
        // Read back, so the report runs on the dates the filter's editors actually hold.
        dat1 = fmFilter->dat1->date();
        dat2 = fmFilter->dat2->date();
    }
    if (options_.signatories) {
        // Read afresh by every report: the settings may have changed since the last one.
        opened_.push_back(&SQL->spIspolnitel);
        vesk::forms::reopen(SQL->spIspolnitel, {});
    }
}

ReportFrame::~ReportFrame()
{
    for (vesk::Dataset* d : opened_)
        d->close();
    if (options_.panel && vesk::forms::hasMainFrame())
        vesk::forms::mainFrame().HideLoading();
}

vesk::StoredProc& ReportFrame::open(vesk::StoredProc& list, vesk::forms::ParamValues params)
{
    // Remembered before the call, so the destructor closes the list even if reopening throws.
    opened_.push_back(&list);
    vesk::forms::reopen(list, params);
    list.first();
    return list;
}

QString ReportFrame::signatory(const char* field) const
{
    return vesk::forms::currentValue(SQL->spIspolnitel, QString::fromLatin1(field)).toString();
}

QString ReportFrame::show(vesk::TExcelWriter& writer) { return writer.Show(); }

QString runReport(const QString& title, const std::function<QString()>& body)
{
    try {
        return body();
    } catch (const vesk::Error& e) {
        // One arg call fills both places, so a "%2" inside the title stays plain text.
        throw vesk::Error(u"Отчёт «%1» не сформирован: %2"_qs.arg(title, e.message()));
    } catch (const std::exception& e) {
        throw vesk::Error(u"Отчёт «%1» не сформирован: %2"_qs.arg(title, QString::fromLocal8Bit(e.what())));
    }
}

// Letters count from 1 with no zero digit, hence n - 1: 26 gives "Z", 28 gives "B" then "A", so
// "AB". Zero or less gives an empty string.
QString column(int n)
{
    QString out;
    for (; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

QString cell(int columnNumber, int row) { return column(columnNumber) + QString::number(row); }

QString cell(const char* columnName, int row) { return QString::fromLatin1(columnName) + QString::number(row); }

} // namespace fuelreports
