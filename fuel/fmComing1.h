#pragma once
// "Приход": one movement of a fuel from a source object ("Откуда") to a
// destination object ("Куда") on a date - a delivery, or a transfer between
// two objects. The main window opens it three ways: freely (menu "Ввод
// приходов", tool button SBComing), as a new delivery into the object of the
// current overview row ("Добавить" under the deliveries), and to edit the
// current delivery ("Редактировать", double-click on the deliveries grid).
// While the quantity is typed the card keeps it within the source's stock;
// "Применить" writes the movement through usp_insert_coming and reloads the
// overview, and the opener moves the overview back to its row.
//
// This card is the worked example of docs/FORMS.md: every step a fuel entry
// card takes is here once, in the order the operator meets it.

#include "fuel/EntryCards.h"
#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TfmComing : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmComing(QWidget* parent = nullptr);

    QLabel* Label1; // "Откуда"
    QLabel* Label2; // "Куда"
    QLabel* Label3; // "Вид топлива"
    QLabel* Label4; // "Дата"
    vesk::ui::LookupList* City_out;
    vesk::ui::LookupList* Storage_out;
    vesk::ui::LookupList* City_in;
    vesk::ui::LookupList* Storage_in;
    vesk::ui::LookupList* fuel_type;
    vesk::ui::LookupList* fuel;
    QDateTimeEdit* data;
    QLabel* LVolume; // "Кол-во", the label of volume
    QLineEdit* volume;
    QLabel* LBalance; // "Остаток", the label of balance
    QLineEdit* balance;
    QPushButton* BOk;
    QPushButton* BCancel;

    // The main window's commands (registered in FuelForms.cpp).
    void Fuel_1Click();   // free opening, the last choices remembered
    void BComAddClick();  // a new delivery into the current overview row's object
    void BComEdClick();   // the current row of the deliveries grid

    // Handlers of the card.
    void City_outClick();
    void City_inClick();
    void Storage_inClick(); // also the choice in Storage_out: the fuel cascade
    void fuel_typeClick();
    void fuelClick();
    void volumeChange();
    void FormShow();
    void BOkClick();
    void BCancelClick();
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The four lists of settlements and objects, opened for the main window's branch.
    void openPlaces(const QVariant& cityOut, const QVariant& cityIn);
    void openObjects(const QVariant& storageIn, const QVariant& storageOut);
    // The two fuel lists for the chosen source and destination; the kind of
    // fuel given (or the first), then the first fuel of that kind.
    void openFuels(const QVariant& type = QVariant());
    // "Refresh the balance": the source's stock at the end of the period.
    void RefBalance();
    // Sets the quantity without running the clamp.
    void setVolumeQuietly(const QString& text);
    // Shows the card, then closes the lists and moves the overview back.
    void showAndReturn();

    // Whether the card is editing a movement (the date picker is off then).
    bool editing() const { return !data->isEnabled(); }

    // The quantity of the movement being edited: its source's stock shown in
    // balance already has it taken out, so the clamp gives it back.
    double editedQuantity_ = 0;
    // The code of the movement being edited: the server changes that one,
    // not another of the same objects, fuel and second.
    QVariant editedCode_;
    bool fillingVolume_ = false;
};

extern TfmComing* fmComing;
