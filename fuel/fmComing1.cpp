// "Приход", the delivery card. Read it top to bottom as the steps of an
// entry card: the controls with the system's names, the openers (branch
// check, lookups, remembered choices, the current row), the cascades of the
// lookups, the clamp while typing, the save through the write procedure with
// its result read, and the return to the overview row. Its registry line
// and commands are in FuelForms.cpp; tests/fuel/test_coming.cpp drives it.

#include "fuel/fmComing1.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "format/NumberFormat.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"

#include <QShowEvent>

TfmComing* fmComing = nullptr;

using fuelentry::keyInt;
using vesk::forms::currentValue;
using vesk::forms::firstValue;
using vesk::forms::mainFrame;
using vesk::forms::reopen;
using vesk::forms::rerun;
using vesk::ui::LookupList;
using fuelentry::label;
using fuelentry::lookup;

namespace {

// A remembered choice, or the first row's code when there is none.
QVariant rememberedOr(qint32 remembered, const vesk::Dataset& list)
{
    return remembered != 0 ? QVariant(remembered) : firstValue(list);
}

} // namespace

// ---- The controls ----------------------------------------------------------------

TfmComing::TfmComing(QWidget* parent) : FixedForm(parent, u"Приход"_qs, 545, 186)
{
    setObjectName(u"fmComing"_qs);
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    setFont(f);

    Label1 = label(u"Откуда"_qs, this, 8, 6);
    City_out = place(lookup("City_out", this, SQL->spCity_out, u"city"_qs), 8, 22, 200, 23);
    Storage_out = place(lookup("Storage_out", this, SQL->spStorage_out, u"name"_qs), 214, 22, 323, 23);
    Label2 = label(u"Куда"_qs, this, 8, 50);
    City_in = place(lookup("City_in", this, SQL->spCity, u"city"_qs), 8, 66, 200, 23);
    Storage_in = place(lookup("Storage_in", this, SQL->spStorage, u"full_name"_qs), 214, 66, 323, 23);
    Label3 = label(u"Вид топлива"_qs, this, 8, 94);
    fuel_type = place(lookup("fuel_type", this, SQL->spFuel_type_storage, u"name"_qs), 8, 110, 200, 23);
    fuel = place(lookup("fuel", this, SQL->spFuel_storage, u"name"_qs), 214, 110, 323, 23);

    Label4 = label(u"Дата"_qs, this, 8, 138);
    data = place(new QDateTimeEdit, 8, 154, 110, 23);
    data->setObjectName(u"data"_qs);
    data->setDisplayFormat(u"dd.MM.yyyy"_qs);
    data->setCalendarPopup(true);
    LVolume = label(u"Кол-во"_qs, this, 124, 138);
    volume = place(new QLineEdit, 124, 154, 100, 23);
    volume->setObjectName(u"volume"_qs);
    volume->setMaxLength(50);
    LVolume->setBuddy(volume);
    LBalance = label(u"Остаток"_qs, this, 230, 138);
    balance = place(new QLineEdit, 230, 154, 100, 23);
    balance->setObjectName(u"balance"_qs);
    balance->setReadOnly(true);
    balance->setStyleSheet(u"QLineEdit { background: #c0c0c0; }"_qs);
    LBalance->setBuddy(balance);

    BOk = place(new QPushButton(u"Применить"_qs), 352, 152, 90, 27);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 447, 152, 90, 27);
    BCancel->setObjectName(u"BCancel"_qs);
    for (QPushButton* b : {BOk, BCancel})
        b->setAutoDefault(false);

    // The entry controls: digits and one comma, no sign, three decimals
    // (volume and balance); "0" cleared on entry and back when left empty;
    // Enter moves on like Tab.
    vesk::numberEdit(volume, vesk::SignRule::None, 3);
    vesk::numberEdit(balance, vesk::SignRule::None, 3);
    vesk::placeholder(volume, u"0"_qs);
    vesk::nextOnEnter(this, {City_out, Storage_out, City_in, Storage_in, fuel_type, fuel, data, volume, balance});

    // The system's tab order: Storage_in, fuel_type, fuel, data, volume, BOk,
    // BCancel, balance, City_out, City_in, Storage_out.
    QWidget* order[] = {Storage_in, fuel_type, fuel, data, volume, BOk, BCancel, balance, City_out, City_in, Storage_out};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(City_out, &LookupList::click, this, &TfmComing::City_outClick);
    connect(City_in, &LookupList::click, this, &TfmComing::City_inClick);
    connect(Storage_in, &LookupList::click, this, &TfmComing::Storage_inClick);
    connect(Storage_out, &LookupList::click, this, &TfmComing::Storage_inClick);
    connect(fuel_type, &LookupList::click, this, &TfmComing::fuel_typeClick);
    connect(fuel, &LookupList::click, this, &TfmComing::fuelClick);
    connect(volume, &QLineEdit::textChanged, this, &TfmComing::volumeChange);
    connect(BOk, &QPushButton::clicked, this, &TfmComing::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TfmComing::BCancelClick);
}

