#pragma once
// The limit card: an object's limit of one fuel for a season, month by
// month from July to June, with the season's total and the two half-years.
// The months are the operator's working rows on the server (vrem_planned):
// the card shows them, writes each month back when it is left, and has the
// server split a total over them ("Разбить"); the limits window commits them.
// A card opened read-only (its "Применить" switched off) shows the limit as
// the list has it and writes nothing.

#include "forms/Staging.h"
#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <array>

class TfmPlan : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmPlan(QWidget* parent = nullptr);

    vesk::ui::LookupList* City;
    QLabel* Label1; // "Объект"
    vesk::ui::LookupList* Storage;
    QLabel* Label2; // "Вид топлива"
    vesk::ui::LookupList* fuel_type;
    vesk::ui::LookupList* fuel;
    QLabel* Label3; // "Лимит расхода котельного топлива"
    QLineEdit* volume;
    QToolButton* SpeedButton1;
    QGroupBox* GroupBox1; // "По месяцам"
    // The month edits by calendar month: mes[7] is "Июль", mes[1] "Январь"; mes[0] is unused.
    std::array<QLineEdit*, 13> mes{};
    std::array<QLabel*, 13> mesLabel{};
    QLineEdit* god2; // "2 полугодие": July to December
    QLineEdit* god1; // "1 полугодие": January to June
    QPushButton* BOk;
    QPushButton* BCancel;

    // The limits window's branch, whose objects the settlement lists.
    QVariant branch;

    // Read-only: the months are those given, no month is written back and
    // nothing is split. Set by the window before each show.
    void setReadOnlyMonths(bool readOnly, const std::array<double, 13>& months = {});
    bool readOnlyMonths() const { return readOnly_; }

    void FormShow();
    void FormClose();
    // The sums of the months into the total and the half-years.
    void mesChange();
    // Leaving a month edit: an empty one becomes "0", its value goes to its working row.
    void mesExit(QLineEdit* edit);
    void SpeedButton1Click();
    void CityClick();
    void StorageClick();
    void fuel_typeClick();
    void BOkClick();

    // The twelve months from the operator's working rows.
    void loadMonths();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fuelOfStorage(const QVariant& fuelType, const QVariant& fuelCode);

    // The month edits over the working rows: written back when left, and
    // every month that shows another number before the split and the commit.
    vesk::forms::StagedEdits staged_{vesk::forms::vremPlanned(), u"mes"};

    bool readOnly_ = false;
    std::array<double, 13> given_{};
};

extern TfmPlan* fmPlan;
