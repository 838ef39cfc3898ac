// The core's entry: every family of core/CoreFamilies.h.

#include "server/core/CoreFamilies.h"

namespace vesk::server {

void registerCoreProcedures(ProcedureTable& table)
{
#define X(family) core::register##family##Procedures(table);
    VESK_CORE_FAMILIES(X)
#undef X
}

} // namespace vesk::server
