#include "waybills/fmTRoutes.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "grid/DataGrid.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"
#include "ui/LookupList.h"
#include "waybills/WaybillCommands.h"
#include "waybills/WaybillPrint.h"
#include "waybills/fmTRoute.h"
#include "forms/FormFit.h"

#include <QDateTime>
#include <QSignalBlocker>

TfmTRoutes* fmTRoutes = nullptr;

namespace {

using vesk::forms::currentValue;
using vesk::forms::firstValue;
using vesk::forms::reopen;
using vesk::waybills::CardCaller;

// The kind of vehicle the journal adds waybills for: cars.
constexpr int kCarKind = 1;

// Top 8 and height 17 centre the text at 16.5, the same line as the selectors (top 5, height 23)
// in the 33-high panel. The parent owns the label.
QLabel* label(QWidget* parent, const QString& text, int x, int w)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, 8, w, 17);
    return l;
}

// The card as the journal shows it: the trailers of the journal's branch,
// and the controls of what the journal does not write switched off. The
// card is the main window's again when the command ends.
struct JournalCard {
    // Create it before anything fills the card, so that the trailer switch already lists this
    // branch's trailers. One object at a time: the destructor resets the branch to Null and does
    // not restore an earlier value.
    explicit JournalCard(const QVariant& branch) { fmTRoute->branch = branch; }
    // Naming no controls in setUnsent gives each switched-off control its former state back, and a
    // Null branch means the main window's branch again. Without this the main window's commands
    // would get a card with the second fuel, mileage and watermark still disabled.
    ~JournalCard()
    {
        fmTRoute->setUnsent({});
        fmTRoute->branch = QVariant();
    }
    // Called after the card is filled and laid out, just before it is shown. The controls named
    // here are also left out of the checks of "Применить", so an odd value in one of them cannot
    // block a journal write.
    static void switchOffUnsent()
    {
        TfmTRoute& f = *fmTRoute;
        f.setUnsent({f.tFuel_type2, f.tFuel2, f.vidano2, f.ost_do2, f.ost_posle2, f.spid, f.km, f.WaterMark});
    }
};

// The first of the fields that the row holds no value in, of those a step
// reads strictly; empty when each has one.
QString emptyField(const vesk::Dataset& row, const QStringList& fields)
{
    // The order of the list decides which field is reported: with data filled but norma and dvig
    // both Null, the answer is norma. An empty string or a zero counts as a value; only Null does
    // not.
    for (const QString& field : fields)
        if (row.fieldByName(field).value().isNull())
            return field;
    return {};
}

// What the card shows of a waybill, besides the fields the journal does not
// handle and the keys (a Null key leaves its lookup without a choice).
QStringList editedFields(const vesk::Dataset& row)
{
    // The result is 13 fixed fields, 15 hours and 3 x 14 = 42 task fields, so 70 names, or 72 when
    // the waybill has a trailer.
    QStringList fields = {u"data"_qs,   u"spid_do"_qs, u"spid_posle"_qs, u"norma"_qs,   u"vidano"_qs,
                          u"ost_do"_qs, u"ost_posle"_qs, u"special_work"_qs,     u"dvig"_qs,    u"gos_num"_qs,
                          u"inv_num"_qs, u"prava"_qs,  u"zadanie"_qs};
    // The object names of the hours edits serve as field names here, so renaming such a control
    // changes which field is looked up.
    for (QLineEdit* e : fmTRoute->hours())
        fields << e->objectName();
    for (int n = 1; n <= TfmTRoute::kTasks; ++n)
        for (const QString& stem : {u"km"_qs, u"ez"_qs, u"tn"_qs})
            fields << stem + QString::number(n);
    // The trailer's numbers are demanded only when a trailer is set; a waybill without one may
    // hold Null in both and still be opened.
    if (!row.fieldByName(u"pricep").value().isNull())
        fields << u"pricepGosNum"_qs << u"pricepNum"_qs;
    return fields;
}

} // namespace

