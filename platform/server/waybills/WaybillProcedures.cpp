// The waybills subsystem's entry: every family of waybills/WaybillFamilies.h.

#include "server/waybills/WaybillFamilies.h"

namespace vesk::server {

void registerWaybillProcedures(ProcedureTable& table)
{
#define X(family) waybills::register##family##Procedures(table);
    VESK_WAYBILL_FAMILIES(X)
#undef X
}

} // namespace vesk::server
