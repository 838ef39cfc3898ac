// Procedures of the gas-meter forms: the reading card (its lookups and
// usp_up_counter) and the batch form with its staging rows (vrem_counter,
// one set per operator, row key indx).
//
// The readings feed the overview's gas consumption: the consumption of an
// object and fuel on a reading day is the reading of that day less the
// reading before it (the last earlier one, whatever day that is), kept as
// the day's consumption entry marked as derived (expense.counter). Every
// write of a reading brings the derived entries of its own day and of the
// next reading day into step. No derived entry stands on a day whose reading
// has no earlier one, or where the difference is negative (a meter changed):
// such a day's consumption is entered by hand. An entry the operator typed
// himself is never changed by the readings.

#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "server/fuel/EntryRules.h"
#include "server/fuel/FuelFamilies.h"
#include "server/fuel/Stock.h"

#include <QDate>
#include <map>
#include <vector>

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// Kind of fuel of natural gas; kind of object of a boiler house.
constexpr int kGas = 3;
constexpr int kBoilerHouse = 1;

// The active gas boiler houses of a branch (every branch for 0), with their
// gas fuels, as `p` (storage, fuel, org, city, sort, name); the branch is ?1.
const QString& gasPairsSql()
{
    static const QString text =
        u"SELECT sf.storage, sf.fuel, s.org, s.city, sf.sort, s.name FROM storage_fuel sf "
        "JOIN storage s ON s.code = sf.storage JOIN fuel f ON f.code = sf.fuel "
        "WHERE s.active = 1 AND s.type = 1 AND f.fuel_type = 3 AND (?1 = 0 OR s.org = ?1)"_qs;
    return text;
}

// Whether the object is an active gas boiler house keeping this gas fuel.
bool keepsGas(Database& db, const QVariant& storage, const QVariant& fuel)
{
    if (!keepsFuel(db, storage, fuel))
        return false;
    Statement st = db.prepare(u"SELECT 1 FROM storage s JOIN fuel f ON f.code = ? "
                              "WHERE s.code = ? AND s.type = ? AND f.fuel_type = ?"_qs);
    st.bindAll({fuel, storage, kBoilerHouse, kGas});
    return st.step();
}

// The unit a reading of the object's fuel is taken in.
QVariant unitOf(Database& db, const QVariant& fuel)
{
    Statement st = db.prepare(u"SELECT t.ed FROM fuel f JOIN fuel_type t ON t.code = f.fuel_type WHERE f.code = ?"_qs);
    st.bindAll({fuel});
    return st.step() && !st.isNull(0) ? QVariant(st.integer(0)) : QVariant();
}

struct Reading {
    QDateTime day;
    std::optional<double> value;
};

std::optional<Reading> readingAt(Database& db, const QString& where, qint64 storage, qint64 fuel, const QDateTime& day)
{
    Statement st = db.prepare(u"SELECT data, value FROM counter WHERE storage = ? AND fuel = ? AND "_qs + where);
    st.bindAll({storage, fuel, day});
    if (!st.step())
        return std::nullopt;
    Reading r{fromStoredDateTime(st.text(0)).value_or(QDateTime()), std::nullopt};
    if (!st.isNull(1))
        r.value = st.real(1);
    return r;
}

// Brings the derived consumption entry of one day in step with the readings.
void deriveDay(ProcedureContext& c, qint64 storage, qint64 fuel, const QDateTime& day, const QVariant& user)
{
    const auto own = readingAt(c.db, u"data = ?3"_qs, storage, fuel, day);
    const auto before = readingAt(c.db, u"data < ?3 ORDER BY data DESC LIMIT 1"_qs, storage, fuel, day);
    std::optional<double> derived;
    if (own && before && own->value && before->value && *own->value >= *before->value)
        derived = round3(*own->value - *before->value);

    Statement entry = c.sql(u"SELECT code, counter FROM expense WHERE storage = ? AND fuel = ? AND data = ?"_qs);
    entry.bindAll({storage, fuel, day});
    const QDateTime now = entryTime();
    if (entry.step()) {
        if (entry.integer(1) == 0)
            return; // typed by the operator: his
        const qint64 code = entry.integer(0);
        if (derived) {
            Statement st = c.sql(u"UPDATE expense SET value = ?, user = ?, entered = ? WHERE code = ? AND value <> ?"_qs);
            st.bindAll({*derived, user, now, code, *derived});
            st.run();
        } else {
            Statement st = c.sql(u"DELETE FROM expense WHERE code = ?"_qs);
            st.bindAll({code});
            st.run();
        }
    } else if (derived) {
        Statement st = c.sql(u"INSERT INTO expense (storage, fuel, data, value, user, entered, counter) "
                             "VALUES (?, ?, ?, ?, ?, ?, 1)"_qs);
        st.bindAll({storage, fuel, day, *derived, user, now});
        st.run();
    }
}

