#pragma once
// "Водители": the drivers of one branch with their licences and categories,
// added and changed through the driver card, deleted with a question; a
// driver whom waybills name is not deleted.

#include "ui/FixedForm.h"

#include <QLineEdit>
#include <QPushButton>

namespace vesk {
class DataGrid;
namespace ui {
class LookupList;
}
} // namespace vesk

class TfmDrivers : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmDrivers(QWidget* parent = nullptr);

    vesk::ui::LookupList* org;
    vesk::DataGrid* Drivers;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QLineEdit* LEhow;
    QPushButton* BExit;

    // TfmMain.TS_12Click: the branches at the main window's branch, that
    // branch's drivers, the register shown modally; both lists closed after.
    void showFromMain();

    void orgClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BExitClick();

private:
    void showCardAndWrite(int code);
};

extern TfmDrivers* fmDrivers;
