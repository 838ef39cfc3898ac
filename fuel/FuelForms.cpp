#include "fuel/FuelForms.h"

#include "forms/FormRegistry.h"
#include "fuel/fmComing1.h"
#include "fuel/fmCorrection.h"
#include "fuel/fmCounter.h"
#include "fuel/fmCounters.h"
#include "fuel/fmExpense.h"
#include "fuel/fmExpenses.h"
#include "fuel/fmT.h"

using vesk::forms::RoleCondition;

void registerFuelForms(vesk::forms::FormRegistry& registry)
{
    // The fuel forms in the system's creation order, each with the controls
    // the role switches off.
    registry.add(vesk::forms::form("fmComing", fmComing, {{{u"BOk"_qs}, RoleCondition::FuelViewer}}));
    registry.add(vesk::forms::form("fmExpense", fmExpense, {{{u"BOk"_qs}, RoleCondition::FuelViewer}}));
    registry.add(vesk::forms::form("fmCorrection", fmCorrection, {{{u"BOk"_qs}, RoleCondition::FuelViewer}}));
    registry.add(vesk::forms::form("fmExpenses", fmExpenses, {{{u"BOk"_qs}, RoleCondition::FuelViewer}}));
    registry.add(vesk::forms::form("fmCounters", fmCounters, {{{u"BOk"_qs}, RoleCondition::FuelViewer}}));
    registry.add(vesk::forms::form("fmCounter", fmCounter, {{{u"BOk"_qs}, RoleCondition::FuelViewer}}));
    // The viewer also loads nothing ("Загрузить"); his grid is read-only (the form's opener).
    registry.add(vesk::forms::form("fmT", fmT, {{{u"BitBtn1"_qs, u"BitBtn2"_qs}, RoleCondition::FuelViewer}}));

    // The main window's commands that open them.
    registry.addCommand(u"Fuel_1Click"_qs, [] { fmComing->Fuel_1Click(); });
    registry.addCommand(u"BComAddClick"_qs, [] { fmComing->BComAddClick(); });
    registry.addCommand(u"BComEdClick"_qs, [] { fmComing->BComEdClick(); });
    registry.addCommand(u"Fuel_2Click"_qs, [] { fmExpense->Fuel_2Click(); });
    registry.addCommand(u"Fuel_3Click"_qs, [] { fmCorrection->Fuel_3Click(); });
    registry.addCommand(u"DBGrid1DblClick_saldo_n"_qs, [] { fmCorrection->DBGrid1DblClick_saldo_n(); });
    registry.addCommand(u"BExpAddClick"_qs, [] { fmExpenses->BExpAddClick(); });
    registry.addCommand(u"BExpEdClick"_qs, [] { fmExpenses->BExpEdClick(); });
    registry.addCommand(u"Fuel_4Click"_qs, [] { fmCounters->Fuel_4Click(); });
    registry.addCommand(u"Fuel_5Click"_qs, [] { fmT->Fuel_5Click(); });
    registry.addCommand(u"BCountersAddClick"_qs, [] { fmCounter->BCountersAddClick(); });
    registry.addCommand(u"BCountersEdClick"_qs, [] { fmCounter->BCountersEdClick(); });
}
