// "Показание счетчика", the gas-meter reading card. The steps are those of
// the delivery card (fmComing1.cpp): openers with the branch check, lookups
// bound to the data module's datasets, the save through the write procedure
// with its result read, the card kept open on a refusal, the return to the
// overview row.

#include "fuel/fmCounter.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "format/NumberFormat.h"
#include "fuel/EntryCards.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"

#include <QEvent>
#include <cmath>
#include <QShowEvent>

TfmCounter* fmCounter = nullptr;

using vesk::forms::currentValue;
using vesk::forms::firstValue;
using vesk::forms::mainFrame;
using vesk::forms::reopen;
using vesk::ui::LookupList;
using fuelentry::label;
using fuelentry::lookup;

namespace {

// A number as the reading's edits show it, within their eight decimals (empty for none).
QString shown(const QVariant& v)
{
    return v.isNull() ? QString() : vesk::floatToStr(std::round(v.toDouble() * 1e8) / 1e8);
}

} // namespace

// ---- The controls ----------------------------------------------------------------

TfmCounter::TfmCounter(QWidget* parent) : FixedForm(parent, u"Показание счетчика"_qs, 545, 262)
{
    setObjectName(u"fmCounter"_qs);
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    setFont(f);

    Label1 = label(u"Объект"_qs, this, 8, 4, 200);
    City = place(lookup("City", this, SQL->spCity_gas, u"city"_qs), 8, 20, 170, 23);
    Storage = place(lookup("Storage", this, SQL->spStorage_gas, u"full_name"_qs), 182, 20, 355, 23);
    Label4 = label(u"Вид топлива"_qs, this, 8, 46, 200);
    fuel_type = place(lookup("fuel_type", this, SQL->spFuel_type_storage, u"name"_qs), 8, 62, 170, 23);
    fuel = place(lookup("fuel", this, SQL->spFuel_storage, u"name"_qs), 182, 62, 355, 23);

    Label3 = label(u"Дата"_qs, this, 8, 88, 100);
    data = place(new QDateTimeEdit, 8, 104, 110, 23);
    data->setObjectName(u"data"_qs);
    data->setDisplayFormat(u"dd.MM.yyyy"_qs);
    data->setCalendarPopup(true);
    LVolume = label(u"Показание счетчика"_qs, this, 124, 88, 140);
    volume = place(new QLineEdit, 124, 104, 140, 23);
    volume->setObjectName(u"volume"_qs);
    LTemp = label(u"Температура"_qs, this, 270, 88, 130);
    temp = place(new QLineEdit, 270, 104, 130, 23);
    temp->setObjectName(u"temp"_qs);
    LPressure = label(u"Давление"_qs, this, 406, 88, 131);
    pressure = place(new QLineEdit, 406, 104, 131, 23);
    pressure->setObjectName(u"pressure"_qs);
    for (auto [edit, caption] : {std::pair{volume, LVolume}, {temp, LTemp}, {pressure, LPressure}}) {
        edit->setMaxLength(50);
        caption->setBuddy(edit);
    }

    Label5 = label(u"Примечание:"_qs, this, 8, 132, 200);
    txt = place(new QPlainTextEdit, 8, 148, 529, 72);
    txt->setObjectName(u"txt"_qs);
    txt->setTabChangesFocus(true);

    // The unit list the card never shows: the unit sent is the object's own.
    Label2 = label(u"Единица измерения"_qs, this, 8, 226, 120);
    Label2->setVisible(false);
    Ed = place(new LookupList, 130, 226, 120, 23);
    Ed->setObjectName(u"Ed"_qs);
    Ed->setVisible(false);

    BOk = place(new QPushButton(u"Применить"_qs), 352, 228, 90, 27);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 447, 228, 90, 27);
    BCancel->setObjectName(u"BCancel"_qs);
    for (QPushButton* b : {BOk, BCancel})
        b->setAutoDefault(false);

    // The three number edits: a minus first, one comma, eight decimals; "0"
    // cleared on entry and back when left empty; a lone "-" or "," left
    // behind reads as 0 (the form's own exit, run after the placeholder's).
    for (QLineEdit* edit : {volume, temp, pressure}) {
        edit->installEventFilter(this);
        vesk::numberEdit(edit, vesk::SignRule::Leading, 8);
        vesk::placeholder(edit, u"0"_qs);
    }
    vesk::nextOnEnter(this, {City, Storage, fuel_type, fuel, data});
    QWidget* order[] = {City, Storage, fuel_type, fuel, data, volume, temp, pressure, txt, BOk, BCancel};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(City, &LookupList::click, this, &TfmCounter::CityClick);
    connect(Storage, &LookupList::click, this, &TfmCounter::StorageClick);
    connect(BOk, &QPushButton::clicked, this, &TfmCounter::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TfmCounter::BCancelClick);
}

