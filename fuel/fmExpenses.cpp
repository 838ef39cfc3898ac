// "Расход", the single consumption entry card.

#include "fuel/fmExpenses.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "format/NumberFormat.h"
#include "fuel/EntryCards.h"
#include "fuel/TextRoom.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"

#include <QShowEvent>

// Starts as null, so the form has to be created and assigned here before an opener can be called
// through it.
TfmExpenses* fmExpenses = nullptr;

using vesk::forms::currentValue;
using vesk::forms::firstValue;
using vesk::forms::mainFrame;
using vesk::forms::reopen;
using vesk::forms::rerun;
using vesk::ui::LookupList;
using fuelentry::label;
using fuelentry::lookup;

namespace {

constexpr int kNaturalGas = 3; // the kind of fuel never compared with the stock

} // namespace

TfmExpenses::TfmExpenses(QWidget* parent) : FixedForm(parent, u"Расход"_qs, 544, 123)
{
    setObjectName(u"fmExpenses"_qs);
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    setFont(f);

    Label1 = label(u"Откуда"_qs, this, 8, 4, 200);
    City = place(lookup("City", this, SQL->spCity, u"city"_qs), 8, 20, 170, 23);
    Storage = place(lookup("Storage", this, SQL->spStorage, u"full_name"_qs), 182, 20, 354, 23);
    Label2 = label(u"Вид топлива"_qs, this, 8, 46, 200);
    fuel_type = place(lookup("fuel_type", this, SQL->spFuel_type_storage, u"name"_qs), 8, 62, 170, 23);
    fuel = place(lookup("fuel", this, SQL->spFuel_storage, u"name"_qs), 182, 62, 354, 23);
    Label3 = label(u"Дата"_qs, this, 8, 97, 30);
    data = place(new QDateTimeEdit, 40, 93, 100, 23);
    data->setObjectName(u"data"_qs);
    data->setDisplayFormat(u"dd.MM.yyyy"_qs);
    data->setCalendarPopup(true);
    // The picker edits the day only; the time of day it holds goes to the
    // server with it, and setting its day keeps that time.
    data->setDateTime(QDateTime(vesk::currentDate(), QTime(15, 0, 18)));
    LBalance = label(u"Остаток"_qs, this, 146, 97, 46);
    balance = place(new QLineEdit, 192, 93, 80, 23);
    balance->setObjectName(u"balance"_qs);
    balance->setReadOnly(true);
    balance->setStyleSheet(u"QLineEdit { background: #c0c0c0; }"_qs);
    LBalance->setBuddy(balance);
    LVolume = label(u"Кол-во"_qs, this, 278, 97, 40);
    volume = place(new QLineEdit, 318, 93, 80, 23);
    volume->setObjectName(u"volume"_qs);
    volume->setMaxLength(50);
    LVolume->setBuddy(volume);
    BOk = place(new QPushButton(u"Применить"_qs), 404, 92, 64, 25);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 472, 92, 64, 25);
    BCancel->setObjectName(u"BCancel"_qs);
    for (QPushButton* b : {BOk, BCancel})
        b->setAutoDefault(false);
    // The row of day, stock, quantity and buttons holds its texts whole:
    // the form widens by what the row grows, the object and fuel lists with it.
    const int wider = fuel::fitRow({{Label3, fuel::neededWidth(Label3)}, {data, 0},
                                    {LBalance, fuel::neededWidth(LBalance)}, {balance, 0},
                                    {LVolume, fuel::neededWidth(LVolume)}, {volume, 0},
                                    {BOk, fuel::neededWidth(BOk)}, {BCancel, fuel::neededWidth(BCancel)}});
    if (wider > 0) {
        setFixedSize(width() + wider, height());
        for (QWidget* w : {static_cast<QWidget*>(Storage), static_cast<QWidget*>(fuel)})
            w->resize(w->width() + wider, w->height());
    }

    vesk::numberEdit(volume, vesk::SignRule::None, 3);
    vesk::placeholder(volume, u"0"_qs);
    vesk::nextOnEnter(this, {City, Storage, fuel_type, fuel, data, volume, balance});
    QWidget* order[] = {Storage, fuel_type, fuel, data, volume, BOk, BCancel, balance, City};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(City, &LookupList::click, this, &TfmExpenses::CityClick);
    connect(Storage, &LookupList::click, this, &TfmExpenses::StorageClick);
    connect(fuel_type, &LookupList::click, this, &TfmExpenses::fuel_typeClick);
    connect(fuel, &LookupList::click, this, &TfmExpenses::fuelClick);
    connect(volume, &QLineEdit::textChanged, this, &TfmExpenses::volumeChange);
    connect(BOk, &QPushButton::clicked, this, &TfmExpenses::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TfmExpenses::BCancelClick);
}

