#pragma once
// "Предварительная информация о загружаеммых данных": the imported rows as
// read and the rows the server could not place; "Сопоставить" opens the
// matching of the current error's name, "Загрузить" commits (OK), "Закрыть"
// commits nothing.

#include "fuel/DatasetListBox.h"
#include "grid/DataGrid.h"
#include "ui/FixedForm.h"

#include <QPushButton>

class TfmPlanExcel : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmPlanExcel(QWidget* parent = nullptr);

    vesk::DataGrid* DBGrid1;
    DatasetListBox* DBLookupListBox1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BExit;

    // The branch the import is for (the limits window's).
    QVariant branch;

    void BitBtn1Click();
};

extern TfmPlanExcel* fmPlanExcel;
