#pragma once
// "Выберите лист": the worksheets of the workbook being imported; "Применить"
// (or a double click on a name) takes the chosen sheet.

#include "ui/FixedForm.h"

#include <QListWidget>
#include <QPushButton>

class TfmListExcel : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmListExcel(QWidget* parent = nullptr);

    QListWidget* ListBox1;
    QPushButton* BOk;
    QPushButton* BCancel;
};

extern TfmListExcel* fmListExcel;
