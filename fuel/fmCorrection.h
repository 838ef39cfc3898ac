#pragma once
// "Корректировка": a signed correction of one component of an object's fuel
// account - the opening stock, the deliveries, the consumption or the
// transfers - with its date and reason. The card shows the object's closing
// stock and what the chosen component will show after the correction.
// Opened by "Корректировка остатков" (Fuel_3, SBCorrection) on the branch's
// first object, and by a double-click on the overview's opening stock for
// the row's object and fuel. The steps are those of the delivery card
// (fmComing1.cpp).

#include "fuel/EntryCards.h"
#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class TfmCorrection : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmCorrection(QWidget* parent = nullptr);

    vesk::ui::LookupList* Correction_type;
    vesk::ui::LookupList* City;
    vesk::ui::LookupList* Storage;
    vesk::ui::LookupList* fuel_type;
    vesk::ui::LookupList* fuel;
    QDateTimeEdit* data;
    QLabel* balance;
    QLineEdit* volume;
    QLabel* balance_af;
    vesk::ui::LookupList* Correction;
    QPlainTextEdit* txt;
    QPushButton* BOk;
    QPushButton* BCancel;

    // The main window's commands.
    void Fuel_3Click();
    // The double-click on the overview's "Наличие на начало месяца".
    void DBGrid1DblClick_saldo_n();

    void Correction_typeClick();
    void CityClick();
    void StorageClick();
    void fuel_typeClick();
    void fuelClick();
    void CorrectionClick();
    void volumeChange();
    void RefBalanceAf();
    void BOkClick();
    void BCancelClick();

private:
    // Opens the lists and fills the card: the type, the settlement and
    // object given (or the first), the kind of fuel and fuel given (or the first).
    void prepare(const QVariant& type, const QVariant& city, const QVariant& storage, const QVariant& kind,
                 const QVariant& fuelCode);
    // Reads the object's stock figures once for the chosen object and fuel.
    void readFigures();
    void closeLists();

    std::optional<fuelentry::StockFigures> figures_; // read once per choice
    bool fillingVolume_ = false;
};

extern TfmCorrection* fmCorrection;
