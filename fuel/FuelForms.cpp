/*
 * Connects the fuel subsystem to the registry: first each form under its name, then the commands,
 * each a name with a small function to run. The functions capture nothing and reach their forms
 * through globals at the moment they run, so the forms have to exist by then, not at registration.
 * Some commands call a click handler of a form, the reference lists are shown through
 * showFromMain, and the reports and the limits import call free functions.
 */
#include "fuel/FuelForms.h"

#include "forms/FormRegistry.h"
#include "fuel/LimitsImport.h"
#include "fuel/fmChekExcel.h"
#include "fuel/fmComing1.h"
#include "fuel/fmCorrection.h"
#include "fuel/fmCounter.h"
#include "fuel/fmCounters.h"
#include "fuel/fmDate.h"
#include "fuel/fmExpense.h"
#include "fuel/fmExpenses.h"
#include "fuel/fmFilter.h"
#include "fuel/fmFuel.h"
#include "fuel/fmFuels.h"
#include "fuel/fmKol.h"
#include "fuel/fmListExcel.h"
#include "fuel/fmMasters.h"
#include "fuel/fmObject.h"
#include "fuel/fmObjects.h"
#include "fuel/fmOrganizations.h"
#include "fuel/fmPlan.h"
#include "fuel/fmPlanExcel.h"
#include "fuel/fmPlans.h"
#include "fuel/fmShowExpense.h"
#include "fuel/fmT.h"
#include "fuel/FuelReports.h"

using vesk::forms::form;

void registerFuelForms(vesk::forms::FormRegistry& registry)
{
    // The fuel forms in the system's creation order (the controls the role
    // switches off are in forms/RoleTable.cpp).
    registry.add(form("fmObjects", fmObjects));
    // The string and the variable have to be kept in step by hand: the compiler accepts a name
    // that belongs to another form.
    registry.add(form("fmObject", fmObject));
    registry.add(form("fmFuels", fmFuels));
    registry.add(form("fmFuel", fmFuel));
    registry.add(form("fmPlans", fmPlans));
    registry.add(form("fmPlan", fmPlan));
    registry.add(form("fmMasters", fmMasters));
    registry.add(form("fmComing", fmComing));
    registry.add(form("fmExpense", fmExpense));
    registry.add(form("fmCorrection", fmCorrection));
    registry.add(form("fmExpenses", fmExpenses));
    registry.add(form("fmCounters", fmCounters));
    registry.add(form("fmCounter", fmCounter));
    registry.add(form("fmT", fmT));
    registry.add(form("fmOrganizations", fmOrganizations));
    // The report filter and its period dialog (no command shows the filter;
    // the reports keep their period in its dat1 and dat2).
    registry.add(form("fmFilter", fmFilter));
    registry.add(form("fmDate", fmDate));
    registry.add(form("fmKol", fmKol));
    registry.add(form("fmShowExpense", fmShowExpense));
    // The limits import's dialogs; only the limits window's "Загрузка из Excel" opens them.
    registry.add(form("fmListExcel", fmListExcel));
    registry.add(form("fmPlanExcel", fmPlanExcel));
    registry.add(form("fmChekExcel", fmChekExcel));

    // The main window's commands that open them.
    registry.addCommand(u"Fuel_1Click"_qs, [] { fmComing->Fuel_1Click(); });
    registry.addCommand(u"BComAddClick"_qs, [] { fmComing->BComAddClick(); });
    registry.addCommand(u"BComEdClick"_qs, [] { fmComing->BComEdClick(); });
    registry.addCommand(u"Fuel_2Click"_qs, [] { fmExpense->Fuel_2Click(); });
    registry.addCommand(u"Fuel_3Click"_qs, [] { fmCorrection->Fuel_3Click(); });
    // The suffix tells two commands with the same stem apart: this one goes to fmCorrection, the
    // one ending in _name to fmShowExpense.
    registry.addCommand(u"DBGrid1DblClick_saldo_n"_qs, [] { fmCorrection->DBGrid1DblClick_saldo_n(); });
    // The form names are not used in parallel: fmExpense takes Fuel_2Click and fmExpenses the add
    // and edit commands, while fmCounters takes Fuel_4Click and fmCounter the add and edit
    // commands.
    registry.addCommand(u"BExpAddClick"_qs, [] { fmExpenses->BExpAddClick(); });
    registry.addCommand(u"BExpEdClick"_qs, [] { fmExpenses->BExpEdClick(); });
    registry.addCommand(u"Fuel_15Click"_qs, [] { fmPlans->showFromMain(); });
    registry.addCommand(u"Fuel_17Click"_qs, [] { fmObjects->showFromMain(); });
    registry.addCommand(u"Fuel_19Click"_qs, [] { fmFuels->showFromMain(); });
    registry.addCommand(u"Fuel_20Click"_qs, [] { fmMasters->showFromMain(); });
    registry.addCommand(u"Fuel_27Click"_qs, [] { fmOrganizations->showFromMain(); });
    registry.addCommand(u"Fuel_4Click"_qs, [] { fmCounters->Fuel_4Click(); });
    registry.addCommand(u"Fuel_5Click"_qs, [] { fmT->Fuel_5Click(); });
    registry.addCommand(u"BCountersAddClick"_qs, [] { fmCounter->BCountersAddClick(); });
    registry.addCommand(u"BCountersEdClick"_qs, [] { fmCounter->BCountersEdClick(); });
    // The fuel reports (menus Fuel_6 and Adm_Fuel_6, SBOper, SBReestrCorrection, Adm_Fuel_29).
    registry.addCommand(u"Fuel_7Click"_qs, [] { fuelreports::Fuel_7Click(); });
    // The report functions return a text; the call stands as a plain statement, so the text is
    // dropped and the command yields nothing.
    registry.addCommand(u"Fuel_8Click"_qs, [] { fuelreports::Fuel_8Click(); });
    registry.addCommand(u"Fuel_9Click"_qs, [] { fuelreports::Fuel_9Click(); });
    registry.addCommand(u"Fuel_10Click"_qs, [] { fuelreports::Fuel_10Click(); });
    registry.addCommand(u"Fuel_11Click"_qs, [] { fuelreports::Fuel_11Click(); });
    registry.addCommand(u"Fuel_12Click"_qs, [] { fuelreports::Fuel_12Click(); });
    registry.addCommand(u"Fuel_29Click"_qs, [] { fuelreports::Fuel_29Click(); });
    registry.addCommand(u"Fuel_18Click"_qs, [] { fmKol->Fuel_18Click(); });
    // This name carries its form as a prefix, but the function it runs is a free one and does not
    // go through the fmPlans pointer here.
    registry.addCommand(u"fmPlans.BitBtn4Click"_qs, [] { fuel::importLimits(); });
    registry.addCommand(u"N18Click"_qs, [] { fmShowExpense->N18Click(); });
    registry.addCommand(u"DBGrid1DblClick_name"_qs, [] { fmShowExpense->DBGrid1DblClick_name(); });
}
