// The main window's frame: tool bar, menus, pages, roles, the branch and
// period handlers, the loading panel and the background load. The pages are
// widgets of their own: FuelPage.cpp and TransportPage.cpp.

#include "fmMain.h"

#include "MainMenus.h"
#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "forms/FormHelpers.h"
#include "forms/FormRegistry.h"
#include "fmAbout.h"
#include "fmAuth.h"
#include "fmInfo.h"
#include "fmOrder.h"
#include "fmSettings.h"
#include "format/DateTimeFormat.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/FixedForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>
#include <map>
#include <variant>

TfmMain* fmMain = nullptr;

namespace {

const QString kNotChosen = u"Не выбрано"_qs;

// A tool button of the table: its icon (24 pixels on a 38-pixel button), its
// hint as tool tip, its face as the text behind the icon (its accessible name).
QToolButton* toolButton(QWidget* parent, const vesk::mainwindow::ToolButton& t)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(t.name));
    b->setGeometry(t.x, 3, 38, 38);
    b->setAutoRaise(true); // flat
    b->setToolTip(t.hint);
    b->setText(t.face);
    b->setIcon(vesk::mainwindow::toolIcon(t.icon));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

// The list's row whose key field equals the key, else its current row.
void locate(vesk::Dataset& list, QStringView keyField, int key)
{
    const int column = list.fieldIndex(keyField);
    for (int r = 0; column >= 0 && r < list.recordCount(); ++r) {
        const QVariant v = list.value(r, column);
        if (!v.isNull() && v.toLongLong() == key) {
            list.setCurrentRow(r);
            return;
        }
    }
}

// What a menu item or a tool button does: runs its command by name.
auto runCommand(const char16_t* name)
{
    return [name] { vesk::forms::registry().run(QStringView(name)); };
}

QString currentText(vesk::Dataset& list, QStringView field)
{
    return list.isOpen() && !list.isEmpty() ? list.fieldByName(field).asString() : QString();
}

} // namespace

// ---- Creation ----------------------------------------------------------------

TfmMain::TfmMain(QWidget* parent) : GuardedHandlers(parent)
{
    setObjectName(u"fmMain"_qs);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    createToolBar();
    layout->addWidget(Panel1);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(u"PageControl1"_qs);
    createPages();
    TS_Navigation = new QWidget;
    TS_Navigation->setObjectName(u"TS_Navigation"_qs);
    PageControl1->addTab(TS_Fuel, u"Топливо"_qs);
    PageControl1->addTab(TS_Transport, u"Транспорт"_qs);
    PageControl1->addTab(TS_Navigation, u"Завоз"_qs);
    layout->addWidget(PageControl1, 1);
    // As designed: the transport page is active until the role says otherwise.
    PageControl1->setCurrentWidget(TS_Transport);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfmMain::PageControl1Change);

    createMenus();

    // The status bar: the overview's row count, then operator and role. The
    // first panel has room for its text.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_qs);
    statusPanels_[0] = new QLabel(StatusBar1);
    statusPanels_[0]->setMinimumWidth(160);
    statusPanels_[1] = new QLabel(StatusBar1);
    statusPanels_[1]->setMinimumWidth(400);
    StatusBar1->addWidget(statusPanels_[0]);
    StatusBar1->addWidget(statusPanels_[1], 1);
    setStatusBar(StatusBar1);

    Panel2 = new QLabel(u"Идёт загрузка данных..."_qs, this);
    Panel2->setObjectName(u"Panel2"_qs);
    Panel2->setGeometry(0, 0, 300, 70);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setAutoFillBackground(true);
    Panel2->setFont(vesk::ui::pixelFont(15, true));
    Panel2->installEventFilter(this);
    Panel2->hide();

    registerCommands();
    built_ = true;
    vesk::forms::setMainFrame(this);
    FormCreate();
}

TfmMain::~TfmMain()
{
    waitForBackgroundLoad();
    vesk::forms::setMainFrame(nullptr);
}

