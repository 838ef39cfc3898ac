// Procedures of the waybill card: the write of a whole waybill (its
// fourteen tasks included), the previous waybill's closing figures a new
// waybill starts from, and the fuel-use norm of a vehicle, fuel and day.

#include "format/Clock.h"
#include "format/NumberFormat.h"
#include "server/transport/RegisterWrites.h"
#include "server/waybills/WaybillFamilies.h"

#include <QDate>
#include <array>
#include <cmath>

namespace vesk::server::waybills {

using FT = FieldType;
using transport::found;
using transport::keyOf;
using transport::kRefused;
using transport::WriteAction;

namespace {

constexpr int kTasks = 14;

// The numbers of a waybill are kept with three decimals and an integer
// part of at most nine digits (speedometer readings, litres, hours, trips).
constexpr double kNumberLimit = 1e9;

// The numbers of the row besides the tasks, as parameter and column.
struct Number {
    const char* param;
    const char* column;
};
constexpr Number kNumbers[] = {
    {"@norma", "norma"},     {"@vidano", "vidano"},         {"@ost_do", "ost_do"},   {"@ost_posle", "ost_posle"},
    {"@vidano2", "vidano2"}, {"@ost_do2", "ost_do2"},       {"@ost_posle2", "ost_posle2"},
    {"@special_work", "special_work"}, {"@dvig", "dvig"}, {"@spid_do", "spid_do"}, {"@spid_posle", "spid_posle"},
    {"@spid", "spid"},       {"@km", "km"},                 {"@Lin", "Lin"},         {"@Zak1", "Zak1"},
    {"@Prost", "Prost"},     {"@PlanRez", "PlanRez"},       {"@NeplanRez", "NeplanRez"},
    {"@ProstPoZak", "ProstPoZak"}, {"@Rem", "Rem"},         {"@Drug", "Drug"},       {"@Marsh1", "Marsh1"},
    {"@Marsh2", "Marsh2"},   {"@Zak2", "Zak2"},             {"@Noch", "Noch"},       {"@NolProb", "NolProb"},
    {"@Rab", "Rab"},         {"@Reys", "Reys"},
};

QByteArray taskParam(const char* stem, int n) { return QByteArray("@") + stem + QByteArray::number(n); }

// The parameters of the fourteen tasks, named once for every write.
struct TaskParams {
    QByteArray route, cargo, km, trips, tons;
};
const std::array<TaskParams, kTasks>& taskParams()
{
    static const std::array<TaskParams, kTasks> names = [] {
        std::array<TaskParams, kTasks> t;
        for (int n = 1; n <= kTasks; ++n)
            t[n - 1] = {taskParam("code_marshrut", n), taskParam("gr", n), taskParam("km", n), taskParam("ez", n),
                        taskParam("tn", n)};
        return t;
    }();
    return names;
}

// The columns of the row the write stores, in the order of its values: the
// keys, times and texts, then the numbers of kNumbers.
QString rowColumns()
{
    QString columns = u"code_org, code_ts, data, code_vid_ts, code_type_ts, code_vid_deyat, gos_num, inv_num, "
                      "code_driver, prava, code_fuel_type, code_fuel, code_fuel_type2, code_fuel2, viezdGraf, "
                      "vozrGraf, viezdFakt, vozrFakt, pricep, pricepGosNum, pricepNum, zadanie, watermark, user, "
                      "punkt, entered"_qs;
    for (const Number& n : kNumbers)
        columns += u", "_qs + QLatin1String(n.column);
    return columns;
}
constexpr int kRowValues = 26 + int(std::size(kNumbers));

// The add and the change of the row, made once: ?1 .. ?kRowValues are the
// values, ?kRowValues+1 the waybill's key of a change.
const QString& rowStatement(bool insert)
{
    static const std::array<QString, 2> statements = [] {
        const QString columns = rowColumns();
        QString marks;
        for (int i = 1; i <= kRowValues; ++i)
            marks += (i > 1 ? u", ?"_qs : u"?"_qs) + QString::number(i);
        return std::array<QString, 2>{
            u"INSERT INTO troute (%1) VALUES (%2)"_qs.arg(columns, marks),
            u"UPDATE troute SET (%1) = (%2) WHERE code = ?%3"_qs.arg(columns, marks).arg(kRowValues + 1)};
    }();
    return statements[insert ? 0 : 1];
}

// A number of the write: Null or an empty text is 0; a text that is no
// number fails naming the parameter; a number beyond what the column holds
// fails too, so nothing is stored cut or rounded away.
double numberOf(ProcedureContext& c, const char* name)
{
    // The card's texts are read once; anything else (and a text that is no
    // number, for the readers' message) goes through the readers.
    const QVariant given = c.raw(name);
    std::optional<double> parsed;
    if (given.typeId() == QMetaType::QString) {
        const QString t = given.toString().trimmed();
        if (t.isEmpty())
            return 0;
        parsed = parseFloat(t);
    } else if (c.text(name).trimmed().isEmpty()) { // Null too
        return 0;
    }
    const double v = parsed ? *parsed : *c.number(name);
    if (!std::isfinite(v) || std::fabs(v) >= kNumberLimit)
        throw DatabaseError(u"usp_up_tRoute: %1 is out of range (at most 9 digits before the comma)."_qs.arg(
            QLatin1String(name)));
    return std::round(v * 1000) / 1000;
}

QVariant keyOrNull(ProcedureContext& c, const char* name)
{
    const auto v = c.integer(name);
    return v ? QVariant(*v) : QVariant();
}

QDateTime dateOf(ProcedureContext& c, const char* name)
{
    if (auto v = c.dateTime(name))
        return *v;
    throw DatabaseError(u"usp_up_tRoute: %1 is not given."_qs.arg(QLatin1String(name)));
}

// Adds ('i'), changes ('u') or deletes ('d') a waybill with its tasks, in
// one transaction. One waybill per vehicle and day: an add or a change
// that would give the vehicle a second waybill of the day is refused (-1),
// and so are the change and the delete of a waybill that is gone. An add
// or a change answers the waybill's key.
void usp_up_tRoute(ProcedureContext& c)
{
    const WriteAction action = transport::writeAction(c, u"usp_up_tRoute"_qs);
    const qint64 code = keyOf(c, "@code");
    if (action != WriteAction::Insert && !found(c, u"SELECT 1 FROM troute WHERE code = ?"_qs, {code})) {
        c.setReturn(kRefused);
        return;
    }
    if (action == WriteAction::Delete) {
        c.db.run(u"DELETE FROM troute_task WHERE route = ?"_qs, {code});
        c.db.run(u"DELETE FROM troute WHERE code = ?"_qs, {code});
        return;
    }
    const qint64 vehicle = keyOf(c, "@code_ts");
    if (!found(c, u"SELECT 1 FROM transport WHERE code = ? AND code_vid_ts <> 8"_qs, {vehicle}))
        throw DatabaseError(u"usp_up_tRoute: vehicle %1 does not exist."_qs.arg(vehicle));
    if (!found(c, u"SELECT 1 FROM org WHERE code = ? AND code <> 0"_qs, {keyOf(c, "@code_org")}))
        throw DatabaseError(u"usp_up_tRoute: branch %1 does not exist."_qs.arg(keyOf(c, "@code_org")));
    const QDateTime given = dateOf(c, "@data");
    const QDateTime day = given.time() == QTime(0, 0) ? given : QDateTime(given.date(), QTime(0, 0));
    if (found(c, u"SELECT 1 FROM troute WHERE code_ts = ? AND data = ? AND code <> ?"_qs,
              {vehicle, day, action == WriteAction::Update ? code : 0})) {
        c.setReturn(kRefused);
        return;
    }
    const QDateTime viezdGraf = dateOf(c, "@viezdGraf"), vozrGraf = dateOf(c, "@vozrGraf");
    const QDateTime viezdFakt = dateOf(c, "@viezdFakt"), vozrFakt = dateOf(c, "@vozrFakt");
    if (vozrGraf < viezdGraf || vozrFakt < viezdFakt)
        throw DatabaseError(u"usp_up_tRoute: the return lies before the departure."_qs);
    const bool trailer = !c.isNull("@pricep") && keyOf(c, "@pricep") != 0;
    const qint64 fuelType2 = keyOf(c, "@code_fuel_type2");

    QList<QVariant> values = {keyOf(c, "@code_org"), vehicle, day, keyOrNull(c, "@code_vid_ts"),
                              keyOrNull(c, "@code_type_ts"), keyOrNull(c, "@code_vid_deyat"),
                              c.text("@gos_num").trimmed(), c.text("@inv_num").trimmed(), keyOrNull(c, "@code_driver"),
                              c.text("@prava").trimmed(), keyOrNull(c, "@code_fuel_type"), keyOrNull(c, "@code_fuel"),
                              fuelType2, fuelType2 == 0 ? 0 : keyOf(c, "@code_fuel2"), viezdGraf, vozrGraf, viezdFakt,
                              vozrFakt, trailer ? QVariant(keyOf(c, "@pricep")) : QVariant(),
                              trailer ? QVariant(c.text("@pricepGosNum")) : QVariant(),
                              trailer ? QVariant(c.text("@pricepNum")) : QVariant(), c.text("@txt"),
                              keyOf(c, "@watermark") != 0 ? 1 : 0, c.raw("@user"), c.raw("@punkt"),
                              vesk::currentDateTime()};
    values.reserve(kRowValues);
    for (const Number& n : kNumbers)
        values.push_back(numberOf(c, n.param));
    Q_ASSERT(values.size() == kRowValues);
    Statement st = c.sql(rowStatement(action == WriteAction::Insert));
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    if (action == WriteAction::Update)
        st.bind(kRowValues + 1, code);
    st.run();
    const qint64 written = action == WriteAction::Insert ? c.db.lastInsertId() : code;

    c.db.run(u"DELETE FROM troute_task WHERE route = ?"_qs, {written});
    const auto& tasks = taskParams();
    for (int n = 1; n <= kTasks; ++n) {
        const TaskParams& p = tasks[n - 1];
        c.db.run(u"INSERT INTO troute_task (route, n, code_marshrut, gr, km, ez, tn) VALUES (?, ?, ?, ?, ?, ?, ?)"_qs,
                 {written, n, keyOrNull(c, p.route.constData()), keyOrNull(c, p.cargo.constData()),
                  numberOf(c, p.km.constData()), numberOf(c, p.trips.constData()), numberOf(c, p.tons.constData())});
    }
    c.setReturn(int(written));
}

// The closing figures of the vehicle's latest waybill, which the next one
// opens with; a vehicle without a waybill gets one row of zeros.
void usp_check_prob(ProcedureContext& c)
{
    c.select(u"SELECT COALESCE(r.ost_posle, 0) AS ost_posle, COALESCE(r.ost_posle2, 0) AS ost_posle2, "
             "COALESCE(r.spid_posle, 0) AS spid_posle, COALESCE(r.code_fuel_type2, 0) AS code_fuel_type2 "
             "FROM (SELECT 1) LEFT JOIN (SELECT * FROM troute WHERE code_ts = ?1 ORDER BY data DESC, code DESC "
             "LIMIT 1) r"_qs,
             {keyOf(c, "@ts")},
             {{u"ost_posle"_qs, FT::Float}, {u"ost_posle2"_qs, FT::Float}, {u"spid_posle"_qs, FT::Float},
              {u"code_fuel_type2"_qs, FT::Integer}});
}

// The norm of a vehicle and fuel on a day: the month's norm (with the
// winter surcharge) of the season holding the day. No row when none is
// stored.
void usp_tGet_norma_gsm(ProcedureContext& c)
{
    const QDate day = c.requireDateTime("@data").date();
    const QString month = u"mes"_qs + QString::number(day.month());
    c.select(u"SELECT p.%1 AS value FROM tgsm_plan p JOIN tseason s ON s.code = p.season "
             "WHERE p.code_ts = ?1 AND p.code_fuel = ?2 AND s.data_s <= ?3 AND s.data_po >= ?3 "
             "ORDER BY s.data_s DESC, p.code LIMIT 1"_qs.arg(month),
             {keyOf(c, "@code_ts"), keyOf(c, "@code_fuel"), QDateTime(day, QTime(0, 0))},
             {{u"value"_qs, FT::Float}});
}

std::vector<ParamDecl> writeParams()
{
    std::vector<ParamDecl> p = {
        in("@code", FT::Integer),        in("@code_vid_ts", FT::Integer), in("@code_ts", FT::Integer),
        in("@code_type_ts", FT::Integer), in("@code_vid_deyat", FT::Integer), in("@code_fuel_type", FT::Integer),
        in("@code_fuel", FT::Integer),   in("@code_fuel_type2", FT::Integer), in("@code_fuel2", FT::Integer),
        in("@norma", FT::Float),         in("@vidano", FT::Float),      in("@ost_do", FT::Float),
        in("@ost_posle", FT::Float),     in("@vidano2", FT::Float),     in("@ost_do2", FT::Float),
        in("@ost_posle2", FT::Float),    in("@special_work", FT::Float),        in("@dvig", FT::Float),
        in("@code_org", FT::Integer),    in("@gos_num", FT::Text, 255), in("@inv_num", FT::Text, 255),
        in("@data", FT::DateTime),       in("@code_driver", FT::Integer), in("@prava", FT::Text, 255),
        in("@spid_do", FT::Float),       in("@spid_posle", FT::Float),
    };
    for (int n = 1; n <= kTasks; ++n)
        for (const char* stem : {"code_marshrut", "gr", "km", "ez", "tn"})
            p.push_back({QString::fromLatin1(taskParam(stem, n)),
                         qstrncmp(stem, "code", 4) == 0 || qstrcmp(stem, "gr") == 0 ? FT::Integer : FT::Float});
    for (const char* name : {"@spid", "@km"})
        p.push_back(in(name, FT::Float));
    for (const char* name : {"@viezdGraf", "@vozrGraf", "@viezdFakt", "@vozrFakt"})
        p.push_back(in(name, FT::DateTime));
    p.push_back(in("@pricep", FT::Integer));
    p.push_back(in("@pricepGosNum", FT::Text, 255));
    p.push_back(in("@pricepNum", FT::Text, 255));
    for (const char* name : {"@Lin", "@Zak1", "@Prost", "@PlanRez", "@NePlanRez", "@ProstPoZak", "@Rem", "@Drug",
                             "@Marsh1", "@Marsh2", "@Zak2", "@Noch", "@NolProb", "@Rab", "@Reys"})
        p.push_back(in(name, FT::Float));
    p.push_back(in("@txt", FT::Text, 255));
    p.push_back(in("@watermark", FT::Integer));
    p.push_back(in("@user", FT::Integer));
    p.push_back(in("@punkt", FT::Integer));
    p.push_back(in("@vid", FT::Text, 1));
    return p;
}

} // namespace

void registerWaybillWriteProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_up_tRoute"_qs, writeParams(), Access::Write, usp_up_tRoute},
        {u"usp_check_prob"_qs, {in("@ts", FT::Integer)}, Access::Read, usp_check_prob},
        {u"usp_tGet_norma_gsm"_qs,
         {in("@code_ts", FT::Integer), in("@code_fuel", FT::Integer), in("@data", FT::DateTime)}, Access::Read,
         usp_tGet_norma_gsm},
    });
}

