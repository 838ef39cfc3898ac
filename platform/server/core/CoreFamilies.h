#pragma once
// The core's families of procedures. Each family is the procedures of the
// forms it is named after, in core/<Family>Procedures.cpp, which defines
// core::register<Family>Procedures. A new family is its file plus its line
// in the list below; registerCoreProcedures registers every family listed.
// Core procedures write only the core's own tables (core/0001_core.sql).

#include "server/Procedure.h"

#define VESK_CORE_FAMILIES(X) \
    X(Login)                  \
    X(MainWindow)             \
    X(Settings)               \
    X(LoadingInfo)            \
    X(Places)

namespace vesk::server::core {
#define X(family) void register##family##Procedures(ProcedureTable& table);
VESK_CORE_FAMILIES(X)
#undef X
} // namespace vesk::server::core