void TfmMain::createPages()
{
    TS_Fuel = new FuelPage(*this);
    FuelPage& fuel = *TS_Fuel;
    Splitter1 = fuel.Splitter1;
    P_Consumption = fuel.P_Consumption;
    DBGrid1 = fuel.DBGrid1;
    Panel = fuel.Panel;
    P_Coming = fuel.P_Coming;
    LComing = fuel.LComing;
    DBG_Coming = fuel.DBG_Coming;
    BComAdd = fuel.BComAdd;
    BComEd = fuel.BComEd;
    P_Expense = fuel.P_Expense;
    LExpense = fuel.LExpense;
    DBG_Expense = fuel.DBG_Expense;
    BExpAdd = fuel.BExpAdd;
    BExpEd = fuel.BExpEd;
    P_Counters = fuel.P_Counters;
    LCounters = fuel.LCounters;
    DBG_Counters = fuel.DBG_Counters;
    BCountersAdd = fuel.BCountersAdd;
    BCountersEd = fuel.BCountersEd;
    PopupMenu1 = fuel.PopupMenu1;
    N18 = fuel.N18;
    N24 = fuel.N24;

    TS_Transport = new TransportPage;
    TransportPage& transport = *TS_Transport;
    Splitter2 = transport.Splitter2;
    Transport = transport.Transport;
    Panel3 = transport.Panel3;
    Panel4 = transport.Panel4;
    BRouteAdd = transport.BRouteAdd;
    BRouteEdit = transport.BRouteEdit;
    BRoutePrint = transport.BRoutePrint;
    BRouteDel = transport.BRouteDel;
    RadioGroup1 = transport.RadioGroup1;
    tRoute = transport.tRoute;
}

void TfmMain::createToolBar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_qs);
    Panel1->setFixedHeight(44);

    Org = new vesk::ui::LookupList(Panel1);
    Org->setObjectName(u"Org"_qs);
    Org->setGeometry(6, 10, 260, 24);
    Org->setDropDownCount(30);
    Org->setListSource(&SQL->source(SQL->spOrg_main), u"code"_qs, u"name"_qs);
    connect(Org, &vesk::ui::LookupList::click, this, &TfmMain::OrgClick);

    // The period reloads when a date is whole (ui/DateEdit.h), not at every typed digit.
    for (vesk::ui::DateEdit** picker : {&data_s, &data_po}) {
        *picker = new vesk::ui::DateEdit(Panel1);
        (*picker)->setCalendarPopup(true);
        (*picker)->setDisplayFormat(u"dd.MM.yyyy"_qs);
    }
    data_s->setObjectName(u"data_s"_qs);
    data_po->setObjectName(u"data_po"_qs);
    data_s->setGeometry(274, 10, 100, 24);
    data_po->setGeometry(380, 10, 100, 24);
    connect(data_s, &vesk::ui::DateEdit::dateCommitted, this, &TfmMain::data_sChange);
    connect(data_po, &vesk::ui::DateEdit::dateCommitted, this, &TfmMain::data_poChange);

    // The transport tool bar lies over the fuel buttons and hides them when shown.
    P_Transport = new QWidget(Panel1);
    P_Transport->setObjectName(u"P_Transport"_qs);
    P_Transport->setGeometry(492, 0, 11 * 40, 44);
    P_Transport->setAutoFillBackground(true);
    for (const vesk::mainwindow::ToolButton& t : vesk::mainwindow::toolButtons()) {
        QToolButton* b = toolButton(t.transportBar ? P_Transport : Panel1, t);
        connect(b, &QToolButton::clicked, this, runCommand(t.command));
        this->*t.member = b;
    }
    P_Transport->raise();
}

