#pragma once
// "Транспорт": the vehicles of one branch, added and changed through the
// vehicle card, deleted with a question; a vehicle that waybills, norms or
// cost changes name is not deleted. After a write the transport page of the
// main window shows the vehicle too.

#include "ui/FixedForm.h"

#include <QLineEdit>
#include <QPushButton>

namespace vesk {
class DataGrid;
namespace ui {
class LookupList;
}
} // namespace vesk

class TfmTransports : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTransports(QWidget* parent = nullptr);

    vesk::ui::LookupList* org;
    vesk::DataGrid* Transport;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QLineEdit* LEhow;
    QPushButton* BExit;

    // TfmMain.TS_2Click: the branches at the main window's branch, that
    // branch's vehicles, the register shown modally; both lists closed after.
    void showFromMain();

    void orgClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BExitClick();

private:
    void showCardAndWrite(int code);
    // Why the server refused the add (code 0) or change of a vehicle, read
    // from the branch's list run again.
    QString refusalOfWrite(int code, const QString& invNum);
    void closeCardLists();
    // The card's region, settlement and person lists for the register's branch.
    void openPlaceLists(const QVariant& region, const QVariant& city, const QVariant& person, bool first);
};

extern TfmTransports* fmTransports;
