// The main window's transport page: the branch's vehicles with what they
// used in the period, and under them the waybills of the current vehicle
// with the waybill commands and the print-form choice.

#include "fmMain.h"

#include "SQL1.h"
#include "forms/FormRegistry.h"

#include <QVBoxLayout>

using vesk::DataGrid;
using vesk::GridAlign;
using vesk::GridOption;

// Builds the page from the top down inside TS_Transport and assigns the members the rest of the
// class uses: Splitter2, both grids, the button strip and RadioGroup1. TS_Transport and SQL must
// exist before the call, since the layout is installed on the former and both grids take their
// data sources from the latter. The handlers and width methods below use these members, so they
// may run only after it.
void TfmMain::createTransportPage()
{
    auto* page = new QVBoxLayout(TS_Transport);
    page->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, TS_Transport);
    Splitter2->setObjectName(u"Splitter2"_qs);
    Splitter2->setHandleWidth(2);
    // Keeps the operator from dragging the handle until either the vehicles or the waybills vanish
    // completely.
    Splitter2->setChildrenCollapsible(false);
    page->addWidget(Splitter2);

    // Options common to both grids. The vehicle grid adds the search panel and filter row to them,
    // while the waybill grid takes them as they are.
    const vesk::GridOptions shared = DataGrid::defaultOptions | GridOption::RowSelect
                                     | GridOption::AlwaysShowSelection | GridOption::TitleSort
                                     | GridOption::MoveColumns;
    QFont titles(u"Tahoma"_qs);
    titles.setPointSize(8);
    titles.setBold(true);

    // Created without a parent; addWidget on the splitter below makes the splitter its owner.
    // Panel3 is handled the same way.
    Transport = new DataGrid;
    Transport->setObjectName(u"Transport"_qs);
    Transport->setOptions(shared | GridOption::SearchPanel | GridOption::FilterRow);
    Transport->setTitleFont(titles);
    // The columns given no width here (region, city, vid_ts, model) are the ones that share the
    // spare room in transportWidths. The fixed widths are repeated there, so change both places
    // together.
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
    // Only attaches the grid to the procedure's rows; nothing in this method opens or refreshes
    // them.
    Transport->setDataSource(&SQL->source(SQL->spTConsumption));
    connect(Transport, &DataGrid::keyPressed, this, &TfmMain::TransportKeyDown);
    connect(Transport, &DataGrid::keyReleased, this, &TfmMain::TransportKeyUp);
    connect(Transport, &DataGrid::mouseMoved, this, &TfmMain::TransportMouseMove);
    Splitter2->addWidget(Transport);

    Panel3 = new QWidget;
    Panel3->setObjectName(u"Panel3"_qs);
    auto* lower = new QVBoxLayout(Panel3);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    Panel4 = new QWidget(Panel3);
    Panel4->setObjectName(u"Panel4"_qs);
    Panel4->setFixedHeight(32);
    // A plain child widget does not paint its own background by default, so without this the Base
    // role set next would have no visible effect.
    Panel4->setAutoFillBackground(true);
    Panel4->setBackgroundRole(QPalette::Base);
    // Makes a button at a fixed place on Panel4, which must therefore exist before the first call.
    // Top 2 plus height 29 ends at 31, inside the strip's 32 pixels.
    auto button = [this](const char* name, const QString& caption, int x, int width) {
        auto* b = new QPushButton(caption, Panel4);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 2, width, 29);
        return b;
    };
    // Positions are set by hand with gaps of 6: 6 + 116 + 6 = 128, 128 + 145 + 6 = 279, 279 + 127
    // + 6 = 412. A wider button means moving all those to its right.
    BRouteAdd = button("BRouteAdd", u"Добавить"_qs, 6, 116);
    BRouteEdit = button("BRouteEdit", u"Редактировать"_qs, 128, 145);
    BRoutePrint = button("BRoutePrint", u"Путевой лист"_qs, 279, 127);
    BRouteDel = button("BRouteDel", u"Удалить"_qs, 412, 137);
    // Hidden explicitly, so showing the parent strip later does not bring it up.
    BRouteDel->setVisible(false);
    // In the place of the hidden delete button.
    RadioGroup1 = new TRadioGroup({u"Форма 4-С"_qs, u"Форма 4-П"_qs}, 2, Panel4);
    RadioGroup1->setObjectName(u"RadioGroup1"_qs);
    RadioGroup1->setGeometry(412, 0, 220, 32);
    connect(BRouteAdd, &QPushButton::clicked, this, &TfmMain::BRouteAddClick);
    connect(BRouteEdit, &QPushButton::clicked, this, &TfmMain::BRouteEditClick);
    connect(BRoutePrint, &QPushButton::clicked, this, &TfmMain::BRoutePrintClick);
    connect(BRouteDel, &QPushButton::clicked, this, &TfmMain::BRouteDelClick);
    lower->addWidget(Panel4);

    tRoute = new DataGrid(Panel3);
    tRoute->setObjectName(u"tRoute"_qs);
    tRoute->setOptions(shared);
    tRoute->setTitleFont(titles);
    // As in the vehicle grid, the columns without a width (model, zadanie) are the ones
    // tRouteWidths stretches; the other eleven stay at 100.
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
    // The stretch factor, with Panel4 fixed in height, gives the grid all the height the splitter
    // grants to Panel3.
    lower->addWidget(tRoute, 1);
    Splitter2->addWidget(Panel3);
}