void TfmMain::createMenus()
{
    auto bar = [](const char* name) {
        auto* b = new QMenuBar;
        b->setObjectName(QString::fromLatin1(name));
        b->setNativeMenuBar(false);
        return b;
    };
    M_Fuel = bar("M_Fuel");
    M_Transport = bar("M_Transport");
    M_Admin = bar("M_Admin");
    M_Navigation = bar("M_Navigation");

    // The table lists each parent before its items.
    std::map<QString, QWidget*> parents{{u"M_Fuel"_qs, M_Fuel}, {u"M_Transport"_qs, M_Transport}, {u"M_Admin"_qs, M_Admin}};
    for (const vesk::mainwindow::MenuItem& line : vesk::mainwindow::menuItems()) {
        const QString name = QString::fromLatin1(line.name);
        QWidget* parent = parents.at(QString::fromLatin1(line.parent));
        auto* onBar = qobject_cast<QMenuBar*>(parent);
        auto* menu = qobject_cast<QMenu*>(parent);
        QAction* action = nullptr;
        if (line.kind == vesk::mainwindow::ItemKind::Submenu) {
            QMenu* m = onBar ? onBar->addMenu(line.caption) : menu->addMenu(line.caption);
            m->setObjectName(name);
            this->*std::get<QMenu * TfmMain::*>(line.member) = m;
            parents[name] = m;
            action = m->menuAction();
        } else {
            action = line.kind == vesk::mainwindow::ItemKind::Separator ? menu->addSeparator()
                     : onBar                                            ? onBar->addAction(line.caption)
                                                                        : menu->addAction(line.caption);
            this->*std::get<QAction * TfmMain::*>(line.member) = action;
            if (line.command)
                connect(action, &QAction::triggered, this, runCommand(line.command));
        }
        action->setObjectName(name);
        if (line.hidden)
            action->setVisible(false);
        // The check marks are set at creation and by Fuel_22Click, and by nothing else.
        action->setCheckable(line.checkable);
    }

    // The window shows one bar at a time; the others stay alive for a later switch.
    menuHolder_ = new QWidget(this);
    menus_ = new QStackedLayout(menuHolder_);
    for (QMenuBar* b : {M_Fuel, M_Transport, M_Admin, M_Navigation})
        menus_->addWidget(b);
    setMenuWidget(menuHolder_);
    setMenu(M_Fuel); // the design-time menu
}

QMenuBar* TfmMain::Menu() const { return qobject_cast<QMenuBar*>(menus_->currentWidget()); }

void TfmMain::setMenu(QMenuBar* menu) { menus_->setCurrentWidget(menu); }

void TfmMain::FormCreate()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    resize(area.width(), area.height());
    P_Coming->setFixedWidth(P_Consumption->width() / 2);

    vesk::StoredProc& settings = SQL->spIspolnitel;
    settings.open();
    const std::pair<const char*, int> hidable[] = {{"tip", 0}, {"region", 1}, {"post_mes", 11},
                                                   {"den", 13}, {"ost", 14}, {"zone", 15}};
    for (const auto& [field, column] : hidable)
        if (settings.fieldByName(QString::fromLatin1(field)).asString() == u"1")
            DBGrid1->setColumnVisible(column, false);
    if (settings.fieldByName(u"tab").asString() == u"1") {
        const int h = height();
        Splitter1->setSizes({h / 2, std::max(0, h - h / 2)});
    } else {
        Panel->hide(); // the splitter's handle goes with it
    }
    tablesShown_ = !Panel->isHidden();
    Fuel_22->setChecked(tablesShown_);
    Adm_Fuel_18->setChecked(tablesShown_);
    settings.close();
    Splitter2->setSizes({height() / 2, std::max(0, height() - height() / 2)});
}

// ---- Show ----------------------------------------------------------------------

void TfmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    FormShow();
}

bool TfmMain::fuelRole() const
{
    const int r = OperatorContext.RoleCode;
    return r == rlFuel || r == rlAdmin || r == rlFuelView;
}

bool TfmMain::transportRole() const
{
    const int r = OperatorContext.RoleCode;
    return r == rlAdmin || r == rlTransport || r == rlTransportView;
}

QDate TfmMain::periodStart() const { return data_s->date(); }

QDate TfmMain::periodEnd() const { return data_po->date(); }

QString TfmMain::periodStartText() const { return vesk::formatDateTime(u"dd/mm/yyyy", data_s->date()); }

QString TfmMain::periodEndText() const
{
    return vesk::formatDateTime(u"dd/mm/yyyy 23:59:00", data_po->date());
}

