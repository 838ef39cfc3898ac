// The transport subsystem's entry: every family of transport/TransportFamilies.h.

#include "server/transport/TransportFamilies.h"

namespace vesk::server {

void registerTransportProcedures(ProcedureTable& table)
{
#define X(family) transport::register##family##Procedures(table);
    VESK_TRANSPORT_FAMILIES(X)
#undef X
}

} // namespace vesk::server
