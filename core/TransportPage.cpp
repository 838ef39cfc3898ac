// The main window's transport page: the branch's vehicles with what they
// used in the period, and under them the waybills of the current vehicle
// with the waybill commands and the print-form choice.

#include "TransportPage.h"

#include "SQL1.h"
#include "forms/FormRegistry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using vesk::DataGrid;
using vesk::GridAlign;
using vesk::GridOption;

// Builds the page top down: the vehicle grid in the upper pane of the splitter, the button panel
// and the waybill grid in the lower one. The grids bind to datasets of the global SQL, so the data
// module must exist before this runs. Final column widths and the split are not set here but by
// FormResize, which needs the real sizes of the window and the grids.
TransportPage::TransportPage(QWidget* parent) : GuardedHandlers(parent)
{
    setObjectName(u"TS_Transport"_qs);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName(u"Splitter2"_qs);
    Splitter2->setHandleWidth(2);
    Splitter2->setChildrenCollapsible(false);
    page->addWidget(Splitter2);

    // Options common to both grids; the vehicle grid adds the search panel and filter row to them,
    // the waybill grid takes them as they are.
    const vesk::GridOptions shared = DataGrid::defaultOptions | GridOption::RowSelect
                                     | GridOption::AlwaysShowSelection | GridOption::TitleSort
                                     | GridOption::MoveColumns;
    QFont titles(u"Tahoma"_qs);
    titles.setPointSize(8);
    titles.setBold(true);

    // Created without a parent; addWidget below hands it to the splitter, which then owns it.
    // Panel3 is handled the same way.
    Transport = new DataGrid;
    Transport->setObjectName(u"Transport"_qs);
    Transport->setOptions(shared | GridOption::SearchPanel | GridOption::FilterRow);
    Transport->setTitleFont(titles);
    // The field names are also the keys in transportWidths, and the widths given here are repeated
    // there as the designed ones. A column added, renamed or resized here needs the same change
    // there. The four columns without a width are those that share the space left over.
    Transport->setColumns({
        {.field = u"region"_qs, .title = u"Регион"_qs},
        {.field = u"city"_qs, .title = u"Нас. пункт"_qs},
        {.field = u"vid_ts"_qs, .title = u"Транспорт|Вид"_qs},
        {.field = u"model"_qs, .title = u"Транспорт|Марка, модель"_qs},
        {.field = u"god"_qs, .title = u"Транспорт|Год выпуска"_qs, .width = 60, .align = GridAlign::Center},
        {.field = u"gos_num"_qs, .title = u"Транспорт|Гос. номер"_qs, .width = 70, .align = GridAlign::Center},
        {.field = u"norma"_qs, .title = u"Транспорт|Базовая норма"_qs, .width = 90},
        {.field = u"plan_mes"_qs, .title = u"Транспорт|Норма ГСМ"_qs, .width = 90},
        {.field = u"vidano"_qs, .title = u"Топливо 1|Выдано"_qs, .width = 90},
        {.field = u"ost"_qs, .title = u"Топливо 1|Расход"_qs, .width = 90},
        {.field = u"vidano2"_qs, .title = u"Топливо 2|Выдано"_qs, .width = 90},
        {.field = u"ost2"_qs, .title = u"Топливо 2|Расход"_qs, .width = 90},
        {.field = u"spid"_qs, .title = u"Пробег (км)"_qs, .width = 90},
    });
    // The item model belongs to the data module, which keeps one per dataset, so the page only
    // borrows it and must not delete it.
    Transport->setDataSource(&SQL->source(SQL->spTConsumption));
    connect(Transport, &DataGrid::keyPressed, this, &TransportPage::TransportKeyDown);
    connect(Transport, &DataGrid::keyReleased, this, &TransportPage::TransportKeyUp);
    connect(Transport, &DataGrid::mouseMoved, this, &TransportPage::TransportMouseMove);
    Splitter2->addWidget(Transport);

    Panel3 = new QWidget;
    Panel3->setObjectName(u"Panel3"_qs);
    auto* lower = new QVBoxLayout(Panel3);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    Panel4 = new QWidget(Panel3);
    Panel4->setObjectName(u"Panel4"_qs);
    // The panel has no layout: its children stand at fixed coordinates, and the 29-pixel buttons
    // placed at y = 2 just fit this height.
    Panel4->setFixedHeight(32);
    Panel4->setAutoFillBackground(true);
    Panel4->setBackgroundRole(QPalette::Base);
    auto button = [this](const char* name, const QString& caption, int x, int width) {
        auto* b = new QPushButton(caption, Panel4);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 2, width, 29);
        return b;
    };
    // Each button starts 6 pixels after the end of the one before: 6 + 116 + 6 = 128, 128 + 145 +
    // 6 = 279, 279 + 127 + 6 = 412. A wider caption therefore means moving everything to its
    // right.
    BRouteAdd = button("BRouteAdd", u"Добавить"_qs, 6, 116);
    BRouteEdit = button("BRouteEdit", u"Редактировать"_qs, 128, 145);
    BRoutePrint = button("BRoutePrint", u"Путевой лист"_qs, 279, 127);
    BRouteDel = button("BRouteDel", u"Удалить"_qs, 412, 137);
    BRouteDel->setVisible(false);
    // In the place of the hidden delete button.
    RadioGroup1 = new TRadioGroup({u"Форма 4-С"_qs, u"Форма 4-П"_qs}, 2, Panel4);
    RadioGroup1->setObjectName(u"RadioGroup1"_qs);
    RadioGroup1->setGeometry(412, 0, 220, 32);
    // The waybill buttons run the main window's commands of the waybill
    // forms (the waybills subsystem registers them).
    for (auto [b, name] : {std::pair{BRouteAdd, u"BRouteAddClick"}, std::pair{BRouteEdit, u"BRouteEditClick"},
                           std::pair{BRoutePrint, u"BRoutePrintClick"}, std::pair{BRouteDel, u"BRouteDelClick"}})
        connect(b, &QPushButton::clicked, this, [name] { vesk::forms::registry().run(QStringView(name)); });
    lower->addWidget(Panel4);

    tRoute = new DataGrid(Panel3);
    tRoute->setObjectName(u"tRoute"_qs);
    tRoute->setOptions(shared);
    tRoute->setTitleFont(titles);
    // As with the vehicles, these fields and widths are mirrored in tRouteWidths; only model and
    // zadanie have no width of their own and split what remains.
    tRoute->setColumns({
        {.field = u"model"_qs, .title = u"Марка, модель"_qs},
        {.field = u"data"_qs, .title = u"Дата"_qs, .width = 100, .align = GridAlign::Center},
        {.field = u"spid_do"_qs, .title = u"Спидометр|До"_qs, .width = 100},
        {.field = u"spid_posle"_qs, .title = u"Спидометр|После"_qs, .width = 100},
        {.field = u"spid"_qs, .title = u"Пробег за день"_qs, .width = 100},
        {.field = u"norma"_qs, .title = u"Норма ГСМ"_qs, .width = 100},
        {.field = u"fuel"_qs, .title = u"Вид топлива 1"_qs, .width = 100, .align = GridAlign::Center},
        {.field = u"ost_do"_qs, .title = u"Остаток 1|При выезде"_qs, .width = 100},
        {.field = u"ost_posle"_qs, .title = u"Остаток 1|При возвращении"_qs, .width = 100},
        {.field = u"fuel2"_qs, .title = u"Вид топлива 2"_qs, .width = 100, .align = GridAlign::Center},
        {.field = u"ost_do2"_qs, .title = u"Остаток 2|При выезде"_qs, .width = 100},
        {.field = u"ost_posle2"_qs, .title = u"Остаток 2|При возвращении"_qs, .width = 100},
        {.field = u"zadanie"_qs, .title = u"Задание водителю"_qs},
    });
    tRoute->setDataSource(&SQL->source(SQL->spTRoute));
    // A double click on a waybill runs the same registered command as the edit button, so both
    // ways in stay the same.
    connect(tRoute, &DataGrid::doubleClicked, this, [] { vesk::forms::registry().run(u"BRouteEditClick"); });
    // The stretch factor gives the grid all the height that the fixed button panel leaves.
    lower->addWidget(tRoute, 1);
    Splitter2->addWidget(Panel3);

    // Connected last, because the handler touches RadioGroup1, which must exist by the time the
    // vehicle list first scrolls.
    connect(&SQL->spTConsumption, &vesk::Dataset::afterScroll, this, &TransportPage::spTConsumptionAfterScroll);
}

