#pragma once
// The cost change card "Изменение стоимости транспорта" / "Редактирование
// изменения стоимости транспорта": the change type, the vehicle (kind, then
// vehicle), its initial cost, what its current cost becomes with the amount
// typed ("Стоимость с учетом", shown only when adding), the day, the amount
// and the reason. The register "Стоимость транспорта" fills the card, shows
// it and writes what it holds; the card refuses, with a message, a change
// without a vehicle or type and an amount that is no number.

#include "ui/FixedForm.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk::ui {
class LookupList;
}

class TfmTWorth : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTWorth(QWidget* parent = nullptr);

    vesk::ui::LookupList* tWorth_type;
    vesk::ui::LookupList* tVid_ts;
    vesk::ui::LookupList* ts_lkmbx;
    QLabel* Stoim;
    QLabel* Label5;
    QLabel* balance;
    QDateEdit* data;
    QLineEdit* volume;
    QPlainTextEdit* txt;
    QPushButton* BOk;
    QPushButton* BCancel;

    void tVid_tsClick();
    void ts_lkmbxClick();
    // The live current cost: the vehicle's current cost less the amount for
    // type 1, plus it for every other type; an amount that is not (yet) a
    // number ("", "-", ",") counts as 0.
    void volumeChange();
    void BOkClick();

    // Shows the chosen vehicle's initial and current cost (spTs_lkmbx stands
    // on it; spTWorth_balance is run for it).
    void showVehicleCost();
    // Hides or shows the current-cost panel and its label (hidden when editing).
    void showBalance(bool shown);
};

extern TfmTWorth* fmTWorth;