// The choice follows the current vehicle also while the operator only moves
// the keys or the mouse over the grid.
void TfmMain::TransportKeyDown() { SQL->RefRadioGroup1(); }
void TfmMain::TransportKeyUp() { SQL->RefRadioGroup1(); }
// Runs on each mouseMoved signal, even if the current vehicle is unchanged, so RefRadioGroup1
// needs to stay quick.
void TfmMain::TransportMouseMove() { SQL->RefRadioGroup1(); }

// Splits the width left after the fixed columns into quarters: region and city take half a quarter
// each, vid_ts one, model two. The fixed columns add up to 760, and the 790 subtracted leaves 30
// pixels spare. At 1190, q is 100, giving 50 + 50 + 100 + 200 + 760 = 1160. Integer division may
// leave a few pixels more unused. A changed fixed width must also be carried into the 790.
FieldWidths TfmMain::transportWidths(int clientWidth)
{
    const int q = (clientWidth - 790) / 4;
    return {{u"region"_qs, q / 2}, {u"city"_qs, q / 2},    {u"vid_ts"_qs, q},    {u"model"_qs, 2 * q},
            {u"god"_qs, 60},       {u"gos_num"_qs, 70},    {u"norma"_qs, 90},    {u"plan_mes"_qs, 90},
            {u"vidano"_qs, 90},    {u"ost"_qs, 90},        {u"vidano2"_qs, 90},  {u"ost2"_qs, 90},
            {u"spid"_qs, 90}};
}

// Model and zadanie halve what the eleven columns of 100 leave, with 50 pixels kept spare: at
// 1550, a is 200 and the total is 400 + 1100 = 1500. Entries are tied to columns by field name;
// their order here differs from the grid's.
FieldWidths TfmMain::tRouteWidths(int clientWidth)
{
    const int a = (clientWidth - 1150) / 2;
    return {{u"model"_qs, a},       {u"zadanie"_qs, a},    {u"fuel"_qs, 100},      {u"data"_qs, 100},
            {u"spid_do"_qs, 100},   {u"spid_posle"_qs, 100}, {u"spid"_qs, 100},    {u"norma"_qs, 100},
            {u"ost_do"_qs, 100},    {u"ost_posle"_qs, 100}, {u"fuel2"_qs, 100},    {u"ost_do2"_qs, 100},
            {u"ost_posle2"_qs, 100}};
}

// Takes the grid's client width at the moment of the call, so the widths follow a resize only when
// this is called again afterwards.
void TfmMain::SyzeDbg_Transport() { setWidths(Transport, transportWidths(Transport->clientWidth())); }
void TfmMain::SyzeDbg_tRoute() { setWidths(tRoute, tRouteWidths(tRoute->clientWidth())); }

// ---- Waybill commands: run through the registry; inert until registered

void TfmMain::BRouteAddClick() { vesk::forms::registry().run(u"BRouteAddClick"); } // a new waybill of the current vehicle
// The text passed to run is the lookup key, so it has to match the name the command is registered
// under; renaming the method alone does not change which command runs.
void TfmMain::BRouteEditClick() { vesk::forms::registry().run(u"BRouteEditClick"); } // the current waybill
void TfmMain::BRoutePrintClick() { vesk::forms::registry().run(u"BRoutePrintClick"); } // the current waybill's printed form
void TfmMain::BRouteDelClick() { vesk::forms::registry().run(u"BRouteDelClick"); } // deleting the current waybill
