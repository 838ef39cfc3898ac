#include "server/Sqlite.h"

namespace vesk::server {

void loadTransportDemo(Database&) {}

} // namespace vesk::server
