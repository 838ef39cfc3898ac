#pragma once
// The fuel reports of the "Отчеты" menus, each written through the report
// frame (fuel/ReportFrame.h) into its template and opened. Each returns the
// saved workbook (empty when a guard stopped it). docs/REPORTS.md.

#include <QDate>
#include <QString>
#include <QVariant>

namespace fuelreports {

QString Fuel_7Click();  // "Оперативная информация", oper.xltx
QString Fuel_8Click();  // "Отчет о расходе котельного топлива", otchet.xltx
QString Fuel_9Click();  // "Отчет о показаниях счетчиков газовых котельных", counters.xltx
QString Fuel_10Click(); // "Акт на списание", akt.xltx
QString Fuel_11Click(); // "Форма №4 запасы (срочная)", forma4.xltx
QString Fuel_12Click(); // "Реестр корректировок", reestr_corr.xltx
QString Fuel_29Click(); // "Отчет о работе программ", otch.xltx

// The gas-meter readings report of a branch and period on counters.xltx:
// Fuel_9Click for the main window's branch and period, the batch form's
// list for its own, without the loading panel. The branch is not checked
// here; the callers stop at key 0.
struct CountersPrint {
    QVariant org;
    QString branchName; // E6
    QDate from, to;     // the period; the headings C7 and D7
    bool panel = true;  // the main window's loading panel while it runs
};
QString printCounters(const CountersPrint& print);

} // namespace fuelreports
