#include "transport/fmTWorths.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"
#include "forms/FormHelpers.h"
#include "grid/DataGrid.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "transport/fmTWorth.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"

#include <QPalette>
#include <QSplitter>

TfmTWorths* fmTWorths = nullptr;

using namespace vesk::transport;
using vesk::forms::execWrite;
using vesk::forms::refused;
using vesk::forms::reopen;

namespace {
const QStringList kTotals = {QStringLiteral("Итого по уменьшению стоимости:"),
                             QStringLiteral("Итого по увеличению стоимости:"), QStringLiteral("Текущая стоимость:")};
// A refused write of a cost change no longer listed.
const QString kGone = u"Это изменение стоимости удалено"_qs;
} // namespace

TfmTWorths::TfmTWorths(QWidget* parent) : FixedForm(parent, u"Стоимость транспорта"_qs, 780, 560)
{
    setObjectName(u"fmTWorths"_qs);
    org = branchLookup(this, 8, 8, 420);
    Splitter1 = place(new QSplitter(Qt::Vertical), 0, 39, 780, 480);
    Splitter1->setObjectName(u"Splitter1"_qs);
    Transport = new vesk::DataGrid;
    Transport->setObjectName(u"Transport"_qs);
    setRegisterGrid(Transport, true);
    Transport->setColumns({
        {.field = u"region"_qs, .title = u"Регион"_qs, .width = 150},
        {.field = u"vid_ts"_qs, .title = u"Транспорт|Вид"_qs, .width = 150},
        {.field = u"model_w"_qs, .title = u"Транспорт|Марка, модель"_qs, .width = 248},
        {.field = u"god"_qs, .title = u"Транспорт|Год выпуска"_qs, .width = 90},
        {.field = u"stoim"_qs, .title = u"Начальная стоимость"_qs, .width = 115},
        // The key, listed but never shown: last, so that the current cell
        // (the first column) is a shown one and the keys move it.
        {.field = u"code"_qs, .title = u"Код транспорта"_qs, .width = 0},
    });
    Transport->setDataSource(&SQL->source(SQL->spTransport));
    Transport->setColumnVisible(Transport->columnCount() - 1, false);
    Worth = new vesk::DataGrid;
    Worth->setObjectName(u"Worth"_qs);
    Worth->setOptions(vesk::DataGrid::defaultOptions);
    Worth->setColumns({
        {.field = u"type"_qs, .title = u"Тип"_qs, .width = 200},
        {.field = u"data"_qs, .title = u"Дата"_qs, .width = 100, .format = u"dd.MM.yyyy"_qs},
        {.field = u"value"_qs, .title = u"Сумма"_qs, .width = 105},
        {.field = u"txt"_qs, .title = u"Причина"_qs, .width = 330},
    });
    Worth->setDataSource(&SQL->source(SQL->spTWorth));
    Worth->setDrawColumnCell([this](vesk::GridCell& cell) {
        cell.colors.background = kTotals.contains(cell.value(u"type").toString())
                                     ? QColor(Qt::cyan)
                                     : Worth->palette().color(QPalette::Base);
        cell.colors.text = Qt::black;
    });
    Splitter1->addWidget(Transport);
    Splitter1->addWidget(Worth);
    Splitter1->setSizes({280, 200});
    fitGridColumns(this, Transport, {});
    fitGridColumns(this, Worth, {u"data"_qs});
    const ListButtons b = listButtons(this, 525, width());
    BitBtn1 = b.add;
    BitBtn2 = b.edit;
    BitBtn3 = b.del;
    LEhow = b.count;
    BExit = b.exit;
    vesk::nextOnEnter(this, {org});
    connect(org, &vesk::ui::LookupList::click, this, &TfmTWorths::orgClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmTWorths::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmTWorths::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmTWorths::BitBtn3Click);
    connect(BExit, &QPushButton::clicked, this, &TfmTWorths::BExitClick);
    connect(Worth, &vesk::DataGrid::doubleClicked, this, &TfmTWorths::BitBtn2Click);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

void TfmTWorths::showFromMain()
{
    // The order is a chain: the branch key is @org of the vehicle query, and the current vehicle
    // is in turn @ts of the journal.
    openBranches(org);
    reopen(SQL->spTransport, {{u"@org", org->keyValue()}});
    showCount(LEhow, SQL->spTransport);
    LoadCostJournal();
    // Every move of the vehicle list, by mouse or keyboard, shows that
    // vehicle's journal; the list is shared, so only while the form is up.
    const QMetaObject::Connection follow =
        connect(&SQL->spTransport, &vesk::Dataset::afterScroll, this, &TfmTWorths::LoadCostJournal);
    vesk::ui::showModal(*this);
    // The data set outlives this showing. Left connected, each new showing would add one more
    // reload per move, and moves made elsewhere in the shared list would still run the journal
    // query. It is cut before the lists are closed, so closing cannot trigger it either.
    disconnect(follow);
    SQL->SpOrg.close();
    SQL->spTransport.close();
    SQL->spTWorth.close();
}

// Both keys are taken from the branch lookup and the vehicle list at the moment of the call, so a
// caller that wants another vehicle's journal moves the list first and loads after.
void TfmTWorths::LoadCostJournal()
{
    reopen(SQL->spTWorth, {{u"@org", org->keyValue()}, {u"@ts", currentCode(SQL->spTransport)}});
}

// Counting an empty type as a total keeps rows that carry no change type out of editing and
// deletion.
bool TfmTWorths::isTotalRow(const QString& type) { return type.isEmpty() || kTotals.contains(type); }

void TfmTWorths::orgClick()
{
    // The re-run puts the list on its first vehicle, whose journal follows.
    reopen(SQL->spTransport, {{u"@org", org->keyValue()}});
    showCount(LEhow, SQL->spTransport);
    LoadCostJournal();
}

// Each list is opened before its key is set, and the kinds come before the vehicles because the
// chosen kind is @type of the vehicle query. A null type falls back to the first one and a null
// kind to 1.
void TfmTWorths::openCardLists(const QVariant& type, const QVariant& kind, const QVariant& vehicle)
{
    TfmTWorth& card = *fmTWorth;
    reopen(SQL->spTWorth_type, {});
    card.tWorth_type->setKeyValue(type.isNull() ? firstKey(SQL->spTWorth_type) : type);
    reopen(SQL->spTVid_ts_lkcmbx, {});
    card.tVid_ts->setKeyValue(kind.isNull() ? QVariant(1) : kind);
    reopen(SQL->spTs_lkmbx, {{u"@org", org->keyValue()}, {u"@type", card.tVid_ts->keyValue()}});
    card.ts_lkmbx->setKeyValue(vehicle);
    // When the key passed in gives no choice, the first vehicle of the branch and kind is taken.
    if (!card.ts_lkmbx->hasChoice())
        card.ts_lkmbx->setKeyValue(firstKey(SQL->spTs_lkmbx));
    // Comes last because it reads the initial cost from the vehicle list and queries the current
    // cost by the key just set.
    card.showVehicleCost();
}

void TfmTWorths::BitBtn1Click()
{
    if (!checkOrg(org, this))
        return;
    TfmTWorth& card = *fmTWorth;
    // The vehicle selected above, which the operator can still change.
    vesk::StoredProc& vehicles = SQL->spTransport;
    const bool has = hasCurrentRow(vehicles);
    openCardLists({}, has ? vehicles.fieldByName(u"code_vid_ts").value().raw() : QVariant(),
                  has ? QVariant(currentCode(vehicles)) : QVariant());
    card.data->setDate(vesk::currentDate()); // a date edit keeps UTC: the local day, not the UTC one
    card.volume->setText(u"0"_qs);
    card.txt->clear();
    card.showBalance(true);
    card.setWindowTitle(u"Изменение стоимости транспорта"_qs);
    showCardAndWrite(0);
}

// Reads the journal's current row, so callers test hasCurrentRow before it in the same condition.
// The message is shown here, and they simply return.
bool TfmTWorths::totalRowChosen()
{
    if (isTotalRow(SQL->spTWorth.fieldByName(u"type").asString())) {
        vesk::ui::showMessage(u"Выбрана строка с итогами!"_qs, this);
        return true;
    }
    return false;
}

void TfmTWorths::BitBtn2Click()
{
    vesk::StoredProc& journal = SQL->spTWorth;
    if (!checkOrg(org, this) || !hasCurrentRow(journal) || totalRowChosen())
        return;
    TfmTWorth& card = *fmTWorth;
    const auto raw = [&journal](const char16_t* name) { return journal.fieldByName(name).value().raw(); };
    // The three codes come from the journal row itself, so the card opens on the vehicle the
    // change was booked on.
    openCardLists(raw(u"code_type"), raw(u"code_vid_ts"), raw(u"code_ts"));
    card.showBalance(false);
    card.data->setDate(journal.fieldByName(u"data").asDateTime().date());
    card.volume->setText(journal.fieldByName(u"value").asString());
    card.txt->setPlainText(journal.fieldByName(u"txt").asString());
    card.setWindowTitle(u"Редактирование изменения стоимости транспорта"_qs);
    showCardAndWrite(currentCode(journal));
    // Adding uses the same card object, so the panel and label hidden for this edit are put back
    // once the loop ends.
    card.showBalance(true);
}

void TfmTWorths::showCardAndWrite(int code)
{
    TfmTWorth& card = *fmTWorth;
    while (vesk::ui::showModal(card) == QDialog::Accepted) {
        const int vehicle = card.ts_lkmbx->keyValue().toInt();
        const int rv = execWrite(SQL->spUp_TWorth,
                                 {{u"@code", code},
                                  {u"@type", card.tWorth_type->keyValue()},
                                  {u"@vid_ts", card.tVid_ts->keyValue()},
                                  {u"@ts", vehicle},
                                  {u"@data", vesk::formatDateTime(u"dd/mm/yyyy", card.data->date())},
                                  {u"@value", vesk::forms::numberParam(card.volume->text().trimmed())},
                                  {u"@txt", card.txt->toPlainText()},
                                  {u"@punkt", OperatorContext.PunktCode},
                                  {u"@vid", code == 0 ? u"i"_qs : u"u"_qs},
                                  {u"@User", OperatorContext.UserCode}});
        if (refused(rv)) {
            vesk::ui::showMessage(refusalText(refusalOf(SQL->spTWorth, code), WriteKind::Save, kGone,
                                              u"Невозможно сохранить изменение стоимости!"_qs),
                                  this);
            continue;
        }
        // The journal of the vehicle the change was booked on, on the change.
        vesk::StoredProc& vehicles = SQL->spTransport;
        if (vehicle != currentCode(vehicles))
            returnToRow(vehicles, {{"code", QVariant(vehicle)}});
        LoadCostJournal();
        returnToRow(SQL->spTWorth, {{"code", QVariant(rv)}});
        break;
    }
    for (vesk::StoredProc* l : {&SQL->spTWorth_type, &SQL->spTVid_ts_lkcmbx, &SQL->spTs_lkmbx, &SQL->spTWorth_balance})
        l->close();
}

void TfmTWorths::BitBtn3Click()
{
    vesk::StoredProc& journal = SQL->spTWorth;
    if (!checkOrg(org, this) || !hasCurrentRow(journal) || totalRowChosen())
        return;
    if (!confirmed(u"Вы действительно хотите удалить: "_qs + vesk::floatToStr(journal.fieldByName(u"value").asFloat())
                       + u"?"_qs,
                   this))
        return;
    const int code = currentCode(journal);
    const int rv = execWrite(SQL->spUp_TWorth, {{u"@code", code},
                                               {u"@type", 0},
                                               {u"@vid_ts", 0},
                                               {u"@ts", 0},
                                               {u"@data", vesk::currentDateTime()},
                                               {u"@value", 0},
                                               {u"@txt", QString()},
                                               {u"@punkt", OperatorContext.PunktCode},
                                               {u"@vid", u"d"_qs},
                                               {u"@User", OperatorContext.UserCode}});
    if (refused(rv))
        vesk::ui::showMessage(refusalText(refusalOf(journal, code), WriteKind::Delete, kGone,
                                          u"Невозможно удалить изменение стоимости!"_qs),
                              this);
    LoadCostJournal();
}

void TfmTWorths::BExitClick() { close(); }
