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

    // Runs one statement with named parameters (":name"); never text built from values.
    virtual CallResult runStatement(const QString& sql, const NamedValues& params,
                                    int timeoutSeconds) = 0;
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
