#pragma once
// "Расход", the batch daily consumption: the consumption of every object and
// fuel of the main window's branch on one day, one run-time row each, built
// from the operator's staging rows (vrem_expense, see forms/Staging.h).
// Each value is checked against the row's stock while typed, written back
// when its edit is left, and the day is committed by "Применить"
// (usp_save_expense) with exactly the values the rows show. The fuel viewer
// stages nothing: his rows are read as the open would stage them, and
// nothing he does is written. Opened by "Ввод расходов" (Fuel_2, SBExpense).

#include "format/Handlers.h"
#include "forms/BatchRows.h"
#include "forms/Staging.h"
#include "ui/LookupList.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

class TfmExpense : public vesk::GuardedHandlers<QDialog> {
    Q_OBJECT
public:
    explicit TfmExpense(QWidget* parent = nullptr);

    QWidget* P_Data;
    QLabel* Label1;
    QLabel* Label2;
    vesk::ui::LookupList* data;
    QWidget* P_Panels;
    QLabel* Panel1;
    QLabel* Panel4; // "Наименование": the name order
    QLabel* Panel5; // "Вид топлива": the fuel-type order
    QLabel* Panel6;
    QLabel* Panel7;
    vesk::forms::BatchRowView* box; // the rows: city, name, fuel, stock, the value edit "mes" + indx
    QWidget* P_Summa;
    QLabel* Panel2;
    QLabel* EBalance;
    QLineEdit* summa;
    QWidget* P_Bot;
    QPushButton* BOk;
    QPushButton* BCancel;

    // The main window's command.
    void Fuel_2Click();

    void FormShow();
    void FormClose();
    void RefPanels(int order = 0); // 0 name order, 1 fuel-type order
    void FreePanels();
    void dataExit();
    void Panel4Click();
    void Panel5Click();
    void summaEnter(QLineEdit* edit);
    void SummaChange(QLineEdit* edit);
    void SummaExit(QLineEdit* edit);
    void BOkClick();
    void BCancelClick();

    // The columns of the rows.
    enum Column { kCity, kName, kFuel, kStock, kValue };

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the operator's staging rows for the chosen day; false (after the
    // message) when the server refuses. A viewer's rows are not staged.
    bool openDay();
    // Opens the rows of the chosen day in an order (spVrem_expense): the
    // operator's staging rows, or the rows a viewer is shown.
    void openRows(int order);
    void markOrder(QLabel* chosen, QLabel* other);
    // Leaves the row edit that has the focus, if one has, as the operator
    // leaves it, for `next`: its value is written back.
    void leaveRows(QWidget* next);

    std::unique_ptr<vesk::forms::StagedRows> staged_; // what the rows show, in the staging rows
    bool viewer_ = false;                             // rows read, edits read-only, nothing written
};

extern TfmExpense* fmExpense;
