#pragma once
// The fuel card: a fuel's name, unit of measure and its two conversion
// factors. The card only closes with OK or Cancel; the fuels list fills it,
// reads it and saves the fuel.

#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TfmFuel : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmFuel(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* ename;
    QLabel* Label2;
    vesk::ui::LookupList* Ed;
    QLabel* Label3;
    QLineEdit* tnt;
    QLabel* Label4;
    QLineEdit* tut;
    QPushButton* BOk;
    QPushButton* BCancel;
};

extern TfmFuel* fmFuel;
