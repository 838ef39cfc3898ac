#pragma once
// "Показания счетчиков газовых котельных", the batch gas-meter readings: one
// day's reading, gas temperature and pressure of every gas boiler house of
// the main window's branch, one run-time row each beside the previous
// reading, built from the operator's staging rows (vrem_counter, see
// forms/Staging.h). Each value is written back when its edit is left, and
// "Применить" commits the day (usp_save_counter). The fuel viewer stages
// nothing: his rows are read as the open would stage them, read-only.
// Opened by "Показания газовых счетчиков" (Fuel_4, Adm_Fuel_4, SBCounters).
//
// The form's second layout (Panel3) is the list of a branch's readings over
// a period, with add, edit and delete through the reading card and the
// print on counters.xltx. No menu item, button or handler shows it: the
// form always opens in its batch layout, and only code reaches the list
// (showList).

#include "format/Handlers.h"
#include "forms/BatchRows.h"
#include "forms/Staging.h"
#include "ui/LookupList.h"

namespace vesk {
class DataGrid;
namespace ui {
class DateEdit;
}
} // namespace vesk

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    // The rows: city, name, fuel, the value edits "mes", "temp" and "pres"
    // + indx, the previous reading.
    vesk::forms::BatchRowView* box;
    QWidget* P_Summa; // never shown
    QLabel* Panel2;
    QLineEdit *summa, *temper, *pressur;
    QWidget* P_Bot;
    QPushButton* BOk;
    QPushButton* BCancel;
    QWidget* Panel3; // the list of readings, hidden in the batch layout
    QWidget* P1;
    QLabel* Label1; // "Филиал"
    vesk::ui::LookupList* org;
    QLabel* Label3; // " период с "
    vesk::ui::DateEdit* data_s;
    QLabel* Label2; // " по "
    vesk::ui::DateEdit* data_po;
    QPushButton* BPrint;
    vesk::DataGrid* DBGrid1;
    QWidget* P2;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3; // "Добавить", "Редактировать", "Удалить"
    QLabel* LEhowLabel;                       // "Кол-во: "
    QLineEdit* LEhow;
    QPushButton* BExit;

    // The main window's command.
    void Fuel_4Click();

    // The list of readings of a branch over a period, shown in place of the
    // batch layout: opens the branch list and the readings (spCounters_list,
    // a dataset of its own: the fuel page's gas-meter detail keeps its
    // parameters), shows the form modally, closes them and goes back to the
    // batch layout. The form's result: Accepted after a print, else Rejected.
    int showList(const QVariant& branch, const QDate& from, const QDate& to);
    bool listShown() const { return listShown_; }

    // Handlers of the list.
    void orgClick();
    void data_sChange();
    void data_poChange();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BPrintClick();
    void BExitClick();

    void FormShow();
    void FormClose();
    void RefPanels();
    void FreePanels();
    void dataClick();
    void summaExit(QLineEdit* edit); // also temperExit and pressurExit: the prefix names the column
    void BOkClick();
    void BCancelClick();

    // The columns of the rows.
    enum Column { kCity, kName, kFuel, kValue, kTemperature, kPressure, kPrevious };

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the operator's staging rows for the chosen day; the server's
    // answer. A viewer's rows are not staged: -1 when he has none to see.
    int openDay();
    // Opens the rows of the chosen day (spVrem_counter): the operator's
    // staging rows, or the rows a viewer is shown.
    void openRows();

    void buildList();
    void setListLayout(bool list);
    // The readings for the branch and period on the list (close, refresh, set, open).
    void openReadings();
    void showRowCount();
    // The list's branch guard: false, after "Необходимо выбрать филиал!", for key 0.
    bool CheckOrg();
    bool listShown_ = false;
    bool viewer_ = false; // the rows' edits are read-only
};

extern TfmCounters* fmCounters;
