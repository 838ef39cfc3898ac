// Procedures of the loading information box: every branch with its last
// load and unload, and the import of a branch's data.

#include "format/Clock.h"
#include "format/Errors.h"
#include "server/core/CoreFamilies.h"

#include <QDateTime>

namespace vesk::server::core {

using FT = FieldType;

namespace {

// Every branch with its last load into this database and last unload.
void usp_data(ProcedureContext& c)
{
    c.select(u"SELECT code, name, data_in, data_out FROM org WHERE code <> 0 ORDER BY code"_qs, {});
}

// The import of a branch's data. On a central server the branch's unloaded
// data is taken in here; the embedded server keeps one database and has no
// branch unloads to take in, so it stands in for the import: it checks that
// the branch exists and records the load time in the branch's data_in
// (which the client stamps once more after the call).
void usp_import_data(ProcedureContext& c)
{
    const qint64 org = c.requireInteger("@org");
    Statement st = c.sql(u"UPDATE org SET data_in = ? WHERE code = ? AND code <> 0"_qs);
    st.bindAll({toStoredDateTime(vesk::currentDateTime()), org});
    st.run();
    if (c.db.changes() == 0)
        throw DatabaseError(u"usp_import_data: branch %1 does not exist."_qs.arg(QString::number(org)));
}

} // namespace

void registerLoadingInfoProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_data"_qs, {}, Access::Read, usp_data},
        {u"usp_import_data"_qs, {in("@org", FT::Integer)}, Access::Write, usp_import_data},
    });
}

} // namespace vesk::server::core
