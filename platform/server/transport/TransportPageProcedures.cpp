// Procedures of the transport page: the vehicle list with the fuel and
// distance of the period's waybills.

#include "server/transport/TransportFamilies.h"

namespace vesk::server::transport {

using FT = FieldType;

namespace {

// The vehicles of a branch (0: every branch) with what their waybills of
// the period add up to. The period is whole days: a waybill counts when its
// day lies from the start's day to the end's day, whatever times of day the
// bounds carry. Fuel consumed on a waybill is what was in the tank at
// departure plus what was issued less what was left at return. The
// fuel-use norm is the month's norm, for the vehicle's fuel, of the month in
// which the period ends; empty when the vehicle has no norm for that season.
const QString kVehicleList = uR"(
SELECT t.code, t.code_vid_ts, rg.name AS region, c.name AS city, k.name AS vid_ts, m.name AS model,
       t.god, t.gos_num, t.norma,
       (SELECT CASE ?4 WHEN 1 THEN p.mes1 WHEN 2 THEN p.mes2 WHEN 3 THEN p.mes3 WHEN 4 THEN p.mes4
                       WHEN 5 THEN p.mes5 WHEN 6 THEN p.mes6 WHEN 7 THEN p.mes7 WHEN 8 THEN p.mes8
                       WHEN 9 THEN p.mes9 WHEN 10 THEN p.mes10 WHEN 11 THEN p.mes11 ELSE p.mes12 END
          FROM tgsm_plan p JOIN tseason s ON s.code = p.season
         WHERE p.code_ts = t.code AND p.code_fuel = t.code_fuel AND s.data_s <= ?5 AND s.data_po >= ?5
         ORDER BY s.data_s DESC LIMIT 1) AS plan_mes,
       ROUND(COALESCE(SUM(r.vidano), 0), 3) AS vidano,
       ROUND(COALESCE(SUM(r.ost_do + r.vidano - r.ost_posle), 0), 3) AS ost,
       ROUND(COALESCE(SUM(r.vidano2), 0), 3) AS vidano2,
       ROUND(COALESCE(SUM(r.ost_do2 + r.vidano2 - r.ost_posle2), 0), 3) AS ost2,
       ROUND(COALESCE(SUM(r.spid), 0), 3) AS spid
FROM transport t
JOIN city c ON c.code = t.code_city
LEFT JOIN region rg ON rg.code = c.region
JOIN vid_ts k ON k.code = t.code_vid_ts
JOIN tmodel m ON m.code = t.code_model
LEFT JOIN troute r ON r.code_ts = t.code AND r.data >= ?1 AND r.data < ?2
WHERE ?3 = 0 OR t.code_org = ?3
GROUP BY t.code
ORDER BY rg.name, c.name, k.name, m.name, t.gos_num, t.code
)"_qs;

QDateTime dayStart(const QDateTime& v) { return QDateTime(v.date(), QTime(0, 0)); }

void usp_tConsumption(ProcedureContext& c)
{
    const QDateTime from = dayStart(c.requireDateTime("@data_s"));
    const QDateTime last = dayStart(c.requireDateTime("@data_po"));
    c.select(kVehicleList, {from, last.addDays(1), c.integer("@org").value_or(0), last.date().month(), last},
             {{u"plan_mes"_qs, FT::Float},
              {u"vidano"_qs, FT::Float},
              {u"ost"_qs, FT::Float},
              {u"vidano2"_qs, FT::Float},
              {u"ost2"_qs, FT::Float},
              {u"spid"_qs, FT::Float}});
}

} // namespace

void registerTransportPageProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_tConsumption"_qs, {in("@org", FT::Integer), in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20)},
         Access::Read, usp_tConsumption},
    });
}

} // namespace vesk::server::transport
