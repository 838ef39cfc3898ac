#pragma once
// The object card: an object's kind, name, identification code, settlement,
// fuel, master, unit, dead zone and whether it is active. The card only
// closes with OK or Cancel; the objects list fills it, reads it and saves
// the object. Choosing a region lists its settlements, choosing a kind of
// fuel lists its fuels.

#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TfmObject : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmObject(QWidget* parent = nullptr);

    QLabel* Label1; // "Тип объекта"
    vesk::ui::LookupList* storage_type;
    QLabel* Label7; // "Наименование"
    QLineEdit* ename;
    QLabel* Label8; // "Идентификационный код"
    QLineEdit* eNum;
    QLabel* Label2; // "Регион"
    vesk::ui::LookupList* Region;
    QLabel* Label3; // "Нас.пункт"
    vesk::ui::LookupList* City;
    QLabel* Label4; // "Вид топлива"
    vesk::ui::LookupList* fuel_type;
    vesk::ui::LookupList* fuel;
    QLabel* Label5; // "Мастер"
    vesk::ui::LookupList* Master;
    QLabel* Label6; // "Единица изм."
    vesk::ui::LookupList* Ed;
    QCheckBox* ChActive;
    QLabel* Label9; // "Величина мёртвой зоны"
    QLineEdit* volume;
    QPushButton* BOk;
    QPushButton* BCancel;

    void FormShow();
    void RegionClick();
    void fuel_typeClick();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfmObject* fmObject;
