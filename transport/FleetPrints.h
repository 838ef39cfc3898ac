#pragma once
// The fleet's printed forms, each a numbered table of the rows its
// procedure returns on a workbook made from its template:
//
//   TS_6Click  "Статистика транспорта"       stat.xltx  usp_otchet_stat      (early-bound writer)
//   TS_7Click  "Список транспортных средств"  ts.xltx    usp_otchet_ts
//   "Печать" of the norms                     gsm.xltx   usp_otchet_tGsmPlan
//
// A result with more fields than its form has columns is an error before
// any workbook is made (nothing is dropped silently); a result without rows
// gives the form with its headings and the message "Нет данных для печати.".
// The report's dataset is closed however the report ends, and a report that
// fails leaves no workbook behind.

#include <QVariant>

class QWidget;

namespace vesk::transport {

// The enterprise's name as the titles write it, between double quotes.
inline constexpr char16_t kEnterprise[] = u"Tavrel";

// "Статистика транспорта" for the main window's branch and period (every
// branch at the head office, branch key 0).
void printStatistics(QWidget* parent);
// "Список транспортных средств" of the main window's branch; the branch
// guard first.
void printVehicleList(QWidget* parent);
// The norms of a branch in a season (its year for the title when there
// are no norms).
void printNorms(const QVariant& season, int seasonYear, const QVariant& branch, QWidget* parent);

} // namespace vesk::transport
