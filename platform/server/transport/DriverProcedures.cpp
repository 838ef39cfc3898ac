// Procedures of the drivers: a branch's drivers with their licence and its
// categories.

#include "format/Clock.h"
#include "server/transport/RegisterWrites.h"

#include <QDate>
#include <array>

namespace vesk::server::transport {

using FT = FieldType;

namespace {

// The licence categories in the order of the card and of the write: the
// column and parameter of each (category A's is catA), and its name.
struct Category {
    const char* column;
    const char* param;
    const char16_t* name;
};
constexpr std::array<Category, 16> kCategories = {{
    {"catA", "@catA", u"A"}, {"A1", "@A1", u"A1"}, {"B", "@B", u"B"},    {"B1", "@B1", u"B1"},
    {"BE", "@BE", u"BE"},    {"C", "@C", u"C"},    {"C1", "@C1", u"C1"}, {"CE", "@CE", u"CE"},
    {"C1E", "@C1E", u"C1E"}, {"D", "@D", u"D"},    {"D1", "@D1", u"D1"}, {"DE", "@DE", u"DE"},
    {"D1E", "@D1E", u"D1E"}, {"M", "@M", u"M"},    {"Tm", "@Tm", u"Tm"}, {"Tb", "@Tb", u"Tb"},
}};

// The drivers of a branch by name, each with the region of the branch's
// first settlement and the categories it holds as one text ("B, C, CE").
void drivers(ProcedureContext& c)
{
    QString flags, held;
    for (const Category& k : kCategories) {
        const QString column = QString::fromLatin1(k.column);
        flags += u", d."_qs + column;
        held += u"CASE WHEN d.%1 = 1 THEN ', %2' ELSE '' END || "_qs.arg(column, QString::fromUtf16(k.name));
    }
    c.select(u"SELECT d.code, d.fio, d.birth, d.prava, d.data"_qs + flags
                 + u", (SELECT rg.name FROM city ci JOIN region rg ON rg.code = ci.region WHERE ci.org = d.code_org "
                   "ORDER BY ci.code LIMIT 1) AS region, "
                   "substr("_qs + held + u"'', 3) AS Category "
                   "FROM driver d WHERE d.code_org = ? ORDER BY d.fio, d.code"_qs,
             {c.integer("@org").value_or(0)}, {{u"region"_qs, FT::Text}, {u"Category"_qs, FT::Text}});
}

// Adds ('i'), changes ('u') or deletes ('d') a driver. Refused (-1): an
// empty name or licence number, a birth date after today, a licence number
// another driver of the branch has, a driver that is gone, and the delete of
// a driver whom waybills name. An add or a change answers the driver's key
// and records the operator.
void upDriver(ProcedureContext& c)
{
    const WriteAction action = writeAction(c, u"usp_up_tDrivers"_qs);
    const qint64 code = keyOf(c, "@code");
    if (action != WriteAction::Insert && !found(c, u"SELECT 1 FROM driver WHERE code = ?"_qs, {code})) {
        c.setReturn(kRefused);
        return;
    }
    if (action == WriteAction::Delete) {
        if (found(c, u"SELECT 1 FROM troute WHERE code_driver = ?"_qs, {code})) {
            c.setReturn(kRefused);
            return;
        }
        c.db.run(u"DELETE FROM driver WHERE code = ?"_qs, {code});
        return;
    }
    const qint64 org = keyOf(c, "@code_org");
    const QString fio = c.text("@fio").trimmed();
    const QString prava = c.text("@prava").trimmed();
    const std::optional<QDateTime> birth = c.dateTime("@birth");
    const std::optional<QDateTime> issued = c.dateTime("@data");
    if (fio.isEmpty() || prava.isEmpty() || (birth && birth->date() > vesk::currentDate())
        || found(c, u"SELECT 1 FROM driver WHERE code_org = ? AND prava = ? AND code <> ?"_qs,
                 {org, prava, action == WriteAction::Update ? code : 0})) {
        c.setReturn(kRefused);
        return;
    }
    if (!found(c, u"SELECT 1 FROM org WHERE code = ? AND code <> 0"_qs, {org}))
        throw DatabaseError(u"usp_up_tDrivers: branch %1 does not exist."_qs.arg(org));
    // Dates are kept as days.
    const auto day = [](const std::optional<QDateTime>& v) {
        return v ? QVariant(QDateTime(v->date(), QTime(0, 0))) : QVariant();
    };
    QString columns = u"code_org, fio, birth, prava, data, user"_qs;
    for (const Category& k : kCategories)
        columns += u", "_qs + QString::fromLatin1(k.column);
    Statement st = c.sql(action == WriteAction::Insert
                             ? u"INSERT INTO driver (%1) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                               "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)"_qs.arg(columns)
                             : u"UPDATE driver SET (%1) = (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                               "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22) WHERE code = ?23"_qs.arg(columns));
    st.bindAll({org, fio, day(birth), prava, day(issued), c.raw("@user")});
    int i = 7;
    for (const Category& k : kCategories)
        st.bind(i++, c.integer(k.param).value_or(0) != 0 ? 1 : 0);
    if (action == WriteAction::Update)
        st.bind(23, code);
    st.run();
    c.setReturn(int(action == WriteAction::Insert ? c.db.lastInsertId() : code));
}

} // namespace

void registerDriverProcedures(ProcedureTable& t)
{
    t.add({u"usp_tDrivers"_qs, {in("@org", FT::Integer)}, Access::Read, drivers});
    std::vector<ParamDecl> params = {in("@code", FT::Integer),     in("@code_org", FT::Integer),
                                     in("@fio", FT::Text, 150),    in("@birth", FT::DateTime),
                                     in("@prava", FT::Text, 150),  in("@data", FT::DateTime)};
    for (const Category& k : kCategories)
        params.push_back(in(k.param, FT::Integer));
    params.push_back(in("@punkt", FT::Integer));
    params.push_back(in("@vid", FT::Text, 1));
    params.push_back(in("@user", FT::Integer));
    t.add({u"usp_up_tDrivers"_qs, std::move(params), Access::Write, upDriver});
}

} // namespace vesk::server::transport
