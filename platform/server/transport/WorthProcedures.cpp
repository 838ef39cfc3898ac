// Procedures of the vehicle cost: the journal of a vehicle's dated cost
// changes with its totals, the vehicle's current cost, and the write of a
// change. A change of type 1 lowers the cost, a change of any other type
// raises it; the current cost is the initial cost (transport.stoim) less the
// decreases plus the increases.

#include "server/transport/RegisterWrites.h"

#include <cmath>

namespace vesk::server::transport {

using FT = FieldType;

namespace {

// The current cost of a vehicle as an SQL expression over the vehicle row `t`.
const QString kCurrentCost =
    u"ROUND(t.stoim + COALESCE((SELECT SUM(CASE WHEN w.code_type = 1 THEN -w.value ELSE w.value END) "
    "FROM tworth w WHERE w.code_ts = t.code), 0), 3)"_qs;

// The cost changes of one vehicle of the branch (any branch for 0), by date,
// followed by three total rows whose `type` names them: the decreases, the
// increases and the current cost. A total row has no key, type key, date
// or reason. No rows for a vehicle that is not the branch's.
void usp_tWorth(ProcedureContext& c)
{
    c.select(u"SELECT code, code_type, type, code_vid_ts, code_ts, data, value, txt FROM ("
             " SELECT 0 AS part, w.code, w.code_type, y.name AS type, t.code_vid_ts, w.code_ts, w.data, "
             "  w.value, w.txt FROM tworth w JOIN tworth_type y ON y.code = w.code_type "
             "  JOIN transport t ON t.code = w.code_ts WHERE t.code = ?2 AND (?1 = 0 OR t.code_org = ?1)"
             " UNION ALL SELECT 1, NULL, NULL, 'Итого по уменьшению стоимости:', t.code_vid_ts, t.code, NULL, "
             "  ROUND(COALESCE((SELECT SUM(value) FROM tworth WHERE code_ts = t.code AND code_type = 1), 0), 3), '' "
             "  FROM transport t WHERE t.code = ?2 AND (?1 = 0 OR t.code_org = ?1)"
             " UNION ALL SELECT 2, NULL, NULL, 'Итого по увеличению стоимости:', t.code_vid_ts, t.code, NULL, "
             "  ROUND(COALESCE((SELECT SUM(value) FROM tworth WHERE code_ts = t.code AND code_type <> 1), 0), 3), '' "
             "  FROM transport t WHERE t.code = ?2 AND (?1 = 0 OR t.code_org = ?1)"
             " UNION ALL SELECT 3, NULL, NULL, 'Текущая стоимость:', t.code_vid_ts, t.code, NULL, "_qs
                 + kCurrentCost
                 + u", '' FROM transport t WHERE t.code = ?2 AND (?1 = 0 OR t.code_org = ?1)"
                   ") ORDER BY part, data, code"_qs,
             {c.integer("@org").value_or(0), c.integer("@ts").value_or(0)},
             {{u"code"_qs, FT::Integer},
              {u"code_type"_qs, FT::Integer},
              {u"type"_qs, FT::Text},
              {u"data"_qs, FT::DateTime},
              {u"value"_qs, FT::Float},
              {u"txt"_qs, FT::Text}});
}

// One row: the vehicle's current cost (`value`), and its initial cost
// (`stoim`); both Null for a vehicle that does not exist.
void usp_tWorth_balance(ProcedureContext& c)
{
    c.select(u"SELECT (SELECT "_qs + kCurrentCost
                 + u" FROM transport t WHERE t.code = ?1) AS value, "
                   "(SELECT t.stoim FROM transport t WHERE t.code = ?1) AS stoim"_qs,
             {c.integer("@ts").value_or(0)}, {{u"value"_qs, FT::Float}, {u"stoim"_qs, FT::Integer}});
}

// Adds ('i'), changes ('u') or deletes ('d') a cost change. Refused (-1): an
// amount that is missing, a change that is gone. A type that does not exist
// or a vehicle that is not of the kind given is an error: the card cannot
// send them. An add or a change answers the change's key and records the
// operator; the day is kept at midnight.
void usp_up_tWorth(ProcedureContext& c)
{
    const WriteAction action = writeAction(c, u"usp_up_tWorth"_qs);
    const qint64 code = keyOf(c, "@code");
    if (action != WriteAction::Insert && !found(c, u"SELECT 1 FROM tworth WHERE code = ?"_qs, {code})) {
        c.setReturn(kRefused);
        return;
    }
    if (action == WriteAction::Delete) {
        c.db.run(u"DELETE FROM tworth WHERE code = ?"_qs, {code});
        return;
    }
    const std::optional<double> value = c.number("@value");
    if (!value) {
        c.setReturn(kRefused);
        return;
    }
    if (!found(c, u"SELECT 1 FROM tworth_type WHERE code = ?"_qs, {keyOf(c, "@type")}))
        throw DatabaseError(u"usp_up_tWorth: change type %1 does not exist."_qs.arg(keyOf(c, "@type")));
    if (!found(c, u"SELECT 1 FROM transport WHERE code = ? AND code_vid_ts = ?"_qs,
               {keyOf(c, "@ts"), keyOf(c, "@vid_ts")}))
        throw DatabaseError(
            u"usp_up_tWorth: vehicle %1 is not of kind %2."_qs.arg(keyOf(c, "@ts")).arg(keyOf(c, "@vid_ts")));
    const QDateTime day(c.requireDateTime("@data").date(), QTime(0, 0));
    Statement st = c.sql(action == WriteAction::Insert
                             ? u"INSERT INTO tworth (code_ts, code_type, data, value, txt, user) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"_qs
                             : u"UPDATE tworth SET (code_ts, code_type, data, value, txt, user) = "
                               "(?1, ?2, ?3, ?4, ?5, ?6) WHERE code = ?7"_qs);
    st.bindAll({keyOf(c, "@ts"), keyOf(c, "@type"), day, std::round(*value * 1000) / 1000, c.text("@txt"),
                c.raw("@User")});
    if (action == WriteAction::Update)
        st.bind(7, code);
    st.run();
    c.setReturn(int(action == WriteAction::Insert ? c.db.lastInsertId() : code));
}

} // namespace

void registerWorthProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_tWorth_type"_qs, {}, Access::Read,
         [](ProcedureContext& c) { c.select(u"SELECT code, name FROM tworth_type ORDER BY code"_qs, {}); }},
        {u"usp_tWorth"_qs, {in("@org", FT::Integer), in("@ts", FT::Integer)}, Access::Read, usp_tWorth},
        {u"usp_tWorth_balance"_qs, {in("@ts", FT::Integer)}, Access::Read, usp_tWorth_balance},
        {u"usp_up_tWorth"_qs,
         {in("@code", FT::Integer), in("@type", FT::Integer), in("@vid_ts", FT::Integer), in("@ts", FT::Integer),
          in("@data", FT::DateTime), in("@value", FT::Float), in("@txt", FT::Text, 500), in("@punkt", FT::Integer),
          in("@vid", FT::Text, 1), in("@User", FT::Integer)},
         Access::Write, usp_up_tWorth},
    });
}

} // namespace vesk::server::transport
