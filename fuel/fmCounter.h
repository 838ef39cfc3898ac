#pragma once
// "Показание счетчика": one gas-meter reading of one gas boiler house on a
// day - the reading (up to eight decimals), the gas temperature and
// pressure, and a note. Opened from the fuel page under the gas-meter grid:
// "Добавить" (a new reading of the current overview row's object) and
// "Редактировать" (the current reading of the grid). The card writes the
// reading itself through usp_up_counter, reloads the overview and closes;
// the opener moves the overview back to its row. A refused reading keeps
// the card open with what was typed.
//
// The mode is the date picker's state: enabled, the card adds a reading;
// disabled, it changes the reading of that day. The openers set it each
// time (FormClose enables everything again).

#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk {
class Dataset;
}

class TfmCounter : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmCounter(QWidget* parent = nullptr);

    QLabel* Label1; // "Объект"
    vesk::ui::LookupList* City;
    vesk::ui::LookupList* Storage;
    QLabel* Label4; // "Вид топлива"
    vesk::ui::LookupList* fuel_type;
    vesk::ui::LookupList* fuel;
    QLabel* Label3; // "Дата"
    QDateTimeEdit* data;
    QLabel* LVolume; // "Показание счетчика", the label of volume
    QLineEdit* volume;
    QLabel* LTemp; // "Температура"
    QLineEdit* temp;
    QLabel* LPressure; // "Давление"
    QLineEdit* pressure;
    QLabel* Label5; // "Примечание:"
    QPlainTextEdit* txt;
    QLabel* Label2;              // "Единица измерения", not shown
    vesk::ui::LookupList* Ed;    // not shown: the unit sent is the object's own
    QPushButton* BOk;
    QPushButton* BCancel;

    // The main window's commands (registered in FuelForms.cpp).
    void BCountersAddClick();
    void BCountersEdClick();

    // What the openers fill, also the batch form's list of readings, which
    // opens the card for a branch of its own.
    // The four lookups for a branch at the given keys (a null settlement or
    // object: the list's first); a settlement chosen later lists the objects
    // of that branch.
    void openLookups(const QVariant& org, const QVariant& city, const QVariant& storage, const QVariant& type,
                     const QVariant& fuelCode);
    void closeLookups();
    // A new reading: today, "0" in the three number edits, no note.
    void clearReading();
    // The day, values and note of a row of usp_counters.
    void showReading(const vesk::Dataset& reading);

    // Handlers of the card.
    void CityClick();    // a settlement chosen: its first object, and that object's fuels
    void StorageClick(); // an object chosen: its fuels
    void FormShow();
    void BOkClick();
    void BCancelClick();
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The object's kinds of natural gas and its fuels of the first kind (or of `type`).
    void openFuels(const QVariant& type = QVariant(), const QVariant& fuelCode = QVariant());
    void showAndReturn();
    bool editing() const { return !data->isEnabled(); }

    QVariant branch_; // of the settlements and objects listed (openLookups)
};

extern TfmCounter* fmCounter;
