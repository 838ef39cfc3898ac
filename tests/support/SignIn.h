#pragma once
// Signs an operator in on the server as the login does (usp_check_pass), so
// the session's writes are those of a signed-in operator. The demo
// catalogue's password is "demo".

#include "SQL1.h"

#include <QString>

namespace vesk::testing {

// True when the server accepted the password.
inline bool signInOnServer(int user, const QString& password = QStringLiteral("demo"))
{
    vesk::StoredProc& check = SQL->spCheck_pass;
    check.refreshParameters();
    check.paramByName(u"@kod") = user;
    check.paramByName(u"@pass") = password;
    check.execProc();
    return check.returnValue() == 1;
}

} // namespace vesk::testing
