/*
 * Chooses the server account for a connection mode, builds the connection string from the context,
 * and masks that string and the password in the failure text.
 */
#include "ConnectionMode.h"

#include "os/CodePage.h"

namespace vesk {

os::ServerAccount serverAccount(int mode, const os::WorkstationSettings& workstation,
                                const os::MachineSettings& machine, const TextCipher& cipher)
{
    switch (mode) {
    case 0:
        return workstation.central;
    case 1: {
        auto read = [&](QStringView name) { return os::fromSingleByte(cipher.decipher(machine.value(name))); };
        return {read(u"ip"), read(u"login"), read(u"password")};
    }
    case 2:
        return workstation.local;
    default:
        return {};
    }
}

QString connectionString(const TOperatorContext& c)
{
    return u"Provider=SQLOLEDB.1;Password="_qs + c.DbPassword + u";Persist Security Info=True;User ID="
           + c.DbLogin + u";Initial Catalog=" + c.DbName + u";Data Source=" + c.DbServer;
}

QString connectionFailureText(const QString& errorMessage, const TOperatorContext& context)
{
    QString message = errorMessage;
    const QString full = connectionString(context);
    // The whole string is masked before the password alone: the other way round it would no longer
    // match, and the server and login would stay in the message.
    message.replace(full, u"***"_qs);
    // With an empty search text QString::replace would insert the mask around each character.
    if (!context.DbPassword.isEmpty())
        message.replace(context.DbPassword, u"***"_qs);
    return u"Не удалось подключиться к серверу!\r"_qs + message;
}

} // namespace vesk
