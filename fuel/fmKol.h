#pragma once
// "Просмотр занесённых дней": how many entries each operator made on each
// day of a period in one branch, side by side for deliveries, consumption
// and corrections (what counts as an entry: EntryLogProcedures.cpp). It
// only reads; its lists are open only while it is shown.

#include "grid/DataGrid.h"
#include "ui/DateEdit.h"
#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <map>

class TfmKol : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmKol(QWidget* parent = nullptr);

    vesk::ui::LookupList* Org;
    vesk::ui::DateEdit* data_s;
    vesk::ui::DateEdit* data_po;
    vesk::DataGrid* Coming;
    vesk::DataGrid* Expense;
    vesk::DataGrid* Correction;
    QLineEdit* LEhowCom;
    QLineEdit* LEhowExp;
    QLineEdit* LEhowCor;
    QPushButton* BExit;

    // TfmMain.Fuel_18Click: the lists for the main window's branch and
    // period, shown modally, closed afterwards.
    void Fuel_18Click();

    void OrgClick();
    void data_sChange();
    void data_poChange();
    void ComingTitleClick(int column) { titleClick(Coming, column); }
    void ExpenseTitleClick(int column) { titleClick(Expense, column); }
    void CorrectionTitleClick(int column) { titleClick(Correction, column); }

private:
    vesk::DataGrid* makeGrid(const char* name, const QString& title, int x);
    void setAll(const char16_t* parameter, const QVariant& value);
    void showCounts();
    void titleClick(vesk::DataGrid* grid, int column);
    // The sort flag of each list's fields, cleared at each opening.
    std::map<std::pair<vesk::DataGrid*, QString>, bool> sorted_;
};

extern TfmKol* fmKol;
