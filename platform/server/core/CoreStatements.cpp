// Statements of the application core that the client sends as text.

#include "server/Statements.h"

namespace vesk::server {

void registerCoreStatements(StatementTable& t)
{
    // The load stamp of "Информация о загрузке": the server's own clock.
    t.add({u"UPDATE org SET data_in = GETDATE() WHERE code = :code"_qs, Access::Write, {}, {}});

    // The data module's ADOArithabort: a setting of the central server; this
    // server's arithmetic needs none.
    t.add({u"set arithabort on"_qs, Access::Read, {}, u""_qs});
}

} // namespace vesk::server
