// Procedures of the waybills: the waybill list of the transport page and of
// the journal, each row the whole waybill with its fourteen tasks.

#include "server/waybills/WaybillFamilies.h"

namespace vesk::server::waybills {

using FT = FieldType;

namespace {

constexpr int kTasks = 14;

// Task 1's street fields carry no number: StreetA, StreetA2 ... StreetA14.
QString streetName(const char* stem, int n) { return QLatin1String(stem) + (n == 1 ? QString() : QString::number(n)); }

// The waybills chosen by `filter` (the selection's condition on troute r),
// by date. The tasks are turned from rows into the fourteen column groups
// of the row; a task without a row reads as not used: route 0, cargo 0,
// no distance, trips or tonnage.
QString waybillList(const QString& filter)
{
    QString pivot, taskColumns;
    for (int n = 1; n <= kTasks; ++n) {
        const QString i = QString::number(n);
        pivot += u",\n MAX(tk.n = %1) AS has%1"
                 ", MAX(CASE WHEN tk.n = %1 THEN tk.code_marshrut END) AS code_marshrut%1"
                 ", MAX(CASE WHEN tk.n = %1 THEN tk.gr END) AS gr%1"
                 ", MAX(CASE WHEN tk.n = %1 THEN tk.km END) AS km%1"
                 ", MAX(CASE WHEN tk.n = %1 THEN tk.ez END) AS ez%1"
                 ", MAX(CASE WHEN tk.n = %1 THEN tk.tn END) AS tn%1"
                 ", MAX(CASE WHEN tk.n = %1 THEN g.name END) AS gruz%1"
                 ", MAX(CASE WHEN tk.n = %1 THEN mr.StreetA END) AS a%1"
                 ", MAX(CASE WHEN tk.n = %1 THEN mr.StreetB END) AS b%1"_qs.arg(i);
        taskColumns += u",\n CASE WHEN tt.has%1 THEN tt.code_marshrut%1 ELSE 0 END AS code_marshrut%1"
                       ", COALESCE(tt.km%1, 0) AS km%1, COALESCE(tt.ez%1, 0) AS ez%1"
                       ", CASE WHEN tt.has%1 THEN tt.gr%1 ELSE 0 END AS gr%1"
                       ", COALESCE(tt.tn%1, 0) AS tn%1, tt.gruz%1 AS gruz%1"
                       ", tt.a%1 AS %2, tt.b%1 AS %3"_qs.arg(i, streetName("StreetA", n), streetName("StreetB", n));
    }
    return uR"(
WITH sel AS (SELECT r.code FROM troute r WHERE %1),
tasks AS (
    SELECT tk.route%2
    FROM troute_task tk
    LEFT JOIN marshrut mr ON mr.code = tk.code_marshrut
    LEFT JOIN tgruz g ON g.code = tk.gr
    WHERE tk.route IN (SELECT code FROM sel)
    GROUP BY tk.route)
SELECT r.code, r.data, r.code_vid_ts, r.code_ts, r.code_type_ts, r.code_vid_deyat,
       r.code_fuel_type, r.code_fuel, r.code_fuel_type2, r.code_fuel2,
       m.name AS model, m.name AS marka, r.gos_num, r.inv_num, o.full_name AS org, rg.name AS region,
       f.name AS fuel, CASE WHEN r.code_fuel2 = 0 THEN NULL ELSE f2.name END AS fuel2, vd.name AS vid_deyat,
       r.code_driver, d.fio, r.prava, r.norma,
       r.vidano, r.ost_do, r.ost_posle, r.vidano2, r.ost_do2, r.ost_posle2,
       r.spid_do, r.spid_posle, r.spid, r.km,
       r.viezdGraf, r.vozrGraf, r.viezdFakt, r.vozrFakt, r.special_work, r.dvig,
       r.pricep, pm.name AS pricep_model, r.pricepGosNum, r.pricepNum,
       r.Lin, r.Zak1, r.Prost, r.PlanRez, r.NeplanRez, r.ProstPoZak, r.Rem, r.Drug,
       r.Marsh1, r.Marsh2, r.Zak2, r.Noch, r.NolProb, r.Rab, r.Reys,
       r.zadanie, r.watermark%3
FROM sel
JOIN troute r ON r.code = sel.code
JOIN transport t ON t.code = r.code_ts
JOIN tmodel m ON m.code = t.code_model
JOIN org o ON o.code = r.code_org
JOIN city c ON c.code = t.code_city
LEFT JOIN region rg ON rg.code = c.region
LEFT JOIN tfuel f ON f.code = r.code_fuel
LEFT JOIN tfuel f2 ON f2.code = r.code_fuel2
LEFT JOIN vid_deyat vd ON vd.code = r.code_vid_deyat
LEFT JOIN driver d ON d.code = r.code_driver
LEFT JOIN transport pt ON pt.code = r.pricep
LEFT JOIN tmodel pm ON pm.code = pt.code_model
LEFT JOIN tasks tt ON tt.route = r.code
ORDER BY r.data, m.name, r.code
)"_qs.arg(filter, pivot, taskColumns);
}

// ?1 the vehicle or the branch, ?2 the first day, ?3 the day after the last, ?4 the kind.
const QString kOfVehicle = waybillList(u"r.code_ts = ?1 AND r.data >= ?2 AND r.data < ?3"_qs);
const QString kOfBranch = waybillList(
    u"(?1 = 0 OR r.code_org = ?1) AND (?4 = 0 OR r.code_vid_ts = ?4) AND r.data >= ?2 AND r.data < ?3"_qs);
const QString kNone = waybillList(u"0"_qs);

TypeHints waybillHints()
{
    TypeHints hints{{u"fuel2"_qs, FT::Text}};
    for (int n = 1; n <= kTasks; ++n) {
        const QString i = QString::number(n);
        hints.push_back({u"code_marshrut"_qs + i, FT::Integer});
        hints.push_back({u"gr"_qs + i, FT::Integer});
        hints.push_back({u"km"_qs + i, FT::Float});
        hints.push_back({u"ez"_qs + i, FT::Float});
        hints.push_back({u"tn"_qs + i, FT::Float});
        hints.push_back({u"gruz"_qs + i, FT::Text});
        hints.push_back({streetName("StreetA", n), FT::Text});
        hints.push_back({streetName("StreetB", n), FT::Text});
    }
    return hints;
}

QDateTime dayStart(const QDateTime& v) { return QDateTime(v.date(), QTime(0, 0)); }

// The waybills of a period, by whole days (as the vehicle list counts
// them): of one vehicle when @code_ts is given; otherwise of a branch (0:
// every branch) and a kind (Null or 0: every kind) when @org is given;
// otherwise none. A vehicle's list ignores @org and @type, which the journal
// may have left on the shared dataset.
void usp_tRoute(ProcedureContext& c)
{
    static const TypeHints hints = waybillHints();
    const QDateTime from = dayStart(c.requireDateTime("@data_s"));
    const QDateTime to = dayStart(c.requireDateTime("@data_po")).addDays(1);
    const qint64 vehicle = c.integer("@code_ts").value_or(0);
    const auto org = c.integer("@org");
    const qint64 kind = c.integer("@type").value_or(0);
    if (vehicle != 0)
        c.select(kOfVehicle, {vehicle, from, to}, hints);
    else if (org)
        c.select(kOfBranch, {*org, from, to, kind}, hints);
    else
        c.select(kNone, {}, hints);
}

} // namespace

void registerWaybillListProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_tRoute"_qs,
         {in("@code_ts", FT::Integer), in("@data_s", FT::Text, 20), in("@data_po", FT::Text, 20),
          in("@org", FT::Integer), in("@type", FT::Integer)},
         Access::Read, usp_tRoute},
    });
}

} // namespace vesk::server::waybills
