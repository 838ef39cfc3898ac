// The heating seasons of the limits: one per July 1 to June 30, named by its
// two years ("2026-2027"), coded in the order they were made.

#include "server/Seasons.h"
#include "server/Sqlite.h"

namespace vesk::server {

namespace {

QDateTime julyFirst(int year) { return QDateTime(QDate(year, 7, 1), QTime(0, 0)); }

int firstYearOf(QDate day) { return day.month() >= 7 ? day.year() : day.year() - 1; }

std::optional<int> seasonStarting(Database& db, int year)
{
    Statement st = db.prepare(u"SELECT code FROM season WHERE data_s = ?"_qs);
    st.bindAll({julyFirst(year)});
    if (st.step())
        return int(st.integer(0));
    return std::nullopt;
}

} // namespace

int fuelSeasonHolding(Database& db, QDate day)
{
    const int year = firstYearOf(day);
    if (const auto code = seasonStarting(db, year))
        return *code;
    // From the season after the latest one before it, so no year is left out.
    int from = year;
    {
        Statement st = db.prepare(u"SELECT MAX(data_s) FROM season WHERE data_s < ?"_qs);
        st.bindAll({julyFirst(year)});
        if (st.step() && !st.isNull(0))
            if (const auto latest = fromStoredDateTime(st.text(0)))
                from = firstYearOf(latest->date()) + 1;
    }
    int code = 0;
    for (int y = from; y <= year; ++y) {
        if (seasonStarting(db, y))
            continue;
        Statement next = db.prepare(u"SELECT COALESCE(MAX(code), 0) + 1 FROM season"_qs);
        next.step();
        code = int(next.integer(0));
        db.run(u"INSERT INTO season (code, name, data_s) VALUES (?, ?, ?)"_qs,
               {code, QStringLiteral("%1-%2").arg(y).arg(y + 1), julyFirst(y)});
    }
    return code;
}

} // namespace vesk::server