// ---- Openers: the main window's commands -------------------------------------------

void TfmCounter::openLookups(const QVariant& org, const QVariant& city, const QVariant& storage, const QVariant& type,
                             const QVariant& fuelCode)
{
    branch_ = org;
    reopen(SQL->spCity_gas, {{u"@org", org}});
    City->setKeyValue(city.isNull() ? firstValue(SQL->spCity_gas) : city);
    reopen(SQL->spStorage_gas, {{u"@org", org}, {u"@city", City->heldKey()}});
    Storage->setKeyValue(storage.isNull() ? firstValue(SQL->spStorage_gas) : storage);
    openFuels(type, fuelCode);
}

void TfmCounter::closeLookups()
{
    for (vesk::StoredProc* list : {&SQL->spCity_gas, &SQL->spStorage_gas, &SQL->spFuel_storage, &SQL->spFuel_type_storage})
        list->close();
}

void TfmCounter::clearReading()
{
    data->setDateTime(vesk::currentDateTime());
    for (QLineEdit* edit : {volume, temp, pressure})
        edit->setText(u"0"_qs);
    txt->clear();
}

void TfmCounter::showReading(const vesk::Dataset& reading)
{
    data->setDateTime(currentValue(reading, u"data").toDateTime());
    volume->setText(shown(currentValue(reading, u"value")));
    temp->setText(shown(currentValue(reading, u"t")));
    pressure->setText(shown(currentValue(reading, u"pressure")));
    txt->setPlainText(currentValue(reading, u"txt").toString());
}

void TfmCounter::openFuels(const QVariant& type, const QVariant& fuelCode)
{
    reopen(SQL->spFuel_type_storage,
           {{u"@storage", Storage->heldKey()}, {u"@storage_in", Storage->heldKey()}, {u"@vid", 2}, {u"@type", 0}});
    fuel_type->setKeyValue(type.isNull() ? firstValue(SQL->spFuel_type_storage) : type);
    reopen(SQL->spFuel_storage,
           {{u"@storage", Storage->heldKey()}, {u"@storage_in", Storage->heldKey()}, {u"@vid", 3}, {u"@type", 3}});
    fuel->setKeyValue(fuelCode.isNull() ? firstValue(SQL->spFuel_storage) : fuelCode);
}

void TfmCounter::BCountersAddClick()
{
    if (!mainFrame().CheckOrg())
        return;
    const vesk::Dataset& row = SQL->spConsumption;
    if (currentValue(row, u"code").isNull()) // a total row
        return;
    // The object's first kind of natural gas and first fuel, as the lists give them.
    openLookups(mainFrame().branchKey(), currentValue(row, u"code_city"), currentValue(row, u"code"), QVariant(),
                QVariant());
    clearReading();
    for (QWidget* w : std::initializer_list<QWidget*>{City, Storage, fuel_type, fuel})
        w->setEnabled(false);
    showAndReturn();
}

void TfmCounter::BCountersEdClick()
{
    if (!mainFrame().CheckOrg())
        return;
    if (currentValue(SQL->spConsumption, u"code").isNull())
        return;
    const vesk::Dataset& reading = SQL->spCounters;
    if (currentValue(reading, u"code_city").isNull()) {
        vesk::ui::showMessage(u"Сперва необходимо добавить показание счетчика."_qs, mainFrame().frameWidget());
        return;
    }
    openLookups(mainFrame().branchKey(), currentValue(reading, u"code_city"), currentValue(reading, u"code_storage"),
                currentValue(reading, u"code_fuel_type"), currentValue(reading, u"code_fuel"));
    showReading(reading);
    for (QWidget* w : std::initializer_list<QWidget*>{City, Storage, fuel_type, fuel, data})
        w->setEnabled(false); // the edit mode: @vid "u"
    showAndReturn();
}

