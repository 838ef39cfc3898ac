// Procedures of the fuel-use norms: the seasons, a branch's norms of a
// season, the operator's staging rows of the twelve months (vrem_tGsmPlan),
// the split of a norm over the months, and the write that commits the
// months with the norm. The waybill card reads the stored norms
// (tgsm_plan: the norm with surcharges `value` and the month's `mesN`).

#include "format/Clock.h"
#include "server/transport/NormSplit.h"
#include "server/transport/RegisterWrites.h"

namespace vesk::server::transport {

using FT = FieldType;

namespace {

// The seasons: those begun by today, newest first (the first row is the
// season holding today), then those still to come, soonest first. `god` is
// the year the season starts in.
void usp_tSeason(ProcedureContext& c)
{
    c.select(u"SELECT code, name, CAST(strftime('%Y', data_s) AS INTEGER) AS god, data_s, data_po FROM tseason "
             "ORDER BY data_s > ?1, CASE WHEN data_s <= ?1 THEN data_s END DESC, data_s"_qs,
             {vesk::currentDateTime()}, {{u"god"_qs, FT::Integer}});
}

// The norms of a branch (every branch for 0) in a season, with all twelve
// months; the grid shows one month of each group of the split.
void usp_tGsmPlan(ProcedureContext& c)
{
    c.select(u"SELECT p.code, p.code_ts, t.code_vid_ts, p.code_fuel_type, p.code_fuel, m.name AS model, p.inv_num, "
             "p.gos_num, p.norma, p.rab, p.god_vip, p.srok, p.massa, p.RabOb, p.value, rg.name AS region, "
             "ci.name AS city, k.name AS vid_ts, f.name AS fuel, p.mes1, p.mes2, p.mes3, p.mes4, p.mes5, p.mes6, "
             "p.mes7, p.mes8, p.mes9, p.mes10, p.mes11, p.mes12, p.code_org, p.season "
             "FROM tgsm_plan p JOIN transport t ON t.code = p.code_ts JOIN tmodel m ON m.code = t.code_model "
             "JOIN vid_ts k ON k.code = t.code_vid_ts JOIN tfuel f ON f.code = p.code_fuel "
             "JOIN city ci ON ci.code = t.code_city LEFT JOIN region rg ON rg.code = ci.region "
             "WHERE p.season = ?1 AND (?2 = 0 OR p.code_org = ?2) "
             "ORDER BY rg.name, ci.name, t.code_vid_ts, m.name, p.gos_num, p.code"_qs,
             {c.integer("@season").value_or(0), c.integer("@org").value_or(0)});
}

// Whether the write names an operator; staging rows are kept per operator.
bool hasOperator(ProcedureContext& c) { return c.integer("@user").value_or(0) != 0; }

// Fills the operator's twelve rows: the months of norm @code, or 0 for a
// new norm (@code 0). -1 for no operator, and for a norm that is gone
// (whose rows are then 0).
void usp_open_tGsmPlan(ProcedureContext& c)
{
    if (!hasOperator(c)) {
        c.setReturn(kRefused);
        return;
    }
    const qint64 user = *c.integer("@user"), code = keyOf(c, "@code");
    c.db.run(u"DELETE FROM vrem_tGsmPlan WHERE code_operator = ?"_qs, {user});
    c.db.run(u"WITH RECURSIVE months(mes) AS (SELECT 1 UNION ALL SELECT mes + 1 FROM months WHERE mes < 12) "
             "INSERT INTO vrem_tGsmPlan (code_operator, mes, value) SELECT ?1, mes, COALESCE((SELECT CASE mes "
             "WHEN 1 THEN mes1 WHEN 2 THEN mes2 WHEN 3 THEN mes3 WHEN 4 THEN mes4 WHEN 5 THEN mes5 "
             "WHEN 6 THEN mes6 WHEN 7 THEN mes7 WHEN 8 THEN mes8 WHEN 9 THEN mes9 WHEN 10 THEN mes10 "
             "WHEN 11 THEN mes11 ELSE mes12 END FROM tgsm_plan WHERE code = ?2), 0) FROM months"_qs,
             {user, code});
    if (code != 0 && !found(c, u"SELECT 1 FROM tgsm_plan WHERE code = ?"_qs, {code}))
        c.setReturn(kRefused);
}

void usp_vrem_tGsmPlan(ProcedureContext& c)
{
    c.select(u"SELECT mes, value AS Value FROM vrem_tGsmPlan WHERE code_operator = ? ORDER BY mes"_qs,
             {c.integer("@user").value_or(0)});
}

// "Разбить": every month of the operator's rows takes the norm @value
// raised by the month's winter surcharge (NormSplit.h). -1 for no operator
// or no number.
void usp_raz_tGsmPlan(ProcedureContext& c)
{
    const std::optional<double> value = c.number("@value");
    if (!hasOperator(c) || !value || *value < 0) {
        c.setReturn(kRefused);
        return;
    }
    const qint64 user = *c.integer("@user");
    for (int mes = 1; mes <= 12; ++mes)
        c.db.run(u"INSERT INTO vrem_tGsmPlan (code_operator, mes, value) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (code_operator, mes) DO UPDATE SET value = excluded.value"_qs,
                 {user, mes, monthNorm(*value, mes)});
}

// What a norm refers to must hang together: the vehicle of its kind, the
// fuel of its fuel type, a season that exists.
void checkReferences(ProcedureContext& c)
{
    const auto fail = [](const QString& what) { throw DatabaseError(u"usp_up_tGsmPlan: "_qs + what + u'.'); };
    if (!found(c, u"SELECT 1 FROM transport WHERE code = ? AND code_vid_ts = ?"_qs,
               {keyOf(c, "@code_ts"), keyOf(c, "@code_vid_ts")}))
        fail(u"vehicle %1 is not of kind %2"_qs.arg(keyOf(c, "@code_ts")).arg(keyOf(c, "@code_vid_ts")));
    if (!found(c, u"SELECT 1 FROM tfuel WHERE code = ? AND code_fuel_type = ? AND code <> 0"_qs,
               {keyOf(c, "@fuel"), keyOf(c, "@fuel_type")}))
        fail(u"fuel %1 is not of fuel type %2"_qs.arg(keyOf(c, "@fuel")).arg(keyOf(c, "@fuel_type")));
    if (!found(c, u"SELECT 1 FROM tseason WHERE code = ?"_qs, {keyOf(c, "@season")}))
        fail(u"season %1 does not exist"_qs.arg(keyOf(c, "@season")));
}

// Adds ('i'), changes ('u') or deletes ('d') a norm; an add or a change
// takes the twelve months from the operator's staging rows and removes
// them. The norm belongs to the vehicle's branch. Refused (-1): a norm of
// the same vehicle, season and fuel already there, a norm with surcharges
// that is missing or negative, an operator without his twelve rows, a norm
// that is gone. An add or a change answers the norm's key.
void usp_up_tGsmPlan(ProcedureContext& c)
{
    const WriteAction action = writeAction(c, u"usp_up_tGsmPlan"_qs);
    const qint64 code = keyOf(c, "@code");
    if (action != WriteAction::Insert && !found(c, u"SELECT 1 FROM tgsm_plan WHERE code = ?"_qs, {code})) {
        c.setReturn(kRefused);
        return;
    }
    if (action == WriteAction::Delete) {
        c.db.run(u"DELETE FROM tgsm_plan WHERE code = ?"_qs, {code});
        return;
    }
    const qint64 user = c.integer("@user").value_or(0);
    const std::optional<double> volume = c.number("@volume");
    Statement rows = c.sql(u"SELECT COUNT(*) FROM vrem_tGsmPlan WHERE code_operator = ?"_qs);
    rows.bind(1, user);
    rows.step();
    if (!volume || *volume < 0 || rows.integer(0) != 12
        || found(c, u"SELECT 1 FROM tgsm_plan WHERE season = ? AND code_ts = ? AND code_fuel = ? AND code <> ?"_qs,
                 {keyOf(c, "@season"), keyOf(c, "@code_ts"), keyOf(c, "@fuel"),
                  action == WriteAction::Update ? code : 0})) {
        c.setReturn(kRefused);
        return;
    }
    checkReferences(c);
    QString months;
    for (int mes = 1; mes <= 12; ++mes)
        months += u", (SELECT value FROM vrem_tGsmPlan WHERE code_operator = ?17 AND mes = %1)"_qs.arg(mes);
    Statement st = c.sql(
        (action == WriteAction::Insert
             ? u"INSERT INTO tgsm_plan (code_org, season, code_ts, code_fuel_type, code_fuel, inv_num, gos_num, norma, "
               "rab, god_vip, srok, massa, RabOb, value, user, mes1, mes2, mes3, mes4, mes5, mes6, mes7, mes8, mes9, "
               "mes10, mes11, mes12) SELECT (SELECT code_org FROM transport WHERE code = ?3), ?2, ?3, ?4, ?5, ?6, "
               "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15"_qs
             : u"UPDATE tgsm_plan SET (code_org, season, code_ts, code_fuel_type, code_fuel, inv_num, gos_num, norma, "
               "rab, god_vip, srok, massa, RabOb, value, user, mes1, mes2, mes3, mes4, mes5, mes6, mes7, mes8, mes9, "
               "mes10, mes11, mes12) = (SELECT (SELECT code_org FROM transport WHERE code = ?3), ?2, ?3, ?4, ?5, "
               "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15"_qs)
        + months + (action == WriteAction::Insert ? QString() : u") WHERE code = ?16"_qs));
    const auto num = [&c](const char* name) { return c.number(name).value_or(0); };
    st.bindAll({QVariant(), keyOf(c, "@season"), keyOf(c, "@code_ts"), keyOf(c, "@fuel_type"), keyOf(c, "@fuel"),
                c.text("@inv_num").trimmed(), c.text("@gos_num").trimmed(), num("@norma"), num("@rab"),
                c.integer("@god_vip") ? QVariant(*c.integer("@god_vip")) : QVariant(), num("@srok"),
                c.text("@massa").trimmed(), num("@RabOb"), *volume, c.raw("@user"), code, user});
    st.run();
    const qint64 written = action == WriteAction::Insert ? c.db.lastInsertId() : code;
    c.db.run(u"DELETE FROM vrem_tGsmPlan WHERE code_operator = ?"_qs, {user});
    c.setReturn(int(written));
}

} // namespace

void registerNormProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_tSeason"_qs, {}, Access::Read, usp_tSeason},
        {u"usp_tGsmPlan"_qs, {in("@season", FT::Integer), in("@org", FT::Integer)}, Access::Read, usp_tGsmPlan},
        {u"usp_open_tGsmPlan"_qs,
         {in("@code", FT::Integer), in("@fuel", FT::Integer), in("@season", FT::Integer), in("@user", FT::Integer)},
         Access::Write, usp_open_tGsmPlan},
        {u"usp_vrem_tGsmPlan"_qs, {in("@user", FT::Integer)}, Access::Read, usp_vrem_tGsmPlan},
        {u"usp_raz_tGsmPlan"_qs, {in("@value", FT::Float), in("@user", FT::Integer)}, Access::Write,
         usp_raz_tGsmPlan},
        {u"usp_up_tGsmPlan"_qs,
         {in("@season", FT::Integer), in("@code", FT::Integer), in("@code_ts", FT::Integer),
          in("@code_vid_ts", FT::Integer), in("@fuel_type", FT::Integer), in("@fuel", FT::Integer),
          in("@inv_num", FT::Text, 50), in("@norma", FT::Float), in("@gos_num", FT::Text, 50), in("@rab", FT::Float),
          in("@god_vip", FT::Integer), in("@srok", FT::Float), in("@massa", FT::Text, 150), in("@RabOb", FT::Float),
          in("@volume", FT::Float), in("@user", FT::Integer), in("@punkt", FT::Integer), in("@vid", FT::Text, 1)},
         Access::Write, usp_up_tGsmPlan},
    });
}

} // namespace vesk::server::transport