TfmTRoutes::TfmTRoutes(QWidget* parent) : FixedForm(parent, u"Путевые листы"_qs, 1014, 462)
{
    setObjectName(u"fmTRoutes"_qs);

    Panel1 = place(new QWidget, 0, 0, 1014, 33);
    Panel1->setObjectName(u"Panel1"_qs);
    const auto lookup = [this](const QString& name, vesk::StoredProc& list, const QString& field, int rows, int x,
                               int w) {
        auto* l = new vesk::ui::LookupList(Panel1);
        l->setObjectName(name);
        l->setGeometry(x, 5, w, 23);
        l->setListSource(&SQL->source(list), u"code"_qs, field);
        l->setDropDownCount(rows);
        return l;
    };
    const auto picker = [this](const QString& name, int x) {
        auto* d = new vesk::ui::DateEdit(Panel1);
        d->setObjectName(name);
        d->setGeometry(x, 5, 105, 23);
        d->setCalendarPopup(true);
        return d;
    };
    label(Panel1, u"Филиал"_qs, 8, 45);
    org = lookup(u"org"_qs, SQL->SpOrg, u"full_name"_qs, 30, 56, 330);
    label(Panel1, u"Вид транспорта"_qs, 396, 95);
    tVid_ts = lookup(u"tVid_ts"_qs, SQL->spTVid_ts, u"name"_qs, 15, 492, 200);
    label(Panel1, u" период с "_qs, 700, 60);
    data_s = picker(u"data_s"_qs, 760);
    label(Panel1, u" по "_qs, 870, 24);
    data_po = picker(u"data_po"_qs, 896);

    Transport = place(new vesk::DataGrid, 0, 33, 1014, 462 - 33 - 37);
    Transport->setObjectName(u"Transport"_qs);
    Transport->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::RowSelect
                          | vesk::GridOption::AlwaysShowSelection);
    Transport->setColumns({
        {.field = u"region"_qs, .title = u"Регион"_qs, .width = 100},
        {.field = u"model"_qs, .title = u"Модель"_qs, .width = 125},
        {.field = u"fuel"_qs, .title = u"Топливо"_qs, .width = 50},
        {.field = u"data"_qs, .title = u"Дата"_qs, .width = 70},
        {.field = u"spid_do"_qs, .title = u"Спидометр, до"_qs, .width = 80},
        {.field = u"spid_posle"_qs, .title = u"Спидометр, после"_qs, .width = 100},
        {.field = u"norma"_qs, .title = u"Баз. норма"_qs, .width = 60},
        {.field = u"ost_do"_qs, .title = u"Ост. при выезде"_qs, .width = 90},
        {.field = u"ost_posle"_qs, .title = u"Ост. при возв."_qs, .width = 80},
        {.field = u"zadanie"_qs, .title = u"Задание водителю"_qs, .width = 200},
    });
    Transport->setDataSource(&SQL->source(SQL->spTRoutes));
    vesk::forms::fitGridColumns(this, Transport, {u"data"_qs});

    Panel2 = place(new QWidget, 0, 462 - 37, 1014, 37);
    Panel2->setObjectName(u"Panel2"_qs);
    const auto button = [this](const char* name, const QString& text, int x, int w) {
        auto* b = new QPushButton(text, Panel2);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 4, w, 29);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", u"Добавить"_qs, 8, 110);
    BitBtn2 = button("BitBtn2", u"Редактировать"_qs, 122, 130);
    BitBtn4 = button("BitBtn4", u"Печать"_qs, 256, 110);
    BitBtn3 = button("BitBtn3", u"Удалить"_qs, 370, 110);
    BExit = button("BExit", u"Выход"_qs, 1014 - 8 - 110, 110);
    QFont exitFont = BExit->font();
    exitFont.setBold(true);
    exitFont.setPointSize(16);
    BExit->setFont(exitFont);

    connect(org, &vesk::ui::LookupList::click, this, &TfmTRoutes::orgClick);
    connect(tVid_ts, &vesk::ui::LookupList::click, this, &TfmTRoutes::tVid_tsClick);
    connect(data_s, &vesk::ui::DateEdit::dateCommitted, this, &TfmTRoutes::data_sChange);
    connect(data_po, &vesk::ui::DateEdit::dateCommitted, this, &TfmTRoutes::data_poChange);
    connect(Transport, &vesk::DataGrid::doubleClicked, this, &TfmTRoutes::BitBtn2Click);
    connect(Transport, &vesk::DataGrid::titleClicked, this, &TfmTRoutes::TransportTitleClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmTRoutes::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmTRoutes::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmTRoutes::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfmTRoutes::BitBtn4Click);
    connect(BExit, &QPushButton::clicked, this, &TfmTRoutes::BExitClick);
    // Wider where the font needs it (forms/FormFit.h).
    vesk::forms::fitToFont(this);
}

