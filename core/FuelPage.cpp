// The main window's fuel page: the overview of stock and consumption with
// its row colours and progress bars, and the deliveries, consumption and
// gas-meter grids of the current overview row under it.

#include "FuelPage.h"

#include "SQL1.h"
#include "forms/FormRegistry.h"
#include "forms/MainFrame.h"
#include "grid/ProgressBar.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

using vesk::DataGrid;
using vesk::GridAlign;
using vesk::GridOption;

namespace {

// The first three colours grade the stock state of an overview row, the next two mark total rows,
// and kLime and kRed also fill the consumption bar.
const QColor kLightRed(255, 128, 128);
const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kSettlementTotal(153, 255, 255);
const QColor kFuelTypeTotal(0, 255, 255);
const QColor kRed(255, 0, 0);

QFont titleFont()
{
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    f.setBold(true);
    return f;
}

// A detail panel: the caption over the grid, "Добавить" and "Редактировать" under it.
QWidget* detailPanel(const char* name, const QString& caption, QLabel*& label, DataGrid*& grid, QPushButton*& add,
                     QPushButton*& edit)
{
    // The four reference parameters hand the new label, grid and buttons back to the caller. The
    // panel itself is made without a parent; the layout it is added to in the constructor gives it
    // one.
    auto* panel = new QWidget;
    panel->setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(2, 2, 2, 2);
    label = new QLabel(caption, panel);
    label->setAlignment(Qt::AlignCenter);
    QFont f(u"Arial"_qs);
    f.setPointSize(14);
    f.setBold(true);
    f.setItalic(true);
    label->setFont(f);
    label->setStyleSheet(u"color: navy"_qs);
    v->addWidget(label);
    grid = new DataGrid(panel);
    grid->setOptions(DataGrid::defaultOptions | GridOption::RowSelect | GridOption::AlwaysShowSelection);
    grid->setTitleFont(titleFont());
    v->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    add = new QPushButton(u"Добавить"_qs, panel);
    edit = new QPushButton(u"Редактировать"_qs, panel);
    buttons->addWidget(add);
    buttons->addStretch(1);
    buttons->addWidget(edit);
    v->addLayout(buttons);
    return panel;
}

// A button, menu item or grid signal that runs a command of the registry.
auto command(const char16_t* name)
{
    // The lambda keeps just the pointer, so the name must outlive the connection, as the string
    // literals passed in this file do. The registry is asked when the signal fires, so a command
    // may be registered after the page is built.
    return [name] { vesk::forms::registry().run(QStringView(name)); };
}

} // namespace

