#pragma once
// What the writing procedures of the vehicle register share: the write
// action of @vid, the refusal value, and the checks they make before they
// change a row.

#include "format/Errors.h"
#include "server/Procedure.h"

namespace vesk::server::transport {

// The action code @vid of a register's write: 'i' insert, 'u' update, 'd' delete.
enum class WriteAction { Insert, Update, Delete };

inline WriteAction writeAction(ProcedureContext& c, const QString& procedure)
{
    const QString vid = c.text("@vid").trimmed();
    if (vid == u"i")
        return WriteAction::Insert;
    if (vid == u"u")
        return WriteAction::Update;
    if (vid == u"d")
        return WriteAction::Delete;
    throw DatabaseError(u"%1: @vid '%2' is none of 'i', 'u', 'd'."_qs.arg(procedure, vid));
}

// The server's refusal: a duplicate, a record in use, a record that is gone,
// an empty name. Nothing was changed.
constexpr int kRefused = -1;

// Whether the statement finds a row.
inline bool found(ProcedureContext& c, const QString& sql, std::initializer_list<QVariant> binds)
{
    Statement st = c.sql(sql);
    st.bindAll(binds);
    return st.step();
}

// A key parameter that must be given (a key of 0 or Null names no row).
inline qint64 keyOf(ProcedureContext& c, const char* name) { return c.integer(name).value_or(0); }

} // namespace vesk::server::transport

namespace vesk::server {
// The families of the vehicle register, registered by registerTransportProcedures.
void registerTransportLookupProcedures(ProcedureTable& table);
void registerMatLicaProcedures(ProcedureTable& table);
void registerModelProcedures(ProcedureTable& table);
void registerDriverProcedures(ProcedureTable& table);
void registerVehicleProcedures(ProcedureTable& table);
} // namespace vesk::server
