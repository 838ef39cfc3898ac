#pragma once
// "Просмотр ежедневного расхода": the daily consumption against the daily
// limit of an object and fuel, a settlement or a branch over a period, as a
// line chart, with the settlements' temperatures and the consumption rows in
// two tabs; the chart is printed or saved as an image. The opener prepares
// and closes the two datasets.

#include "chart/LineChart.h"
#include "grid/DataGrid.h"
#include "ui/DateEdit.h"
#include "ui/FixedForm.h"

#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

class TfmShowExpense : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmShowExpense(QWidget* parent = nullptr);

    vesk::ui::DateEdit* data_s;
    vesk::ui::DateEdit* data_po;
    QPushButton* BSave;
    QPushButton* BPrint;
    QTabWidget* PageControl1;
    vesk::DataGrid* DBGrid2; // temperatures
    vesk::DataGrid* DBGrid1; // consumption
    vesk::LineChart* DBChart1;

    static constexpr int kConsumption = 0; // Series1 "Расход"
    static constexpr int kLimit = 1;       // Series2 "Лимит"

    // TfmMain.N18Click: the overview's current row, after the check that
    // its selected column is the name.
    void N18Click();
    // The double-click on the overview's name: the same without the check.
    void DBGrid1DblClick_name();

    void FormShow();
    void data_sChange();
    void data_poChange();
    void BPrintClick();
    void BSaveClick();

    // The printer of "Печать графика" (tests send it to a file).
    // Made at its first use: the print system is loaded when a print is asked for.
    QPrinter& printer()
    {
        if (!printer_)
            printer_ = std::make_unique<QPrinter>();
        return *printer_;
    }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openForRow();
    void refill();
    void setTitle();
    // Whether the pickers make a period; else says so and puts `changed` back.
    bool periodSound(vesk::ui::DateEdit* changed);
    std::unique_ptr<QPrinter> printer_;
    QDate shownStart_, shownEnd_; // the period the datasets hold
};

extern TfmShowExpense* fmShowExpense;