void TfmMain::FormShow()
{
    const int punkt = OperatorContext.PunktCode;

    vesk::StoredProc& branches = SQL->SpOrg;
    vesk::forms::reopen(branches, {{u"@org", punkt}});
    locate(branches, u"code", punkt);
    setWindowTitle(u"Vesk. Версия от "_qs + OperatorContext.BuildDate + u" ("_qs + currentText(branches, u"full_name")
                   + u")"_qs);
    branches.close();

    vesk::forms::reopen(SQL->spOrg_main, {{u"@org", punkt}});
    Org->setKeyValue(punkt);

    {
        // Not the operator's changes: the period handlers do not run.
        const QSignalBlocker s(data_s);
        const QSignalBlocker po(data_po);
        const QDate today = vesk::currentDate();
        data_s->setDate(QDate(today.year(), today.month(), 1));
        data_po->setDate(today);
    }

    setStatusText(1, u"Пользователь: "_qs + currentText(SQL->spUsers, u"name") + u" Вид: "_qs
                         + currentText(SQL->spRole, u"name"));

    applyRole();

    // The detail lists start empty (object 0) until the overview's first
    // row links them.
    const QString start = periodStartText();
    const QString end = periodEndText();
    if (fuelRole()) {
        using vesk::forms::reopen;
        reopen(SQL->spComing, {{u"@storage", 0}, {u"@fuel", 0}, {u"@data_s", start}, {u"@data_po", end}});
        reopen(SQL->spExpense, {{u"@storage", 0}, {u"@fuel", 0}, {u"@data_s", start}, {u"@data_po", end}});
        reopen(SQL->spCounters, {{u"@storage", 0}, {u"@data_s", start}, {u"@data_po", end}});
    }
    if (transportRole()) {
        vesk::forms::reopen(SQL->spTRoute, {{u"@code_ts", 0}, {u"@data_s", start}, {u"@data_po", end}});
        vesk::forms::reopen(SQL->spTConsumption, {{u"@org", Org->keyValue()}, {u"@data_s", start}, {u"@data_po", end}});
        TS_Transport->RefRadioGroup1();
    }
    showRecordCount();

    ShowLoading();
    startBackgroundLoad();
    FormResize();
}

// ---- Roles ---------------------------------------------------------------------

void TfmMain::setPageTabs(bool fuel, bool transport, bool navigation)
{
    // With no tab shown the bar goes, and the active page fills the control.
    PageControl1->tabBar()->setVisible(fuel || transport || navigation);
    if (!(fuel || transport || navigation))
        return;
    PageControl1->setTabVisible(PageControl1->indexOf(TS_Fuel), fuel);
    PageControl1->setTabVisible(PageControl1->indexOf(TS_Transport), transport);
    PageControl1->setTabVisible(PageControl1->indexOf(TS_Navigation), navigation);
}

bool TfmMain::pageTabShown(QWidget* page) const
{
    return !PageControl1->tabBar()->isHidden() && PageControl1->isTabVisible(PageControl1->indexOf(page));
}

void TfmMain::applyRole()
{
    const int role = OperatorContext.RoleCode;
    // Setting the page in code is not the operator's page change.
    const QSignalBlocker block(PageControl1);

    RadioGroup1->setItemIndex(0);

    auto fuelBlock = [this] {
        setPageTabs(false, false, false);
        PageControl1->setCurrentWidget(TS_Fuel);
        P_Transport->hide();
        setMenu(M_Fuel);
    };
    auto transportBlock = [this] {
        setPageTabs(false, false, false);
        PageControl1->setCurrentWidget(TS_Transport);
        setMenu(M_Transport);
    };
    if (fuelRole())
        fuelBlock();
    if (transportRole())
        transportBlock();
    if (role == rlAdmin) {
        setPageTabs(true, true, false);
        PageControl1->setCurrentWidget(TS_Fuel);
        setMenu(M_Admin);
        P_Transport->hide();
    }

    // The commands the role and the workstation do not get: the rules of the
    // menu table and of the tool buttons' table.
    const vesk::forms::RoleConditions holding = vesk::forms::conditionsFor(role, OperatorContext.PunktCode);
    for (const vesk::mainwindow::MenuItem& line : vesk::mainwindow::menuItems()) {
        QAction* action = line.kind == vesk::mainwindow::ItemKind::Submenu
                              ? (this->*std::get<QMenu * TfmMain::*>(line.member))->menuAction()
                              : this->*std::get<QAction * TfmMain::*>(line.member);
        vesk::mainwindow::applyRule(action, line.rule, holding);
    }
    for (const vesk::mainwindow::ToolButton& t : vesk::mainwindow::toolButtons())
        vesk::mainwindow::applyRule(this->*t.member, t.rule, holding);
    applyRoleToOtherForms();
}

