// Statements of the transport subsystem that the client sends as text: the
// fuel-norm card's write into the operator's own staging rows (VremUpdate).

#include "server/Statements.h"

namespace vesk::server {

void registerTransportStatements(StatementTable& t)
{
    t.add({u"UPDATE vrem_tGsmPlan SET value = :value WHERE code_operator = :user AND mes = :key"_qs, Access::Write,
           u"user"_qs, {}});
}

} // namespace vesk::server
