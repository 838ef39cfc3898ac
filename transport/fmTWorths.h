#pragma once
// "Стоимость транспорта": the vehicles of one branch above, the journal of
// cost changes of the current vehicle below with the three total rows the
// server adds (painted aqua), changes added, edited and deleted through the
// cost card. The journal follows the current vehicle whichever way it moves
// (mouse or keyboard); after a write it shows the vehicle the change was
// booked on.

#include "ui/FixedForm.h"

#include <QLineEdit>
#include <QPushButton>

class QSplitter;

namespace vesk {
class DataGrid;
namespace ui {
class LookupList;
}
} // namespace vesk

class TfmTWorths : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTWorths(QWidget* parent = nullptr);

    vesk::ui::LookupList* org;
    vesk::DataGrid* Transport;
    QSplitter* Splitter1;
    vesk::DataGrid* Worth;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QLineEdit* LEhow;
    QPushButton* BExit;

    // TfmMain.TS_3Click: the branches at the main window's branch, that
    // branch's vehicles, the first vehicle's journal, the form shown
    // modally; the three lists closed after.
    void showFromMain();

    // The journal of the current vehicle of the upper list.
    void LoadCostJournal();
    // Whether a journal row is one of the totals (or has no type at all).
    static bool isTotalRow(const QString& type);

    void orgClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BExitClick();

private:
    // The card's lists: types, kinds, the kind's vehicles of the branch on
    // the vehicle given, and that vehicle's cost.
    void openCardLists(const QVariant& type, const QVariant& kind, const QVariant& vehicle);
    void showCardAndWrite(int code);
    bool totalRowChosen();
};

extern TfmTWorths* fmTWorths;
