#include "fuel/EntryCards.h"

#include "SQL1.h"
#include "format/Clock.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"
#include "ui/Dialogs.h"
#include "ui/LookupList.h"

#include <QLabel>
#include <QLineEdit>

namespace fuelentry {

vesk::ui::LookupList* lookup(const char* name, QWidget* card, vesk::Dataset& list, const QString& shown,
                             int dropDownRows)
{
    auto* box = new vesk::ui::LookupList(card);
    box->setObjectName(QString::fromLatin1(name));
    box->setDropDownCount(dropDownRows);
    box->setListSource(&SQL->source(list), u"code"_qs, shown);
    return box;
}

QLabel* label(const QString& text, QWidget* card, int x, int y, int width, int height)
{
    auto* l = new QLabel(text, card);
    l->setGeometry(x, y, width, height);
    return l;
}

using vesk::forms::currentValue;

OverviewRowKey currentOverviewRow()
{
    const QVariant code = currentValue(SQL->spConsumption, u"code");
    const QVariant fuel = currentValue(SQL->spConsumption, u"code_fuel");
    // Without an object the fuel is dropped as well and both keys stay -1; an object with a null
    // fuel keeps its code and gets fuel -1.
    if (code.isNull())
        return {};
    return {code.toInt(), fuel.isNull() ? -1 : fuel.toInt()};
}

void returnToOverviewRow(const OverviewRowKey& row) { SQL->ScrollConsumption(row.code, row.fuel); }

std::optional<StockFigures> readStock(const QVariant& storage, const QVariant& fuel)
{
    vesk::forms::MainFrame& main = vesk::forms::mainFrame();
    vesk::StoredProc& balance = SQL->spBalance_af;
    vesk::forms::reopen(balance, {{u"@data_s", main.periodStartText()},
                                  {u"@data_po", main.periodEndText()},
                                  {u"@org", main.branchKey()},
                                  {u"@storage", storage},
                                  {u"@fuel", fuel}});
    // Filled before the close below, while the result is still open. No row leaves it empty, which
    // callers can tell from a stock of zero.
    std::optional<StockFigures> out;
    if (!balance.isEmpty())
        out = StockFigures{balance.fieldByName(u"saldo_n").asFloat(), balance.fieldByName(u"nach").asFloat(),
                           balance.fieldByName(u"post").asFloat(), balance.fieldByName(u"perem").asFloat(),
                           balance.fieldByName(u"saldo_k").asFloat()};
    balance.close();
    return out;
}

QString stockText(const std::optional<StockFigures>& stock)
{
    return stock ? vesk::floatToStr(stock->saldoK) : QString();
}

QString futureDateMessage()
{
    return u"Дата не должна быть больше "_qs + vesk::dateToStr(vesk::currentDate());
}

// In this format nn stands for minutes, since mm is already the month.
QString entryDateTimeText(const QDateTime& value) { return vesk::formatDateTime(u"dd/mm/yyyy hh:nn:ss", value); }

QString entryDateText(const QDateTime& value) { return vesk::formatDateTime(u"dd/mm/yyyy", value); }

// Null and a real key of 0 come out the same.
int keyInt(const QVariant& key) { return key.isNull() ? 0 : key.toInt(); }

std::optional<double> numberOf(const QString& text) { return vesk::parseFloat(text.trimmed()); }

void zeroIfNoNumber(QLineEdit* edit)
{
    if (!numberOf(edit->text()))
        edit->setText(u"0"_qs);
}

std::optional<QString> quantityParam(const QLineEdit* edit, QWidget* card)
{
    const QString text = edit->text().trimmed();
    // Empty is tested before parsing, since an empty text is no number either. An empty edit gives
    // 0, 12,5 comes back as typed, and a lone comma shows the message and gives nothing.
    if (text.isEmpty())
        return u"0"_qs;
    if (!numberOf(text)) {
        vesk::ui::showMessage(u"Неверное количество: «%1»"_qs.arg(text), card);
        return std::nullopt;
    }
    return text;
}

bool choicesMade(QWidget* card, std::initializer_list<RequiredChoice> required)
{
    QStringList missing;
    vesk::ui::LookupList* first = nullptr;
    for (const RequiredChoice& r : required)
        if (r.lookup->keyValue().isNull()) {
            missing << r.name;
            if (!first)
                first = r.lookup;
        }
    if (missing.isEmpty())
        return true;
    const QString last = missing.takeLast();
    const QString named = missing.isEmpty() ? last : missing.join(u", "_qs) + u" и "_qs + last;
    vesk::ui::showMessage(u"Выберите %1."_qs.arg(named), card);
    if (first->isEnabled())
        first->setFocus();
    return false;
}

} // namespace fuelentry