// Runs when the vehicle list's cursor comes to rest on a row: the data module first brings the
// waybills in line with that row, then the print-form choice is shown or hidden for it.
void TransportPage::spTConsumptionAfterScroll()
{
    SQL->spTConsumptionAfterScroll();
    RefRadioGroup1();
}

// Changes only the visibility, leaving the selected form alone. It runs no waybill query, which is
// why the key and mouse handlers can call it on every event.
void TransportPage::RefRadioGroup1() { RadioGroup1->setVisible(SQL->vehicleHasPrintForms()); }

// The choice follows the current vehicle also while the operator only moves
// the keys or the mouse over the grid.
void TransportPage::TransportKeyDown() { RefRadioGroup1(); }
void TransportPage::TransportKeyUp() { RefRadioGroup1(); }
void TransportPage::TransportMouseMove() { RefRadioGroup1(); }

// Works from its arguments alone, without touching the grid. Fixed columns are settled first, then
// the remainder is shared among region, city, vid_ts and model.
vesk::FieldWidths TransportPage::transportWidths(int clientWidth, const vesk::FieldWidths& least)
{
    // The fixed columns with their designed widths, widened to their least.
    vesk::FieldWidths fixed = {{u"god"_qs, 60},      {u"gos_num"_qs, 70}, {u"norma"_qs, 90}, {u"plan_mes"_qs, 90},
                               {u"vidano"_qs, 90},   {u"ost"_qs, 90},     {u"vidano2"_qs, 90}, {u"ost2"_qs, 90},
                               {u"spid"_qs, 90}};
    int taken = 30;
    // The binding is by reference, so a widened width is written back into the list that is
    // returned as well as counted in the total.
    for (auto& [field, width] : fixed) {
        width = vesk::atLeast(least, field, width);
        taken += width;
    }
    // The remainder is split into quarters: region and city get half of one each, vid_ts one and
    // model two. With no least widths, taken is 30 + 60 + 70 + 7 * 90 = 790, so a client width of
    // 1190 gives q = 100 and widths of 50, 50, 100 and 200. If norma needs 110, taken becomes 810
    // and q falls to 95.
    const int q = (clientWidth - taken) / 4;
    vesk::FieldWidths widths = {{u"region"_qs, q / 2}, {u"city"_qs, q / 2}, {u"vid_ts"_qs, q}, {u"model"_qs, 2 * q}};
    widths.insert(widths.end(), fixed.begin(), fixed.end());
    return widths;
}

