#pragma once
// The fuel subsystem's families of procedures. Each family is the
// procedures of the forms it is named after, in fuel/<Family>Procedures.cpp,
// which defines fuel::register<Family>Procedures. A new family is its file
// plus its line in the list below; registerFuelProcedures registers every
// family listed.

#include "server/Procedure.h"

#define VESK_FUEL_FAMILIES(X) \
    X(Overview)               \
    X(RowOrder)               \
    X(Fuels)                  \
    X(Masters)                \
    X(Organizations)          \
    X(Objects)                \
    X(Plans)                  \
    X(EntryLookup)            \
    X(Coming)                 \
    X(Expense)                \
    X(Correction)             \
    X(Counters)               \
    X(Temperatures)           \
    X(Reports)                \
    X(EntryLog)               \
    X(LimitsImport)           \
    X(ShowExpense)

namespace vesk::server::fuel {
#define X(family) void register##family##Procedures(ProcedureTable& table);
VESK_FUEL_FAMILIES(X)
#undef X
} // namespace vesk::server::fuel