// ---- Openers -------------------------------------------------------------------------

void TfmExpenses::fillFixed(const QVariant& city, const QVariant& storage, const QVariant& type,
                            const QVariant& fuelCode)
{
    // The order below is fixed: each list is opened with the key held by the lookup filled just
    // before it, city, then object, then fuel type, then fuel. Setting a key later than its
    // dependent list would open that list for the previous card's choice.
    const QVariant org = mainFrame().branchKey();
    reopen(SQL->spCity, {{u"@org", org}});
    City->setKeyValue(city);
    reopen(SQL->spStorage, {{u"@org", org}, {u"@city", City->heldKey()}});
    Storage->setKeyValue(storage);
    reopen(SQL->spFuel_type_storage,
           {{u"@storage", Storage->heldKey()}, {u"@storage_in", Storage->heldKey()}, {u"@vid", 0}, {u"@type", 0}});
    fuel_type->setKeyValue(type);
    reopen(SQL->spFuel_storage, {{u"@storage", Storage->heldKey()},
                                 {u"@storage_in", Storage->heldKey()},
                                 {u"@vid", 1},
                                 {u"@type", fuel_type->heldKey()}});
    fuel->setKeyValue(fuelCode);
    // Disabled only while the card is up; FormClose enables them again, because the same form
    // object serves the next opener.
    for (QWidget* w : std::initializer_list<QWidget*>{City, Storage, fuel_type, fuel})
        w->setEnabled(false);
}

void TfmExpenses::BExpAddClick()
{
    if (!mainFrame().CheckOrg())
        return;
    const vesk::Dataset& row = SQL->spConsumption;
    if (currentValue(row, u"code").isNull())
        return;
    fillFixed(currentValue(row, u"code_city"), currentValue(row, u"code"), currentValue(row, u"type"),
              currentValue(row, u"code_fuel"));
    editedQuantity_ = 0;
    setVolumeQuietly(u"0"_qs);
    RefBalance();
    data->setDate(vesk::currentDate()); // keeps the time of day the picker holds
    showAndReturn();
}

// Works on two rows: the overview must have a current object, and the entry list below it a
// current entry. The card is then filled from the entry alone, not from the overview row.
void TfmExpenses::BExpEdClick()
{
    if (!mainFrame().CheckOrg())
        return;
    if (currentValue(SQL->spConsumption, u"code").isNull())
        return;
    const vesk::Dataset& entry = SQL->spExpense;
    if (currentValue(entry, u"code_city").isNull()) {
        vesk::ui::showMessage(u"Сперва необходимо добавить расход."_qs, mainFrame().frameWidget());
        return;
    }
    fillFixed(currentValue(entry, u"code_city"), currentValue(entry, u"code_storage"),
              currentValue(entry, u"code_fuel_type"), currentValue(entry, u"code_fuel"));
    const QVariant quantity = currentValue(entry, u"value");
    // A null quantity counts as 0 for the limit but leaves the field empty, whereas a stored 0 is
    // shown as a number.
    editedQuantity_ = quantity.isNull() ? 0 : quantity.toDouble();
    // Set quietly because the balance field still holds the stock of the previously shown object
    // at this point; an ordinary setText would compare the two.
    setVolumeQuietly(quantity.isNull() ? QString() : vesk::floatToStr(editedQuantity_));
    RefBalance();
    data->setDateTime(currentValue(entry, u"data").toDateTime());
    // There is no separate mode flag: editing() is true exactly while this picker is disabled.
    // Enabling it while the card is open would turn the save into an insert.
    data->setEnabled(false); // the edit mode: @vid "u"
    showAndReturn();
}

void TfmExpenses::showAndReturn()
{
    // The row key is remembered before the dialog opens, since a successful save reloads the
    // overview and can move its current row. The lookup lists are closed only after the dialog has
    // ended, as the lookups show their contents until then.
    const fuelentry::OverviewRowKey row = fuelentry::currentOverviewRow();
    vesk::ui::showModal(*this);
    for (vesk::StoredProc* list : {&SQL->spFuel_storage, &SQL->spFuel_type_storage, &SQL->spCity, &SQL->spStorage})
        list->close();
    fuelentry::returnToOverviewRow(row);
}

// ---- Cascades (the openers disable the lookups, so the operator cannot start them) ----

void TfmExpenses::CityClick()
{
    // The cascade runs downwards: each handler refills the next list, selects its first value and
    // calls the next handler itself. A change of city therefore refills objects, fuel types and
    // fuels, and reads the stock once, at the end in fuelClick.
    reopen(SQL->spStorage, {{u"@org", mainFrame().branchKey()}, {u"@city", City->heldKey()}});
    Storage->setKeyValue(firstValue(SQL->spStorage));
    StorageClick();
}