vesk::FieldWidths TransportPage::tRouteWidths(int clientWidth, const vesk::FieldWidths& least)
{
    vesk::FieldWidths fixed = {{u"fuel"_qs, 100},   {u"data"_qs, 100},      {u"spid_do"_qs, 100},
                               {u"spid_posle"_qs, 100}, {u"spid"_qs, 100},  {u"norma"_qs, 100},
                               {u"ost_do"_qs, 100}, {u"ost_posle"_qs, 100}, {u"fuel2"_qs, 100},
                               {u"ost_do2"_qs, 100}, {u"ost_posle2"_qs, 100}};
    int taken = 50;
    for (auto& [field, width] : fixed) {
        width = vesk::atLeast(least, field, width);
        taken += width;
    }
    // A grid narrower than its fixed columns gives the shared ones no width,
    // never a negative one; each still takes what its title needs, and
    // past that the grid scrolls sideways.
    const int a = std::max(0, (clientWidth - taken) / 2);
    vesk::FieldWidths widths = {{u"model"_qs, vesk::atLeast(least, u"model", a)},
                                {u"zadanie"_qs, vesk::atLeast(least, u"zadanie", a)}};
    widths.insert(widths.end(), fixed.begin(), fixed.end());
    return widths;
}

// Call it once the page has its new size, since both column widths and the split are computed from
// the current sizes of the widgets.
void TransportPage::FormResize(int windowHeight)
{
    SyzeDbg_Transport();
    SyzeDbg_tRoute();
    // The upper pane asks for half the window, not half the splitter: with a window of 900 and a
    // splitter of 800 the panes get 450 and 350. The lower bound of 0 covers a splitter shorter
    // than half the window.
    Splitter2->setSizes({windowHeight / 2, std::max(0, Splitter2->height() - windowHeight / 2)});
}

// The fixed columns widen to show their titles and dates whole in the fonts
// the grids have.
void TransportPage::SyzeDbg_Transport()
{
    Transport->setFieldWidths(transportWidths(Transport->clientWidth(), Transport->fitWidths()));
}

void TransportPage::SyzeDbg_tRoute()
{
    // The data field is named so that its least width also covers a whole date; the vehicle grid
    // passes nothing because it has no date column.
    tRoute->setFieldWidths(tRouteWidths(tRoute->clientWidth(), tRoute->fitWidths({u"data"_qs})));
}