bool TfmMain::settingsButtonEnabled(int role, int punkt, int user)
{
    // Operator 0, or a fuel operator or the administrator on a branch workstation.
    return user == 0 || vesk::forms::conditionsFor(role, punkt).testFlag(vesk::forms::RoleCondition::FuelBranch);
}

// ---- The read-only switches of the other forms ---------------------------------
// Applied once, at the first show, with the window's own switches; never
// undone. Each form's switches join here when the form is built: the
// settings dialog's "Применить" follows settingsButtonEnabled(); the lists
// and cards lose their writing buttons by these four conditions.
void TfmMain::applyRoleToOtherForms()
{
    const int role = OperatorContext.RoleCode;
    const int punkt = OperatorContext.PunktCode;
    fmSettings->BOk->setEnabled(settingsButtonEnabled(role, punkt, OperatorContext.UserCode));
    // The lists' and cards' writing controls, by each form's registry line.
    vesk::forms::registry().applyRoleSwitches(role, punkt);
}

// ---- Background load -----------------------------------------------------------

void TfmMain::setOverviewParameters()
{
    vesk::forms::prepare(SQL->spConsumption, {{u"@org", Org->keyValue()},
                                              {u"@data_s", periodStartText()},
                                              {u"@data_po", periodEndText()},
                                              {u"@user", OperatorContext.UserCode}});
}

void TfmMain::startBackgroundLoad()
{
    load_.finish();
    // Everything the worker needs is taken here, on the main thread.
    std::optional<vesk::StoredProc::FetchRequest> request;
    if (fuelRole()) {
        setOverviewParameters();
        request = SQL->spConsumption.prepareFetch();
    }
    load_.start(std::move(request), [this](vesk::ResultSet rows, std::exception_ptr failure) {
        BackgroundWorker1WorkComplete(std::move(rows), failure);
    });
}

void TfmMain::waitForBackgroundLoad() { load_.finish(); }

void TfmMain::BackgroundWorker1WorkComplete(vesk::ResultSet rows, std::exception_ptr failure)
{
    HideLoading();
    if (failure)
        vesk::ui::guarded([&] { std::rethrow_exception(failure); });
    else if (fuelRole())
        SQL->spConsumption.adopt(std::move(rows));

    vesk::ui::guarded([this] {
        SQL->spIspolnitel.open();
        if (fuelRole()) {
            applySavedSortAndFilter();
            showRecordCount();
            if (SQL->spConsumption.isOpen())
                TS_Fuel->spConsumptionAfterScroll();
        }
    });
    SQL->spIspolnitel.close();
    checkVersion();
}

void TfmMain::applySavedSortAndFilter()
{
    vesk::StoredProc& settings = SQL->spIspolnitel;
    const bool branch = OperatorContext.PunktCode != 0;
    const QString por[3] = {settings.fieldByName(u"por1").asString(), settings.fieldByName(u"por2").asString(),
                            settings.fieldByName(u"por3").asString()};
    if (branch && por[0] != u"default" && por[1] != u"default" && por[2] != u"default") {
        QList<vesk::SortKey> keys;
        for (const QString& name : por) {
            // A stored value that names no column of the overview sorts by nothing.
            const int column = GetIndexByName(name);
            if (column >= 0)
                keys.append({DBGrid1->column(column).field, Qt::AscendingOrder});
        }
        DBGrid1->sortBy(keys);
    }
    const QString filter = fuelFilterText(branch, settings.fieldByName(u"fuel1").asString(),
                                          settings.fieldByName(u"fuel2").asString());
    DBGrid1->setFilterText(4, filter);
    DBGrid1->applyFilter();
}

QString TfmMain::fuelFilterText(bool branchWorkstation, const QString& fuel1, const QString& fuel2)
{
    if (fuel1 == kNotChosen)
        return {};
    if (branchWorkstation && fuel2 == kNotChosen)
        return fuel1;
    return fuel1 + u" OR "_qs + fuel2;
}

