#pragma once
// Signs an operator in on the data module's connection, as the login form
// does (usp_check_pass): the embedded server accepts writes only from a
// session whose operator signed in. The demo catalogue's password is "demo".

#include "SQL1.h"

#include <QString>

namespace vesk::testing {

inline bool signIn(int user, const QString& password = QStringLiteral("demo"))
{
    vesk::StoredProc& check = SQL->spCheck_pass;
    check.refreshParameters();
    check.paramByName(u"@kod") = user;
    check.paramByName(u"@pass") = password;
    check.execProc();
    return check.returnValue() == 1;
}

} // namespace vesk::testing