// Builds the page once: the overview grid in the upper pane of the splitter, the detail panels in
// the lower one, then the signal links. SQL must already exist, because the grids are bound to its
// datasets here.
FuelPage::FuelPage(vesk::forms::MainFrame& frame, QWidget* parent) : GuardedHandlers(parent), frame_(frame)
{
    setObjectName(u"TS_Fuel"_qs);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(u"Splitter1"_qs);
    // Keeps the user from dragging either pane down to zero height.
    Splitter1->setChildrenCollapsible(false);
    page->addWidget(Splitter1);

    // Made without a parent on purpose: Splitter1->addWidget below takes the ownership, as it does
    // for Panel.
    P_Consumption = new QWidget;
    P_Consumption->setObjectName(u"P_Consumption"_qs);
    auto* overview = new QVBoxLayout(P_Consumption);
    overview->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new DataGrid(P_Consumption);
    DBGrid1->setObjectName(u"DBGrid1"_qs);
    DBGrid1->setOptions(DataGrid::defaultOptions | GridOption::TitleSort | GridOption::FilterRow
                        | GridOption::SearchPanel | GridOption::FitToWidth | GridOption::MoveColumns);
    DBGrid1->setTitleFont(titleFont());
    // The order of this list matters: the bar painter and the double-click handler both address
    // post_mes by its position, not by its field name.
    DBGrid1->setColumns({
        {.field = u"tip"_qs, .title = u"Тип"_qs, .width = 40, .align = GridAlign::Center,
         .hint = u"К - Котельная\nС - Склад\nП - Продажа"_qs},
        {.field = u"region"_qs, .title = u"Регион"_qs},
        {.field = u"city"_qs, .title = u"Нас. пункт"_qs},
        {.field = u"name"_qs, .title = u"Наименование"_qs},
        {.field = u"fuel"_qs, .title = u"Вид топлива"_qs},
        {.field = u"saldo_n"_qs, .title = u"Наличие на начало месяца"_qs, .width = 75},
        {.field = u"plan_mes"_qs, .title = u"Лимит|за месяц"_qs, .width = 65},
        {.field = u"plan_day"_qs, .title = u"Лимит|в сутки"_qs, .width = 65},
        {.field = u"nach"_qs, .title = u"Приход"_qs, .width = 65},
        {.field = u"perem"_qs, .title = u"Перемещение"_qs, .width = 90},
        {.field = u"post"_qs, .title = u"Расход за период|Кол-во"_qs, .width = 65},
        {.field = u"post_mes"_qs, .title = u"Расход за период|%"_qs, .width = 65, .align = GridAlign::Center,
         .hint = u"Факт расхода в процентах из лимита в месяц"_qs, .ellipsis = false},
        {.field = u"saldo_k"_qs, .title = u"Остаток на конец"_qs, .width = 75},
        {.field = u"den"_qs, .title = u"Запас в сутках"_qs, .width = 65},
        {.field = u"ost"_qs, .title = u"Обеспеченность"_qs, .width = 110, .align = GridAlign::Right},
        {.field = u"zone"_qs, .title = u"Мёртвая зона"_qs, .width = 65},
    });
    // The grid gets the address of a source reached through SQL, so SQL has to outlive it.
    // RunProgram keeps that order: it creates SQL before the forms and deletes it after destroying
    // them.
    DBGrid1->setDataSource(&SQL->source(SQL->spConsumption));
    DBGrid1->setDrawColumnCell([this](vesk::GridCell& cell) { DBGrid1DrawColumnCell(cell); });
    // Positions count from zero: tip is 0, post is 10 and post_mes is 11. A column inserted before
    // post_mes needs this number changed together with the one in DBGrid1DblClick.
    DBGrid1->setColumnPainter(11, [this](QPainter* p, const vesk::GridCell& cell) {
        return DBGrid1Columns11AdvDrawDataCell(p, cell);
    });
    connect(DBGrid1, &DataGrid::doubleClicked, this, &FuelPage::DBGrid1DblClick);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_qs);
    N18 = PopupMenu1->addAction(u"Просмотр расхода"_qs);
    N18->setObjectName(u"N18"_qs);
    N24 = PopupMenu1->addAction(u"Просмотр формул"_qs);
    N24->setObjectName(u"N24"_qs);
    // The consumption view is a command of the registry, while the formula box needs nothing but
    // this page and is handled by its own slot.
    connect(N18, &QAction::triggered, this, command(u"N18Click"));
    connect(N24, &QAction::triggered, this, &FuelPage::N24Click);
    DBGrid1->setPopupMenu(PopupMenu1);
    overview->addWidget(DBGrid1);
    Splitter1->addWidget(P_Consumption);

    Panel = new QWidget;
    Panel->setObjectName(u"Panel"_qs);
    auto* details = new QHBoxLayout(Panel);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(0);
    P_Coming = detailPanel("P_Coming", u"Приход / Перемещение"_qs, LComing, DBG_Coming, BComAdd, BComEd);
    P_Expense = detailPanel("P_Expense", u"Расход"_qs, LExpense, DBG_Expense, BExpAdd, BExpEd);
    P_Counters = detailPanel("P_Counters", u"Показания газовых счетчиков"_qs, LCounters, DBG_Counters, BCountersAdd,
                             BCountersEd);
    // Runs after the three detailPanel calls, which create the buttons. The first element spells
    // out std::pair so that the element type of the list can be deduced; the braced pairs after it
    // convert to that type.
    for (auto [button, name] : {std::pair{BComAdd, u"BComAdd"}, {BComEd, u"BComEd"}, {BExpAdd, u"BExpAdd"},
                                {BExpEd, u"BExpEd"}, {BCountersAdd, u"BCountersAdd"}, {BCountersEd, u"BCountersEd"}})
        button->setObjectName(QString::fromUtf16(name));
    details->addWidget(P_Coming);
    auto* right = new QWidget(Panel);
    // P_Expense and P_Counters share the right-hand place, with one of them visible at a time.
    // Consumption is in front at the start, and spConsumptionAfterScroll swaps them as the current
    // overview row changes.
    expenseOrCounters_ = new QStackedLayout(right);
    expenseOrCounters_->addWidget(P_Expense);
    expenseOrCounters_->addWidget(P_Counters);
    expenseOrCounters_->setCurrentWidget(P_Expense);
    details->addWidget(right, 1);
    Splitter1->addWidget(Panel);
    // The overview pane takes the height gained when the window grows, since the detail pane keeps
    // the stretch factor 0. The sizes 400 and 250 act as a ratio, which QSplitter scales to the
    // real height.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({400, 250});
    // Handle 0 of a QSplitter is always hidden; the one between the two panes is number 1 and
    // exists only after both panes have been added.
    Splitter1->handle(1)->setToolTip(u"Показать/Скрыть"_qs);

    DBG_Coming->setObjectName(u"DBG_Coming"_qs);
    DBG_Coming->setColumns({
        {.field = u"city_out"_qs, .title = u"Откуда|Нас. пункт"_qs},
        {.field = u"name_out"_qs, .title = u"Откуда|Наименование"_qs},
        {.field = u"city_in"_qs, .title = u"Куда|Нас. пункт"_qs},
        {.field = u"name_in"_qs, .title = u"Куда|Наименование"_qs},
        {.field = u"fuel"_qs, .title = u"Вид топлива"_qs},
        {.field = u"data"_qs, .title = u"Дата"_qs, .width = 65, .format = u"dd/MM/yyyy"_qs},
        {.field = u"value"_qs, .title = u"Кол-во"_qs, .width = 65, .align = GridAlign::Right},
    });
    DBG_Coming->setDataSource(&SQL->source(SQL->spComing));
    DBG_Expense->setObjectName(u"DBG_Expense"_qs);
    DBG_Expense->setColumns({
        {.field = u"city"_qs, .title = u"Нас. пункт"_qs},
        {.field = u"name"_qs, .title = u"Наименование"_qs},
        {.field = u"fuel"_qs, .title = u"Вид топлива"_qs},
        {.field = u"data"_qs, .title = u"Дата"_qs, .width = 65},
        {.field = u"value"_qs, .title = u"Кол-во"_qs, .width = 65, .align = GridAlign::Right},
    });
    DBG_Expense->setDataSource(&SQL->source(SQL->spExpense));
    DBG_Counters->setObjectName(u"DBG_Counters"_qs);
    DBG_Counters->setColumns({
        {.field = u"city"_qs, .title = u"Нас. пункт"_qs},
        {.field = u"name"_qs, .title = u"Наименование"_qs},
        {.field = u"fuel"_qs, .title = u"Вид топлива"_qs},
        {.field = u"data"_qs, .title = u"Дата"_qs, .width = 65, .align = GridAlign::Right},
        {.field = u"value"_qs, .title = u"Показание"_qs, .width = 70, .align = GridAlign::Right},
        {.field = u"t"_qs, .title = u"Темп."_qs, .width = 65},
        {.field = u"pressure"_qs, .title = u"Давление"_qs, .width = 65},
    });
    DBG_Counters->setDataSource(&SQL->source(SQL->spCounters));

    // The buttons and double-clicks run the main window's commands of the
    // cards (the subsystem registers them with its forms).
    connect(BComAdd, &QPushButton::clicked, this, command(u"BComAddClick"));
    connect(BComEd, &QPushButton::clicked, this, command(u"BComEdClick"));
    connect(BExpAdd, &QPushButton::clicked, this, command(u"BExpAddClick"));
    connect(BExpEd, &QPushButton::clicked, this, command(u"BExpEdClick"));
    connect(BCountersAdd, &QPushButton::clicked, this, command(u"BCountersAddClick"));
    connect(BCountersEd, &QPushButton::clicked, this, command(u"BCountersEdClick"));
    connect(DBG_Coming, &DataGrid::doubleClicked, this, command(u"BComEdClick"));
    connect(DBG_Expense, &DataGrid::doubleClicked, this, command(u"BExpEdClick"));
    // The gas-meter grid's double-click edits the consumption entry of the same row.
    connect(DBG_Counters, &DataGrid::doubleClicked, this, command(u"BExpEdClick"));

    // Ties the lower half of the page to the overview: a move of the current row there decides
    // which detail panel is in front.
    connect(&SQL->spConsumption, &vesk::Dataset::afterScroll, this, &FuelPage::spConsumptionAfterScroll);
}

