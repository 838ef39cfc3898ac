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
// A movement whose source is empty, the destination itself or a warehouse
// is a delivery for its destination; any other is a transfer. For the
// source every movement out is a transfer out. Figures are rounded to three
// decimals.

#include "server/Sqlite.h"

#include <QString>

namespace vesk::server::fuel {

struct Stock {
    double saldoN = 0, nach = 0, perem = 0, post = 0, saldoK = 0;
};

// Five columns, to be read by readStock from their first.
const QString& stockColumns();

Stock readStock(const Statement& st, int firstColumn);

double round3(double v);

} // namespace vesk::server::fuel
