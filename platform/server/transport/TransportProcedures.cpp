#include "server/Procedure.h"

namespace vesk::server {

void registerTransportProcedures(ProcedureTable&) {}

} // namespace vesk::server