// After a reading of `day` was added, changed or removed: that day's and
// the next reading day's derived consumption.
void deriveAround(ProcedureContext& c, qint64 storage, qint64 fuel, const QDateTime& day, const QVariant& user)
{
    deriveDay(c, storage, fuel, day, user);
    if (const auto next = readingAt(c.db, u"data > ?3 ORDER BY data LIMIT 1"_qs, storage, fuel, day))
        deriveDay(c, storage, fuel, next->day, user);
}

// ---- The reading card ----------------------------------------------------------------------

// Settlements of the branch (every branch for 0) with an active gas boiler house.
void usp_city_gas(ProcedureContext& c)
{
    c.select(u"SELECT DISTINCT ci.code, ci.name AS city FROM ("_qs + gasPairsSql()
                 + u") p JOIN city ci ON ci.code = p.city ORDER BY ci.name, ci.code"_qs,
             {c.integer("@org").value_or(0)});
}

// The active gas boiler houses of a settlement of the branch, each with the
// unit its readings are taken in (`code_ed`, that of its gas fuel).
void usp_storage_gas(ProcedureContext& c)
{
    c.select(u"SELECT s.code, s.name AS full_name, t.ed AS code_ed FROM (SELECT p.storage, MIN(p.fuel) AS fuel FROM ("_qs
                 + gasPairsSql()
                 + u") p WHERE p.city = ?2 GROUP BY p.storage) g JOIN storage s ON s.code = g.storage "
                   "JOIN fuel f ON f.code = g.fuel JOIN fuel_type t ON t.code = f.fuel_type ORDER BY s.name, s.code"_qs,
             {c.integer("@org").value_or(0), c.raw("@city")}, {{u"code_ed"_qs, FT::Integer}});
}

