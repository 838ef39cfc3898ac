#pragma once
// One client's session with a database server. A session belongs to the
// thread that opened it; a worker thread opens a session of its own.

#include "wire/FieldType.h"
#include "wire/ResultSet.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace vesk {

struct CallResult {
    std::vector<ResultSet> resultSets;
    // One value per declared parameter, in declaration order; the return
    // value first. Input parameters come back as they were sent.
    std::vector<QVariant> parameterValues;
};

using NamedValues = std::vector<std::pair<QString, QVariant>>;

// One procedure of a batch: its name, declared parameters and values as for callProcedure.
struct ProcedureCall {
    QString name;
    std::vector<ParamDecl> params;
    std::vector<QVariant> values;
};

class Session {
public:
    virtual ~Session() = default;

    // The procedure's parameters as the server declares them, "@RETURN_VALUE" first.
    // Throws DatabaseError for a procedure the server does not have.
    virtual std::vector<ParamDecl> describeProcedure(const QString& name) = 0;

    // Runs a procedure with one value per declared parameter (the return value's
    // slot included, its value ignored). A result set is returned when the
    // procedure selects one; every write is one transaction.
    virtual CallResult callProcedure(const QString& name, const std::vector<ParamDecl>& params,
                                     const std::vector<QVariant>& values, int timeoutSeconds) = 0;

    // Runs procedures in order as one transaction: either every one of them
    // takes effect, or, when one fails or is refused (returns -1), none does;
    // the calls after a refused one are not run. One result per call run.
    virtual std::vector<CallResult> callProcedures(const std::vector<ProcedureCall>& calls,
                                                   int timeoutSeconds) = 0;

    // Runs one statement with named parameters (":name"); never text built
    // from values. The embedded server runs only the system's own statements.
    virtual CallResult runStatement(const QString& sql, const NamedValues& params,
                                    int timeoutSeconds) = 0;

    // The server's token for the operator signed in on this session (by a
    // successful usp_check_pass), empty when nobody is. A later session of the
    // same client on the same catalogue resumes the sign-in with it; a token
    // the server does not know leaves the new session signed out. The central
    // server keeps its own logins and has no token.
    virtual QByteArray signInTicket() const { return {}; }
    virtual void resumeSignIn(const QByteArray& ticket) { Q_UNUSED(ticket); }
};

// How a session is reached: the fields of the connection string.
struct ConnectionSettings {
    QString server;   // a folder (the embedded server) or a host[\instance]
    QString login;
    QString password;
    QString catalogue;
    int connectTimeoutSeconds = 60;
};

} // namespace vesk
