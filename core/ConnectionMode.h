#pragma once
// How the database is reached: the server, login and password of each
// connection mode, and the connection string built from the context.
//
//   0  the central server of the workstation settings ([central])
//   1  the machine settings' "ip", "login", "password", deciphered
//   2  the workstation's local server ([local]); by default the embedded
//      server in the user's data folder
//   any other: all three empty

#include "Cipher.h"
#include "OperatorContext.h"
#include "os/MachineSettings.h"
#include "os/WorkstationSettings.h"

namespace vesk {

os::ServerAccount serverAccount(int mode, const os::WorkstationSettings& workstation,
                                const os::MachineSettings& machine, const TextCipher& cipher);

// "Provider=SQLOLEDB.1;Password=...;Persist Security Info=True;User ID=...;
// Initial Catalog=...;Data Source=...". It holds the password: it goes to the
// connection and nowhere else.
QString connectionString(const TOperatorContext& context);

// The text of the box shown when the connection fails: the fixed first line,
// CR, and the error's own message with the password blanked out should the
// error ever repeat it.
QString connectionFailureText(const QString& errorMessage, const TOperatorContext& context);

} // namespace vesk