// The card's own lists: the kinds that carry waybills, the fuel types of
// the second fuel, the routes of a branch with their distance, the
// cargoes and the trailers of a branch.
void registerWaybillLookupProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_tVid_ts_PutList"_qs, {}, Access::Read,
         [](ProcedureContext& c) { c.select(u"SELECT code, name FROM vid_ts WHERE code <> 8 ORDER BY code"_qs, {}); }},
        {u"usp_tFuel_type2"_qs, {}, Access::Read,
         [](ProcedureContext& c) { c.select(u"SELECT code, name FROM tfuel_type ORDER BY code"_qs, {}); }},
        // Route 0 ("no route") first, so an unused task starts on it.
        {u"usp_tMarshrutA"_qs, {in("@org", FT::Integer)}, Access::Read,
         [](ProcedureContext& c) {
             c.select(u"SELECT m.code, CASE WHEN m.code = 0 THEN '' ELSE ca.name || ', ' || m.StreetA || ' - ' || "
                      "cb.name || ', ' || m.StreetB END AS name, m.km, m.StreetA, m.StreetB FROM marshrut m "
                      "LEFT JOIN city ca ON ca.code = m.code_cityA LEFT JOIN city cb ON cb.code = m.code_cityB "
                      "WHERE m.code = 0 OR m.code_org = ?1 ORDER BY m.code <> 0, name, m.code"_qs,
                      {keyOf(c, "@org")}, {{u"name"_qs, FT::Text}, {u"km"_qs, FT::Float}});
         }},
        {u"usp_spr_tGruz"_qs, {}, Access::Read,
         [](ProcedureContext& c) { c.select(u"SELECT code, name FROM tgruz ORDER BY code"_qs, {}); }},
        {u"usp_tPricep"_qs, {in("@org", FT::Integer)}, Access::Read,
         [](ProcedureContext& c) {
             c.select(u"SELECT t.code, m.name || ' ' || t.gos_num AS model, t.gos_num, t.inv_num FROM transport t "
                      "JOIN tmodel m ON m.code = t.code_model WHERE t.code_vid_ts = 8 AND t.code_org = ?1 "
                      "ORDER BY m.name, t.gos_num, t.code"_qs,
                      {keyOf(c, "@org")}, {{u"model"_qs, FT::Text}});
         }},
    });
}

} // namespace vesk::server::waybills