// One reading of an object's gas fuel on a calendar day (stored at its
// start): "i" adds it and is refused (-1) when the object, fuel and day have
// one ("Невозможно добавить повторяющиеся данные!"); "u" changes that
// reading and is refused when there is none; "d" removes the object's
// readings of the day (of every fuel for @fuel 0), refused when there are
// none. Also refused: a day after today, an object that is no active gas
// boiler house keeping the fuel, any other @vid. @ed is the unit the card
// read with the object (a code that is no unit: the fuel's own).
void usp_up_counter(ProcedureContext& c)
{
    const QString vid = c.text("@vid");
    const QDateTime day = dayOf(c.requireDateTime("@data"));
    const QVariant user = c.raw("@user");
    if ((vid != u"i" && vid != u"u" && vid != u"d") || day.date() > vesk::currentDate()) {
        c.setReturn(-1);
        return;
    }
    const qint64 storage = c.integer("@storage").value_or(0);
    const qint64 fuel = c.integer("@fuel").value_or(0);
    if (vid == u"d") {
        std::vector<qint64> fuels;
        Statement st = c.sql(u"SELECT fuel FROM counter WHERE storage = ? AND data = ? AND (?3 = 0 OR fuel = ?3)"_qs);
        st.bindAll({storage, day, fuel});
        while (st.step())
            fuels.push_back(st.integer(0));
        if (fuels.empty()) {
            c.setReturn(-1);
            return;
        }
        for (qint64 f : fuels) {
            Statement del = c.sql(u"DELETE FROM counter WHERE storage = ? AND fuel = ? AND data = ?"_qs);
            del.bindAll({storage, f, day});
            del.run();
            deriveAround(c, storage, f, day, user);
        }
        return;
    }
    if (!keepsGas(c.db, storage, fuel)) {
        c.setReturn(-1);
        return;
    }
    const auto existing = readingAt(c.db, u"data = ?3"_qs, storage, fuel, day);
    if ((vid == u"i") == existing.has_value()) {
        c.setReturn(-1);
        return;
    }
    const double value = c.number("@value").value_or(0);
    const auto t = c.number("@t");
    const auto pressure = c.number("@pressure");
    QVariant ed = c.raw("@ed");
    {
        Statement unit = c.sql(u"SELECT 1 FROM ed WHERE code = ?"_qs);
        unit.bindAll({ed});
        if (ed.isNull() || !unit.step())
            ed = unitOf(c.db, fuel);
    }
    const QString note = c.text("@txt");
    const QVariant txt = note.isEmpty() ? QVariant() : QVariant(note);
    const auto entered = c.dateTime("@data_enter");
    const QVariant when = entered ? QVariant(wholeSeconds(*entered)) : QVariant(entryTime());
    const QVariant tv = t ? QVariant(*t) : QVariant();
    const QVariant pv = pressure ? QVariant(*pressure) : QVariant();
    if (existing) {
        Statement st = c.sql(u"UPDATE counter SET value = ?, t = ?, pressure = ?, ed = ?, txt = ?, user = ?, "
                             "entered = ? WHERE storage = ? AND fuel = ? AND data = ?"_qs);
        st.bindAll({value, tv, pv, ed, txt, user, when, storage, fuel, day});
        st.run();
    } else {
        Statement st = c.sql(u"INSERT INTO counter (storage, fuel, data, value, t, pressure, ed, txt, user, entered) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        st.bindAll({storage, fuel, day, value, tv, pv, ed, txt, user, when});
        st.run();
    }
    deriveAround(c, storage, fuel, day, user);
}

// ---- The batch form ------------------------------------------------------------------------

// One row of the batch form as the operator's staging holds it.
struct CounterRow {
    qint64 storage = 0, fuel = 0;
    double value = 0, t = 0, pressure = 0;
    QVariant balance; // the reading before the day; none before the first
    QString city, name, fuelName;
};

// The rows of the batch form of a branch @org (every branch for 0) and day
// for an operator, numbered from 1 in the overview's order: one per active
// gas boiler house and gas fuel, each with the reading before the day
// (`balance`) and the day's reading, temperature and pressure: those the
// operator already wrote back when his staging rows were open for the same
// branch and day, else the day's reading, else 0. Reads only: the open
// stages these rows, the list returns them to a reader who stages none (the
// viewer).
std::vector<CounterRow> counterRowsOf(ProcedureContext& c, qint64 org, const QDateTime& day,
                                      const std::optional<qint64>& user)
{
    struct Typed {
        double value, t, pressure;
    };
    std::map<std::pair<qint64, qint64>, Typed> kept;
    if (user) {
        Statement st = c.sql(u"SELECT storage, fuel, value, t, pressure FROM vrem_counter WHERE code_operator = ? "
                             "AND org = ? AND data = ?"_qs);
        st.bindAll({*user, org, day});
        while (st.step())
            kept[{st.integer(0), st.integer(1)}] = {st.real(2), st.real(3), st.real(4)};
    }
    Statement rows = c.sql(u"SELECT p.storage, p.fuel, k.value, k.t, k.pressure, "
                           "(SELECT b.value FROM counter b WHERE b.storage = p.storage AND b.fuel = p.fuel "
                           " AND b.data < ?2 ORDER BY b.data DESC LIMIT 1), ci.name, p.name, f.name "
                           "FROM ("_qs
                           + gasPairsSql()
                           + u") p JOIN city ci ON ci.code = p.city JOIN fuel f ON f.code = p.fuel "
                             "LEFT JOIN counter k ON k.storage = p.storage AND k.fuel = p.fuel AND k.data = ?2 "
                             "ORDER BY p.org, p.sort, p.name, p.fuel"_qs);
    rows.bindAll({org, day});
    std::vector<CounterRow> out;
    while (rows.step()) {
        CounterRow r{rows.integer(0), rows.integer(1), rows.real(2), rows.real(3), rows.real(4), rows.value(5),
                     rows.text(6), rows.text(7), rows.text(8)};
        if (const auto it = kept.find({r.storage, r.fuel}); it != kept.end()) {
            r.value = it->second.value;
            r.t = it->second.t;
            r.pressure = it->second.pressure;
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Fills the operator's staging rows for a day: the rows he had are replaced
// by the rows of the branch and day (counterRowsOf), row key indx their
// number. Refused (-1, nothing written): the branch has no gas boiler house,
// a day after today, no operator.
void usp_open_counter(ProcedureContext& c)
{
    const qint64 org = c.integer("@org").value_or(0);
    const QDateTime day = dayOf(c.requireDateTime("@data"));
    const std::optional<qint64> user = c.integer("@user");
    if (!user || day.date() > vesk::currentDate()) {
        c.setReturn(-1);
        return;
    }
    const std::vector<CounterRow> out = counterRowsOf(c, org, day, user);
    if (out.empty()) {
        c.setReturn(-1);
        return;
    }
    Statement clear = c.sql(u"DELETE FROM vrem_counter WHERE code_operator = ?"_qs);
    clear.bindAll({*user});
    clear.run();
    int indx = 0;
    for (const CounterRow& r : out) {
        Statement insert = c.sql(u"INSERT INTO vrem_counter (code_operator, indx, org, data, storage, fuel, value, t, "
                                 "pressure, balance) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        insert.bindAll({*user, ++indx, org, day, r.storage, r.fuel, r.value, r.t, r.pressure, r.balance});
        insert.run();
    }
}

// The rows of the form, in their order. Without @data, the operator's
// staging rows; with @data, the rows the open would stage for him for branch
// @org and that day, computed without staging them: what the viewer, whose
// writes the server refuses, is shown (none for a branch without a gas
// boiler house). Refused (-1, no rows): @data after today.
void usp_vrem_counter(ProcedureContext& c)
{
    if (c.isNull("@data")) {
        c.select(u"SELECT v.indx, ci.name AS city, s.name, f.name AS fuel, v.value, v.t, v.pressure, v.balance "
                 "FROM vrem_counter v JOIN storage s ON s.code = v.storage JOIN city ci ON ci.code = s.city "
                 "JOIN fuel f ON f.code = v.fuel WHERE v.code_operator = ? ORDER BY v.indx"_qs,
                 {c.raw("@user")}, {{u"balance"_qs, FT::Float}});
        return;
    }
    const QDateTime day = dayOf(c.requireDateTime("@data"));
    std::vector<CounterRow> rows;
    if (day.date() > vesk::currentDate())
        c.setReturn(-1);
    else
        rows = counterRowsOf(c, c.integer("@org").value_or(0), day, c.integer("@user"));
    ResultSet rs;
    const int indx = rs.addColumn(u"indx"_qs, FT::Integer), city = rs.addColumn(u"city"_qs, FT::Text),
              name = rs.addColumn(u"name"_qs, FT::Text), fuel = rs.addColumn(u"fuel"_qs, FT::Text),
              value = rs.addColumn(u"value"_qs, FT::Float), t = rs.addColumn(u"t"_qs, FT::Float),
              pressure = rs.addColumn(u"pressure"_qs, FT::Float), balance = rs.addColumn(u"balance"_qs, FT::Float);
    rs.reserve(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const CounterRow& r = rows[size_t(row)];
        rs.appendRow();
        rs.setInteger(row, indx, row + 1);
        rs.setText(row, city, r.city);
        rs.setText(row, name, r.name);
        rs.setText(row, fuel, r.fuelName);
        rs.setReal(row, value, r.value);
        rs.setReal(row, t, r.t);
        rs.setReal(row, pressure, r.pressure);
        if (!r.balance.isNull())
            rs.setReal(row, balance, r.balance.toDouble());
    }
    c.addResult(std::move(rs));
}

// Commits the operator's staging rows for day @data: each row becomes the
// day's reading of its object and fuel (changed where the day has one, added
// where it has none and the reading is not 0), the derived consumption
// follows, and the operator's rows are removed. Refused (-1, nothing
// written): the operator has no rows, or they were opened for another day.
void usp_save_counter(ProcedureContext& c)
{
    const QDateTime day = dayOf(c.requireDateTime("@data"));
    const QVariant user = c.raw("@user");
    {
        Statement check = c.sql(u"SELECT COUNT(*), TOTAL(data <> ?) FROM vrem_counter WHERE code_operator = ?"_qs);
        check.bindAll({day, user});
        if (!check.step() || check.integer(0) == 0 || check.real(1) != 0) {
            c.setReturn(-1);
            return;
        }
    }
    struct Row {
        qint64 storage, fuel;
        double value, t, pressure;
    };
    std::vector<Row> rows;
    {
        Statement st = c.sql(u"SELECT storage, fuel, value, t, pressure FROM vrem_counter WHERE code_operator = ? "
                             "ORDER BY indx"_qs);
        st.bindAll({user});
        while (st.step())
            rows.push_back({st.integer(0), st.integer(1), st.real(2), st.real(3), st.real(4)});
    }
    const QDateTime now = entryTime();
    for (const Row& r : rows) {
        if (readingAt(c.db, u"data = ?3"_qs, r.storage, r.fuel, day)) {
            Statement st = c.sql(u"UPDATE counter SET value = ?1, t = ?2, pressure = ?3, user = ?4, entered = ?5 "
                                 "WHERE storage = ?6 AND fuel = ?7 AND data = ?8 "
                                 "AND (value IS NOT ?1 OR t IS NOT ?2 OR pressure IS NOT ?3)"_qs);
            st.bindAll({r.value, r.t, r.pressure, user, now, r.storage, r.fuel, day});
            st.run();
            if (c.db.changes() == 0)
                continue;
        } else if (r.value != 0) {
            Statement st = c.sql(u"INSERT INTO counter (storage, fuel, data, value, t, pressure, ed, user, entered) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
            st.bindAll({r.storage, r.fuel, day, r.value, r.t, r.pressure, unitOf(c.db, r.fuel), user, now});
            st.run();
        } else {
            continue;
        }
        deriveAround(c, r.storage, r.fuel, day, user);
    }
    Statement clear = c.sql(u"DELETE FROM vrem_counter WHERE code_operator = ?"_qs);
    clear.bindAll({user});
    clear.run();
}

} // namespace

void registerCountersProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_city_gas"_qs, {in("@org", FT::Integer)}, Access::Read, usp_city_gas},
        {u"usp_storage_gas"_qs, {in("@org", FT::Integer), in("@city", FT::Integer)}, Access::Read, usp_storage_gas},
        {u"usp_up_counter"_qs,
         {in("@city", FT::Integer), in("@storage", FT::Integer), in("@fuel_type", FT::Integer), in("@fuel", FT::Integer),
          in("@data", FT::Text, 20), in("@value", FT::Text, 50), in("@t", FT::Text, 50), in("@pressure", FT::Text, 50),
          in("@ed", FT::Integer), in("@txt", FT::Text, 500), in("@data_enter", FT::Text, 20), in("@user", FT::Integer),
          in("@vid", FT::Text, 1)},
         Access::Write, usp_up_counter},
        {u"usp_open_counter"_qs, {in("@org", FT::Integer), in("@data", FT::Text, 20), in("@user", FT::Integer)},
         Access::Write, usp_open_counter},
        {u"usp_vrem_counter"_qs, {in("@user", FT::Integer), in("@org", FT::Integer), in("@data", FT::Text, 20)},
         Access::Read, usp_vrem_counter},
        {u"usp_save_counter"_qs, {in("@data", FT::Text, 20), in("@user", FT::Integer)}, Access::Write,
         usp_save_counter},
    });
}

} // namespace vesk::server::fuel