void TfmExpenses::StorageClick()
{
    rerun(SQL->spFuel_type_storage, {{u"@storage", Storage->heldKey()}, {u"@storage_in", Storage->heldKey()}});
    fuel_type->setKeyValue(firstValue(SQL->spFuel_type_storage));
    fuel_typeClick();
}

void TfmExpenses::fuel_typeClick()
{
    rerun(SQL->spFuel_storage,
          {{u"@storage", Storage->heldKey()}, {u"@storage_in", Storage->heldKey()}, {u"@type", fuel_type->heldKey()}});
    fuel->setKeyValue(firstValue(SQL->spFuel_storage));
    fuelClick();
}

void TfmExpenses::fuelClick() { RefBalance(); }

void TfmExpenses::RefBalance()
{
    balance->setText(fuelentry::stockText(fuelentry::readStock(Storage->heldKey(), fuel->heldKey())));
}

// ---- The stock check while typing -------------------------------------------------------

void TfmExpenses::setVolumeQuietly(const QString& text)
{
    // The flag only needs to cover the setText call, because textChanged is delivered to
    // volumeChange before setText returns.
    fillingVolume_ = true;
    volume->setText(text);
    fillingVolume_ = false;
}

void TfmExpenses::volumeChange()
{
    // An empty quantity or an empty balance leaves nothing to compare, so the operator can clear
    // the field and retype without a message.
    if (fillingVolume_ || volume->text().isEmpty() || balance->text().isEmpty())
        return;
    if (fuelentry::keyInt(fuel_type->heldKey()) == kNaturalGas)
        return;
    const std::optional<double> typed = fuelentry::numberOf(volume->text());
    const std::optional<double> stock = fuelentry::numberOf(balance->text());
    // Text that does not yet give a number is left alone while typing; BOkClick asks quantityParam
    // for the value again at save.
    if (!typed || !stock)
        return;
    // With a stock of 40 and an edited entry of 10 the limit is 50: 45 is accepted, 55 is cut back
    // to 50. For a new entry the added amount is 0, so the limit is the stock of 40.
    const double limit = *stock + editedQuantity_; // an edited entry is already taken out
    if (*typed <= limit)
        return;
    vesk::ui::showMessage(u"Кол-во не может превышать остаток!"_qs, this);
    // This setText calls volumeChange again. For a new entry the balance text is copied as it
    // stands, so the second pass finds the quantity equal to the stock and returns. For an edited
    // entry a negative limit is shown as 0: stock -30 with an entry of 10 gives -20, hence 0.
    volume->setText(editedQuantity_ == 0 ? balance->text() : vesk::floatToStr(std::max(limit, 0.0)));
}

// ---- Showing and closing ----------------------------------------------------------------

void TfmExpenses::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    FormShow();
}

void TfmExpenses::FormShow()
{
    // The prefilled quantity is selected, so the first key typed replaces it.
    volume->setFocus();
    volume->selectAll();
}

void TfmExpenses::BCancelClick() { reject(); }

void TfmExpenses::FormClose()
{
    // Enabling the date picker also ends the edit mode. BExpAddClick relies on this, as it does
    // not enable the picker itself.
    for (QWidget* w : std::initializer_list<QWidget*>{City, Storage, fuel_type, fuel, data})
        w->setEnabled(true);
}

void TfmExpenses::done(int result)
{
    // accept() and reject() both end in done(), so the controls are restored however the card is
    // closed.
    FormClose();
    FixedForm::done(result);
}

// ---- Save ---------------------------------------------------------------------------

void TfmExpenses::BOkClick()
{
    if (data->date() > vesk::currentDate()) {
        vesk::ui::showMessage(fuelentry::futureDateMessage(), this);
        data->setFocus();
        return;
    }
    if (!fuelentry::choicesMade(this, {{Storage, u"объект («Откуда»)"_qs},
                                       {fuel, u"топливо («Вид топлива»)"_qs}}))
        return;
    const std::optional<QString> quantity = fuelentry::quantityParam(volume, this);
    if (!quantity)
        return;
    const int rv = vesk::forms::execWrite(SQL->spInsert_Expense,
                                          {{u"@storage", Storage->keyValue()},
                                           {u"@fuel", fuel->keyValue()},
                                           {u"@data", fuelentry::entryDateTimeText(data->dateTime())},
                                           {u"@value", *quantity},
                                           {u"@vid", QString(QChar(editing() ? vidUpdate : vidInsert))},
                                           {u"@user", OperatorContext.UserCode}});
    if (vesk::forms::refused(rv)) {
        // The overview is not reloaded; the card stays open with the quantity.
        vesk::ui::showMessage(editing() ? u"Сервер не принял расход: данные не сохранены."_qs
                                        : u"На этот день уже занесены данные."_qs,
                              this);
        return;
    }
    mainFrame().RefConsumption();
    accept();
}
