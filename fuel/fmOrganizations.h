#pragma once
// "Список организаций": the organizations list, read-only, with its refresh
// on the server. No menu item of the running program shows it.

#include "grid/DataGrid.h"
#include "ui/FixedForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TfmOrganizations : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmOrganizations(QWidget* parent = nullptr);

    vesk::DataGrid* Organizations;
    QWidget* Panel1;
    QPushButton* BitBtn1;
    QLabel* Label1;
    QLineEdit* LEhow;
    QPushButton* BExit;

    // TfmMain.Fuel_27Click: the list and its count, the form shown modally;
    // the list is closed when it closes.
    void showFromMain();

    void BitBtn1Click(); // refresh
    void BExitClick();
};

extern TfmOrganizations* fmOrganizations;
