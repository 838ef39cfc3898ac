#pragma once
// The transport subsystem's families of procedures. Each family is the
// procedures of the forms it is named after, in transport/<Family>Procedures.cpp,
// which defines transport::register<Family>Procedures. A new family is its file
// plus its line in the list below; registerTransportProcedures registers every
// family listed.

#include "server/Procedure.h"

#define VESK_TRANSPORT_FAMILIES(X) \
    X(TransportPage) \
    X(TransportLookup) \
    X(MatLica) \
    X(Model) \
    X(Driver) \
    X(Vehicle) \
    X(Route) \
    X(Worth) \
    X(Norm) \
    X(FleetReport)

namespace vesk::server::transport {
#define X(family) void register##family##Procedures(ProcedureTable& table);
VESK_TRANSPORT_FAMILIES(X)
#undef X
} // namespace vesk::server::transport
