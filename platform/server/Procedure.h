#pragma once
// The embedded server's stored procedures: each is declared with its
// parameters in the order the server reports them and implemented in C++
// over bound statements. Values arrive as the client sent them (often the
// texts of the system's formats); the readers below parse them strictly.

#include "server/Sqlite.h"
#include "wire/ParamIndex.h"
#include "wire/Session.h"

#include <QHash>
#include <any>
#include <functional>
#include <unordered_map>
#include <optional>
#include <vector>

namespace vesk::server {

class ProcedureContext;

enum class Access : quint8 {
    Read,  // selects only
    Write, // changes data: one write transaction; refused for viewer operators
};

struct Procedure {
    QString name;                  // without the group number: "usp_users"
    std::vector<ParamDecl> params; // without the return value
    Access access = Access::Read;
    std::function<void(ProcedureContext&)> body;
    // The places of the parameters by name, made when the procedure is
    // registered, so a call of 125 parameters finds each of them without
    // going through the list.
    ParamIndex places = {};

    // The place in params of the parameter of that name, whatever its case
    // (the first, should two share it); -1 when none.
    int placeOf(QStringView name) const;
    int placeOf(const char* latin1Name) const;
    // Whether the index was made for these parameters and no two of them
    // share a name (whatever its case).
    bool indexed() const { return places.names() == int(params.size()); }
    bool namesDistinct() const { return indexed() && places.distinct(); }
};

// Shorthands for declarations.
ParamDecl in(const char* name, FieldType type, int size = 0);
ParamDecl inOut(const char* name, FieldType type, int size = 0);

class ProcedureTable {
public:
    void add(Procedure procedure);
    // A family's registration table: its procedures, each with its declaration.
    void add(std::initializer_list<Procedure> family)
    {
        for (const Procedure& procedure : family)
            add(procedure);
    }
    // Case-insensitive; a trailing group number (";1") is ignored.
    const Procedure* find(QStringView name) const;
    const std::vector<Procedure>& all() const { return procedures_; }

private:
    std::vector<Procedure> procedures_;
    QHash<QString, size_t> index_;
};

// Every procedure of the embedded server, registered once.
const ProcedureTable& procedures();
// Adds a procedure of a test's own; only test programs call it, before any session opens.
void addProcedureForTesting(Procedure procedure);

// What the runs of one procedure in a batch (the same procedure called again
// and again in one call and one transaction: StoredProc::execBatch) keep of
// their reads, by a key of the procedure's own. It lasts while the batch runs
// that procedure and is dropped when it ends or another procedure runs; a
// single call starts with an empty one. Only for reads of tables the
// procedure itself does not write: nobody else writes within the
// transaction, so what was read stays true.
using RunCache = std::unordered_map<QString, std::any>;

class ProcedureContext {
public:
    ProcedureContext(Database& db, const Procedure& procedure, const std::vector<QVariant>& values,
                     CallResult& result, RunCache* cache = nullptr);

    Database& db;

    Statement sql(const QString& text) { return db.prepare(text); }

    // Parameter readers by name; Null gives nothing. Text that does not
    // parse as the wanted kind throws a DatabaseError naming the parameter.
    bool isNull(const char* name) const;
    std::optional<qint64> integer(const char* name) const;
    std::optional<double> number(const char* name) const;
    std::optional<QDateTime> dateTime(const char* name) const;
    QString text(const char* name) const; // Null gives the empty text
    QVariant raw(const char* name) const;
    // The same, but Null is an error ("... expects parameter '@x', which was not supplied.").
    qint64 requireInteger(const char* name) const;
    QDateTime requireDateTime(const char* name) const;

    // The operator signed in on the calling session (set for writes, which
    // the server lets through only for a signed-in operator): procedures
    // that take no @user record who wrote with it.
    std::optional<qint64> signedInOperator;

    void setReturn(int value) { returnValue_ = value; }
    int returnValue() const { return returnValue_; }
    void setOutput(const char* name, const QVariant& value);
    void addResult(ResultSet rows) { result_.resultSets.push_back(std::move(rows)); }
    // Selects rows into a result set of the call.
    void select(const QString& text, std::initializer_list<QVariant> binds, const TypeHints& hints = {});

    // The batch's kept read under `key` (empty until the procedure fills it).
    std::any& kept(const QString& key);

private:
    int indexOf(const char* name) const; // into values, return value slot excluded
    [[noreturn]] void badValue(const char* name, const QString& what) const;

    const Procedure& procedure_;
    const std::vector<QVariant>& values_;
    CallResult& result_;
    RunCache* cache_;
    RunCache ownCache_; // a single call's
    int returnValue_ = 0;
};

// Registration of each subsystem's procedures.
void registerCoreProcedures(ProcedureTable& table);
void registerFuelProcedures(ProcedureTable& table);
void registerTransportProcedures(ProcedureTable& table);
void registerWaybillProcedures(ProcedureTable& table);

} // namespace vesk::server
