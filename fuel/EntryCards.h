#pragma once
// What the fuel entry cards (deliveries, consumption, corrections, and the
// gas-meter reading card) share: the overview row they return to, the stock
// of an object over the main window's period, the date rule and the
// texts they send.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace vesk {
class Dataset;
namespace ui {
class LookupList;
}
} // namespace vesk

namespace fuelentry {

// The overview row a card was opened from, by object and fuel; -1 when
// there was none (the overview closed or empty, or a total row).
struct OverviewRowKey {
    int code = -1;
    int fuel = -1;
};
OverviewRowKey currentOverviewRow();
// Moves the reloaded overview back to that row (TSQL::ScrollConsumption).
void returnToOverviewRow(const OverviewRowKey& row);

// The stock figures of an object and fuel over the main window's period
// (usp_balance_af through spBalance_af, open only for the reading). Empty
// when the server returns no row (no object chosen, a delivery from outside).
struct StockFigures {
    double saldoN = 0, nach = 0, post = 0, perem = 0, saldoK = 0;
};
std::optional<StockFigures> readStock(const QVariant& storage, const QVariant& fuel);
// saldo_k as the cards show it ("" when there is none).
QString stockText(const std::optional<StockFigures>& stock);

// The date rule of the cards: the message "Дата не должна быть больше "
// with today's date in the short date format.
QString futureDateMessage();

// A date-time as the entry procedures take it: "dd/MM/yyyy HH:mm:ss".
QString entryDateTimeText(const QDateTime& value);
// A day as the correction takes it: "dd/mm/yyyy".
QString entryDateText(const QDateTime& value);

// The cards' controls: a lookup over a list of the data module (its key
// "code", the shown field named), and a caption of the given width and height.
vesk::ui::LookupList* lookup(const char* name, QWidget* card, vesk::Dataset& list, const QString& shown,
                             int dropDownRows = 30);
QLabel* label(const QString& text, QWidget* card, int x, int y, int width = 200, int height = 16);

// A lookup key as the operator context keeps it (Null: 0).
int keyInt(const QVariant& key);

// The quantity of a number edit as the entry procedures take it: the text
// with its decimal comma, "0" for an empty edit. A text that is no number
// (a lone ",") is none: the card says "Неверное количество" and sends nothing.
std::optional<QString> quantityParam(const QLineEdit* edit, QWidget* card);

// A lookup a save needs, with how the card's message names it: what to
// choose and the label it stands under ("объект-получатель («Куда»)").
struct RequiredChoice {
    vesk::ui::LookupList* lookup;
    QString name;
};
// Whether every lookup has a choice. When one has none the card says which
// to choose ("Выберите объект-получатель («Куда») и топливо («Вид топлива»).")
// and the focus goes to the first of them: nothing is sent and the card
// stays open with what was typed.
bool choicesMade(QWidget* card, std::initializer_list<RequiredChoice> required);

// The number a number edit or a stock text holds, read with the decimal
// comma; none for an empty text or one that is no number.
std::optional<double> numberOf(const QString& text);

// Leaving a number edit whose text is no number (empty, a lone "-", "," or
// "-,") puts "0" into it: the gas-meter forms read such a text as 0, and
// nothing the server cannot read is sent.
void zeroIfNoNumber(QLineEdit* edit);

} // namespace fuelentry
