// The fuel subsystem's entry: every family of fuel/FuelFamilies.h.

#include "server/fuel/FuelFamilies.h"

namespace vesk::server {

void registerFuelProcedures(ProcedureTable& table)
{
#define X(family) fuel::register##family##Procedures(table);
    VESK_FUEL_FAMILIES(X)
#undef X
}

} // namespace vesk::server
