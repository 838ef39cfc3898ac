#pragma once
// The norm card "Добавление нормы расхода ГСМ" / "Редактирование нормы
// расхода ГСМ": the vehicle (kind, then vehicle) with its fuel, numbers,
// year and mass; the base norm and the two surcharges worked out from the
// vehicle (transport work, age counted from the season's year); the
// working equipment's consumption; the norm with surcharges and the
// "Разбить" that has the server split it over the months; the twelve
// months with their half-year sums. The months live in the operator's
// staging rows (vrem_tGsmPlan): each month edit writes its value back when
// left, and the register's save commits them. Read-only (the viewer's
// look) the card shows a stored norm and writes nothing.

#include "forms/Staging.h"
#include "ui/FixedForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <array>

class QToolButton;

namespace vesk::ui {
class LookupList;
}

class TfmTGsmPlan : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTGsmPlan(QWidget* parent = nullptr);

    vesk::ui::LookupList* tVid_ts;
    vesk::ui::LookupList* ts_lkmbx;
    vesk::ui::LookupList* tFuel_type;
    vesk::ui::LookupList* tFuel;
    QLineEdit* tNum;
    QLineEdit* tGosNum;
    QLineEdit* tGod;
    QLineEdit* tMassa;
    QLineEdit* norma;
    QLineEdit* tRab;
    QLineEdit* RasGod;
    QLineEdit* tRabOb;
    QLineEdit* volume;
    QToolButton* SpeedButton1;
    std::array<QLineEdit*, 12> mes; // mes1 to mes12: calendar months
    QLineEdit* god1;
    QLineEdit* god2;
    QPushButton* BOk;
    QPushButton* BCancel;

    // The year of the season being edited, from which the age is counted.
    int seasonYear = 0;

    // The months come from the staging rows (false: from the stored norm
    // given to showStored, and nothing is written back).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // The stored months of a norm, for the read-only card.
    void setStoredMonths(const std::array<QString, 12>& months) { stored_ = months; }

    // The surcharges and the norm from the current vehicle of spTs_lkmbx.
    void FillNormFromVehicle();
    // The months: every edit cleared, then filled from the staging rows (the
    // list is run again first) or, read-only, from the stored norm.
    void FillMonthsFromStaging();

    void FormShow();
    void tVid_tsClick();
    void ts_lkmbxClick();
    void tFuel_typeClick();
    void SpeedButton1Click();
    void mes1Change();
    void mes1Exit(QLineEdit* edit);
    void BOkClick();

    // The card's arithmetic, from the texts of the edits (decimal comma;
    // an empty text or one that is no number counts as 0).
    static QString transportWork(const QString& norm, bool technical);
    static QString ageSurcharge(const QString& norm, int age);
    static QString normWithSurcharges(const QString& norm, const QString& work, const QString& age);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool readOnly_ = false;
    std::array<QString, 12> stored_;
    // The month edits over the staging rows: written back when left, and
    // every month that shows another number before the commit.
    vesk::forms::StagedEdits staged_{vesk::forms::vremTGsmPlan(), u"mes"};
};

extern TfmTGsmPlan* fmTGsmPlan;
