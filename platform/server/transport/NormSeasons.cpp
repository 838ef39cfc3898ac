// The seasons of the fuel-use norms: one per calendar year, coded and named
// by the year.

#include "server/Seasons.h"
#include "server/Sqlite.h"

namespace vesk::server {

namespace {

bool normSeasonExists(Database& db, int year)
{
    Statement st = db.prepare(u"SELECT 1 FROM tseason WHERE code = ?"_qs);
    st.bind(1, year);
    return st.step();
}

} // namespace

int normSeasonHolding(Database& db, QDate day)
{
    const int year = day.year();
    if (normSeasonExists(db, year))
        return year;
    // From the year after the latest season before it, so no year is left out.
    int from = year;
    {
        Statement st = db.prepare(u"SELECT MAX(code) FROM tseason WHERE code < ?"_qs);
        st.bind(1, year);
        if (st.step() && !st.isNull(0))
            from = int(st.integer(0)) + 1;
    }
    for (int y = from; y <= year; ++y)
        if (!normSeasonExists(db, y))
            db.run(u"INSERT INTO tseason (code, name, data_s, data_po) VALUES (?, ?, ?, ?)"_qs,
                   {y, QString::number(y), QDateTime(QDate(y, 1, 1), QTime(0, 0)),
                    QDateTime(QDate(y, 12, 31), QTime(0, 0))});
    return year;
}

} // namespace vesk::server
