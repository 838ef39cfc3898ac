#include "waybills/WaybillCommands.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"
#include "ui/LookupList.h"
#include "ui/RadioGroup.h"
#include "waybills/fmTRoute.h"

#include <QDateTime>
#include <QSignalBlocker>

namespace vesk::waybills {

namespace {

using vesk::forms::currentValue;
using vesk::forms::firstValue;
using vesk::forms::mainFrame;
using vesk::forms::reopen;

// Dereferences the global pointer, so the card has to exist before a command runs.
TfmTRoute& card() { return *fmTRoute; }

// Asked anew on each call, so it follows the main window's present choice.
QVariant branch() { return mainFrame().branchKey(); }

// The branch guard of the three commands.
bool branchChosen()
{
    // A null key also converts to 0, so "nothing chosen" and key 0 are refused alike.
    if (branch().toInt() != 0)
        return true;
    vesk::ui::showMessage(u"Необходимо выбрать филиал!"_qs, mainFrame().frameWidget());
    return false;
}

// The empty-list guard of the edit and the delete.
bool waybillChosen()
{
    // A null code of the current row is taken to mean that the list has no waybill to work on.
    if (!currentValue(SQL->spTRoute, u"code").isNull())
        return true;
    vesk::ui::showMessage(u"Сперва необходимо добавить путевой лист."_qs, mainFrame().frameWidget());
    return false;
}

// A number of a row as the card shows it (strict: a Null fails).
QString numberOf(const vesk::Dataset& list, QStringView field)
{
    return vesk::floatToStr(list.fieldByName(field).value().toDouble());
}

// A closing figure of the previous waybill as the card shows it; 0 where
// the list gives none.
QString carriedOver(const vesk::Dataset& prev, QStringView field)
{
    const QVariant v = currentValue(prev, field);
    return v.isNull() ? u"0"_qs : vesk::floatToStr(v.toDouble());
}

// Moves a list onto the row whose `code` is `key`; false when it has none.
bool onRow(vesk::Dataset& list, const QVariant& key)
{
    // The first match wins. Without a match the current row is left where it was, so a caller must
    // check the result before reading fields.
    for (int r = 0; r < list.recordCount(); ++r)
        if (list.value(r, list.fieldIndex(u"code")) == key) {
            list.setCurrentRow(r);
            return true;
        }
    return false;
}

// Back to the vehicle after a write; the waybill list follows it.
void reloadLists(int vehicle, bool radio)
{
    // The requery comes first, since it rereads the list in which the vehicle is then looked up.
    // The print form choice is last because it depends on the vehicle now selected. Adding and
    // editing ask for it, deleting does not.
    SQL->spTConsumption.requery();
    SQL->ScrollTConsumption(vehicle);
    if (radio)
        if (auto* group = mainFrame().printFormChoice())
            group->setVisible(SQL->vehicleHasPrintForms());
}

// The write of the card: insert (code 0, 'i') or update (its code, 'u').
int writeCard(int code, const QString& vid, const CardCaller& caller)
{
    TfmTRoute& f = card();
    vesk::StoredProc& w = SQL->spUp_tRoute;
    // deleteWaybill uses the same procedure but sets only some of its parameters, so each of the
    // two refreshes them before setting its own.
    w.refreshParameters();
    // Two overloads, because some names are literals and others are put together at run time from
    // an object name or a task number.
    struct Setter {
        vesk::StoredProc& w;
        void operator()(QStringView name, const QVariant& value) const { w.paramByName(name) = value; }
        void operator()(const QString& name, const QVariant& value) const { w.paramByName(name) = value; }
    } set{w};
    set(u"@code", code);
    set(u"@code_vid_ts", f.tVid_ts->keyValue());
    set(u"@code_ts", f.ts_lkmbx->keyValue());
    set(u"@code_type_ts", f.tTypeTS->keyValue());
    set(u"@code_vid_deyat", f.tVid_deyat->keyValue());
    set(u"@code_fuel_type", f.tFuel_type->keyValue());
    set(u"@code_fuel", f.tFuel->keyValue());
    // Type 0 means no second fuel: openSecondFuel has then closed the fuel list, so 0 is written
    // instead of the control's key. A null type is not 0 and sends whatever key the control holds.
    // Type 3, for example, sends 3 and the chosen fuel.
    const QVariant type2 = f.tFuel_type2->keyValue();
    set(u"@code_fuel_type2", type2);
    set(u"@code_fuel2", !type2.isNull() && type2.toInt() == 0 ? QVariant(0) : f.tFuel2->keyValue());
    // The object name of each edit is its parameter name: the edit named vidano fills @vidano.
    // Renaming such an object breaks the write, and also fillForEdit, which uses the same names as
    // field names.
    for (QLineEdit* e :
         {f.norma, f.vidano, f.ost_do, f.ost_posle, f.vidano2, f.ost_do2, f.ost_posle2, f.special_work, f.dvig})
        set(u"@"_qs + e->objectName(), e->text());
    set(u"@code_org", caller.branch);
    set(u"@gos_num", f.tGosNum->text());
    set(u"@inv_num", f.tNum->text());
    set(u"@data", vesk::formatDateTime(u"dd/mm/yyyy", f.data->date()));
    set(u"@code_driver", f.tDrivers->keyValue());
    set(u"@prava", f.prava->text());
    set(u"@spid_do", f.tSpid_do->text());
    set(u"@spid_posle", f.tSpid_posle->text());
    // Tasks are numbered from 1, in the control arrays and in the parameter names alike. Task 2
    // fills @code_marshrut2, @gr2, @km2, @ez2 and @tn2; the @km without a number is set separately
    // below.
    for (int n = 1; n <= TfmTRoute::kTasks; ++n) {
        const QString i = QString::number(n);
        set(u"@code_marshrut"_qs + i, f.tMarshrut[n]->keyValue());
        set(u"@gr"_qs + i, f.gr[n]->keyValue());
        set(u"@km"_qs + i, f.kmN[n]->text());
        set(u"@ez"_qs + i, f.ez[n]->text());
        set(u"@tn"_qs + i, f.tn[n]->text());
    }
    set(u"@spid", f.spid->text());
    set(u"@km", f.km->text());
    // In this format nn stands for the minutes, as mm is already the month.
    for (QLineEdit* e : {f.viezdGraf, f.vozrGraf, f.viezdFakt, f.vozrFakt})
        set(u"@"_qs + e->objectName(), vesk::formatDateTime(u"dd/mm/yyyy hh:nn", TfmTRoute::dateTimeOf(e)));
    // Without the tick all three trailer values go out as null, even if the controls still hold
    // something.
    const bool trailer = f.CheckBox1->isChecked();
    set(u"@pricep", trailer ? f.tPricep->keyValue() : QVariant());
    set(u"@pricepGosNum", trailer ? QVariant(f.tPricGosNum->text()) : QVariant());
    set(u"@pricepNum", trailer ? QVariant(f.tPricNum->text()) : QVariant());
    for (QLineEdit* e : f.hours())
        set(u"@"_qs + e->objectName(), e->text());
    set(u"@txt", f.txt->toPlainText());
    set(u"@watermark", f.WaterMark->isChecked() ? 1 : 0);
    set(u"@user", OperatorContext.UserCode);
    set(u"@punkt", OperatorContext.PunktCode);
    set(u"@vid", vid);
    // Has to stay after the assignments above, because it overwrites some of them. Each kept field
    // is first set to null and then to the value the caller brought: with km kept as 120, @km goes
    // from the card's text to null to 120.
    if (caller.journal) {
        // Nothing of the card's fields the journal does not handle: what the
        // row holds, or (an add) nothing, which the server takes as 0.
        for (const QString& field : journalKeptFields())
            set(u"@"_qs + field, QVariant());
        for (const auto& [field, value] : caller.kept)
            set(u"@"_qs + field, value);
    }
    w.execProc();
    // Not judged here; the caller passes it to refused.
    return w.returnValue();
}

// The second fuel of a type: none for type 0, else the type's fuels.
void openSecondFuel(const QVariant& type, const QVariant& fuel, bool firstFuel)
{
    TfmTRoute& f = card();
    f.tFuel_type2->setKeyValue(type);
    // The null test is needed because a null converts to 0 and would pass for "no second fuel". A
    // null type goes on to the reopen below and leaves the fuel control enabled.
    if (!type.isNull() && type.toInt() == 0) {
        SQL->spTFuel2.close();
        f.tFuel2->setEnabled(false);
        return;
    }
    reopen(SQL->spTFuel2, {{u"@type", type}});
    f.tFuel2->setEnabled(true);
    // The add asks for the first fuel of the type, the edit passes the stored one. The list has to
    // be open by now, since firstValue reads from it.
    f.tFuel2->setKeyValue(firstFuel ? firstValue(SQL->spTFuel2) : fuel);
}

// The main window's side of the card.
CardCaller mainWindow()
{
    // Only the branch is filled in; the other members keep their defaults.
    CardCaller caller;
    caller.branch = branch();
    return caller;
}

} // namespace

const std::vector<QString>& journalKeptFields()
{
    // The names do double duty: keptValues reads them as row fields, writeCard and deleteWaybill
    // put @ before them to get parameters. fillForEdit skips the same eight for the journal, so a
    // change here needs the matching change there.
    static const std::vector<QString> fields = {u"code_fuel_type2"_qs, u"code_fuel2"_qs, u"vidano2"_qs,
                                                u"ost_do2"_qs,         u"ost_posle2"_qs, u"spid"_qs,
                                                u"km"_qs,              u"watermark"_qs};
    return fields;
}

std::vector<std::pair<QString, QVariant>> keptValues(const vesk::Dataset& row)
{
    // Pairs of field name and stored value, taken from the row as it is now, so a later write can
    // give them back unchanged.
    std::vector<std::pair<QString, QVariant>> kept;
    for (const QString& field : journalKeptFields())
        kept.emplace_back(field, row.fieldByName(field).value().raw());
    return kept;
}

void closeCardLists()
{
    // spTFuel and spTFuel2, which the register's forms share, are left
    // closed, so the next form opens them with its own parameters.
    for (vesk::StoredProc* list : {&SQL->spTVid_ts_PutList, &SQL->spTs_lkmbx, &SQL->spCheck_prob, &SQL->spTVid_deyat,
                                   &SQL->spType_transport, &SQL->spTFuel_type, &SQL->spTFuel, &SQL->spTFuel_type2,
                                   &SQL->spTFuel2, &SQL->spTGet_norma_gsm, &SQL->spTDrivers, &SQL->spTPricep})
        list->close();
    // Each task has its own route list and cargo list, so they are closed one by one.
    for (int n = 1; n <= TfmTRoute::kTasks; ++n) {
        TfmTRoute::routeList(n).close();
        TfmTRoute::cargoList(n).close();
    }
}

void clearTrailer()
{
    TfmTRoute& f = card();
    // A clean trailer part: nothing left from the previous showing.
    {
        // Holds back the signals of the box, so the handler runs once, by the direct call below.
        // That call is also needed when the box was already off, as Qt then reports no change.
        const QSignalBlocker quiet(f.CheckBox1);
        f.CheckBox1->setChecked(false);
    }
    f.CheckBox1Click();
    f.tPricep->setKeyValue(QVariant());
    f.tPricGosNum->clear();
    f.tPricNum->clear();
}

void openTasksForNew(const QVariant& branch)
{
    TfmTRoute& f = card();
    // Each task starts with the first route of the branch and that route's distance. A first route
    // of 12 km gives kmN "12", ez "1" and tn "0"; without a route or a distance kmN is "0".
    for (int n = 1; n <= TfmTRoute::kTasks; ++n) {
        vesk::StoredProc& routes = TfmTRoute::routeList(n);
        reopen(routes, {{u"@org", branch}});
        f.tMarshrut[n]->setKeyValue(firstValue(routes));
        const QVariant distance = firstValue(routes, u"km");
        f.kmN[n]->setText(distance.isNull() ? u"0"_qs : vesk::floatToStr(distance.toDouble()));
        f.ez[n]->setText(u"1"_qs);
        reopen(TfmTRoute::cargoList(n), {});
        f.gr[n]->setKeyValue(firstValue(TfmTRoute::cargoList(n)));
        f.tn[n]->setText(u"0"_qs);
    }
}

void zeroHours()
{
    // Sets "0" and not an empty text, since writeCard sends these edits exactly as they stand.
    for (QLineEdit* e : card().hours())
        e->setText(u"0"_qs);
}

void carryOverFirstFuel()
{
    TfmTRoute& f = card();
    // SQL->spCheck_prob has to be open for the vehicle already. The closing figures of its
    // previous waybill become the opening ones here: ost_posle 14 gives ost_do "14". Without a
    // previous waybill the opening figures are "0", and the closing ones start at "0" either way.
    const vesk::Dataset& prev = SQL->spCheck_prob;
    f.ost_do->setText(carriedOver(prev, u"ost_posle"));
    f.ost_posle->setText(u"0"_qs);
    f.tSpid_do->setText(carriedOver(prev, u"spid_posle"));
    f.tSpid_posle->setText(u"0"_qs);
}

void BRouteAddClick()
{
    if (!branchChosen())
        return;
    CardListsClosed closing;
    TfmTRoute& f = card();
    const vesk::Dataset& vehicles = SQL->spTConsumption;
    const QVariant vehicle = currentValue(vehicles, u"code");
    if (vehicle.isNull()) {
        vesk::ui::showMessage(u"Не выбран транспорт."_qs, mainFrame().frameWidget());
        return;
    }
    const int vehicleCode = vehicle.toInt();
    const QDateTime now = vesk::currentDateTime();
    {
        const QSignalBlocker quiet(f.data);
        f.data->setDate(now.date());
    }
    reopen(SQL->spTVid_ts_PutList, {});
    f.tVid_ts->setKeyValue(currentValue(vehicles, u"code_vid_ts"));
    reopen(SQL->spTs_lkmbx, {{u"@org", branch()}, {u"@type", f.tVid_ts->keyValue()}});
    f.ts_lkmbx->setKeyValue(vehicle);
    if (!f.ts_lkmbx->hasChoice() || !onRow(SQL->spTs_lkmbx, vehicle)) {
        vesk::ui::showMessage(u"Транспорт не найден в списке транспорта выбранного филиала."_qs,
                              mainFrame().frameWidget());
        return;
    }
    const vesk::Dataset& row = SQL->spTs_lkmbx;
    const QVariant vehicleKind = f.tVid_ts->keyValue();
    const QVariant deyat = row.fieldByName(u"code_vid_deyat").value().raw();
    const QVariant typeTs = row.fieldByName(u"code_type_ts").value().raw();
    const QVariant fuelType = row.fieldByName(u"code_fuel_type").value().raw();
    const QVariant fuel = row.fieldByName(u"code_fuel").value().raw();
    const QString gosNum = row.fieldByName(u"gos_num").asString(), invNum = row.fieldByName(u"inv_num").asString();
    reopen(SQL->spTVid_deyat, {{u"@type", vehicleKind}});
    f.tVid_deyat->setKeyValue(deyat);
    reopen(SQL->spType_transport, {{u"@type", vehicleKind}});
    f.tTypeTS->setKeyValue(typeTs);
    reopen(SQL->spTFuel_type, {});
    f.tFuel_type->setKeyValue(fuelType);
    reopen(SQL->spTFuel, {{u"@type", fuelType}});
    f.tFuel->setKeyValue(fuel);

    reopen(SQL->spTGet_norma_gsm, {{u"@code_ts", vehicle},
                                   {u"@code_fuel", fuel},
                                   {u"@data", vesk::formatDateTime(u"dd/mm/yyyy", now.date())}});
    const QVariant norm = currentValue(SQL->spTGet_norma_gsm, u"value");
    f.norma->setText(norm.isNull() ? QString() : vesk::floatToStr(norm.toDouble()));
    f.norma->setReadOnly(!norm.isNull());
    f.vidano->setText(u"0"_qs);
    f.vidano2->setText(u"0"_qs);

    reopen(SQL->spCheck_prob, {{u"@ts", vehicle}});
    carryOverFirstFuel();
    f.ost_do2->setText(carriedOver(SQL->spCheck_prob, u"ost_posle2"));
    f.ost_posle2->setText(u"0"_qs);
    reopen(SQL->spTFuel_type2, {});
    openSecondFuel(currentValue(SQL->spCheck_prob, u"code_fuel_type2"), QVariant(), true);
    f.special_work->setText(u"0"_qs);
    f.dvig->setText(u"0"_qs);
    TfmTRoute::setDateTime(f.viezdGraf, QDateTime(now.date(), QTime(8, 0)));
    TfmTRoute::setDateTime(f.viezdFakt, QDateTime(now.date(), QTime(8, 0)));
    TfmTRoute::setDateTime(f.vozrGraf, QDateTime(now.date(), QTime(18, 0)));
    TfmTRoute::setDateTime(f.vozrFakt, QDateTime(now.date(), QTime(18, 0)));

    clearTrailer();
    openTasksForNew(branch());
    f.Sum_km();
    zeroHours();
    f.tGosNum->setText(gosNum);
    f.tNum->setText(invNum);
    reopen(SQL->spTDrivers, {{u"@org", branch()}});
    f.tDrivers->setKeyValue(firstValue(SQL->spTDrivers));
    f.prava->setText(firstValue(SQL->spTDrivers, u"prava").toString());
    f.txt->setPlainText(u"Отсутствует"_qs);
    f.WaterMark->setChecked(false);
    f.Panel1->hide();
    f.GroupBox1->hide();
    const QVariant route5 = firstValue(TfmTRoute::routeList(5));
    f.Set_Layout(!route5.isNull() && route5.toInt() != 0);

    if (showCard(u"Добавление путевого листа"_qs, 0, u"i"_qs,
                 u"Путевой лист для данного транспорта и водителя уже существует."_qs, mainWindow())
        == QDialog::Accepted)
        reloadLists(vehicleCode, true);
}

void fillForEdit(const vesk::Dataset& r, const CardCaller& caller)
{
    TfmTRoute& f = card();
    const QVariant& org = caller.branch;
    const auto field = [&r](QStringView name) { return r.fieldByName(name).value(); };
    {
        const QSignalBlocker quiet(f.data);
        f.data->setDate(field(u"data").toDateTime().date());
    }
    f.tSpid_do->setText(numberOf(r, u"spid_do"));
    f.tSpid_posle->setText(numberOf(r, u"spid_posle"));
    if (!caller.journal)
        f.spid->setText(numberOf(r, u"spid"));
    reopen(SQL->spTVid_ts_PutList, {});
    f.tVid_ts->setKeyValue(field(u"code_vid_ts").raw());
    reopen(SQL->spTs_lkmbx, {{u"@org", org}, {u"@type", f.tVid_ts->keyValue()}});
    f.ts_lkmbx->setKeyValue(field(u"code_ts").raw());
    reopen(SQL->spTVid_deyat, {{u"@type", f.tVid_ts->keyValue()}});
    f.tVid_deyat->setKeyValue(field(u"code_vid_deyat").raw());
    reopen(SQL->spCheck_prob, {{u"@ts", f.ts_lkmbx->keyValue()}});
    reopen(SQL->spType_transport, {{u"@type", f.tVid_ts->keyValue()}});
    f.tTypeTS->setKeyValue(field(u"code_type_ts").raw());
    reopen(SQL->spTFuel_type, {});
    f.tFuel_type->setKeyValue(field(u"code_fuel_type").raw());
    reopen(SQL->spTFuel, {{u"@type", f.tFuel_type->keyValue()}});
    f.tFuel->setKeyValue(field(u"code_fuel").raw());
    if (!caller.journal) {
        reopen(SQL->spTFuel_type2, {});
        openSecondFuel(field(u"code_fuel_type2").raw(), field(u"code_fuel2").raw(), false);
        for (QLineEdit* e : {f.vidano2, f.ost_do2, f.ost_posle2})
            e->setText(numberOf(r, QString(e->objectName())));
    }
    for (QLineEdit* e : {f.norma, f.vidano, f.ost_do, f.ost_posle, f.special_work, f.dvig})
        e->setText(numberOf(r, QString(e->objectName())));
    f.norma->setReadOnly(true);
    for (QLineEdit* e : {f.viezdGraf, f.vozrGraf, f.viezdFakt, f.vozrFakt}) {
        const vesk::Variant v = field(e->objectName());
        TfmTRoute::setDateTime(e, v.isNull() ? QDateTime() : v.toDateTime());
    }
    if (!field(u"pricep").isNull()) {
        const QString gos = field(u"pricepGosNum").toString(), inv = field(u"pricepNum").toString();
        f.CheckBox1->setChecked(true);
        if (!SQL->spTPricep.isOpen())
            f.CheckBox1Click();
        f.tPricep->setKeyValue(field(u"pricep").raw());
        f.tPricGosNum->setText(gos);
        f.tPricNum->setText(inv);
    } else {
        clearTrailer();
    }
    for (int n = 1; n <= TfmTRoute::kTasks; ++n) {
        const QString i = QString::number(n);
        reopen(TfmTRoute::routeList(n), {{u"@org", org}});
        f.tMarshrut[n]->setKeyValue(field(QString(u"code_marshrut"_qs + i)).raw());
        f.kmN[n]->setText(numberOf(r, QString(u"km"_qs + i)));
        f.ez[n]->setText(numberOf(r, QString(u"ez"_qs + i)));
        reopen(TfmTRoute::cargoList(n), {});
        f.gr[n]->setKeyValue(field(QString(u"gr"_qs + i)).raw());
        f.tn[n]->setText(numberOf(r, QString(u"tn"_qs + i)));
    }
    // The stored total, also in the journal, which does not send it: the
    // tasks' sum made while they were filled is not what was stored.
    f.km->setText(numberOf(r, u"km"));
    for (QLineEdit* e : f.hours())
        e->setText(numberOf(r, QString(e->objectName())));
    f.tGosNum->setText(field(u"gos_num").toString());
    f.tNum->setText(field(u"inv_num").toString());
    reopen(SQL->spTDrivers, {{u"@org", org}});
    f.tDrivers->setKeyValue(field(u"code_driver").raw());
    f.prava->setText(field(u"prava").toString());
    f.txt->setPlainText(field(u"zadanie").toString());
    // The stored mileage stands, whatever the readings gave.
    if (!caller.journal)
        f.spid->setText(numberOf(r, u"spid"));
    const vesk::Variant route5 = field(u"code_marshrut5");
    f.Set_Layout(route5.differsFromZero());
    const int kind = f.tVid_ts->keyValue().toInt();
    if (!caller.journal && (kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 7))
        f.WaterMark->setChecked(field(u"watermark").differsFromZero());
}

// Shows the card with the write for "Применить": a refused write keeps it
// open with what was typed.
int showCard(const QString& caption, int code, const QString& vid, const QString& refusedText,
             const CardCaller& caller)
{
    TfmTRoute& f = card();
    f.setWindowTitle(caption);
    // The caption's companions are captured by value, so the callback holds its own copies while
    // the card is open. It returns false after a refusal and true when the write was taken.
    f.apply = [code, vid, refusedText, caller, &f] {
        if (vesk::forms::refused(writeCard(code, vid, caller))) {
            vesk::ui::showMessage(refusedText, &f);
            return false;
        }
        return true;
    };
    const int result = vesk::ui::showModal(f);
    // The callback belongs to this one showing; clearing it keeps a later showing from writing
    // with this waybill's code.
    f.apply = nullptr;
    return result;
}

void BRouteEditClick()
{
    if (!branchChosen() || !waybillChosen())
        return;
    CardListsClosed closing;
    // A reference to the live list, not a copy: fillForEdit reads the row that is current there.
    const vesk::Dataset& r = SQL->spTRoute;
    const int code = r.fieldByName(u"code").value().toInt();
    // Saved before the card opens, to return to this vehicle after the reload.
    const int vehicleCode = currentValue(SQL->spTConsumption, u"code").toInt();
    fillForEdit(r, mainWindow());
    if (showCard(u"Редактирование путевого листа"_qs, code, u"u"_qs,
                 u"Путевой лист не сохранён: он удалён или для данного транспорта на эту дату уже есть путевой лист."_qs,
                 mainWindow())
        == QDialog::Accepted)
        reloadLists(vehicleCode, true);
}

bool deleteConfirmed(const vesk::Dataset& r, QWidget* parent)
{
    const QString question = u"Вы действительно хотите удалить путевой лист транспорта: "_qs
                             + r.fieldByName(u"model").value().toString() + u" за "_qs
                             + vesk::formatDateTime(u"dd/mm/yyyy", r.fieldByName(u"data").value().toDateTime().date())
                             + u"?"_qs;
    // Only Yes confirms; every other answer leaves the waybill alone.
    return vesk::ui::messageBox(question, u"Vesk"_qs, vesk::ui::BoxIcon::Question, QMessageBox::Yes | QMessageBox::No,
                                parent)
        == QMessageBox::Yes;
}

int deleteWaybill(int code, const CardCaller& caller)
{
    const QDateTime now = vesk::currentDateTime();
    vesk::StoredProc& w = SQL->spUp_tRoute;
    w.refreshParameters();
    const vesk::forms::ParamValues values = {
        {u"@code", code},     {u"@vid", u"d"_qs},   {u"@user", OperatorContext.UserCode}, {u"@punkt", 0},
        {u"@code_org", 0},    {u"@data", now},      {u"@viezdGraf", now},                 {u"@vozrGraf", now},
        {u"@viezdFakt", now}, {u"@vozrFakt", now}, {u"@watermark", u"0"_qs}};
    for (const auto& [name, value] : values)
        w.paramByName(name) = value;
    for (const auto& [field, value] : caller.kept)
        w.paramByName(QString(u"@"_qs + field)) = value;
    w.execProc();
    return w.returnValue();
}

void BRouteDelClick()
{
    if (!branchChosen() || !waybillChosen())
        return;
    const vesk::Dataset& r = SQL->spTRoute;
    const int vehicleCode = currentValue(SQL->spTConsumption, u"code").toInt();
    const int code = r.fieldByName(u"code").value().toInt();
    if (!deleteConfirmed(r, mainFrame().frameWidget()))
        return;
    // A refusal is reported but does not end the command: the lists are reloaded either way, so a
    // waybill that is already gone also disappears from the screen.
    if (vesk::forms::refused(deleteWaybill(code, mainWindow())))
        vesk::ui::showMessage(u"Путевой лист не удалён: его уже нет."_qs, mainFrame().frameWidget());
    reloadLists(vehicleCode, false);
}

} // namespace vesk::waybills