// ---- The detail link -------------------------------------------------------------

void FuelPage::spConsumptionAfterScroll()
{
    // SQL does its own part of the scroll first. Then a gas row calls for the meter panel and
    // another row for the consumption panel; if that panel is already in front, its column widths
    // are left as they are.
    SQL->spConsumptionAfterScroll();
    QWidget* front = SQL->overviewRowOnGas() ? P_Counters : P_Expense;
    if (expenseOrCounters_->currentWidget() == front)
        return;
    // The panel coming to the front takes the place's size only now: its
    // grid's columns follow its width then.
    expenseOrCounters_->setCurrentWidget(front);
    // Lays the stack out at once instead of at the next event, so that the client width read by
    // the call below is the new one.
    expenseOrCounters_->activate();
    if (front == P_Counters)
        SyzeDbg_Counters();
    else
        SyzeDbg_Expense();
}

// Asks the stack itself instead of keeping a separate flag, so the answer cannot differ from the
// panel that is in front.
bool FuelPage::countersInFront() const { return expenseOrCounters_->currentWidget() == P_Counters; }

// ---- Colours -------------------------------------------------------------------

QColor FuelPage::overviewRowColour(const OverviewRow& row, const QDate& periodEnd)
{
    // Works in two steps: the stock state colours a row with tip "К", a code and a type other than
    // 3, then the names of the total rows override that. A row that fits neither step keeps this
    // invalid colour, which tells the caller to leave the background alone.
    QColor background;
    const bool gas = !row.type.isNull() && row.type.toInt() == 3;
    if (!gas && row.tip.toString() == u"К" && !row.code.isNull()) {
        // A Null den counts as short, and a Null plan_mes counts as limited. So den 8 with
        // plan_mes 500 gives light red, den 8 with plan_mes 0 goes on to the date test, and den 10
        // is not short.
        const bool shortOfStock = row.den.isNull() || row.den.toDouble() < 10;
        const bool limited = row.plan_mes.isNull() || row.plan_mes.toDouble() != 0;
        // After the shortage test the date decides: lime needs data to equal midnight of the last
        // day of the period exactly, so an earlier day, another time of day or a Null gives
        // yellow.
        if (shortOfStock && limited)
            background = kLightRed;
        else if (!row.data.isNull() && row.data.toDateTime() == QDateTime(periodEnd, QTime(0, 0)))
            background = kLime;
        else
            background = kYellow;
    }
    // Compared last, so a total row gets its own colour whatever the stock tests above have
    // chosen. The names must match the text in the data letter for letter.
    const QString name = row.name.toString();
    if (name == u"Итого по нас. пункту")
        background = kSettlementTotal;
    else if (name == u"Итого по виду топлива")
        background = kFuelTypeTotal;
    return background;
}