void TfmMain::checkVersion()
{
    vesk::StoredProc& version = SQL->spVer;
    vesk::forms::reopen(version, {});
    const QString data = currentText(version, u"data");
    if (data != OperatorContext.BuildDate)
        vesk::ui::messageBox(u"Доступна новая версия программы Vesk от "_qs + data + u" Проверьте Вашу\r\n"_qs
                                 + u"электронную почту или позвоните "_qs + currentText(version, u"phone"),
                             u"Внимание"_qs, vesk::ui::BoxIcon::None, QMessageBox::Ok, this);
    version.close();
}

// ---- Shared routines -----------------------------------------------------------

void TfmMain::ShowLoading()
{
    // Centred over the window, wherever the window stands and whatever its size.
    Panel2->move(width() / 2 - Panel2->width() / 2, height() / 2 - Panel2->height() / 2);
    Panel2->raise();
    Panel2->show();
    Panel2->repaint(); // seen before the long operation that follows blocks the window
}

void TfmMain::HideLoading()
{
    Panel2->hide();
    repaint();
}

void TfmMain::RefConsumption()
{
    waitForBackgroundLoad();
    setOverviewParameters();
    SQL->spConsumption.open();
}

bool TfmMain::CheckOrg()
{
    if (Org->keyValue().toInt() != 0)
        return true;
    vesk::ui::showMessage(u"Выберите филиал"_qs, this);
    return false;
}

int TfmMain::GetIndexByName(const QString& name) const
{
    int found = -1;
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        if (DBGrid1->column(c).field == name)
            found = c;
    return found;
}

QString TfmMain::statusText(int panel) const { return statusPanels_[panel]->text(); }

void TfmMain::setStatusText(int panel, const QString& text) { statusPanels_[panel]->setText(text); }

void TfmMain::showRecordCount()
{
    // The fuel page counts the overview's rows, the transport page the
    // vehicles; a page whose list is not loaded shows no count.
    QWidget* page = PageControl1->currentWidget();
    vesk::Dataset* list = page == TS_Fuel        ? static_cast<vesk::Dataset*>(&SQL->spConsumption)
                          : page == TS_Transport ? static_cast<vesk::Dataset*>(&SQL->spTConsumption)
                                                 : nullptr;
    setStatusText(0, list && list->isOpen() ? u"Кол-во записей: "_qs + QString::number(list->recordCount())
                                            : QString());
}

// ---- Branch and period ---------------------------------------------------------

void TfmMain::OrgClick()
{
    ShowLoading();
    if (fuelRole())
        RefConsumption();
    if (transportRole()) {
        SQL->spTConsumption.paramByName(u"@org") = Org->keyValue();
        SQL->spTConsumption.requery();
        TS_Transport->RefRadioGroup1();
    }
    showRecordCount();
    HideLoading();
}

void TfmMain::data_sChange() { reloadForPeriod(true); }

void TfmMain::data_poChange() { reloadForPeriod(false); }

void TfmMain::reloadForPeriod(bool startChanged)
{
    ShowLoading();
    if (fuelRole()) {
        waitForBackgroundLoad();
        vesk::StoredProc& overview = SQL->spConsumption;
        const int object = overview.isOpen() ? overview.fieldByName(u"code").asInteger() : 0;
        const int fuel = overview.isOpen() ? overview.fieldByName(u"code_fuel").asInteger() : 0;
        if (startChanged && data_po->date() < data_s->date()) {
            const QSignalBlocker block(data_po);
            data_po->setDate(data_s->date());
        }
        setOverviewParameters();
        overview.open();
        SQL->ScrollConsumption(object, fuel);
        for (vesk::StoredProc* detail : {&SQL->spComing, &SQL->spExpense, &SQL->spCounters}) {
            if (!detail->isOpen())
                continue;
            if (startChanged)
                detail->paramByName(u"@data_s") = periodStartText();
            detail->paramByName(u"@data_po") = periodEndText();
            detail->requery();
        }
    }
    if (transportRole()) {
        for (vesk::StoredProc* list : {&SQL->spTConsumption, &SQL->spTRoute}) {
            if (startChanged)
                list->paramByName(u"@data_s") = periodStartText();
            else
                list->paramByName(u"@data_po") = periodEndText();
        }
        SQL->spTConsumption.requery();
        SQL->spTRoute.requery();
        TS_Transport->RefRadioGroup1();
    }
    showRecordCount();
    HideLoading();
}