// ---- Openers: the main window's commands -------------------------------------------

void TfmComing::openPlaces(const QVariant& cityOut, const QVariant& cityIn)
{
    const QVariant org = mainFrame().branchKey();
    reopen(SQL->spCity_out, {{u"@org", org}});
    City_out->setKeyValue(cityOut);
    reopen(SQL->spCity, {{u"@org", org}});
    City_in->setKeyValue(cityIn);
}

void TfmComing::openObjects(const QVariant& storageIn, const QVariant& storageOut)
{
    const QVariant org = mainFrame().branchKey();
    // A remembered settlement no longer in its list shows no choice, but its
    // code is still the key: the objects are asked for that code.
    reopen(SQL->spStorage, {{u"@org", org}, {u"@city", City_in->heldKey()}});
    Storage_in->setKeyValue(storageIn);
    reopen(SQL->spStorage_out, {{u"@org", org}, {u"@city", City_out->heldKey()}});
    Storage_out->setKeyValue(storageOut);
}

void TfmComing::openFuels(const QVariant& type)
{
    reopen(SQL->spFuel_type_storage, {{u"@storage", Storage_out->heldKey()},
                                      {u"@storage_in", Storage_in->heldKey()},
                                      {u"@vid", 0},
                                      {u"@type", 0}});
    fuel_type->setKeyValue(type.isNull() ? firstValue(SQL->spFuel_type_storage) : type);
    reopen(SQL->spFuel_storage, {{u"@storage", Storage_out->heldKey()},
                                 {u"@storage_in", Storage_in->heldKey()},
                                 {u"@vid", 1},
                                 {u"@type", fuel_type->heldKey()}});
    fuel->setKeyValue(firstValue(SQL->spFuel_storage));
}

void TfmComing::Fuel_1Click()
{
    if (!mainFrame().CheckOrg())
        return;
    const QVariant org = mainFrame().branchKey();
    reopen(SQL->spCity_out, {{u"@org", org}});
    City_out->setKeyValue(rememberedOr(OperatorContext.CityOutCode, SQL->spCity_out));
    reopen(SQL->spCity, {{u"@org", org}});
    City_in->setKeyValue(rememberedOr(OperatorContext.CityInCode, SQL->spCity));
    reopen(SQL->spStorage, {{u"@org", org}, {u"@city", City_in->heldKey()}});
    Storage_in->setKeyValue(rememberedOr(OperatorContext.StorageInCode, SQL->spStorage));
    reopen(SQL->spStorage_out, {{u"@org", org}, {u"@city", City_out->heldKey()}});
    Storage_out->setKeyValue(rememberedOr(OperatorContext.StorageOutCode, SQL->spStorage_out));
    openFuels();
    editedQuantity_ = 0;
    setVolumeQuietly(u"0"_qs);
    RefBalance();
    data->setDateTime(vesk::currentDateTime());
    showAndReturn();
}

