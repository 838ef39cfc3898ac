#pragma once
// The SQL Server route: a session through Qt's ODBC driver with unixODBC
// and FreeTDS. Procedures are called as "{? = call name(?, ...)}", their
// parameter lists read from the server's catalogue, result sets read before
// output values.

#include "wire/Session.h"

#include <QString>

namespace vesk {

class OdbcSession : public Session {
public:
    explicit OdbcSession(const ConnectionSettings& settings);
    ~OdbcSession() override;

    std::vector<ParamDecl> describeProcedure(const QString& name) override;
    CallResult callProcedure(const QString& name, const std::vector<ParamDecl>& params,
                             const std::vector<QVariant>& values, int timeoutSeconds) override;
    std::vector<CallResult> callProcedures(const std::vector<ProcedureCall>& calls, int timeoutSeconds) override;
    CallResult runStatement(const QString& sql, const NamedValues& params, int timeoutSeconds) override;

    // The ODBC connection text for the settings, without the password
    // (which travels separately); "host\instance" is kept as FreeTDS reads it.
    static QString odbcConnectionText(const ConnectionSettings& settings);
    // The login and password as attributes of the connection text, each in
    // braces with "}" doubled, so no character of theirs can end the value.
    // Kept apart from odbcConnectionText(), which never holds the password.
    static QString credentialAttributes(const ConnectionSettings& settings);
    static QString braceQuoted(const QString& value);

private:
    QString connectionName_;
};

} // namespace vesk