void FuelPage::DBGrid1DrawColumnCell(vesk::GridCell& cell)
{
    // The braces fill OverviewRow by position, so a member added or moved there needs the same
    // change here. The end of the period comes from the main frame at each drawing, so a repaint
    // uses its current value.
    const QColor c = overviewRowColour({cell.value(u"type"), cell.value(u"tip"), cell.value(u"code"),
                                        cell.value(u"den"), cell.value(u"plan_mes"), cell.value(u"data"),
                                        cell.value(u"name")},
                                       frame_.periodEnd());
    // An invalid colour means that no rule applied, and the cell keeps the background it came
    // with.
    if (c.isValid())
        cell.colors.background = c;
}

// Shows the consumption as a bar measured against the month's limit and returns true once the cell
// is drawn. It returns false before painting anything when plan_mes is Null or 0, which leaves no
// scale for a bar, or when code_fuel is 19.
bool FuelPage::DBGrid1Columns11AdvDrawDataCell(QPainter* painter, const vesk::GridCell& cell)
{
    const QVariant limit = cell.value(u"plan_mes");
    const QVariant fuel = cell.value(u"code_fuel");
    if (limit.isNull() || limit.toDouble() == 0 || (!fuel.isNull() && fuel.toInt() == 19))
        return false;
    const double plan = limit.toDouble();
    const double spent = cell.value(u"post").toDouble(); // a Null reads as 0
    // The background has to come before the bar, which it would otherwise cover.
    cell.drawBackground(painter);
    // The scale runs from 0 to the limit. With plan_mes 200, a post of 150 gives a lime bar, while
    // 200 gives a red one, because reaching the limit exactly no longer counts as below it.
    vesk::paintProgressBar(painter, cell.rect(),
                           vesk::ProgressBar{.value = spent,
                                             .minimum = 0,
                                             .maximum = plan,
                                             .barColor = plan > spent ? kLime : kRed,
                                             .frameColor = palette().color(QPalette::Shadow),
                                             .textColor = cell.colors.text});
    return true;
}