void TfmComing::BComAddClick()
{
    if (!mainFrame().CheckOrg())
        return;
    const vesk::Dataset& row = SQL->spConsumption;
    if (currentValue(row, u"code").isNull()) // a total row
        return;
    // No remembered source: the key 0, a delivery from outside.
    openPlaces(QVariant(OperatorContext.CityOutCode), currentValue(row, u"code_city"));
    City_in->setEnabled(false);
    openObjects(currentValue(row, u"code"), QVariant(OperatorContext.StorageOutCode));
    Storage_in->setEnabled(false);
    openFuels(currentValue(row, u"type"));
    fuel_type->setEnabled(false);
    fuel->setKeyValue(currentValue(row, u"code_fuel"));
    fuel->setEnabled(false);
    editedQuantity_ = 0;
    setVolumeQuietly(u"0"_qs);
    RefBalance();
    data->setDateTime(vesk::currentDateTime());
    showAndReturn();
}

void TfmComing::BComEdClick()
{
    if (!mainFrame().CheckOrg())
        return;
    if (currentValue(SQL->spConsumption, u"code").isNull())
        return;
    const vesk::Dataset& row = SQL->spComing;
    // The movement's own code tells an empty grid: a delivery from outside
    // has no source settlement, and is edited like any other.
    if (currentValue(row, u"code").isNull()) {
        vesk::ui::showMessage(u"Сперва необходимо добавить приход."_qs, mainFrame().frameWidget());
        return;
    }
    const QVariant sourceObject = currentValue(row, u"code_storage_out");
    openPlaces(currentValue(row, u"code_city_out"), currentValue(row, u"code_city_in"));
    openObjects(currentValue(row, u"code_storage_in"), sourceObject.isNull() ? QVariant(0) : sourceObject);
    openFuels(currentValue(row, u"code_fuel_type"));
    fuel->setKeyValue(currentValue(row, u"code_fuel"));
    for (QWidget* w : std::initializer_list<QWidget*>{City_out, Storage_out, City_in, Storage_in, fuel_type, fuel})
        w->setEnabled(false);
    editedCode_ = currentValue(row, u"code");
    const QVariant quantity = currentValue(row, u"value");
    editedQuantity_ = quantity.isNull() ? 0 : quantity.toDouble();
    setVolumeQuietly(quantity.isNull() ? QString() : vesk::floatToStr(editedQuantity_));
    RefBalance();
    data->setDateTime(currentValue(row, u"data").toDateTime());
    data->setEnabled(false); // the edit mode: @vid "u"
    showAndReturn();
}

void TfmComing::showAndReturn()
{
    // The overview row the command started from; the save reloads the
    // overview, which puts it on its first row.
    const fuelentry::OverviewRowKey row = fuelentry::currentOverviewRow();
    vesk::ui::showModal(*this);
    for (vesk::StoredProc* list : {&SQL->spFuel_storage, &SQL->spFuel_type_storage, &SQL->spCity_out, &SQL->spCity,
                                   &SQL->spStorage, &SQL->spStorage_out})
        list->close();
    // Saved or cancelled, the overview goes back to that row.
    fuelentry::returnToOverviewRow(row);
}

// ---- Cascades of the lookups ------------------------------------------------------

void TfmComing::City_outClick()
{
    reopen(SQL->spStorage_out, {{u"@org", mainFrame().branchKey()}, {u"@city", City_out->heldKey()}});
    Storage_out->setKeyValue(firstValue(SQL->spStorage_out));
    Storage_inClick();
}

void TfmComing::City_inClick()
{
    reopen(SQL->spStorage, {{u"@org", mainFrame().branchKey()}, {u"@city", City_in->heldKey()}});
    Storage_in->setKeyValue(firstValue(SQL->spStorage));
    Storage_inClick();
}

void TfmComing::Storage_inClick()
{
    rerun(SQL->spFuel_type_storage, {{u"@storage", Storage_out->heldKey()}, {u"@storage_in", Storage_in->heldKey()}});
    fuel_type->setKeyValue(firstValue(SQL->spFuel_type_storage));
    fuel_typeClick();
}

