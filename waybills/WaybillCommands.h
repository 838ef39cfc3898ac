#pragma once
// The main window's waybill commands on the transport page: "Добавить",
// "Редактировать" (and the double-click on the waybill grid) and "Удалить"
// for the current vehicle of the vehicle grid and the current waybill of
// the waybill grid, through the one waybill card fmTRoute; and the steps of
// theirs that the waybill journal (fmTRoutes) takes with its own branch.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class QWidget;

namespace vesk {
class Dataset;
}

namespace vesk::waybills {

void BRouteAddClick();
void BRouteEditClick();
void BRouteDelClick();

// Who fills and writes the card.
struct CardCaller {
    QVariant branch;           // @org of the card's lists, @code_org of the write
    // The journal handles neither the second fuel, nor the day's mileage and
    // the total distance, nor the watermark: its write sends `kept` for them
    // (an edit: the row's stored values) or leaves them to the server (an add).
    bool journal = false;
    std::vector<std::pair<QString, QVariant>> kept;
};

// The fields of a waybill the journal does not handle; each is written as
// "@" and its name.
const std::vector<QString>& journalKeptFields();
// The row's values of those fields, as `CardCaller::kept` takes them.
std::vector<std::pair<QString, QVariant>> keptValues(const Dataset& row);

// The card's new-waybill steps that do not depend on the vehicle: the
// trailer part cleared, each task on the first route and cargo of its list,
// the hours at 0.
void clearTrailer();
void openTasksForNew(const QVariant& branch);
void zeroHours();
// The previous waybill's closing stock and reading of fuel 1 as the opening
// ones of a new waybill (0 where the list gives none), from spCheck_prob.
void carryOverFirstFuel();

// Fills the card from a waybill row for its edit, with the lists it needs
// opened for the caller's branch; the journal's card leaves the fields it
// does not handle as they are.
void fillForEdit(const Dataset& row, const CardCaller& caller);

// Shows the card; "Применить" writes it as an insert (code 0, "i") or an
// update (its code, "u") and, on the server's refusal, shows `refusedText`
// and keeps the card open. The card's result.
int showCard(const QString& caption, int code, const QString& vid, const QString& refusedText,
             const CardCaller& caller);

// The lists the card opened, closed when it is done.
void closeCardLists();
struct CardListsClosed {
    ~CardListsClosed() { closeCardLists(); }
};

// The delete's question about the row: "Вы действительно хотите удалить
// путевой лист транспорта: <model> за <date>?"; true on Yes.
bool deleteConfirmed(const Dataset& row, QWidget* parent);
// The delete of the row's waybill; the journal also sends `kept`. The
// server's result: refused (-1) when the waybill is gone.
int deleteWaybill(int code, const CardCaller& caller);

} // namespace vesk::waybills
