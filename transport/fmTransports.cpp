#include "transport/fmTransports.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "forms/FormHelpers.h"
#include "grid/DataGrid.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "transport/fmTransport.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"

TfmTransports* fmTransports = nullptr;

using namespace vesk::transport;
using vesk::forms::refused;
using vesk::forms::reopen;

namespace {

// More than a default text: BitBtn2Click takes a document series equal to this word as "no
// document". If the word changes, rows stored with the old one come up as held documents.
const QString kAbsent = QStringLiteral("Отсутствует");

// The write passes dates as text in this day-first form, not as date values.
QString dayText(const QDate& d) { return vesk::formatDateTime(u"dd/mm/yyyy", d); }

// Pads to four digits with leading zeros: 2024 gives "2024", 987 gives "0987".
QString yearText(int year) { return u"%1"_qs.arg(year, 4, 10, QChar(u'0')); }

} // namespace

TfmTransports::TfmTransports(QWidget* parent) : FixedForm(parent, u"Транспорт"_qs, 990, 520)
{
    setObjectName(u"fmTransports"_qs);
    org = branchLookup(this, 8, 8, 420);
    Transport = place(new vesk::DataGrid, 0, 39, 990, 440);
    Transport->setObjectName(u"Transport"_qs);
    setRegisterGrid(Transport, true);
    Transport->setColumns({
        {.field = u"vid_ts"_qs, .title = u"Транспорт|Вид"_qs, .width = 90},
        {.field = u"model"_qs, .title = u"Транспорт|Марка, модель"_qs, .width = 153},
        {.field = u"type_ts"_qs, .title = u"Транспорт|Тип"_qs, .width = 120},
        {.field = u"vid_deyat"_qs, .title = u"Транспорт|Вид деятельности"_qs, .width = 115},
        {.field = u"inv_num"_qs, .title = u"Транспорт|Инв. номер"_qs, .width = 100},
        {.field = u"god"_qs, .title = u"Транспорт|Год выпуска"_qs, .width = 80},
        {.field = u"gos_num"_qs, .title = u"Транспорт|Гос. номер"_qs, .width = 70},
        {.field = u"city"_qs, .title = u"Транспорт|Нас. пункт"_qs, .width = 90},
        {.field = u"prim"_qs, .title = u"Транспорт|Примечание"_qs, .width = 130},
    });
    Transport->setDataSource(&SQL->source(SQL->spTransport));
    fitGridColumns(this, Transport, {});
    const ListButtons b = listButtons(this, 485, width());
    BitBtn1 = b.add;
    BitBtn2 = b.edit;
    BitBtn3 = b.del;
    LEhow = b.count;
    BExit = b.exit;
    vesk::nextOnEnter(this, {org});
    connect(org, &vesk::ui::LookupList::click, this, &TfmTransports::orgClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmTransports::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmTransports::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmTransports::BitBtn3Click);
    connect(BExit, &QPushButton::clicked, this, &TfmTransports::BExitClick);
    // Also for the viewer, whose card then only shows the vehicle.
    connect(Transport, &vesk::DataGrid::doubleClicked, this, &TfmTransports::BitBtn2Click);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

void TfmTransports::showFromMain()
{
    // Comes first, since the key it leaves in org is the filter of the vehicle list opened next.
    openBranches(org);
    reopen(SQL->spTransport, {{u"@org", org->keyValue()}});
    showCount(LEhow, SQL->spTransport);
    vesk::ui::showModal(*this);
    // Reached once the modal showing has ended; until then the grid and org still need both lists.
    SQL->SpOrg.close();
    SQL->spTransport.close();
}

void TfmTransports::orgClick()
{
    // The list is already open from showFromMain, so a new filter value and a requery are enough;
    // the count is refreshed because the number of rows changes with the branch.
    SQL->spTransport.paramByName(u"@org") = org->keyValue();
    SQL->spTransport.requery();
    showCount(LEhow, SQL->spTransport);
}

void TfmTransports::closeCardLists()
{
    // The nine lookups that the add and the edit open for the card. The register's own list is not
    // among them, as the grid goes on showing it.
    for (vesk::StoredProc* l : {&SQL->spTVid_ts_lkcmbx, &SQL->spTModel, &SQL->spTVid_deyat, &SQL->spType_transport,
                                &SQL->spTFuel_type, &SQL->spTFuel, &SQL->spMatlica, &SQL->spRegions, &SQL->spCities})
        l->close();
}

void TfmTransports::openPlaceLists(const QVariant& region, const QVariant& city, const QVariant& person, bool first)
{
    // With first set, the three passed keys are ignored and each control takes the first row of
    // its list, which is why the add can pass empty keys. Otherwise the stored keys of the vehicle
    // are selected.
    TfmTransport& card = *fmTransport;
    reopen(SQL->spRegions, {{u"@org", org->keyValue()}});
    card.Region->setKeyValue(first ? firstKey(SQL->spRegions) : region);
    // Filtered by the key the region control holds now, so the region has to be set before this
    // line in both modes.
    reopen(SQL->spCities, {{u"@region", card.Region->keyValue()}});
    card.City->setKeyValue(first ? firstKey(SQL->spCities) : city);
    reopen(SQL->spMatlica, {{u"@org", org->keyValue()}, {u"@vid", 1}});
    card.Matlica->setKeyValue(first ? firstKey(SQL->spMatlica) : person);
}

void TfmTransports::BitBtn1Click()
{
    if (!checkOrg(org, this))
        return;
    TfmTransport& card = *fmTransport;
    const QDate today = vesk::currentDate();
    reopen(SQL->spTVid_ts_lkcmbx, {});
    card.tVid_ts->setKeyValue(firstKey(SQL->spTVid_ts_lkcmbx));
    reopen(SQL->spTModel, {{u"@vid_ts", card.tVid_ts->keyValue()}});
    card.tModel->setKeyValue(firstKey(SQL->spTModel));
    card.tGod->setDate(today);
    card.tNum->setText(kAbsent);
    reopen(SQL->spTFuel_type, {});
    reopen(SQL->spTFuel, {{u"@type", QVariant()}});
    reopen(SQL->spTVid_deyat, {{u"@type", card.tVid_ts->keyValue()}});
    reopen(SQL->spType_transport, {{u"@type", card.tVid_ts->keyValue()}});
    // The model's fuel, activity, type, power, mass and norm.
    card.takeModelDefaults();
    for (QLineEdit* e : {card.tVin, card.tDvig, card.tShassi, card.tKuzov})
        e->setText(kAbsent);
    card.tRab->setChecked(false);
    card.tSpis->setChecked(false);
    for (const TfmTransport::Document& d : {card.pts(), card.sor(), card.polis()}) {
        d.box->setChecked(false);
        d.series->setText(kAbsent);
        d.date->setDate(today);
    }
    card.tGosNum->setText(kAbsent);
    card.tStoim->setText(u"0"_qs);
    openPlaceLists({}, {}, {}, true);
    card.txt->setPlainText(kAbsent);
    card.setWindowTitle(u"Добавление нового транспорта"_qs);
    showCardAndWrite(0);
}

void TfmTransports::BitBtn2Click()
{
    vesk::StoredProc& list = SQL->spTransport;
    if (!checkOrg(org, this) || !hasCurrentRow(list))
        return;
    TfmTransport& card = *fmTransport;
    const auto raw = [&list](const char16_t* name) { return list.fieldByName(name).value().raw(); };
    const auto text = [&list](const char16_t* name) { return list.fieldByName(name).asString(); };
    const int code = currentCode(list);
    const QDate today = vesk::currentDate();
    const QVariant kind = raw(u"code_vid_ts"), model = raw(u"code_model"), fuelType = raw(u"code_fuel_type"),
                   fuel = raw(u"code_fuel"), activity = raw(u"code_vid_deyat"), type = raw(u"code_type_ts"),
                   region = raw(u"code_region"), city = raw(u"code_city"), person = raw(u"code_matlico");
    const int year = text(u"god").toInt();
    const QString fields[] = {text(u"inv_num"), text(u"vin"),    text(u"dvig"),  text(u"shassi"), text(u"kuzov"),
                              text(u"mosh"),    text(u"massa"),  text(u"norma"), text(u"gos_num"), text(u"stoim"),
                              text(u"prim")};
    const bool rab = list.fieldByName(u"rab").asInteger() == 1, spis = list.fieldByName(u"spis").asInteger() == 1;
    struct Stored {
        QString series;
        QDate date;
    };
    const Stored documents[] = {{text(u"ser_pts"), list.fieldByName(u"data_pts").asDateTime().date()},
                                {text(u"sor"), list.fieldByName(u"data_sor").asDateTime().date()},
                                {text(u"polis"), list.fieldByName(u"data_polis").asDateTime().date()}};

    reopen(SQL->spTVid_ts_lkcmbx, {});
    card.tVid_ts->setKeyValue(kind);
    reopen(SQL->spTModel, {{u"@vid_ts", kind}});
    card.tModel->setKeyValue(model);
    // The year as a year: 1 January of it.
    card.tGod->setDate(year > 0 ? QDate(year, 1, 1) : today);
    card.tNum->setText(fields[0]);
    reopen(SQL->spTFuel_type, {});
    card.tFuel_type->setKeyValue(fuelType);
    reopen(SQL->spTFuel, {{u"@type", card.tFuel_type->keyValue()}});
    card.tFuel->setKeyValue(fuel);
    reopen(SQL->spTVid_deyat, {{u"@type", kind}});
    card.tVid_deyat->setKeyValue(activity);
    reopen(SQL->spType_transport, {{u"@type", kind}});
    card.tTypeTS->setKeyValue(type);
    card.tVin->setText(fields[1]);
    card.tDvig->setText(fields[2]);
    card.tShassi->setText(fields[3]);
    card.tKuzov->setText(fields[4]);
    card.tMosh->setText(fields[5]);
    card.tMassa->setText(fields[6]);
    card.tRab->setChecked(rab);
    card.tRab->setText(rab ? u"Да"_qs : u"Нет"_qs);
    card.tSpis->setChecked(spis);
    card.tSpis->setText(spis ? u"Да"_qs : u"Нет"_qs);
    const TfmTransport::Document docs[] = {card.pts(), card.sor(), card.polis()};
    for (int i = 0; i < 3; ++i) {
        const TfmTransport::Document& d = docs[i];
        const bool held = documents[i].series != kAbsent;
        d.box->setChecked(held);
        d.series->setEnabled(held);
        d.series->setText(held ? documents[i].series : kAbsent);
        d.label->setEnabled(held);
        d.date->setEnabled(held);
        d.date->setDate(held && documents[i].date.isValid() ? documents[i].date : today);
    }
    card.norma->setText(fields[7]);
    card.tGosNum->setText(fields[8]);
    card.tStoim->setText(fields[9]);
    openPlaceLists(region, city, person, false);
    card.txt->setPlainText(fields[10]);
    card.setWindowTitle(u"Редактирование транспорта"_qs);
    showCardAndWrite(code);
}

void TfmTransports::showCardAndWrite(int code)
{
    TfmTransport& card = *fmTransport;
    vesk::StoredProc& list = SQL->spTransport;
    const int row = list.currentRow();
    while (vesk::ui::showModal(card) == QDialog::Accepted) {
        const auto dateOf = [](const TfmTransport::Document& d) {
            return d.box->isChecked() ? QVariant(dayText(d.date->date())) : QVariant();
        };
        const int rv = vesk::forms::execWrite(
            SQL->spUp_transport,
            {{u"@code", code},
             {u"@code_model", card.tModel->keyValue()},
             {u"@code_vid_ts", card.tVid_ts->keyValue()},
             {u"@code_vid_deyat", card.tVid_deyat->keyValue()},
             {u"@code_type_ts", card.tTypeTS->keyValue()},
             {u"@god", yearText(card.tGod->date().year())},
             {u"@inv_num", card.tNum->text()},
             {u"@code_fuel_type", card.tFuel_type->keyValue()},
             {u"@code_fuel", card.tFuel->keyValue()},
             {u"@vin", card.tVin->text()},
             {u"@dvig", card.tDvig->text()},
             {u"@shassi", card.tShassi->text()},
             {u"@kuzov", card.tKuzov->text()},
             {u"@mosh", card.tMosh->text()},
             {u"@massa", card.tMassa->text()},
             {u"@norma", card.normValue()},
             {u"@rab", card.tRab->isChecked() ? 1 : 0},
             {u"@spis", card.tSpis->isChecked() ? 1 : 0},
             {u"@pts", card.tPTS->isChecked() ? 1 : 0},
             {u"@ser_pts", card.tSerPTS->text()},
             {u"@data_pts", dateOf(card.pts())},
             {u"@sor", card.tSerSOR->text()},
             {u"@data_sor", dateOf(card.sor())},
             {u"@polis", card.tSerPolis->text()},
             {u"@data_polis", dateOf(card.polis())},
             {u"@gos_num", card.tGosNum->text()},
             {u"@stoim", card.costValue()},
             {u"@code_org", org->keyValue()},
             {u"@code_city", card.City->keyValue()},
             {u"@code_matlico", card.Matlica->keyValue()},
             {u"@txt", card.txt->toPlainText()},
             {u"@punkt", OperatorContext.PunktCode},
             {u"@vid", code == 0 ? u"i"_qs : u"u"_qs},
             {u"@user", OperatorContext.UserCode}});
        if (refused(rv)) {
            vesk::ui::showMessage(refusalOfWrite(code, card.tNum->text()), this);
            requeryAt(list, code, row);
            continue;
        }
        requeryAt(list, rv, row);
        refreshTransportPage(rv);
        break;
    }
    closeCardLists();
    showCount(LEhow, list);
}

QString TfmTransports::refusalOfWrite(int code, const QString& invNum)
{
    // The server refuses a vehicle that is gone, an inventory number another
    // vehicle of the branch has, and an operator whose role no longer writes.
    vesk::StoredProc& list = SQL->spTransport;
    list.requery();
    const QString number = invNum.trimmed();
    bool gone = code != 0, taken = false;
    const int codeField = list.fieldIndex(u"code"), numberField = list.fieldIndex(u"inv_num");
    for (int r = 0; r < list.recordCount(); ++r) {
        const int other = list.value(r, codeField).toInt();
        if (other == code)
            gone = false;
        else if (!number.isEmpty() && number != kAbsent && list.value(r, numberField).toString().trimmed() == number)
            taken = true;
    }
    if (gone)
        return u"Этот транспорт удалён на другом рабочем месте: изменения не сохранены."_qs;
    if (taken)
        return u"Транспорт с таким инвентарным номером в филиале уже есть!"_qs;
    return u"Сервер не принял изменения: роль пользователя не позволяет изменять транспорт."_qs;
}

void TfmTransports::BitBtn3Click()
{
    vesk::StoredProc& list = SQL->spTransport;
    if (!checkOrg(org, this))
        return;
    if (hasCurrentRow(list)
        && confirmed(u"Вы действительно хотите удалить транспорт: "_qs + list.fieldByName(u"model").asString()
                         + u" с инвентарным номером "_qs + list.fieldByName(u"inv_num").asString() + u"?"_qs,
                     this)) {
        const int code = currentCode(list);
        const int row = list.currentRow();
        const QString today = dayText(vesk::currentDate());
        const int rv = vesk::forms::execWrite(
            SQL->spUp_transport,
            {{u"@code", code},        {u"@code_model", 0},        {u"@code_vid_ts", 0},     {u"@code_vid_deyat", 0},
             {u"@code_type_ts", 0},   {u"@god", yearText(vesk::currentDate().year())}, {u"@inv_num", QString()},
             {u"@code_fuel_type", 0}, {u"@code_fuel", 0},         {u"@vin", QString()},     {u"@dvig", QString()},
             {u"@shassi", QString()}, {u"@kuzov", QString()},     {u"@mosh", QString()},    {u"@massa", 0},
             {u"@norma", 0},          {u"@rab", 0},               {u"@spis", 0},            {u"@pts", 0},
             {u"@ser_pts", QString()}, {u"@data_pts", today},     {u"@sor", QString()},     {u"@data_sor", today},
             {u"@polis", QString()},  {u"@data_polis", today},    {u"@gos_num", QString()}, {u"@stoim", 0},
             {u"@code_org", 0},       {u"@code_city", 0},         {u"@code_matlico", 0},    {u"@txt", QString()},
             {u"@punkt", 0},          {u"@vid", u"d"_qs},         {u"@user", OperatorContext.UserCode}});
        if (refused(rv)) {
            vesk::ui::showMessage(
                refusalText(refusalOf(list, code), WriteKind::Delete, u"Этот транспорт уже удалён"_qs,
                            u"Нельзя удалить этот транспорт, т.к. он используется в путевых листах, нормах расхода или стоимости!"_qs),
                this);
        } else {
            requeryAt(list, 0, row);
            refreshTransportPage(0);
        }
    }
    showCount(LEhow, list);
}

// Ends the modal showing, after which showFromMain closes the branch and vehicle lists.
void TfmTransports::BExitClick() { close(); }
