#pragma once
// Signs an operator in on a connection as the login form does: the server's
// check of the password, after which the connection's sessions may write in
// that operator's name.

#include "data/Connection.h"
#include "data/StoredProc.h"
#include "format/Errors.h"

namespace vesk::testing {

// Returns whether the server accepted the password.
inline bool signInOnServer(Connection& conn, int user, const QString& password = QStringLiteral("demo"))
{
    StoredProc check(QStringLiteral("spCheck_pass"), QStringLiteral("usp_check_pass;1"));
    check.setConnection(&conn);
    check.refreshParameters();
    check.paramByName(u"@kod") = user;
    check.paramByName(u"@pass") = password;
    check.execProc();
    return check.returnValue() == 1;
}

} // namespace vesk::testing
