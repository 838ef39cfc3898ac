#pragma once
// The main window: the branch selector and the period that every page and
// most dialogs read, the tool bar, the three main menus of which the role
// shows one, the fuel page (the overview and the detail grids under it) and
// the transport page (vehicles and their waybills), the loading panel, and
// the background worker that does the first, slow load of the overview.
//
// Closing the window ends the program. The role is applied once, at the first
// show; nothing switches those controls back during the run.

#include "FuelPage.h"
#include "TransportPage.h"
#include "data/StoredProc.h"
#include "format/Handlers.h"
#include "grid/DataGrid.h"
#include "forms/BackgroundLoad.h"
#include "forms/MainFrame.h"
#include "ui/DateEdit.h"
#include "ui/LookupList.h"
#include "ui/RadioGroup.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

class QButtonGroup;
class QStackedLayout;

using FieldWidths = vesk::FieldWidths;

class TfmMain : public vesk::GuardedHandlers<QMainWindow>, public vesk::forms::MainFrame {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    // ---- Tool bar ----------------------------------------------------------
    QWidget* Panel1;
    vesk::ui::LookupList* Org; // the branch; key 0 is no branch chosen
    vesk::ui::DateEdit* data_s;  // period start
    vesk::ui::DateEdit* data_po; // period end
    QToolButton* SBComing;
    QToolButton* SBExpense;
    QToolButton* SBCorrection;
    QToolButton* SBCounters;
    QToolButton* SBTemter;
    QToolButton* SBOper;
    QToolButton* SBShowExpense;
    QToolButton* SBReestrCorrection;
    QToolButton* SBIsp;
    QToolButton* SBHelp;
    QToolButton* SBInfo;
    QWidget* P_Transport; // lies over the fuel tool buttons; when shown it covers them
    QToolButton* SBTransport;
    QToolButton* SBMarshrut;
    QToolButton* SBDriver;
    QToolButton* SBWorth;
    QToolButton* SBGsm;
    QToolButton* SBOtchetStat;
    QToolButton* SBOtchetTs;
    QToolButton* SBHelp_ts;
    QToolButton* SBInfo_ts;

    // ---- Pages ---------------------------------------------------------------
    QTabWidget* PageControl1;
    FuelPage* TS_Fuel;           // FuelPage.h
    TransportPage* TS_Transport; // TransportPage.h
    QWidget* TS_Navigation;      // empty; its tab is never shown

    // The pages' controls under their own names (the pages own them).
    // Fuel page: the overview over the splitter, the detail area under it.
    QSplitter* Splitter1;
    QWidget* P_Consumption;
    vesk::DataGrid* DBGrid1;
    QWidget* Panel;
    QWidget* P_Coming;
    QLabel* LComing;
    vesk::DataGrid* DBG_Coming;
    QPushButton* BComAdd;
    QPushButton* BComEd;
    QStackedLayout* expenseOrCounters_; // P_Expense and P_Counters share one place
    QWidget* P_Expense;
    QLabel* LExpense;
    vesk::DataGrid* DBG_Expense;
    QPushButton* BExpAdd;
    QPushButton* BExpEd;
    QWidget* P_Counters;
    QLabel* LCounters;
    vesk::DataGrid* DBG_Counters;
    QPushButton* BCountersAdd;
    QPushButton* BCountersEd;
    QMenu* PopupMenu1;
    QAction* N18;
    QAction* N24;

    // Transport page: vehicles over the splitter, their waybills under it.
    QSplitter* Splitter2;
    vesk::DataGrid* Transport;
    QWidget* Panel3;
    QWidget* Panel4;
    QPushButton* BRouteAdd;
    QPushButton* BRouteEdit;
    QPushButton* BRoutePrint;
    QPushButton* BRouteDel; // never shown
    TRadioGroup* RadioGroup1;
    vesk::DataGrid* tRoute;

    QLabel* Panel2; // the loading panel "Идёт загрузка данных..."
    QStatusBar* StatusBar1;

    // ---- Menus ---------------------------------------------------------------
    QMenuBar* M_Fuel;
    QMenuBar* M_Transport;
    QMenuBar* M_Admin;
    QMenuBar* M_Navigation; // no items; never used
    // The window's menu: one of the four bars.
    QMenuBar* Menu() const;
    void setMenu(QMenuBar* menu);

    QAction *Fuel_1, *Fuel_2, *Fuel_3, *Fuel_4, *Fuel_5, *Fuel_7, *Fuel_8, *Fuel_9, *Fuel_10, *Fuel_11, *Fuel_12,
        *Fuel_29, *Fuel_15, *Fuel_16, *Fuel_17, *Fuel_18, *Fuel_27, *Fuel_19, *Fuel_20, *Fuel_28, *Fuel_21,
        *Fuel_22, *Fuel_24, *Fuel_25, *Fuel_13, *Fuel_26;
    QMenu *Fuel_6, *Fuel_14, *Fuel_23;
    QAction *TS_1, *TS_2, *TS_3, *TS_4, *TS_6, *TS_7, *TS_8, *TS_10, *TS_11, *TS_12, *TS_13, *TS_15, *TS_16,
        *TS_17;
    QMenu *TS_5, *TS_9, *TS_14;
    QAction *Adm_Fuel_1, *Adm_Fuel_2, *Adm_Fuel_3, *Adm_Fuel_4, *Adm_Fuel_5, *Adm_Fuel_7, *Adm_Fuel_8,
        *Adm_Fuel_9, *Adm_Fuel_10, *Adm_Fuel_11, *Adm_Fuel_12, *Adm_Fuel_14, *Adm_Fuel_15, *Adm_Fuel_19,
        *Adm_Fuel_27, *Adm_Fuel_16, *Adm_Fuel_17, *Adm_Fuel_28, *Adm_Fuel_18;
    QMenu *Adm_Fuel_0, *Adm_Fuel_6, *Adm_Fuel_13;
    QAction *Adm_TS_1, *Adm_TS_2, *Adm_TS_3, *Adm_TS_4, *Adm_TS_6, *Adm_TS_7, *Adm_TS_9, *Adm_TS_10,
        *Adm_TS_11, *Adm_TS_12;
    QMenu *Adm_TS_0, *Adm_TS_5, *Adm_TS_8;
    QMenu* Adm_Navigation_0;
    QAction *Adm_Fuel_29, *Adm_1, *Adm_2, *Adm_4, *Adm_5, *Adm_6;
    QMenu* Adm_3;