void TfmComing::fuel_typeClick()
{
    rerun(SQL->spFuel_storage, {{u"@storage", Storage_out->heldKey()},
                                {u"@storage_in", Storage_in->heldKey()},
                                {u"@type", fuel_type->heldKey()}});
    fuel->setKeyValue(firstValue(SQL->spFuel_storage));
    fuelClick();
}

void TfmComing::fuelClick() { RefBalance(); }

void TfmComing::RefBalance()
{
    // A movement from an object to itself is booked as a delivery from
    // outside: no source stock to keep within, as for a source of 0.
    const QVariant source = Storage_out->heldKey();
    if (!source.isNull() && source == Storage_in->heldKey()) {
        balance->setText(QString());
        return;
    }
    balance->setText(fuelentry::stockText(fuelentry::readStock(source, fuel->heldKey())));
}

// ---- The clamp while typing --------------------------------------------------------

void TfmComing::setVolumeQuietly(const QString& text)
{
    fillingVolume_ = true;
    volume->setText(text);
    fillingVolume_ = false;
}

void TfmComing::volumeChange()
{
    if (fillingVolume_ || volume->text().isEmpty() || balance->text().isEmpty())
        return;
    const std::optional<double> typed = fuelentry::numberOf(volume->text());
    const std::optional<double> stock = fuelentry::numberOf(balance->text());
    if (!typed || !stock)
        return; // a lone comma is no number yet
    // An edited movement is already taken out of the source's stock.
    const double limit = *stock + editedQuantity_;
    if (*typed <= limit)
        return;
    vesk::ui::showMessage(u"Кол-во не может превышать остаток!"_qs, this);
    volume->setText(editedQuantity_ == 0 ? balance->text() : vesk::floatToStr(std::max(limit, 0.0)));
}

// ---- Showing and closing -----------------------------------------------------------

void TfmComing::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    FormShow();
}

void TfmComing::FormShow()
{
    volume->setFocus(); // the placeholder "0" is cleared on entry
    volume->selectAll();
}

void TfmComing::BCancelClick() { reject(); }

void TfmComing::FormClose()
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{City_out, Storage_out, City_in, Storage_in, fuel_type, fuel, data})
        w->setEnabled(true);
}

void TfmComing::done(int result)
{
    FormClose();
    FixedForm::done(result);
}

// ---- Save: the write procedure and its result --------------------------------------

void TfmComing::BOkClick()
{
    const QDateTime now = vesk::currentDateTime();
    const QDateTime chosen = data->dateTime();
    // Remembered before the checks, so a refused save keeps them too.
    OperatorContext.CityOutCode = keyInt(City_out->heldKey());
    OperatorContext.StorageOutCode = keyInt(Storage_out->heldKey());
    OperatorContext.CityInCode = keyInt(City_in->heldKey());
    OperatorContext.StorageInCode = keyInt(Storage_in->heldKey());
    if (chosen >= now) {
        vesk::ui::showMessage(fuelentry::futureDateMessage(), this);
        data->setFocus();
        return;
    }
    if (!fuelentry::choicesMade(this, {{Storage_in, u"объект-получатель («Куда»)"_qs},
                                       {fuel, u"топливо («Вид топлива»)"_qs}}))
        return;
    const std::optional<QString> quantity = fuelentry::quantityParam(volume, this);
    if (!quantity)
        return;
    const int rv = vesk::forms::execWrite(SQL->spInsert_coming,
                                          {{u"@storage_out", Storage_out->heldKey()}, // 0: a delivery from outside
                                           {u"@storage_in", Storage_in->keyValue()},
                                           {u"@fuel", fuel->keyValue()},
                                           {u"@data", fuelentry::entryDateTimeText(chosen)},
                                           {u"@value", *quantity},
                                           {u"@vid", QString(QChar(editing() ? vidUpdate : vidInsert))},
                                           {u"@user", OperatorContext.UserCode},
                                           {u"@code", editing() ? editedCode_ : QVariant()}});
    if (vesk::forms::refused(rv)) {
        // The card stays open with what was typed.
        vesk::ui::showMessage(u"Сервер не принял приход: данные не сохранены."_qs, this);
        return;
    }
    mainFrame().RefConsumption();
    accept();
}
