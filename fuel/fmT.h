#pragma once
// "Температура нас. пунктов": the outdoor temperature of each settlement of a
// branch by day. The day's temperatures stand in a grid whose "Температура"
// cells are typed into; each value typed is written through
// usp_set_temperature as the cell is left. "Добавить день" adds the day's
// rows, "Загрузить" asks the server to load the day's temperatures (branch
// workstations), "Печать" prints the month into temp.xltx. Opened by
// "Температура" (Fuel_5, Adm_Fuel_5, SBTemter). A viewer sees the grid
// read-only; the server refuses his writes.

#include "grid/DataGrid.h"
#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <optional>

class TfmT : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmT(QWidget* parent = nullptr);

    QWidget* Panel1;
    QLabel* Label1; // "Филиал"
    vesk::ui::LookupList* org;
    QLabel* Label3; // "Дата"
    QDateTimeEdit* data_s;
    vesk::DataGrid* DBGridEh1;
    QWidget* Panel2;
    QPushButton* BitBtn1; // "Добавить день"
    QPushButton* BitBtn2; // "Загрузить"
    QPushButton* BPrint;
    QPushButton* BExit;

    // The main window's command.
    void Fuel_5Click();

    void orgClick();
    void data_sChange();
    void BitBtn1Click();
    void BitBtn2Click();
    // Returns the saved workbook (empty when the print stopped before it).
    QString BPrintClick();
    void BExitClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The temperature's editor of the grid and the text it last refused:
    // a non-number is reported once, whichever way the operator leaves the
    // cell, and the editor stays open with it. The editor is kept as a
    // widget: while it is being destroyed it is no QLineEdit any more, and
    // editor() gives nothing.
    QPointer<QWidget> editorWidget_;
    QLineEdit* editor() const { return qobject_cast<QLineEdit*>(editorWidget_.data()); }
    std::optional<QString> refusedText_;
    bool typedTextReads() const;
    // Closes, refreshes and reopens the grid's list for the chosen branch and day.
    void reload();
    // Writes the temperature typed into a row of the grid.
    void valueEdited(int row);
    QString dayText() const;      // "dd/mm/yyyy"
    QString dayTimeText() const;  // "dd/mm/yyyy hh:nn"
    bool branchChosen(const QString& message);
};

extern TfmT* fmT;
