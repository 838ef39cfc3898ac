#pragma once
// The stock arithmetic of an object and fuel over a period, written once for
// every procedure that shows stock: the overview (usp_consumption), the
// entry cards' balance (usp_balance_af) and the batch consumption's staging
// rows (usp_open_expense).
//
// A statement selects stockColumns() from rows `p` that carry `p.storage` and
// `p.fuel`, with the period bound as :ds and :dpo (inclusive); readStock()
// turns the five columns into the figures:
//
//   saldo_n = movements in - movements out - consumption + corrections before
//             :ds (consumption corrections negative), + opening-stock
//             corrections of the period
//   nach    = deliveries of the period + delivery corrections
//   perem   = transfers in - transfers out + transfer corrections
//   post    = consumption of the period + consumption corrections
//   saldo_k = saldo_n + nach + perem - post
//
// The stock before :ds is read from the monthly snapshots (stock_month, kept
// by the triggers of fuel/0160_stock_snapshots.sql): the closing stock of
// the latest month before :ds's month, plus that month's entries before
// :ds. So a row reads one snapshot and the entries from the start of :ds's
// month to :dpo, whatever the years behind it.
//
// A movement whose source is empty, the destination itself or a warehouse
// is a delivery for its destination; any other is a transfer. For the
// source every movement out is a transfer out. Figures are rounded to three
// decimals.

#include "server/Procedure.h"
#include "server/Sqlite.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace vesk::server::fuel {

struct Stock {
    double saldoN = 0, nach = 0, perem = 0, post = 0, saldoK = 0;
};

// Five columns, to be read by readStock from their first.
const QString& stockColumns();

Stock readStock(const Statement& st, int firstColumn);

double round3(double v);

// One row of the overview (usp_consumption): an object and fuel, or a total
// of a settlement or a branch per kind of fuel (`total`, no code).
struct OverviewRow {
    qint64 code = 0, codeFuel = 0, codeOrg = 0, codeCity = 0, type = 0;
    QString tip, region, city, name, fuel;
    std::optional<QDateTime> data;
    double saldoN = 0, planMes = 0, planDay = 0, nach = 0, perem = 0, post = 0, saldoK = 0, zone = 0;
    std::optional<double> postMes, den, ost;
    bool total = false;
};

// The overview's rows for a branch (0: every branch) and period: the object
// rows in each branch's order, each settlement's totals after its rows and
// each branch's totals after its settlements. Every report that prints
// stock takes its figures from here, so it agrees with the overview.
std::vector<OverviewRow> overviewRows(ProcedureContext& c, qint64 org, const QDateTime& ds, const QDateTime& dpo);

} // namespace vesk::server::fuel
