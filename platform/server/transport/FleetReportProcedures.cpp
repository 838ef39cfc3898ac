// Procedures of the fleet reports and the norm print: the vehicle
// statistics of a period, the vehicle list of a branch, the norms of a
// branch and season as printed, and the transport department's signatory.
// Each report's fields are exactly the columns its template has (docs/FLEET.md),
// in the order they are printed.

#include "server/transport/RegisterWrites.h"

namespace vesk::server::transport {

using FT = FieldType;

namespace {

// The vehicles of a branch (every branch for 0, with the branch in the
// second field) other than trailers, with what their waybills of the period
// add up to: a waybill counts when its day lies from the start's day to the
// end (the client sends the end day's 23:59:59). Fuel consumed is what was
// in the tank at departure plus what was issued less what was left at
// return; the consumption by the norm is each waybill's mileage times its
// norm; the saving is the consumption by the norm less the fuel consumed
// (negative: overspent); the actual rate is litres per 100 km run.
void usp_otchet_stat(ProcedureContext& c)
{
    const QDateTime from(c.requireDateTime("@data_s").date(), QTime(0, 0));
    c.select(u"SELECT code, org, city, vid_ts, model, gos_num, inv_num, god, fuel, waybills, hours, spid, vidano, "
             "rashod, po_norme, ROUND(po_norme - rashod, 3) AS ekonomiya, "
             "CASE WHEN spid > 0 THEN ROUND(rashod / spid * 100, 2) END AS fakt, vidano2, rashod2, tn, ez FROM ("
             " SELECT t.code, o.name AS org, ci.name AS city, k.name AS vid_ts, m.name AS model, t.gos_num, "
             "  t.inv_num, printf('%04d', t.god) AS god, f.name AS fuel, COUNT(r.code) AS waybills, "
             "  ROUND(COALESCE(SUM((julianday(r.vozrFakt) - julianday(r.viezdFakt)) * 24), 0), 2) AS hours, "
             "  ROUND(COALESCE(SUM(r.spid), 0), 1) AS spid, ROUND(COALESCE(SUM(r.vidano), 0), 3) AS vidano, "
             "  ROUND(COALESCE(SUM(r.ost_do + r.vidano - r.ost_posle), 0), 3) AS rashod, "
             "  ROUND(COALESCE(SUM(r.spid * r.norma / 100), 0), 3) AS po_norme, "
             "  ROUND(COALESCE(SUM(r.vidano2), 0), 3) AS vidano2, "
             "  ROUND(COALESCE(SUM(r.ost_do2 + r.vidano2 - r.ost_posle2), 0), 3) AS rashod2, "
             "  ROUND(COALESCE((SELECT SUM(tk.tn) FROM troute_task tk JOIN troute w ON w.code = tk.route "
             "   WHERE w.code_ts = t.code AND w.data >= ?1 AND w.data <= ?2), 0), 3) AS tn, "
             "  ROUND(COALESCE((SELECT SUM(tk.ez) FROM troute_task tk JOIN troute w ON w.code = tk.route "
             "   WHERE w.code_ts = t.code AND w.data >= ?1 AND w.data <= ?2), 0), 3) AS ez, "
             "  o.name AS org_order, k.code AS kind_order "
             " FROM transport t JOIN org o ON o.code = t.code_org JOIN city ci ON ci.code = t.code_city "
             " JOIN vid_ts k ON k.code = t.code_vid_ts JOIN tmodel m ON m.code = t.code_model "
             " JOIN tfuel f ON f.code = t.code_fuel "
             " LEFT JOIN troute r ON r.code_ts = t.code AND r.data >= ?1 AND r.data <= ?2 "
             " WHERE t.code_vid_ts <> 8 AND (?3 = 0 OR t.code_org = ?3) GROUP BY t.code"
             ") ORDER BY org_order, city, kind_order, model, gos_num, code"_qs,
             {from, c.requireDateTime("@data_po"), c.integer("@org").value_or(0)},
             {{u"god"_qs, FT::Text},          {u"waybills"_qs, FT::Integer}, {u"hours"_qs, FT::Float},
              {u"spid"_qs, FT::Float},        {u"vidano"_qs, FT::Float},     {u"rashod"_qs, FT::Float},
              {u"po_norme"_qs, FT::Float},    {u"ekonomiya"_qs, FT::Float},  {u"fakt"_qs, FT::Float},
              {u"vidano2"_qs, FT::Float},     {u"rashod2"_qs, FT::Float},    {u"tn"_qs, FT::Float},
              {u"ez"_qs, FT::Float}});
}

// A document as the list prints it: its series and number with the day
// (issued, or for the insurance the day it ends), or "Отсутствует".
QString documentColumn(const char* series, const char* day, const char* word, const char* alias)
{
    return u"CASE WHEN t.%1 = 'Отсутствует' OR t.%1 = '' THEN 'Отсутствует' ELSE t.%1 || "
           "COALESCE(' %3 ' || strftime('%d.%m.%Y', t.%2), '') END AS %4"_qs
        .arg(QString::fromLatin1(series), QString::fromLatin1(day), QString::fromUtf8(word), QString::fromLatin1(alias));
}

// The vehicles of a branch (every branch for 0) with their documents, the
// current cost (the initial cost with the cost changes) and the
// responsible person; the first two fields (key, branch) are not printed.
void usp_otchet_ts(ProcedureContext& c)
{
    c.select(u"SELECT t.code, t.code_org, rg.name AS region, ci.name AS city, k.name AS vid_ts, ty.name AS type_ts, "
             "m.name AS model, a.name AS vid_deyat, printf('%04d', t.god) AS god, t.inv_num, t.gos_num, t.vin, "
             "t.dvig, t.shassi, t.kuzov, t.mosh, t.massa, f.name AS fuel, t.norma, "_qs
                 + documentColumn("ser_pts", "data_pts", "от", "pts") + u", "_qs
                 + documentColumn("sor", "data_sor", "от", "sor") + u", "_qs
                 + documentColumn("polis", "data_polis", "до", "polis")
                 + u", ROUND(t.stoim + COALESCE((SELECT SUM(CASE WHEN w.code_type = 1 THEN -w.value ELSE w.value END) "
                   "FROM tworth w WHERE w.code_ts = t.code), 0), 3) AS stoim, COALESCE(ml.name, '') AS matlico "
                   "FROM transport t JOIN vid_ts k ON k.code = t.code_vid_ts JOIN tmodel m ON m.code = t.code_model "
                   "JOIN type_ts ty ON ty.code = t.code_type_ts JOIN vid_deyat a ON a.code = t.code_vid_deyat "
                   "JOIN tfuel f ON f.code = t.code_fuel JOIN city ci ON ci.code = t.code_city "
                   "LEFT JOIN region rg ON rg.code = ci.region LEFT JOIN matlico ml ON ml.code = t.code_matlico "
                   "WHERE ?1 = 0 OR t.code_org = ?1 "
                   "ORDER BY rg.name, ci.name, t.code_vid_ts, m.name, t.gos_num, t.code"_qs,
             {c.integer("@org").value_or(0)},
             {{u"god"_qs, FT::Text},
              {u"pts"_qs, FT::Text},
              {u"sor"_qs, FT::Text},
              {u"polis"_qs, FT::Text},
              {u"stoim"_qs, FT::Float},
              {u"matlico"_qs, FT::Text}});
}

// The norms of a branch (every branch for 0) in a season as the norm print
// lays them out: the season's year `god` (not printed: the title's year),
// then the vehicle, the base norm and surcharges, the norm with
// surcharges, one month of each group of the split, and the working
// equipment's consumption.
void usp_otchet_tGsmPlan(ProcedureContext& c)
{
    c.select(u"SELECT CAST(strftime('%Y', s.data_s) AS INTEGER) AS god, ci.name AS city, k.name AS vid_ts, "
             "m.name AS model, p.gos_num, p.inv_num, p.god_vip, p.massa, f.name AS fuel, p.norma, p.rab, p.srok, "
             "p.value, p.mes1, p.mes3, p.mes4, p.mes5, p.RabOb "
             "FROM tgsm_plan p JOIN tseason s ON s.code = p.season JOIN transport t ON t.code = p.code_ts "
             "JOIN tmodel m ON m.code = t.code_model JOIN vid_ts k ON k.code = t.code_vid_ts "
             "JOIN tfuel f ON f.code = p.code_fuel JOIN city ci ON ci.code = t.code_city "
             "LEFT JOIN region rg ON rg.code = ci.region "
             "WHERE p.season = ?1 AND (?2 = 0 OR p.code_org = ?2) "
             "ORDER BY rg.name, ci.name, t.code_vid_ts, m.name, p.gos_num, p.code"_qs,
             {c.integer("@season").value_or(0), c.integer("@org").value_or(0)}, {{u"god"_qs, FT::Integer}});
}

} // namespace

void registerFleetReportProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_otchet_stat"_qs,
         {in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20), in("@org", FT::Integer)},
         Access::Read, usp_otchet_stat},
        {u"usp_otchet_ts"_qs, {in("@org", FT::Integer)}, Access::Read, usp_otchet_ts},
        {u"usp_otchet_tGsmPlan"_qs, {in("@season", FT::Integer), in("@org", FT::Integer)}, Access::Read,
         usp_otchet_tGsmPlan},
        {u"usp_tIspolnitel"_qs, {}, Access::Read,
         [](ProcedureContext& c) { c.select(u"SELECT proveril FROM tispolnitel WHERE id = 1"_qs, {}); }},
    });
}

} // namespace vesk::server::transport
