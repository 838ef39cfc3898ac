#pragma once
// The checks the reference-data procedures make before they write.

#include "server/Procedure.h"

namespace vesk::server::fuel {

// Whether the query, with its values bound by position, gives a row.
inline bool rowExists(ProcedureContext& c, const QString& sql, std::initializer_list<QVariant> binds)
{
    Statement st = c.sql(sql);
    st.bindAll(binds);
    return st.step();
}

// Whether a name the query selects (its first column) equals `name`, blanks
// around it and letter case aside (Cyrillic included, which SQLite's lower()
// leaves as it is).
inline bool nameTaken(ProcedureContext& c, const QString& sql, std::initializer_list<QVariant> binds,
                      const QString& name)
{
    Statement st = c.sql(sql);
    st.bindAll(binds);
    const QString wanted = name.trimmed();
    while (st.step())
        if (st.text(0).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace vesk::server::fuel
