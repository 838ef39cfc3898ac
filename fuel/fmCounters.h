#pragma once
// "Показания счетчиков газовых котельных", the batch gas-meter readings: one
// day's reading, gas temperature and pressure of every gas boiler house of
// the main window's branch, one run-time row each beside the previous
// reading, built from the operator's staging rows (vrem_counter, see
// forms/Staging.h). Each value is written back when its edit is left, and
// "Применить" commits the day (usp_save_counter). Opened by "Показания
// газовых счетчиков" (Fuel_4, Adm_Fuel_4, SBCounters).
//
// The form also has room for a list of the branch's readings over a period
// (Panel3, hidden; no command shows it yet).

#include "format/Handlers.h"
#include "forms/Staging.h"
#include "ui/LookupList.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

class TfmCounters : public vesk::GuardedHandlers<QDialog> {
    Q_OBJECT
public:
    explicit TfmCounters(QWidget* parent = nullptr);

    QWidget* P_Data;
    QLabel* Label4; // "Дата"
    vesk::ui::LookupList* data;
    QWidget* P_Box;
    QWidget* P_Panels;
    QLabel *Panel1, *Panel4, *Panel5, *Panel6, *Panel7, *Panel8, *Panel9;
    QScrollArea* box;
    QWidget* P_Summa; // never shown
    QLabel* Panel2;
    QLineEdit *summa, *temper, *pressur;
    QWidget* P_Bot;
    QPushButton* BOk;
    QPushButton* BCancel;
    QWidget* Panel3; // the list mode's place, hidden

    // The main window's command.
    void Fuel_4Click();

    void FormShow();
    void FormClose();
    void RefPanels();
    void FreePanels();
    void dataClick();
    void summaExit(QLineEdit* edit); // also temperExit and pressurExit: the prefix names the column
    void BOkClick();
    void BCancelClick();

    const vesk::forms::StagingRow* row(int indx) { return rows_.find(indx); }
    const vesk::forms::StagingRows& rows() const { return rows_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the operator's staging rows for the chosen day; the server's answer.
    int openDay();

    QWidget* rowsHolder_ = nullptr; // inside the scroll box: the rows' parent
    vesk::forms::StagingRows rows_;
};

extern TfmCounters* fmCounters;
