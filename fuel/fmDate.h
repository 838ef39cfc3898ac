#pragma once
// "fmDate", the period dialog of the report filter: the current year, one of
// its quarters or one of its months, optionally "С начала года". Shown only
// by the filter dialog's "..." (TfmFilter::BitBtn3Click), which turns the
// choice into dat1 and dat2. "Применить" refuses a quarter or month that has
// not begun in the current year ("Не верный период!") unless "С начала года"
// is ticked.

#include "ui/FixedForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QRadioButton>

class TfmDate : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmDate(QWidget* parent = nullptr);

    QRadioButton* SelGod;
    QRadioButton* SelKvartal;
    QComboBox* Kvartal;
    QRadioButton* SelMes;
    QComboBox* mes;
    QCheckBox* NewGod; // "С начала года"
    QPushButton* BitBtn1; // "Применить"
    QPushButton* BitBtn2; // "Отменить"

    void FormShow();
    void SelGodClick();
    void SelKvartalClick();
    void SelMesClick();
    void BitBtn1Click();

    // The day the dialog takes as today (the tests set it; default: the real one).
    static QDate today();
    static void setToday(const QDate& day);

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfmDate* fmDate;
