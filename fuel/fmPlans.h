#pragma once
// "Лимиты расхода котельного топлива": the limits of a branch for a heating
// season, July to June, with the server's totals per fuel type and per
// branch; limits are added, edited month by month and deleted through the
// limit card, and the branch's boiler houses still without a limit are
// listed on request.

#include "forms/ListForm.h"
#include "grid/DataGrid.h"
#include "ui/LookupList.h"

#include <QMenu>

class TfmPlans : public vesk::forms::ListForm {
    Q_OBJECT
public:
    explicit TfmPlans(QWidget* parent = nullptr);

    QLabel* Label1;
    vesk::ui::LookupList* season;
    QLabel* Label2;
    vesk::ui::LookupList* org;
    vesk::DataGrid* DBG_Plans = nullptr;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QLineEdit* LEhow;
    QPushButton* BExit;
    QMenu* PopupMenu1;
    QAction* N1;

    // The name column's least width: below it the grid scrolls.
    static constexpr int kNameMinWidth = 150;
    // The window's designed size, kept where the screen has room for it.
    static constexpr int kDesignedWidth = 1600;
    static constexpr int kDesignedHeight = 700;

    // TfmMain.Fuel_15Click: the workstation's branches, the lookup at the
    // main window's branch, the seasons with the first chosen, the limits
    // and their count, the window shown maximised and modally; its lists
    // are closed when it closes.
    void showFromMain();

    void seasonClick();
    void orgClick();
    void BitBtn1Click(); // add
    void BitBtn2Click(); // edit
    void BitBtn3Click(); // delete
    // "Загрузка из Excel": runs the command "fmPlans.BitBtn4Click" that the
    // import of limits registers.
    void BitBtn4Click();
    void N1Click();      // the check of objects
    void SyzeDbg_Plans();

    // Whether a row of the list is one of the server's total rows.
    static bool isTotalRow(const QString& region);
    // The count: the first row's `count` (empty without rows).
    void showRowCount();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool CheckOrg();
    void requery();
    // Why the server refused the add ('i'), change ('u') or delete ('d') of a limit.
    static QString refusalOfLimit(const QString& vid);
    // Shows the card until it is cancelled or the commit succeeds; the
    // server's result, or nothing when the card was cancelled.
    std::optional<int> commitThroughCard(const QString& vid, const QVariant& storage, const QVariant& fuel);
};

extern TfmPlans* fmPlans;
