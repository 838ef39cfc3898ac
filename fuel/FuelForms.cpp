#include "fuel/FuelForms.h"

#include "forms/FormRegistry.h"
#include "fuel/fmFuel.h"
#include "fuel/fmFuels.h"
#include "fuel/fmMasters.h"
#include "fuel/fmObject.h"
#include "fuel/fmObjects.h"
#include "fuel/fmOrganizations.h"

using vesk::forms::form;
using vesk::forms::RoleCondition;

void registerFuelForms(vesk::forms::FormRegistry& registry)
{
    registry.add(form("fmObjects", fmObjects,
                      {{{u"BitBtn1"_qs, u"BitBtn3"_qs}, RoleCondition::FuelBranch | RoleCondition::FuelViewer},
                       {{u"BitBtn2"_qs}, RoleCondition::FuelViewer}}));
    // A branch changes only an object's master, unit and dead zone.
    registry.add(form("fmObject", fmObject,
                      {{{u"storage_type"_qs, u"ename"_qs, u"Label1"_qs, u"eNum"_qs, u"Label2"_qs, u"Region"_qs,
                         u"Label3"_qs, u"City"_qs, u"Label4"_qs, u"fuel_type"_qs, u"fuel"_qs, u"ChActive"_qs},
                        RoleCondition::FuelBranch},
                       {{u"BOk"_qs}, RoleCondition::FuelViewer}}));
    // Fuels are the same for every branch: a branch workstation changes
    // them no more than a viewer does.
    registry.add(form("fmFuels", fmFuels,
                      {{{u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs},
                        RoleCondition::FuelBranch | RoleCondition::FuelViewer}}));
    registry.add(form("fmFuel", fmFuel, {{{u"BOk"_qs}, RoleCondition::FuelBranch | RoleCondition::FuelViewer}}));
    registry.add(form("fmMasters", fmMasters,
                      {{{u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs}, RoleCondition::FuelViewer}}));
    registry.add(form("fmOrganizations", fmOrganizations));

    registry.addCommand(u"Fuel_17Click"_qs, [] { fmObjects->showFromMain(); });
    registry.addCommand(u"Fuel_19Click"_qs, [] { fmFuels->showFromMain(); });
    registry.addCommand(u"Fuel_20Click"_qs, [] { fmMasters->showFromMain(); });
    registry.addCommand(u"Fuel_27Click"_qs, [] { fmOrganizations->showFromMain(); });
}
