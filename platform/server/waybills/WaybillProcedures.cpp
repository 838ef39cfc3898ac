#include "server/Procedure.h"

namespace vesk::server {

void registerWaybillProcedures(ProcedureTable&) {}

} // namespace vesk::server
