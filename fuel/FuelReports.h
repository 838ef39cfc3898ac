#pragma once
// The fuel reports of the "Отчеты" menus, each written through the report
// frame (fuel/ReportFrame.h) into its template and opened. Each returns the
// saved workbook (empty when a guard stopped it). docs/REPORTS.md.

#include <QString>

namespace fuelreports {

QString Fuel_7Click();  // "Оперативная информация", oper.xltx
QString Fuel_8Click();  // "Отчет о расходе котельного топлива", otchet.xltx
QString Fuel_9Click();  // "Отчет о показаниях счетчиков газовых котельных", counters.xltx
QString Fuel_10Click(); // "Акт на списание", akt.xltx
QString Fuel_11Click(); // "Форма №4 запасы (срочная)", forma4.xltx
QString Fuel_12Click(); // "Реестр корректировок", reestr_corr.xltx
QString Fuel_29Click(); // "Отчет о работе программ", otch.xltx

} // namespace fuelreports
