#include "fuel/FuelForms.h"

#include "forms/FormRegistry.h"
#include "fuel/fmFuel.h"
#include "fuel/fmFuels.h"
#include "fuel/fmMasters.h"
#include "fuel/fmOrganizations.h"

using vesk::forms::form;
using vesk::forms::RoleCondition;

void registerFuelForms(vesk::forms::FormRegistry& registry)
{
    // Fuels are the same for every branch: a branch workstation changes
    // them no more than a viewer does.
    registry.add(form("fmFuels", fmFuels,
                      {{{u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs},
                        RoleCondition::FuelBranch | RoleCondition::FuelViewer}}));
    registry.add(form("fmFuel", fmFuel, {{{u"BOk"_qs}, RoleCondition::FuelBranch | RoleCondition::FuelViewer}}));
    registry.add(form("fmMasters", fmMasters,
                      {{{u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs}, RoleCondition::FuelViewer}}));
    registry.add(form("fmOrganizations", fmOrganizations));

    registry.addCommand(u"Fuel_19Click"_qs, [] { fmFuels->showFromMain(); });
    registry.addCommand(u"Fuel_20Click"_qs, [] { fmMasters->showFromMain(); });
    registry.addCommand(u"Fuel_27Click"_qs, [] { fmOrganizations->showFromMain(); });
}
