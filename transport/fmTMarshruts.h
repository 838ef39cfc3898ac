#pragma once
// "Маршруты": the routes of one branch, point A to point B with their
// regions, settlements and distance, added and changed through the route
// card, deleted with a question. The server refuses a second route between
// the same points and the delete of a route that waybills name; the waybill
// card takes its distances from these routes.

#include "ui/FixedForm.h"

#include <QLineEdit>
#include <QPushButton>

namespace vesk {
class DataGrid;
namespace ui {
class LookupList;
}
} // namespace vesk

class TfmTMarshruts : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTMarshruts(QWidget* parent = nullptr);

    vesk::ui::LookupList* org;
    vesk::DataGrid* Transport;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QLineEdit* LEhow;
    QPushButton* BExit;

    // TfmMain.TS_11Click: the branches at the main window's branch, that
    // branch's routes, the register shown modally; both lists closed after.
    void showFromMain();

    void orgClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BExitClick();

private:
    // Point A's and point B's lists for the register's branch, each on the
    // region and settlement given (the first ones for Null).
    void openPointLists(const QVariant& regionA, const QVariant& cityA, const QVariant& regionB,
                        const QVariant& cityB);
    void showCardAndWrite(int code);
};

extern TfmTMarshruts* fmTMarshruts;