// The time is fixed text in the pattern. A bare date would stand for midnight and leave the rest
// of the end day outside the period.
QString TfmTRoutes::periodEndText(const QDate& day) { return vesk::formatDateTime(u"dd/mm/yyyy 23:59:59", day); }

void TfmTRoutes::showFromMain()
{
    vesk::forms::MainFrame& frame = vesk::forms::mainFrame();
    struct Closing {
        ~Closing()
        {
            for (vesk::StoredProc* list : {&SQL->SpOrg, &SQL->spTRoutes, &SQL->spTVid_ts})
                list->close();
        }
    } closing;
    reopen(SQL->SpOrg, {{u"@org", OperatorContext.PunktCode}});
    org->setKeyValue(frame.branchKey());
    reopen(SQL->spTVid_ts, {});
    tVid_ts->setKeyValue(firstValue(SQL->spTVid_ts));
    {
        // Not the operator's changes: the period handlers do not run.
        const QSignalBlocker s(data_s);
        const QSignalBlocker po(data_po);
        data_s->setDate(frame.periodStart());
        data_po->setDate(frame.periodEnd());
    }
    // A title or a date that its designed width would cut shows whole.
    const vesk::FieldWidths least = Transport->fitWidths({u"data"_qs});
    vesk::FieldWidths widths;
    for (int c = 0; c < Transport->columnCount(); ++c) {
        const vesk::GridColumn& col = Transport->column(c);
        widths.emplace_back(col.field, vesk::atLeast(least, col.field, col.width));
    }
    Transport->setFieldWidths(widths);
    sortFlags_.clear();
    Transport->sortBy({});
    reopen(SQL->spTRoutes, {{u"@org", org->keyValue()},
                            {u"@type", tVid_ts->keyValue()},
                            {u"@data_s", vesk::formatDateTime(u"dd/mm/yyyy", frame.periodStart())},
                            {u"@data_po", periodEndText(frame.periodEnd())}});
    vesk::forms::fitToFont(this); // the lists are in
    vesk::ui::showModal(*this);
}

void TfmTRoutes::orgClick() { vesk::forms::rerun(SQL->spTRoutes, {{u"@org", org->keyValue()}}); }

void TfmTRoutes::tVid_tsClick() { vesk::forms::rerun(SQL->spTRoutes, {{u"@type", tVid_ts->keyValue()}}); }

void TfmTRoutes::data_sChange()
{
    // The start goes as a bare date, the beginning of that day, while the end needs periodEndText.
    vesk::forms::rerun(SQL->spTRoutes, {{u"@data_s", vesk::formatDateTime(u"dd/mm/yyyy", data_s->date())}});
}

void TfmTRoutes::data_poChange() { vesk::forms::rerun(SQL->spTRoutes, {{u"@data_po", periodEndText(data_po->date())}}); }

void TfmTRoutes::TransportTitleClick(int column)
{
    const QString field = Transport->column(column).field;
    // Nothing is sorted while the list is closed or when its result has no such field, and the
    // flag stays untouched.
    if (!SQL->spTRoutes.isOpen() || SQL->spTRoutes.fieldIndex(field) < 0)
        return;
    // Each field keeps its own flag: its first click sorts it ascending,
    // the next descending, whatever was clicked in between.
    int& flag = sortFlags_[field.toLower()];
    // A field not clicked before gets flag 0 from the hash. Clicking model, data, model sorts
    // model ascending, data ascending, then model descending, because the click on data left
    // model's flag at 1.
    const bool ascending = flag == 0;
    flag = ascending ? 1 : 0;
    Transport->sortBy({{field, ascending ? Qt::AscendingOrder : Qt::DescendingOrder}});
}

