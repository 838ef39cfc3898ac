#pragma once
// "Расход", the single consumption entry: the consumption of one fuel at
// one object on one day, new ("Добавить" under the consumption grid) or the
// current entry of that grid ("Редактировать", and the double-clicks on the
// consumption and gas-meter grids). The opener fixes the object and fuel;
// the operator enters the day (new entries) and the quantity, kept within
// the object's stock except for natural gas. "Применить" writes it through
// usp_insert_expense, which refuses a second entry for the same day.
// The steps are those of the delivery card (fmComing1.cpp).

#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TfmExpenses : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmExpenses(QWidget* parent = nullptr);

    QLabel* Label1; // "Откуда"
    QLabel* Label2; // "Вид топлива"
    QLabel* Label3; // "Дата"
    vesk::ui::LookupList* City;
    vesk::ui::LookupList* Storage;
    vesk::ui::LookupList* fuel_type;
    vesk::ui::LookupList* fuel;
    QDateTimeEdit* data;
    QLabel* LBalance; // "Остаток"
    QLineEdit* balance;
    QLabel* LVolume; // "Кол-во"
    QLineEdit* volume;
    QPushButton* BOk;
    QPushButton* BCancel;

    // The main window's commands.
    void BExpAddClick();
    void BExpEdClick();

    void CityClick();
    void StorageClick();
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
    // The four lookups at the given keys, their lists opened, all disabled.
    void fillFixed(const QVariant& city, const QVariant& storage, const QVariant& type, const QVariant& fuelCode);
    void RefBalance();
    void setVolumeQuietly(const QString& text);
    void showAndReturn();
    bool editing() const { return !data->isEnabled(); }

    double editedQuantity_ = 0; // the edited entry's own quantity, given back by the stock check
    bool fillingVolume_ = false;
};

extern TfmExpenses* fmExpenses;
