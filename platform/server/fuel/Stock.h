#pragma once
// The stock arithmetic of an object and fuel over a period, written once for
// every procedure that shows stock: the overview (usp_consumption), the
// entry cards' balance (usp_balance_af) and the batch consumption's staging
// rows (usp_open_expense).
//
// A statement selects StockPeriod::columns() from rows `p` that carry
// `p.storage` and `p.fuel` (one row per object and fuel), followed by
// join() after `p` and groupBy() at the end of its FROM and WHERE, with
// bind() binding the period; readStock() turns the eight columns into the
// figures:
//
//   saldo_n = movements in - movements out - consumption + corrections before
//             :ds (consumption corrections negative), + opening-stock
//             corrections of the period
//   nach    = deliveries of the period + delivery corrections
//   perem   = transfers in - transfers out + transfer corrections
//   post    = consumption of the period + consumption corrections
//   saldo_k = saldo_n + nach + perem - post
//
// The monthly snapshots (stock_month, kept by the triggers of
// fuel/0160_stock_snapshots.sql, 0170_stock_month_sums.sql and
// 0180_stock_running_sums.sql) hold each month's closing stock, its own
// sums of deliveries, transfers in and out, consumption and corrections by
// kind, and the running sums of those up to the month. The stock before :ds
// is the closing stock of the latest month before :ds's month plus that
// month's entries before :ds (the head). The period's sums are those of the
// months from :ds's to :dpo's (within one month its row's own sums; over
// several, the running sums of :dpo's month less those of the month before
// :ds's), less the head and less the entries of :dpo's month after :dpo
// (the tail). A head or a tail without any entry at all (one look at the
// entries' day index when the period is set up) is not read per row; so a
// period of whole months, or from a month's first day to today, reads one
// snapshot row per row (two over several months), however many months lie
// before or within it, and no entries. When the tail has entries and the
// period lies within one month, the period's entries are summed instead
// (fewer than the month's).
//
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

// The stock arithmetic of one period, shaped for it (which edges need
// reading) from the entries there are when it is made.
class StockPeriod {
public:
    StockPeriod(ProcedureContext& c, const QDateTime& ds, const QDateTime& dpo);

    // Eight columns (the stock before the period, its deliveries, transfers,
    // consumption and corrections of each kind), to be read by readStock
    // from their first.
    const QString& columns() const { return columns_; }
    const QString& join() const { return join_; }
    const QString& groupBy() const { return groupBy_; }
    // Binds :ds, :dpo and the period's other parameters the statement has.
    void bind(Statement& st) const;
    // Two columns: the day and quantity of the latest consumption up to
    // :dpo, from the latest snapshot up to :dpo's month when the period lets
    // it be (nothing after :dpo in that month) and it has one.
    QString lastConsumption() const;
    // One column, for the procedures that need the closing stock alone: the
    // stock after every entry up to :dpo (saldo_k), the latest snapshot up
    // to :dpo's month less that month's entries after :dpo. Needs neither
    // join() nor groupBy().
    QString closing() const;

private:
    QDateTime ds_, dpo_;
    QString columns_, join_, groupBy_;
    bool monthLast_ = false;
    QString lastData_, lastValue_; // the latest consumption of the snapshot row that has it
    bool tail_ = false;
};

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
