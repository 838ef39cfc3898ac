#include "forms/RoleTable.h"

namespace vesk::forms {

namespace {

// Shorthands for the table's cells.
constexpr RoleConditions kFuelBranch = RoleCondition::FuelBranch;
constexpr RoleConditions kFuelViewer = RoleCondition::FuelViewer;
constexpr RoleConditions kFuelBranchOrViewer = RoleCondition::FuelBranch | RoleCondition::FuelViewer;
constexpr RoleConditions kTransportViewer = RoleCondition::TransportViewer;
constexpr RoleConditions kTransportBranchOrViewer = RoleCondition::TransportBranch | RoleCondition::TransportViewer;
constexpr RoleConditions kAnyViewer = RoleCondition::FuelViewer | RoleCondition::TransportViewer;

RoleSwitch off(QStringList controls, RoleConditions when) { return {std::move(controls), when}; }
RoleSwitch readOnly(QStringList grids, RoleConditions when) { return {std::move(grids), when, SwitchEffect::ReadOnly}; }

const QStringList kListButtons = {u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs};
const QStringList kApply = {u"BOk"_qs};

} // namespace

const std::vector<FormSwitches>& roleSwitchTable()
{
    static const std::vector<FormSwitches> table = {
        // ---- The core: the overview's row order --------------------------------
        {"fmOrder", {off({u"SBUp"_qs, u"SBDown"_qs, u"BRefresh"_qs}, kAnyViewer), readOnly({u"DBGridEh1"_qs}, kAnyViewer)}},

        // ---- Fuel: reference data (a branch changes no limits, no object's
        // identity, no fuel and no organization) -------------------------------
        {"fmObjects", {off({u"BitBtn1"_qs, u"BitBtn3"_qs}, kFuelBranchOrViewer), off({u"BitBtn2"_qs}, kFuelViewer)}},
        // A branch changes only an object's master, unit and dead zone.
        {"fmObject",
         {off({u"storage_type"_qs, u"ename"_qs, u"Label1"_qs, u"eNum"_qs, u"Label2"_qs, u"Region"_qs, u"Label3"_qs,
               u"City"_qs, u"Label4"_qs, u"fuel_type"_qs, u"fuel"_qs, u"ChActive"_qs},
              kFuelBranch),
          off(kApply, kFuelViewer)}},
        {"fmFuels", {off(kListButtons, kFuelBranchOrViewer)}},
        {"fmFuel", {off(kApply, kFuelBranchOrViewer)}},
        {"fmPlans", {off({u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs, u"BitBtn4"_qs}, kFuelBranchOrViewer)}},
        {"fmPlan", {off(kApply, kFuelBranchOrViewer)}},
        {"fmMasters", {off(kListButtons, kFuelViewer)}},
        {"fmOrganizations", {off({u"BitBtn1"_qs}, kFuelBranchOrViewer)}},
        // The limits import's dialogs follow the limits window.
        {"fmPlanExcel", {off({u"BitBtn1"_qs, u"BitBtn2"_qs}, kFuelBranchOrViewer)}},
        {"fmChekExcel", {off({u"BitBtn1"_qs, u"BOk"_qs}, kFuelBranchOrViewer)}},

        // ---- Fuel: the daily entries -------------------------------------------
        {"fmComing", {off(kApply, kFuelViewer)}},
        {"fmExpense", {off(kApply, kFuelViewer)}},
        {"fmCorrection", {off(kApply, kFuelViewer)}},
        {"fmExpenses", {off(kApply, kFuelViewer)}},
        // The batch's "Применить"; the list's delete, which writes without a card
        // (its add and edit open the reading card, whose "Применить" is off).
        {"fmCounters", {off({u"BOk"_qs, u"BitBtn3"_qs}, kFuelViewer)}},
        {"fmCounter", {off(kApply, kFuelViewer)}},
        // "Добавить день" and "Загрузить"; the viewer's grid takes no typing.
        {"fmT", {off({u"BitBtn1"_qs, u"BitBtn2"_qs}, kFuelViewer), readOnly({u"DBGridEh1"_qs}, kFuelViewer)}},

        // ---- Transport: the register (a branch changes no model catalogue) -----
        {"fmDrivers", {off(kListButtons, kTransportViewer)}},
        {"fmDriver", {off(kApply, kTransportViewer)}},
        {"fmTModels", {off(kListButtons, kTransportBranchOrViewer)}},
        {"fmTModel", {off(kApply, kTransportBranchOrViewer)}},
        {"fmMatLica", {off(kListButtons, kTransportViewer)}},
        {"fmTransports", {off(kListButtons, kTransportViewer)}},
        {"fmTransport", {off(kApply, kTransportViewer)}},
        {"fmTMarshruts", {off(kListButtons, kTransportViewer)}},
        {"fmTMarshrut", {off(kApply, kTransportViewer)}},
        {"fmTGsmPlans", {off(kListButtons, kTransportViewer)}},
        {"fmTGsmPlan", {off(kApply, kTransportViewer)}},
        {"fmTWorths", {off(kListButtons, kTransportViewer)}},
        {"fmTWorth", {off(kApply, kTransportViewer)}},

        // ---- Waybills: the journal's writes ("Печать" stays); the card opens
        // for the viewer to read only ------------------------------------------
        {"fmTRoutes", {off(kListButtons, kTransportViewer)}},
        {"fmTRoute", {off(kApply, kTransportViewer)}},
    };
    return table;
}

const std::vector<RoleSwitch>& switchesOf(QStringView form)
{
    static const std::vector<RoleSwitch> none;
    for (const FormSwitches& f : roleSwitchTable())
        if (QLatin1StringView(f.form) == form)
            return f.switches;
    return none;
}

} // namespace vesk::forms
