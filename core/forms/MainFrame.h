#pragma once
// The main window as the other forms see it: the branch selector and the
// period that most forms read, the loading panel, the overview reload, the
// branch guard and the grids of the two pages whose rows the cards work on.
// The main window implements it; a form reaches it through mainFrame() and
// never includes the main window's header.

#include <QDate>
#include <QString>
#include <QVariant>

class QWidget;

namespace vesk {
class DataGrid;
namespace ui {
class LookupList;
class RadioGroup;
} // namespace ui
} // namespace vesk

namespace vesk::forms {

class MainFrame {
public:
    virtual ~MainFrame() = default;

    // The window itself, as the parent of boxes it shows.
    virtual QWidget* frameWidget() = 0;

    // The branch selector `Org`; key 0 is no branch chosen.
    virtual ui::LookupList* branchSelector() const = 0;
    QVariant branchKey() const;
    // The period pickers `data_s` and `data_po`.
    virtual QDate periodStart() const = 0;
    virtual QDate periodEnd() const = 0;
    // The period as the procedures take it: "dd/mm/yyyy" and "dd/mm/yyyy 23:59:00".
    virtual QString periodStartText() const = 0;
    virtual QString periodEndText() const = 0;

    // The loading panel "Идёт загрузка данных...".
    virtual void ShowLoading() = 0;
    virtual void HideLoading() = 0;
    // Reloads the fuel overview for the branch and period on the window.
    virtual void RefConsumption() = 0;
    // The branch guard of the entry commands: false, after "Выберите филиал",
    // when no branch is chosen.
    virtual bool CheckOrg() = 0;
    // Reloads the pages for the branch, as choosing a branch does.
    virtual void OrgClick() = 0;
    // The last overview column showing this field exactly (case counts); -1.
    virtual int GetIndexByName(const QString& name) const = 0;

    // The fuel overview `DBGrid1`, the vehicle grid `Transport`, the waybill
    // grid `tRoute` and the print-form choice `RadioGroup1`.
    virtual DataGrid* overviewGrid() const = 0;
    virtual DataGrid* vehicleGrid() const = 0;
    virtual DataGrid* waybillGrid() const = 0;
    virtual ui::RadioGroup* printFormChoice() const = 0;
};

// The main window; throws when there is none (before start-up made it).
MainFrame& mainFrame();
bool hasMainFrame();
void setMainFrame(MainFrame* frame);

} // namespace vesk::forms