// A Null key converts to 0, so no choice and a code of 0 are both refused with the message.
bool TfmTRoutes::branchChosen()
{
    if (org->keyValue().toInt() != 0)
        return true;
    vesk::ui::showMessage(u"Необходимо выбрать филиал!"_qs, this);
    return false;
}

void TfmTRoutes::runAgain() { SQL->spTRoutes.requery(); }

void TfmTRoutes::BitBtn1Click()
{
    if (!branchChosen())
        return;
    const QVariant branch = org->keyValue();
    vesk::waybills::CardListsClosed closing;
    JournalCard journalCard(branch);
    TfmTRoute& f = *fmTRoute;
    const QDateTime now = vesk::currentDateTime();
    {
        const QSignalBlocker quiet(f.data);
        f.data->setDate(now.date());
    }
    reopen(SQL->spTVid_ts_PutList, {});
    f.tVid_ts->setKeyValue(kCarKind);
    // The branch's first car; the card's vehicle selectors are off, so the
    // waybill is for it.
    reopen(SQL->spTs_lkmbx, {{u"@org", branch}, {u"@type", kCarKind}});
    const vesk::Dataset& vehicles = SQL->spTs_lkmbx;
    if (vehicles.isEmpty()) {
        vesk::ui::showMessage(u"В выбранном филиале нет транспорта вида «%1»."_qs.arg(f.tVid_ts->currentText()), this);
        return;
    }
    f.ts_lkmbx->setKeyValue(firstValue(vehicles));
    const auto value = [&vehicles](QStringView field) { return vehicles.fieldByName(field).value(); };
    static const std::pair<QString, QString> required[] = {{u"norma"_qs, u"не указана базовая норма"_qs},
                                                           {u"gos_num"_qs, u"не указан гос. номер"_qs},
                                                           {u"inv_num"_qs, u"не указан инв. номер"_qs}};
    for (const auto& [field, what] : required)
        if (value(field).isNull()) {
            vesk::ui::showMessage(u"Транспорт «%1»: %2."_qs.arg(value(u"model").raw().toString(), what), this);
            return;
        }
    const QVariant typeTs = value(u"code_type_ts").raw(), deyat = value(u"code_vid_deyat").raw();
    const QVariant fuelType = value(u"code_fuel_type").raw(), fuel = value(u"code_fuel").raw();
    const QString norm = vesk::floatToStr(value(u"norma").toDouble());
    const QString gosNum = value(u"gos_num").toString(), invNum = value(u"inv_num").toString();
    reopen(SQL->spTVid_deyat, {{u"@type", kCarKind}});
    f.tVid_deyat->setKeyValue(deyat);
    reopen(SQL->spType_transport, {{u"@type", kCarKind}});
    f.tTypeTS->setKeyValue(typeTs);
    reopen(SQL->spTFuel_type, {});
    f.tFuel_type->setKeyValue(fuelType);
    reopen(SQL->spTFuel, {{u"@type", fuelType}});
    f.tFuel->setKeyValue(fuel);
    f.norma->setText(norm);
    f.norma->setReadOnly(true);
    f.vidano->setText(u"0"_qs);
    reopen(SQL->spCheck_prob, {{u"@ts", f.ts_lkmbx->keyValue()}});
    vesk::waybills::carryOverFirstFuel();
    f.special_work->setText(u"0"_qs);
    f.dvig->setText(u"0"_qs);
    for (QLineEdit* e : {f.viezdGraf, f.vozrGraf, f.viezdFakt, f.vozrFakt})
        TfmTRoute::setDateTime(e, now);
    vesk::waybills::clearTrailer();
    vesk::waybills::openTasksForNew(branch);
    if (TfmTRoute::routeList(1).isEmpty()) {
        vesk::ui::showMessage(u"В выбранном филиале нет маршрутов."_qs, this);
        return;
    }
    vesk::waybills::zeroHours();
    f.tGosNum->setText(gosNum);
    f.tNum->setText(invNum);
    reopen(SQL->spTDrivers, {{u"@org", branch}});
    if (SQL->spTDrivers.isEmpty()) {
        vesk::ui::showMessage(u"В выбранном филиале нет водителей."_qs, this);
        return;
    }
    f.tDrivers->setKeyValue(firstValue(SQL->spTDrivers));
    const QVariant licence = firstValue(SQL->spTDrivers, u"prava");
    if (licence.isNull()) {
        vesk::ui::showMessage(u"Водитель «%1»: не указано водительское удостоверение."_qs.arg(
                                  firstValue(SQL->spTDrivers, u"fio").toString()),
                              this);
        return;
    }
    f.prava->setText(licence.toString());
    f.txt->setPlainText(u"Отсутствует"_qs);
    f.Panel1->hide();
    f.GroupBox1->hide();
    // A car's layout: the narrow card, 487 x 397, centred.
    f.Set_Layout(false);
    JournalCard::switchOffUnsent();

    const CardCaller caller{.branch = branch, .journal = true, .kept = {}};
    if (vesk::waybills::showCard(u"Добавление путевого листа"_qs, 0, u"i"_qs,
                                 u"Невозможно добавить повторяющиеся данные"_qs, caller)
        == QDialog::Accepted)
        runAgain();
}