    // ---- Shared routines -----------------------------------------------------
    // The main window's services to the other forms (forms/MainFrame.h).
    QWidget* frameWidget() override { return this; }
    vesk::ui::LookupList* branchSelector() const override { return Org; }
    QDate periodStart() const override;
    QDate periodEnd() const override;
    QString periodStartText() const override;
    QString periodEndText() const override;
    void ShowLoading() override;
    void HideLoading() override;
    void RefConsumption() override;
    bool CheckOrg() override;
    int GetIndexByName(const QString& name) const override;
    vesk::DataGrid* overviewGrid() const override { return DBGrid1; }
    vesk::DataGrid* vehicleGrid() const override { return Transport; }
    vesk::DataGrid* waybillGrid() const override { return tRoute; }
    vesk::ui::RadioGroup* printFormChoice() const override { return RadioGroup1; }

    // The background load runs until its completion handler has run; this
    // waits for it and runs the completion now (nothing when none runs).
    void waitForBackgroundLoad();
    bool backgroundLoadRunning() const { return load_.running(); }

    QString statusText(int panel) const;
    QLabel* statusPanel(int panel) const { return statusPanels_[panel]; }
    // Whether a page's tab is shown.
    bool pageTabShown(QWidget* page) const;

    // ---- Rules the window applies ------------------------------------------
    // The fuel filter of the overview's fuel column from the settings row;
    // empty for no filter.
    static QString fuelFilterText(bool branchWorkstation, const QString& fuel1, const QString& fuel2);
    // Whether the settings dialog may save for this operator and workstation.
    static bool settingsButtonEnabled(int role, int punkt, int user);

    // ---- Handlers ------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormDestroy();
    void OrgClick() override;
    void data_sChange();
    void data_poChange();
    void PageControl1Change();
    void Panel2Click();
    void BackgroundWorker1WorkComplete(vesk::ResultSet rows, std::exception_ptr failure);


    void Fuel_22Click();
    void Fuel_26Click();

    // Commands of the dialogs for the settings, the row order, the loading
    // information, the help and the About box; with Fuel_22Click and
    // Fuel_26Click the window registers them by name (registerCommands).
    void Fuel_21Click();
    void Fuel_28Click();
    void Fuel_13Click();
    void Fuel_24Click();
    void TS_15Click();
    void Fuel_25Click();

    // Commands of the subsystems' forms, run through the form registry
    // (forms/FormRegistry.h) by the handler's name; inert until registered.
    void Fuel_1Click();
    void Fuel_2Click();
    void Fuel_3Click();
    void Fuel_4Click();
    void Fuel_5Click();
    void Fuel_7Click();
    void Fuel_8Click();
    void Fuel_9Click();
    void Fuel_10Click();
    void Fuel_11Click();
    void Fuel_12Click();
    void Fuel_29Click();
    void Fuel_15Click();
    void Fuel_17Click();
    void Fuel_18Click();
    void Fuel_27Click();
    void Fuel_19Click();
    void Fuel_20Click();
    void TS_1Click();
    void TS_2Click();
    void TS_3Click();
    void TS_4Click();
    void TS_6Click();
    void TS_7Click();
    void TS_10Click();
    void TS_11Click();
    void TS_12Click();
    void TS_13Click();
    void N18Click();
    void BComAddClick();
    void BComEdClick();
    void BExpAddClick();
    void BExpEdClick();
    void BCountersAddClick();
    void BCountersEdClick();
    void BRouteAddClick();
    void BRouteEditClick();
    void BRoutePrintClick();
    void BRouteDelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createToolBar();
    void createMenus();
    void createPages();
    // Registers the window's own handlers as commands of the form registry.
    void registerCommands();
    void applyRole();
    // The read-only switches of the other forms and the settings button,
    // set in the same pass as the window's own.
    void applyRoleToOtherForms();
    void setPageTabs(bool fuel, bool transport, bool navigation);
    bool fuelRole() const;
    bool transportRole() const;
    void setOverviewParameters();
    void startBackgroundLoad();
    void applySavedSortAndFilter();
    void checkVersion();
    void reloadForPeriod(bool startChanged);
    void setStatusText(int panel, const QString& text);
    // The first status panel: the row count of the page shown.
    void showRecordCount();

    bool built_ = false; // every control exists
    QWidget* menuHolder_ = nullptr;
    QStackedLayout* menus_ = nullptr;
    QLabel* statusPanels_[2] = {nullptr, nullptr};
    bool tablesShown_ = false; // the check mark of "Отображение таблиц Приход / Расход"
    bool shownOnce_ = false;
    vesk::forms::BackgroundLoad load_; // the overview's first load (BackgroundWorker1)
};

extern TfmMain* fmMain;
