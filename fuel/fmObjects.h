#pragma once
// "Список объектов": the objects of a branch (boiler houses, warehouses,
// points of sale), sorted and searched within the loaded rows; objects are
// added, edited and deleted through the object card.

#include "forms/ListForm.h"
#include "grid/DataGrid.h"
#include "ui/LookupList.h"

class TfmObjects : public vesk::forms::ListForm {
    Q_OBJECT
public:
    explicit TfmObjects(QWidget* parent = nullptr);

    QLabel* Label1;
    vesk::ui::LookupList* org;
    vesk::DataGrid* DBG_Objects = nullptr;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QLineEdit* LEhow;
    QPushButton* BExit;

    // TfmMain.Fuel_17Click: the workstation's branches, the lookup at the
    // main window's branch, its objects and their count, the list shown
    // modally; its lists are closed when it closes.
    void showFromMain();

    void orgClick();
    void BitBtn1Click(); // add
    void BitBtn2Click(); // edit
    void BitBtn3Click(); // delete
    // The grid's column widths for its client width and the loaded rows:
    // worked out when the form is shown, on every resize and whenever the
    // list is loaded again.
    void SyzeDbg_Objects();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    bool CheckOrg();
    // The count and the widths for the rows the list holds now.
    void listLoaded();
    // The card's lookups, opened for the list's branch.
    void openLookups();
    void closeLookups();
    // Shows the filled card until it is cancelled or the write succeeds; a
    // refused write shows its message and the card again with what was
    // typed. The server's result, or nothing when the card was cancelled.
    std::optional<int> saveThroughCard(bool adding, const QVariant& code);
};

extern TfmObjects* fmObjects;
