// Procedures of the routes: trips between two points of a branch, each a
// settlement (with its region) and a free text, with the distance the
// waybill card takes for the trip.

#include "server/transport/RegisterWrites.h"

#include <cmath>

namespace vesk::server::transport {

using FT = FieldType;

namespace {

// The routes of a branch (every branch for 0), route 0 ("no route") left
// out, by the points' settlements and texts.
void usp_tmarshrut(ProcedureContext& c)
{
    c.select(u"SELECT m.code, ca.region AS code_regionA, m.code_cityA, m.StreetA, cb.region AS code_regionB, "
             "m.code_cityB, m.StreetB, m.km, ra.name AS regionA, ca.name AS cityA, rb.name AS regionB, "
             "cb.name AS cityB, m.code_org "
             "FROM marshrut m JOIN city ca ON ca.code = m.code_cityA JOIN city cb ON cb.code = m.code_cityB "
             "LEFT JOIN region ra ON ra.code = ca.region LEFT JOIN region rb ON rb.code = cb.region "
             "WHERE m.code <> 0 AND (?1 = 0 OR m.code_org = ?1) "
             "ORDER BY ca.name, m.StreetA, cb.name, m.StreetB, m.code"_qs,
             {c.integer("@org").value_or(0)},
             {{u"code_regionA"_qs, FT::Integer}, {u"code_regionB"_qs, FT::Integer}, {u"km"_qs, FT::Float}});
}

// A point's settlement must lie in the region the card chose for it.
void checkPoint(ProcedureContext& c, const char* region, const char* city)
{
    if (!found(c, u"SELECT 1 FROM city WHERE code = ? AND region IS ?"_qs, {keyOf(c, city), keyOf(c, region)}))
        throw DatabaseError(u"usp_up_tMarshrut: settlement %1 is not of region %2."_qs.arg(keyOf(c, city))
                                .arg(keyOf(c, region)));
}

// Whether the branch has another route between the same two points: the
// same settlement A and text A, the same settlement B and text B (texts
// compared trimmed and without regard to case). The distance plays no
// part, since the waybill card picks a route by its points.
bool duplicate(ProcedureContext& c, qint64 org, qint64 except, const QString& streetA, const QString& streetB)
{
    Statement st = c.sql(u"SELECT StreetA, StreetB FROM marshrut WHERE code_org = ? AND code_cityA = ? "
                         "AND code_cityB = ? AND code <> ?"_qs);
    st.bindAll({org, keyOf(c, "@code_cityA"), keyOf(c, "@code_cityB"), except});
    while (st.step())
        if (st.text(0).trimmed().compare(streetA, Qt::CaseInsensitive) == 0
            && st.text(1).trimmed().compare(streetB, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Adds ('i'), changes ('u') or deletes ('d') a route. Refused (-1): a
// distance that is missing or negative, a route the branch already has
// between the same points, a route that is gone (or route 0), and the
// delete of a route that waybill tasks name. An add or a change answers
// the route's key and records the operator.
void usp_up_tMarshrut(ProcedureContext& c)
{
    const WriteAction action = writeAction(c, u"usp_up_tMarshrut"_qs);
    const qint64 code = keyOf(c, "@code");
    if (action != WriteAction::Insert
        && (code == 0 || !found(c, u"SELECT 1 FROM marshrut WHERE code = ?"_qs, {code}))) {
        c.setReturn(kRefused);
        return;
    }
    if (action == WriteAction::Delete) {
        if (found(c, u"SELECT 1 FROM troute_task WHERE code_marshrut = ?"_qs, {code})) {
            c.setReturn(kRefused);
            return;
        }
        c.db.run(u"DELETE FROM marshrut WHERE code = ?"_qs, {code});
        return;
    }
    const std::optional<double> km = c.number("@km");
    const QString streetA = c.text("@StreetA").trimmed(), streetB = c.text("@StreetB").trimmed();
    const qint64 org = keyOf(c, "@code_org");
    if (!km || *km < 0 || duplicate(c, org, action == WriteAction::Update ? code : 0, streetA, streetB)) {
        c.setReturn(kRefused);
        return;
    }
    if (!found(c, u"SELECT 1 FROM org WHERE code = ? AND code <> 0"_qs, {org}))
        throw DatabaseError(u"usp_up_tMarshrut: branch %1 does not exist."_qs.arg(org));
    checkPoint(c, "@code_regionA", "@code_cityA");
    checkPoint(c, "@code_regionB", "@code_cityB");
    Statement st = c.sql(action == WriteAction::Insert
                             ? u"INSERT INTO marshrut (code_org, code_cityA, StreetA, code_cityB, StreetB, km, user) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"_qs
                             : u"UPDATE marshrut SET (code_org, code_cityA, StreetA, code_cityB, StreetB, km, user) = "
                               "(?1, ?2, ?3, ?4, ?5, ?6, ?7) WHERE code = ?8"_qs);
    st.bindAll({org, keyOf(c, "@code_cityA"), streetA, keyOf(c, "@code_cityB"), streetB, std::round(*km * 1000) / 1000,
                c.raw("@user")});
    if (action == WriteAction::Update)
        st.bind(8, code);
    st.run();
    c.setReturn(int(action == WriteAction::Insert ? c.db.lastInsertId() : code));
}

} // namespace

void registerRouteProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_tmarshrut"_qs, {in("@org", FT::Integer)}, Access::Read, usp_tmarshrut},
        {u"usp_up_tMarshrut"_qs,
         {in("@code", FT::Integer), in("@code_org", FT::Integer), in("@code_regionA", FT::Integer),
          in("@code_cityA", FT::Integer), in("@StreetA", FT::Text, 50), in("@code_regionB", FT::Integer),
          in("@code_cityB", FT::Integer), in("@StreetB", FT::Text, 50), in("@km", FT::Float),
          in("@user", FT::Integer), in("@punkt", FT::Integer), in("@vid", FT::Text, 1)},
         Access::Write, usp_up_tMarshrut},
    });
}

} // namespace vesk::server::transport
