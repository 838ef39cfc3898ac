#pragma once
// The waybills subsystem's families of procedures. Each family is the
// procedures of the forms it is named after, in waybills/<Family>Procedures.cpp,
// which defines waybills::register<Family>Procedures. A new family is its file
// plus its line in the list below; registerWaybillProcedures registers every
// family listed.

#include "server/Procedure.h"

#define VESK_WAYBILL_FAMILIES(X) \
    X(WaybillList) \
    X(WaybillWrite) \
    X(WaybillLookup)

namespace vesk::server::waybills {
#define X(family) void register##family##Procedures(ProcedureTable& table);
VESK_WAYBILL_FAMILIES(X)
#undef X
} // namespace vesk::server::waybills