void TfmCounter::showAndReturn()
{
    const fuelentry::OverviewRowKey row = fuelentry::currentOverviewRow();
    vesk::ui::showModal(*this);
    closeLookups();
    // Saved or cancelled, the overview goes back to that row.
    fuelentry::returnToOverviewRow(row);
}

// ---- Cascades of the lookups ------------------------------------------------------
// The fuel page's openers disable the lookups; a list that leaves them
// enabled gets the cascade, so no fuel of another object can be sent. The
// objects are those of the branch the lookups were opened for, which need
// not be the main window's.

void TfmCounter::CityClick()
{
    reopen(SQL->spStorage_gas, {{u"@org", branch_}, {u"@city", City->heldKey()}});
    Storage->setKeyValue(firstValue(SQL->spStorage_gas));
    StorageClick();
}

void TfmCounter::StorageClick() { openFuels(); }

// ---- The number edits ----------------------------------------------------------------

bool TfmCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            fuelentry::zeroIfNoNumber(edit);
    return FixedForm::eventFilter(watched, event);
}

// ---- Showing and closing -----------------------------------------------------------

void TfmCounter::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    FormShow();
}

void TfmCounter::FormShow()
{
    volume->setFocus(); // the placeholder "0" is cleared on entry
    volume->selectAll();
}

void TfmCounter::BCancelClick() { reject(); }

void TfmCounter::FormClose()
{
    for (QWidget* w : std::initializer_list<QWidget*>{City, Storage, fuel_type, fuel, data})
        w->setEnabled(true);
}

void TfmCounter::done(int result)
{
    FormClose();
    FixedForm::done(result);
}

// ---- Save: the write procedure and its result --------------------------------------

void TfmCounter::BOkClick()
{
    // Calendar days: today itself is accepted, whatever the time of day.
    if (data->date() > vesk::currentDate()) {
        vesk::ui::showMessage(u"Выбранная дата больше сегодняшней даты!"_qs, this);
        data->setFocus();
        return;
    }
    if (!fuelentry::choicesMade(this, {{Storage, u"объект («Объект»)"_qs},
                                       {fuel, u"топливо («Вид топлива»)"_qs}}))
        return;
    // An edit left holding no number reads as 0, also when "Применить" is
    // reached without leaving it.
    for (QLineEdit* edit : {volume, temp, pressure})
        fuelentry::zeroIfNoNumber(edit);
    const bool update = editing();
    const int rv = vesk::forms::execWrite(SQL->spUp_counter,
                                          {{u"@city", City->keyValue()},
                                           {u"@storage", Storage->keyValue()},
                                           {u"@fuel_type", fuel_type->keyValue()},
                                           {u"@fuel", fuel->keyValue()},
                                           {u"@data", fuelentry::entryDateText(data->dateTime())},
                                           {u"@value", volume->text().trimmed()},
                                           {u"@t", temp->text().trimmed()},
                                           {u"@pressure", pressure->text().trimmed()},
                                           {u"@ed", currentValue(SQL->spStorage_gas, u"code_ed")},
                                           {u"@txt", txt->toPlainText()},
                                           {u"@data_enter", vesk::currentDateTime()},
                                           {u"@user", OperatorContext.UserCode},
                                           {u"@vid", QString(QChar(update ? vidUpdate : vidInsert))}});
    if (vesk::forms::refused(rv)) {
        // The card stays open with what was typed.
        vesk::ui::showMessage(update ? u"Сервер не принял показание счетчика: данные не сохранены."_qs
                                     : u"Невозможно добавить повторяющиеся данные!"_qs,
                              this);
        return;
    }
    mainFrame().RefConsumption();
    reject(); // closes as a cancelled modal form; the openers do not rely on an OK result
}