// ---- Pages, panels, exit -------------------------------------------------------

void TfmMain::PageControl1Change()
{
    P_Transport->setVisible(PageControl1->currentWidget() == TS_Transport);
    showRecordCount();
    // A page laid out while hidden has its grids' widths for the size it
    // had then: they follow the size it has now.
    FormResize();
}

void TfmMain::Fuel_22Click()
{
    tablesShown_ = !tablesShown_;
    Fuel_22->setChecked(tablesShown_);
    Adm_Fuel_18->setChecked(tablesShown_);
    Panel->setVisible(tablesShown_);
}

void TfmMain::Panel2Click() { HideLoading(); }

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel2 && event->type() == QEvent::MouseButtonRelease) {
        vesk::guarded([this] { Panel2Click(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::Fuel_26Click() { close(); }

void TfmMain::closeEvent(QCloseEvent* event)
{
    waitForBackgroundLoad(); // the worker ends before the window goes
    QMainWindow::closeEvent(event);
}

void TfmMain::FormDestroy()
{
    waitForBackgroundLoad();
    if (!fmAuth)
        return;
    const vesk::ParameterFile file = fmAuth->parameterFile();
    file.write(OperatorContext);
    file.removeWorkingCopy();
}

void TfmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfmMain::FormResize()
{
    if (!built_)
        return;
    // The grids' client widths are read after the layouts have placed them.
    centralWidget()->layout()->activate();
    TS_Fuel->FormResize();
    TS_Transport->FormResize(height());
}

// ---- Commands of the window and of the core's dialogs ---------------------------

void TfmMain::registerCommands()
{
    // The window's own handlers, run by name from its menus and tool buttons
    // like every other command. A command outliving the window does nothing.
    using Handler = void (TfmMain::*)();
    const std::pair<const char16_t*, Handler> own[] = {
        {u"Fuel_21Click", &TfmMain::Fuel_21Click}, {u"Fuel_28Click", &TfmMain::Fuel_28Click},
        {u"Fuel_13Click", &TfmMain::Fuel_13Click}, {u"Fuel_24Click", &TfmMain::Fuel_24Click},
        {u"TS_15Click", &TfmMain::TS_15Click},     {u"Fuel_25Click", &TfmMain::Fuel_25Click},
        {u"Fuel_22Click", &TfmMain::Fuel_22Click}, {u"Fuel_26Click", &TfmMain::Fuel_26Click},
    };
    for (const auto& [name, handler] : own)
        vesk::forms::registry().addCommand(QString::fromUtf16(name), [window = QPointer<TfmMain>(this), handler] {
            if (window)
                (window->*handler)();
        });
}

void TfmMain::Fuel_21Click() { fmSettings->showFromMain(); }
void TfmMain::Fuel_28Click() { fmOrder->showFromMain(Org->keyValue(), [this] { OrgClick(); }); }
void TfmMain::Fuel_13Click() { fmInfo->showFromMain(); }
void TfmMain::Fuel_24Click() { vesk::help::showFuelHelp(); }
void TfmMain::TS_15Click() { vesk::help::showTransportHelp(); }
void TfmMain::Fuel_25Click() { fmAbout->showFromMain(); }

// ---- Commands of the subsystems' forms: run through the registry; inert until registered

void TfmMain::Fuel_1Click() { vesk::forms::registry().run(u"Fuel_1Click"); } // deliveries and transfers
void TfmMain::Fuel_2Click() { vesk::forms::registry().run(u"Fuel_2Click"); } // batch daily consumption
void TfmMain::Fuel_3Click() { vesk::forms::registry().run(u"Fuel_3Click"); } // stock corrections
void TfmMain::Fuel_4Click() { vesk::forms::registry().run(u"Fuel_4Click"); } // batch gas-meter readings
void TfmMain::Fuel_5Click() { vesk::forms::registry().run(u"Fuel_5Click"); } // settlement temperatures
void TfmMain::Fuel_7Click() { vesk::forms::registry().run(u"Fuel_7Click"); } // operational information report
void TfmMain::Fuel_8Click() { vesk::forms::registry().run(u"Fuel_8Click"); } // fuel consumption report
void TfmMain::Fuel_9Click() { vesk::forms::registry().run(u"Fuel_9Click"); } // gas-meter readings report
void TfmMain::Fuel_10Click() { vesk::forms::registry().run(u"Fuel_10Click"); } // write-off act
void TfmMain::Fuel_11Click() { vesk::forms::registry().run(u"Fuel_11Click"); } // stock form 4
void TfmMain::Fuel_12Click() { vesk::forms::registry().run(u"Fuel_12Click"); } // corrections register
void TfmMain::Fuel_29Click() { vesk::forms::registry().run(u"Fuel_29Click"); } // program-work report
void TfmMain::Fuel_15Click() { vesk::forms::registry().run(u"Fuel_15Click"); } // consumption limits
void TfmMain::Fuel_17Click() { vesk::forms::registry().run(u"Fuel_17Click"); } // objects
void TfmMain::Fuel_18Click() { vesk::forms::registry().run(u"Fuel_18Click"); } // entry log
void TfmMain::Fuel_27Click() { vesk::forms::registry().run(u"Fuel_27Click"); } // organizations
void TfmMain::Fuel_19Click() { vesk::forms::registry().run(u"Fuel_19Click"); } // fuels
void TfmMain::Fuel_20Click() { vesk::forms::registry().run(u"Fuel_20Click"); } // masters
void TfmMain::TS_1Click() { vesk::forms::registry().run(u"TS_1Click"); } // waybill journal
void TfmMain::TS_2Click() { vesk::forms::registry().run(u"TS_2Click"); } // vehicle register
void TfmMain::TS_3Click() { vesk::forms::registry().run(u"TS_3Click"); } // vehicle cost
void TfmMain::TS_4Click() { vesk::forms::registry().run(u"TS_4Click"); } // fuel-use norms
void TfmMain::TS_6Click() { vesk::forms::registry().run(u"TS_6Click"); } // vehicle statistics report
void TfmMain::TS_7Click() { vesk::forms::registry().run(u"TS_7Click"); } // vehicle list report
void TfmMain::TS_10Click() { vesk::forms::registry().run(u"TS_10Click"); } // makes and models
void TfmMain::TS_11Click() { vesk::forms::registry().run(u"TS_11Click"); } // routes
void TfmMain::TS_12Click() { vesk::forms::registry().run(u"TS_12Click"); } // drivers
void TfmMain::TS_13Click() { vesk::forms::registry().run(u"TS_13Click"); } // materially responsible persons
void TfmMain::N18Click() { vesk::forms::registry().run(u"N18Click"); } // the consumption chart
void TfmMain::BComAddClick() { vesk::forms::registry().run(u"BComAddClick"); } // a new delivery or transfer
void TfmMain::BComEdClick() { vesk::forms::registry().run(u"BComEdClick"); } // the current delivery or transfer
void TfmMain::BExpAddClick() { vesk::forms::registry().run(u"BExpAddClick"); } // a new consumption entry
void TfmMain::BExpEdClick() { vesk::forms::registry().run(u"BExpEdClick"); } // the current consumption entry
void TfmMain::BCountersAddClick() { vesk::forms::registry().run(u"BCountersAddClick"); } // a new gas-meter reading
void TfmMain::BCountersEdClick() { vesk::forms::registry().run(u"BCountersEdClick"); } // the current gas-meter reading
void TfmMain::BRouteAddClick() { vesk::forms::registry().run(u"BRouteAddClick"); } // a new waybill of the current vehicle
void TfmMain::BRouteEditClick() { vesk::forms::registry().run(u"BRouteEditClick"); } // the current waybill
void TfmMain::BRoutePrintClick() { vesk::forms::registry().run(u"BRoutePrintClick"); } // the current waybill's printed form
void TfmMain::BRouteDelClick() { vesk::forms::registry().run(u"BRouteDelClick"); } // deleting the current waybill