// ---- Formula box and double-click ----------------------------------------------

QString FuelPage::formulaText()
{
    // The empty QString elements become blank lines between the formulas once the list is joined.
    // As the text words it, a closing stock of 120 with a last consumption of 10 lasts 12 days.
    return QStringList{u"Формула расчета Запаса в сутках: "_qs,
                       u"Запас в сутках = Ост. на конец / Последний занесенный расход"_qs,
                       QString(),
                       u"Формула расчета Обеспеченности:"_qs,
                       u"Обеспеченность = Ост. на конец / Лимит в сутки (каждого месяца)"_qs,
                       QString(),
                       u"Формула расчета Расхода за период в процентах: "_qs,
                       u"Расход в процентах = (Расход в кол-ве / Лимит за месяц) * 100"_qs}
        .join(u"\r\n"_qs);
}

// Serves both the menu item and the double-clicks on the calculated columns, so they show the same
// box.
void FuelPage::N24Click()
{
    vesk::ui::messageBox(formulaText(), u"Просмотр формул"_qs, vesk::ui::BoxIcon::None, QMessageBox::Ok, this);
}

void FuelPage::DBGrid1DblClick()
{
    // Chooses the action by the selected column: the calculated columns open the formula box here,
    // the opening stock and the name run registry commands, and the remaining columns do nothing.
    const int column = DBGrid1->selectedColumn();
    const QString field = DBGrid1->selectedField();
    // Without a selected column or a field name there is nothing to choose by, so the double-click
    // is ignored.
    if (column < 0 || field.isEmpty())
        return;
    // Position 11 is post_mes in the list set by the constructor, the same number that the bar
    // painter is registered under.
    if (column == 11) {
        N24Click();
        return;
    }
    if (field == u"saldo_n") {
        vesk::forms::registry().run(u"DBGrid1DblClick_saldo_n"); // the opening-stock correction of the row
        return;
    }
    if (field == u"name") {
        vesk::forms::registry().run(u"DBGrid1DblClick_name"); // the consumption chart of the row
        return;
    }
    if (field == u"den" || field == u"ost")
        N24Click();
}

// ---- Column widths -------------------------------------------------------------

vesk::FieldWidths FuelPage::overviewWidths(int clientWidth, const vesk::FieldWidths& least)
{
    // The fixed columns with their designed widths, widened to their least.
    vesk::FieldWidths fixed = {{u"tip"_qs, 40},      {u"saldo_n"_qs, 75}, {u"saldo_k"_qs, 75}, {u"perem"_qs, 90},
                               {u"ost"_qs, 110},     {u"plan_mes"_qs, 65}, {u"plan_day"_qs, 65}, {u"nach"_qs, 65},
                               {u"post"_qs, 65},     {u"post_mes"_qs, 65}, {u"den"_qs, 65},     {u"zone"_qs, 65}};
    int taken = 889 - 845; // the indicator, the grid lines and the scroll bar's room
    for (auto& [field, width] : fixed) {
        width = vesk::atLeast(least, field, width);
        taken += width;
    }
    const int w = (clientWidth - taken) / 4;
    vesk::FieldWidths widths = {{u"region"_qs, vesk::atLeast(least, u"region", w / 2)},
                                {u"city"_qs, vesk::atLeast(least, u"city", w / 2)},
                                {u"name"_qs, vesk::atLeast(least, u"name", 2 * w)},
                                {u"fuel"_qs, vesk::atLeast(least, u"fuel", w)}};
    widths.insert(widths.end(), fixed.begin(), fixed.end());
    return widths;
}