// Checks in order: branch, current waybill, fields. The last message joins `cannot` with the raw
// field name, such as norma, not with a column title.
bool TfmTRoutes::waybillUsable(const QStringList& fields, const QString& cannot)
{
    if (!branchChosen())
        return false;
    const vesk::Dataset& row = SQL->spTRoutes;
    // An empty journal: nothing to do, nothing to say.
    if (currentValue(row, u"code").isNull())
        return false;
    if (const QString empty = emptyField(row, fields); !empty.isEmpty()) {
        vesk::ui::showMessage(u"%1: в нём не заполнено поле «%2»."_qs.arg(cannot, empty), this);
        return false;
    }
    return true;
}

// Also runs on a double click in the grid. The code and the kept values are taken from the current
// row before the card is filled; the kept ones stand for what the journal does not edit.
void TfmTRoutes::BitBtn2Click()
{
    const vesk::Dataset& row = SQL->spTRoutes;
    if (!waybillUsable(editedFields(row), u"Путевой лист нельзя открыть"_qs))
        return;
    const QVariant branch = org->keyValue();
    vesk::waybills::CardListsClosed closing;
    JournalCard journalCard(branch);
    const int code = row.fieldByName(u"code").value().toInt();
    const CardCaller caller{
        .branch = branch, .journal = true, .kept = vesk::waybills::keptValues(row)};
    vesk::waybills::fillForEdit(row, caller);
    JournalCard::switchOffUnsent();
    if (vesk::waybills::showCard(
            u"Редактирование путевого листа"_qs, code, u"u"_qs,
            u"Путевой лист не сохранён: он удалён или для данного транспорта на эту дату уже есть путевой лист."_qs,
            caller)
        == QDialog::Accepted)
        runAgain();
}

void TfmTRoutes::BitBtn3Click()
{
    const vesk::Dataset& row = SQL->spTRoutes;
    // Only the model and the date must be filled, so a waybill too incomplete to open for editing
    // can still be deleted.
    if (!waybillUsable({u"model"_qs, u"data"_qs}, u"Путевой лист нельзя удалить"_qs))
        return;
    const int code = row.fieldByName(u"code").value().toInt();
    if (!vesk::waybills::deleteConfirmed(row, this))
        return;
    const CardCaller caller{
        .branch = org->keyValue(), .journal = true, .kept = vesk::waybills::keptValues(row)};
    if (vesk::forms::refused(vesk::waybills::deleteWaybill(code, caller)))
        vesk::ui::showMessage(u"Путевой лист не удалён: его уже нет."_qs, this);
    // Runs after a refusal too, so a waybill that is already gone also leaves the grid.
    runAgain();
}

void TfmTRoutes::BitBtn4Click()
{
    // Hands over the journal's list itself without the branch and field guards used by edit and
    // delete.
    vesk::waybills::PrintWaybill(SQL->spTRoutes, vesk::waybills::PrintVariant::Journal, vesk::waybills::Form4S, this);
}

// Closing ends the modal call in showFromMain, which then closes the lists.
void TfmTRoutes::BExitClick() { close(); }
