#pragma once
// Checks the fuel entry procedures share before they write.

#include "format/Clock.h"
#include "server/Sqlite.h"

#include <QDateTime>

namespace vesk::server::fuel {

// Whether the object is active and keeps the fuel.
inline bool keepsFuel(Database& db, const QVariant& storage, const QVariant& fuel)
{
    if (storage.isNull() || fuel.isNull())
        return false;
    Statement st = db.prepare(u"SELECT 1 FROM storage_fuel sf JOIN storage s ON s.code = sf.storage "
                              "WHERE sf.storage = ? AND sf.fuel = ? AND s.active = 1"_qs);
    st.bindAll({storage, fuel});
    return st.step();
}

inline QDateTime dayOf(const QDateTime& v) { return QDateTime(v.date(), QTime(0, 0)); }

// An entry's time as the schema stores every date-time ("yyyy-MM-dd
// HH:mm:ss"): whole seconds, so no write stores milliseconds.
inline QDateTime wholeSeconds(const QDateTime& v)
{
    const QTime t = v.time();
    return QDateTime(v.date(), QTime(t.hour(), t.minute(), t.second()));
}

// The time a write stamps on what it enters (`entered`): now, in whole seconds.
inline QDateTime entryTime() { return wholeSeconds(vesk::currentDateTime()); }

} // namespace vesk::server::fuel