vesk::FieldWidths FuelPage::comingWidths(int clientWidth, const vesk::FieldWidths& least)
{
    const int data = vesk::atLeast(least, u"data", 65);
    const int value = vesk::atLeast(least, u"value", 65);
    const int a = (clientWidth - 35 - data - value) / 5;
    // A shared column takes its share, or its least width where that is larger.
    const auto shared = [&](const char16_t* field) {
        return std::pair{QString::fromUtf16(field), vesk::atLeast(least, field, a)};
    };
    return {shared(u"city_out"), shared(u"name_out"), shared(u"city_in"), shared(u"name_in"),
            shared(u"fuel"),     {u"data"_qs, data},  {u"value"_qs, value}};
}

vesk::FieldWidths FuelPage::expenseWidths(int clientWidth, const vesk::FieldWidths& least)
{
    const int data = vesk::atLeast(least, u"data", 65);
    const int value = vesk::atLeast(least, u"value", 65);
    const int a = (clientWidth - 35 - data - value) / 3;
    // A shared column takes its share, or its least width where that is larger.
    const auto shared = [&](const char16_t* field) {
        return std::pair{QString::fromUtf16(field), vesk::atLeast(least, field, a)};
    };
    return {shared(u"city"), shared(u"name"), shared(u"fuel"), {u"data"_qs, data}, {u"value"_qs, value}};
}

vesk::FieldWidths FuelPage::countersWidths(int clientWidth, const vesk::FieldWidths& least)
{
    const int data = vesk::atLeast(least, u"data", 65);
    const int value = vesk::atLeast(least, u"value", 70);
    const int t = vesk::atLeast(least, u"t", 65);
    const int pressure = vesk::atLeast(least, u"pressure", 65);
    const int a = (clientWidth - 37 - data - value - t - pressure) / 3;
    // A shared column takes its share, or its least width where that is larger.
    const auto shared = [&](const char16_t* field) {
        return std::pair{QString::fromUtf16(field), vesk::atLeast(least, field, a)};
    };
    return {shared(u"city"),      shared(u"name"), shared(u"fuel"),           {u"data"_qs, data},
            {u"value"_qs, value}, {u"t"_qs, t},    {u"pressure"_qs, pressure}};
}

void FuelPage::FormResize()
{
    // The order matters: the overview is sized on its own, then the lower panel is divided, and
    // the detail grids come last because their columns depend on that division.
    SyzeDbg();
    // Fixes the deliveries panel at half the width of the overview; the right-hand place has the
    // stretch and takes the rest.
    P_Coming->setFixedWidth(P_Consumption->width() / 2);
    // Applies the new division at once. Without it the detail grids could still report the client
    // widths they had before the resize.
    Panel->layout()->activate();
    SyzeDbg_Coming();
    SyzeDbg_Expense();
    // Both right-hand grids are sized, though one of them is behind. That one gets its columns set
    // again when spConsumptionAfterScroll brings it to the front.
    SyzeDbg_Counters();
}

void FuelPage::SyzeDbg() { DBGrid1->setFieldWidths(overviewWidths(DBGrid1->clientWidth(), DBGrid1->fitWidths())); }
// The detail grids' fixed columns widen to show their titles and dates
// whole in the fonts the grids have.
void FuelPage::SyzeDbg_Coming()
{
    DBG_Coming->setFieldWidths(comingWidths(DBG_Coming->clientWidth(), DBG_Coming->fitWidths({u"data"_qs})));
}

void FuelPage::SyzeDbg_Expense()
{
    // Called on a resize and also when the consumption panel returns to the front, as its place
    // may have changed size in the meantime.
    DBG_Expense->setFieldWidths(expenseWidths(DBG_Expense->clientWidth(), DBG_Expense->fitWidths({u"data"_qs})));
}

void FuelPage::SyzeDbg_Counters()
{
    // The counterpart for the meter grid, run on a resize and when a gas row brings its panel
    // forward.
    DBG_Counters->setFieldWidths(
        countersWidths(DBG_Counters->clientWidth(), DBG_Counters->fitWidths({u"data"_qs})));
}
