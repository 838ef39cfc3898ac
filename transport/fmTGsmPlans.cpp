#include "transport/fmTGsmPlans.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "grid/DataGrid.h"
#include "transport/FleetPrints.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "transport/fmTGsmPlan.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"

#include <QLabel>

TfmTGsmPlans* fmTGsmPlans = nullptr;

using namespace vesk::transport;
using vesk::forms::execWrite;
using vesk::forms::numberParam;
using vesk::forms::refused;
using vesk::forms::reopen;

namespace {
// A refused write of a norm no longer listed.
const QString kGone = u"Эта норма расхода удалена"_qs;
} // namespace

TfmTGsmPlans::TfmTGsmPlans(QWidget* parent) : FixedForm(parent, u"Нормы расхода ГСМ"_qs, 990, 520)
{
    setObjectName(u"fmTGsmPlans"_qs);
    org = branchLookup(this, 8, 8, 420);
    QLabel* seasonLabel = cardLabel(this, u"Сезон"_qs, 444, 8, 50);
    QFont bold = seasonLabel->font();
    bold.setBold(true);
    seasonLabel->setFont(bold);
    season = new vesk::ui::LookupList(this);
    season->setObjectName(u"season"_qs);
    season->setGeometry(494, 8, 120, 23);
    season->setListSource(&SQL->source(SQL->spTSeason), u"code"_qs, u"name"_qs);
    seasonLabel->setBuddy(season);
    DBGrid1 = place(new vesk::DataGrid, 0, 39, 990, 440);
    DBGrid1->setObjectName(u"DBGrid1"_qs);
    setRegisterGrid(DBGrid1, true);
    DBGrid1->setColumns({
        {.field = u"region"_qs, .title = u"Регион"_qs, .width = 100},
        {.field = u"city"_qs, .title = u"Нас. пункт"_qs, .width = 110},
        {.field = u"vid_ts"_qs, .title = u"Транспорт|Вид"_qs, .width = 120},
        {.field = u"model"_qs, .title = u"Транспорт|Модель"_qs, .width = 158},
        {.field = u"gos_num"_qs, .title = u"Транспорт|Гос. номер"_qs, .width = 70},
        {.field = u"fuel"_qs, .title = u"Транспорт|Вид топлива"_qs, .width = 60},
        {.field = u"norma"_qs, .title = u"Базовая норма"_qs, .width = 60},
        {.field = u"value"_qs, .title = u"Норма с надбавками"_qs, .width = 70},
        {.field = u"mes1"_qs, .title = u"Январь, февраль, декабрь"_qs, .width = 60},
        {.field = u"mes3"_qs, .title = u"Март , ноябрь"_qs, .width = 60},
        {.field = u"mes4"_qs, .title = u"Апрель, октябрь"_qs, .width = 60},
        {.field = u"mes5"_qs, .title = u"Май, июнь, июль, август, сентябрь"_qs, .width = 90},
    });
    DBGrid1->setDataSource(&SQL->source(SQL->spTGsmPlan));
    fitGridColumns(this, DBGrid1, {});
    const ListButtons b = listButtons(this, 485, width());
    BitBtn1 = b.add;
    BitBtn2 = b.edit;
    BitBtn3 = b.del;
    LEhow = b.count;
    BExit = b.exit;
    BitBtn4 = place(new QPushButton(u"Печать"_qs), 226, 485, 100, 29);
    BitBtn4->setObjectName(u"BitBtn4"_qs);
    BitBtn4->setAutoDefault(false);
    BitBtn3->move(330, 485);
    LEhow->move(LEhow->x() + 104, LEhow->y());
    if (auto* label = findChild<QWidget*>(u"LEhowLabel"_qs))
        label->move(label->x() + 104, label->y());
    vesk::nextOnEnter(this, {org, season});
    connect(org, &vesk::ui::LookupList::click, this, &TfmTGsmPlans::orgClick);
    connect(season, &vesk::ui::LookupList::click, this, &TfmTGsmPlans::seasonClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmTGsmPlans::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmTGsmPlans::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmTGsmPlans::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfmTGsmPlans::BitBtn4Click);
    connect(BExit, &QPushButton::clicked, this, &TfmTGsmPlans::BExitClick);
    connect(DBGrid1, &vesk::DataGrid::doubleClicked, this, &TfmTGsmPlans::DBGrid1DblClick);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

void TfmTGsmPlans::showFromMain()
{
    reopen(SQL->spTSeason, {});
    // The first season is preselected so that the list below has a season to open with.
    season->setKeyValue(firstKey(SQL->spTSeason));
    openBranches(org);
    reopen(SQL->spTVid_ts, {});
    // Needs both keys, so the seasons and the branches are opened and chosen above.
    reopen(SQL->spTGsmPlan, {{u"@season", season->keyValue()}, {u"@org", org->keyValue()}});
    showCount(LEhow, SQL->spTGsmPlan);
    vesk::ui::showModal(*this);
    // Reached once the modal form is closed; the handlers in between rely on these lists being
    // open.
    for (vesk::StoredProc* l : {&SQL->spTGsmPlan, &SQL->SpOrg, &SQL->spTSeason, &SQL->spTVid_ts})
        l->close();
}

// Looks the chosen key up among the seasons and returns that row's year. Rows are read by index,
// so the current row does not move. Without a choice, an open list or a matching code the result
// is 0, and the card then adds no age surcharge.
int TfmTGsmPlans::seasonYear() const
{
    const vesk::StoredProc& seasons = SQL->spTSeason;
    const QVariant key = season->keyValue();
    if (key.isNull() || !seasons.isOpen())
        return 0;
    for (int r = 0; r < seasons.recordCount(); ++r)
        if (seasons.value(r, seasons.fieldIndex(u"code")) == key)
            return seasons.value(r, seasons.fieldIndex(u"god")).toInt();
    return 0;
}

void TfmTGsmPlans::orgClick()
{
    // Only the branch is passed; the season stays as it was last set. seasonClick does the
    // reverse.
    vesk::forms::rerun(SQL->spTGsmPlan, {{u"@org", org->keyValue()}});
    showCount(LEhow, SQL->spTGsmPlan);
}

void TfmTGsmPlans::seasonClick()
{
    vesk::forms::rerun(SQL->spTGsmPlan, {{u"@season", season->keyValue()}});
    showCount(LEhow, SQL->spTGsmPlan);
}

void TfmTGsmPlans::openCardLists(const QVariant& kind, const QVariant& vehicle, const QVariant& branch)
{
    TfmTGsmPlan& card = *fmTGsmPlan;
    reopen(SQL->spTVid_ts_lkcmbx, {});
    card.tVid_ts->setKeyValue(kind.isNull() ? firstKey(SQL->spTVid_ts_lkcmbx) : kind);
    reopen(SQL->spTs_lkmbx, {{u"@org", branch}, {u"@type", card.tVid_ts->keyValue()}});
    card.ts_lkmbx->setKeyValue(vehicle.isNull() ? firstKey(SQL->spTs_lkmbx) : vehicle);
    reopen(SQL->spTFuel_type, {});
    card.tFuel_type->setKeyValue(vesk::forms::currentValue(SQL->spTs_lkmbx, u"code_fuel_type"));
    reopen(SQL->spTFuel, {{u"@type", card.tFuel_type->keyValue()}});
    card.tFuel->setKeyValue(vesk::forms::currentValue(SQL->spTs_lkmbx, u"code_fuel"));
    card.seasonYear = seasonYear();
}

// The counterpart of openCardLists, which also closes the staging list the add and edit handlers
// open. It runs however the card ended, and the count is renewed since a save may have changed the
// list.
void TfmTGsmPlans::closeCardLists()
{
    for (vesk::StoredProc* l : {&SQL->spOpen_tGsmPlan, &SQL->spTVid_ts_lkcmbx, &SQL->spTFuel_type, &SQL->spTFuel,
                                &SQL->spVrem_tGsmPlan, &SQL->spTs_lkmbx})
        l->close();
    showCount(LEhow, SQL->spTGsmPlan);
}

void TfmTGsmPlans::BitBtn1Click()
{
    if (!checkOrg(org, this))
        return;
    TfmTGsmPlan& card = *fmTGsmPlan;
    execWrite(SQL->spOpen_tGsmPlan, {{u"@code", 0}, {u"@fuel", 0}, {u"@season", season->keyValue()},
                                     {u"@user", OperatorContext.UserCode}});
    reopen(SQL->spVrem_tGsmPlan, {{u"@user", OperatorContext.UserCode}});
    openCardLists({}, {}, org->keyValue());
    card.setReadOnly(false);
    card.FillNormFromVehicle();
    card.setWindowTitle(u"Добавление нормы расхода ГСМ"_qs);
    showCardAndWrite(0);
}

void TfmTGsmPlans::BitBtn2Click()
{
    vesk::StoredProc& list = SQL->spTGsmPlan;
    if (!checkOrg(org, this) || !hasCurrentRow(list))
        return;
    TfmTGsmPlan& card = *fmTGsmPlan;
    const auto raw = [&list](const char16_t* name) { return list.fieldByName(name).value().raw(); };
    // Passes the code and fuel of the current norm, so the staging rows are prepared for that norm
    // and not for a new one.
    execWrite(SQL->spOpen_tGsmPlan, {{u"@code", currentCode(list)}, {u"@fuel", raw(u"code_fuel")},
                                     {u"@season", season->keyValue()}, {u"@user", OperatorContext.UserCode}});
    reopen(SQL->spVrem_tGsmPlan, {{u"@user", OperatorContext.UserCode}});
    card.setReadOnly(false);
    // The card gets the texts as stored, not recomputed from the vehicle, so a norm the operator
    // once set by hand is not overwritten on opening. A vehicle chosen in the card later does
    // recompute it.
    showStored();
    card.setWindowTitle(u"Редактирование нормы расхода ГСМ"_qs);
    showCardAndWrite(currentCode(list));
}

// The stored norm of the current row in the card, without computing anything.
void TfmTGsmPlans::showStored()
{
    vesk::StoredProc& list = SQL->spTGsmPlan;
    TfmTGsmPlan& card = *fmTGsmPlan;
    const auto raw = [&list](const char16_t* name) { return list.fieldByName(name).value().raw(); };
    const auto text = [&list](const char16_t* name) { return list.fieldByName(name).asString(); };
    const QVariant kind = raw(u"code_vid_ts"), vehicle = raw(u"code_ts"), fuelType = raw(u"code_fuel_type"),
                   fuel = raw(u"code_fuel");
    const QString stored[] = {text(u"inv_num"), text(u"gos_num"), text(u"norma"), text(u"rab"),  text(u"god_vip"),
                              text(u"srok"),    text(u"massa"),   text(u"RabOb"), text(u"value")};
    std::array<QString, 12> months;
    for (int i = 0; i < 12; ++i)
        months[size_t(i)] = list.fieldByName(QString(u"mes"_qs + QString::number(i + 1))).asString();
    // The vehicles of the norm's own branch: the register may list every branch.
    openCardLists(kind, vehicle, raw(u"code_org"));
    card.tFuel_type->setKeyValue(fuelType);
    vesk::forms::rerun(SQL->spTFuel, {{u"@type", card.tFuel_type->keyValue()}});
    card.tFuel->setKeyValue(fuel);
    card.tNum->setText(stored[0]);
    card.tGosNum->setText(stored[1]);
    card.norma->setText(stored[2]);
    card.tRab->setText(stored[3]);
    card.tGod->setText(stored[4]);
    card.RasGod->setText(stored[5]);
    card.tMassa->setText(stored[6]);
    card.tRabOb->setText(stored[7]);
    card.volume->setText(stored[8]);
    card.setStoredMonths(months);
}

void TfmTGsmPlans::DBGrid1DblClick()
{
    // The switches that keep an operator from changing norms keep "Редактировать"
    // off: he looks at the norm in a card that writes nothing.
    if (BitBtn2->isEnabled()) {
        BitBtn2Click();
        return;
    }
    if (!hasCurrentRow(SQL->spTGsmPlan))
        return;
    TfmTGsmPlan& card = *fmTGsmPlan;
    // Set before the card is shown, so that the months come from the stored norm and leaving an
    // edit writes nothing.
    card.setReadOnly(true);
    showStored();
    card.setWindowTitle(u"Норма расхода ГСМ"_qs);
    vesk::ui::showModal(card);
    // The same card object serves adding and editing, so it is put back to editable. The result of
    // the modal call is ignored, as there is nothing to save.
    card.setReadOnly(false);
    closeCardLists();
}

void TfmTGsmPlans::showCardAndWrite(int code)
{
    TfmTGsmPlan& card = *fmTGsmPlan;
    vesk::StoredProc& list = SQL->spTGsmPlan;
    const int row = list.currentRow();
    while (vesk::ui::showModal(card) == QDialog::Accepted) {
        const QString year = card.tGod->text().trimmed();
        const int rv = execWrite(SQL->spUp_tGsmPlan, {{u"@season", season->keyValue()},
                                                      {u"@code", code},
                                                      {u"@code_ts", card.ts_lkmbx->keyValue()},
                                                      {u"@code_vid_ts", card.tVid_ts->keyValue()},
                                                      {u"@fuel_type", card.tFuel_type->keyValue()},
                                                      {u"@fuel", card.tFuel->keyValue()},
                                                      {u"@inv_num", card.tNum->text()},
                                                      {u"@norma", numberParam(card.norma->text().trimmed())},
                                                      {u"@gos_num", card.tGosNum->text()},
                                                      {u"@rab", numberParam(card.tRab->text().trimmed())},
                                                      {u"@god_vip", year.isEmpty() ? QVariant() : QVariant(year)},
                                                      {u"@srok", numberParam(card.RasGod->text().trimmed())},
                                                      {u"@massa", card.tMassa->text()},
                                                      {u"@RabOb", numberParam(card.tRabOb->text().trimmed())},
                                                      {u"@volume", numberParam(card.volume->text().trimmed())},
                                                      {u"@user", OperatorContext.UserCode},
                                                      {u"@punkt", OperatorContext.PunktCode},
                                                      {u"@vid", code == 0 ? u"i"_qs : u"u"_qs}});
        if (refused(rv)) {
            vesk::ui::showMessage(refusalOfNorm(code), this);
            continue;
        }
        requeryAt(list, rv, row);
        break;
    }
    closeCardLists();
}

QString TfmTGsmPlans::refusalOfNorm(int code)
{
    // The server refuses a norm that is gone, a norm the season already has
    // for the vehicle and fuel, and a write without the operator's twelve
    // months (dropped meanwhile, by the same operator on another workstation).
    vesk::StoredProc& list = SQL->spTGsmPlan;
    const Refusal cause = refusalOf(list, code);
    if (cause != Refusal::Own)
        return refusalText(cause, WriteKind::Save, kGone, QString());
    if (code == 0)
        requeryAt(list, 0, list.currentRow());
    const TfmTGsmPlan& card = *fmTGsmPlan;
    const int vehicle = card.ts_lkmbx->keyValue().toInt(), fuel = card.tFuel->keyValue().toInt();
    for (int r = 0; r < list.recordCount(); ++r)
        if (list.value(r, list.fieldIndex(u"code")).toInt() != code
            && list.value(r, list.fieldIndex(u"code_ts")).toInt() == vehicle
            && list.value(r, list.fieldIndex(u"code_fuel")).toInt() == fuel)
            return code == 0
                       ? u"Невозможно добавить повторяющиеся данные"_qs
                       : u"Невозможно сохранить норму: для этого транспорта и топлива в сезоне норма уже есть."_qs;
    return u"Норма не сохранена: помесячные значения на сервере сброшены (карточка открыта под этим "
           "пользователем на другом рабочем месте?). Закройте карточку и откройте её снова."_qs;
}

void TfmTGsmPlans::BitBtn3Click()
{
    vesk::StoredProc& list = SQL->spTGsmPlan;
    if (!checkOrg(org, this) || !hasCurrentRow(list))
        return;
    if (confirmed(u"Вы действительно хотите удалить нормы ГСМ для транспорта: "_qs + list.fieldByName(u"model").asString()
                      + u" с инвентарным номером "_qs + list.fieldByName(u"inv_num").asString() + u"?"_qs,
                  this)) {
        const int row = list.currentRow();
        const int code = currentCode(list);
        const auto raw = [&list](const char16_t* name) { return list.fieldByName(name).value().raw(); };
        const int rv = execWrite(SQL->spUp_tGsmPlan,
                                 {{u"@season", season->keyValue()}, {u"@code", code},
                                  {u"@code_ts", raw(u"code_ts")}, {u"@code_vid_ts", 0},
                                  {u"@fuel_type", raw(u"code_fuel_type")}, {u"@fuel", raw(u"code_fuel")},
                                  {u"@inv_num", QString()}, {u"@norma", 0}, {u"@gos_num", QString()}, {u"@rab", 0},
                                  {u"@god_vip", 0}, {u"@srok", 0}, {u"@massa", 0}, {u"@RabOb", 0}, {u"@volume", 0},
                                  {u"@user", OperatorContext.UserCode}, {u"@punkt", 0}, {u"@vid", u"d"_qs}});
        if (refused(rv))
            vesk::ui::showMessage(refusalText(refusalOf(list, code), WriteKind::Delete, kGone,
                                              u"Невозможно удалить норму расхода ГСМ!"_qs),
                                  this);
        requeryAt(list, 0, row);
    }
    showCount(LEhow, list);
}

void TfmTGsmPlans::BitBtn4Click()
{
    if (!checkOrg(org, this))
        return;
    // Prints by the chosen season and branch, not by the current row, so no row needs to be
    // selected. The year is passed beside the season's key, and is 0 if no season is found.
    printNorms(season->keyValue(), seasonYear(), org->keyValue(), this);
}

void TfmTGsmPlans::BExitClick() { close(); }
