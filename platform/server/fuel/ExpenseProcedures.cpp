// Procedures of the consumption entries: the single entry card, and the
// batch daily consumption with its staging rows (vrem_expense, one set per
// operator, row key indx).

#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "server/fuel/EntryRules.h"
#include "server/fuel/FuelFamilies.h"
#include "server/fuel/Stock.h"

#include <QByteArray>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace vesk::server::fuel {

using FT = FieldType;

namespace {

// Fuel type of natural gas: its consumption is not compared with the stock.
constexpr int kGas = 3;

// The entry of an object and fuel on a calendar day; nothing when there is none.
std::optional<qint64> entryOfDay(Database& db, const QVariant& storage, const QVariant& fuel, const QDateTime& day)
{
    Statement st = db.prepare(u"SELECT code FROM expense WHERE storage = ? AND fuel = ? AND data = ?"_qs);
    st.bindAll({storage, fuel, day});
    if (st.step())
        return st.integer(0);
    return std::nullopt;
}

// Writes one day's consumption of an object and fuel, stored at the start
// of the calendar day of @data. @vid "i" adds it and is refused (-1) when
// that day already has an entry; "u" changes the day's entry and is refused
// when it has none. Also refused: a negative quantity, an object that does
// not keep the fuel, any other @vid. An entry the operator writes is his
// own: the gas-meter readings no longer derive it (CountersProcedures.cpp).
void usp_insert_expense(ProcedureContext& c)
{
    const QVariant storage = c.raw("@storage");
    const QVariant fuel = c.raw("@fuel");
    const QDateTime day = dayOf(c.requireDateTime("@data"));
    const double value = c.number("@value").value_or(0);
    const QString vid = c.text("@vid");
    if (value < 0 || !keepsFuel(c.db, storage, fuel) || (vid != u"i" && vid != u"u")) {
        c.setReturn(-1);
        return;
    }
    const std::optional<qint64> existing = entryOfDay(c.db, storage, fuel, day);
    if ((vid == u"i") == existing.has_value()) {
        c.setReturn(-1);
        return;
    }
    if (existing) {
        Statement st = c.sql(u"UPDATE expense SET value = ?, user = ?, entered = ?, counter = 0 WHERE code = ?"_qs);
        st.bindAll({value, c.raw("@user"), entryTime(), *existing});
        st.run();
    } else {
        Statement st = c.sql(u"INSERT INTO expense (storage, fuel, data, value, user, entered) "
                             "VALUES (?, ?, ?, ?, ?, ?)"_qs);
        st.bindAll({storage, fuel, day, value, c.raw("@user"), entryTime()});
        st.run();
    }
}

// The days a batch form can enter, latest first: yesterday and the thirty
// days before it ("за прошедшие сутки"). @vid 'e' is the consumption form,
// 'c' the gas-meter form; both list the same days. `code` is the day as
// the client's date text, which the open and save procedures take as @data.
void usp_day(ProcedureContext& c)
{
    ResultSet rs;
    const int code = rs.addColumn(u"code"_qs, FT::Text), name = rs.addColumn(u"name"_qs, FT::Text);
    const QDate today = vesk::currentDate();
    for (int back = 1; back <= 31; ++back) {
        const QString text = formatDateTime(u"dd/mm/yyyy", today.addDays(-back));
        rs.appendRow();
        rs.setText(back - 1, code, text);
        rs.setText(back - 1, name, text);
    }
    c.addResult(std::move(rs));
}

// One row of the batch consumption as the operator's staging holds it.
struct ExpenseRow {
    qint64 storage = 0, fuel = 0;
    qint64 fuelType = 0;
    QString city, name, fuelName;
    double balance = 0, value = 0;
    bool gas = false;
};

// The rows of the batch consumption of a branch @org (every branch for 0)
// and day for an operator, numbered from 1 in the overview's order: one per
// visible object and fuel, each with the stock available for that day (the
// stock at the day's end with the day's own entry given back), its value
// and the gas flag. The value is the one the operator already wrote back
// when his staging rows were open for the same branch and day (a re-sort, a
// reopening after "Отмена"), else the day's entry (0 when there is none).
// Reads only: the open stages these rows, the list returns them to a reader
// who stages none (the viewer).
std::vector<ExpenseRow> expenseRowsOf(ProcedureContext& c, qint64 org, const QDateTime& day,
                                      const std::optional<qint64>& user)
{
    std::map<std::pair<qint64, qint64>, double> kept;
    if (user) {
        Statement st = c.sql(u"SELECT storage, fuel, value FROM vrem_expense WHERE code_operator = ? AND org = ? "
                             "AND data = ?"_qs);
        st.bindAll({*user, org, day});
        while (st.step())
            kept[{st.integer(0), st.integer(1)}] = st.real(2);
    }
    const StockPeriod period(c, day, day.addSecs(24 * 3600 - 1));
    Statement rows = c.sql(u"SELECT p.storage, p.fuel, f.fuel_type, "
                           "(SELECT e.value FROM expense e WHERE e.storage = p.storage AND e.fuel = p.fuel "
                           " AND e.data = :ds), "_qs
                           + period.closing()
                           + u", ci.name, p.name, f.name FROM (SELECT sf.storage, sf.fuel, s.org, s.city, sf.sort, "
                             "s.name FROM storage_fuel sf JOIN storage s ON s.code = sf.storage "
                             "WHERE sf.visible = 1 AND s.active = 1 AND (:org = 0 OR s.org = :org)) p "
                             "JOIN fuel f ON f.code = p.fuel JOIN city ci ON ci.code = p.city "
                             "ORDER BY p.org, p.sort, p.name, p.fuel"_qs);
    rows.bind(":org", org);
    period.bind(rows);
    std::vector<ExpenseRow> out;
    while (rows.step()) {
        ExpenseRow r;
        r.storage = rows.integer(0);
        r.fuel = rows.integer(1);
        r.fuelType = rows.integer(2);
        const double entry = rows.isNull(3) ? 0.0 : rows.real(3);
        r.balance = round3(round3(rows.real(4)) + entry);
        const auto typed = kept.find({r.storage, r.fuel});
        r.value = typed == kept.end() ? entry : typed->second;
        r.gas = r.fuelType == kGas;
        r.city = rows.text(5);
        r.name = rows.text(6);
        r.fuelName = rows.text(7);
        out.push_back(std::move(r));
    }
    return out;
}

// Fills the operator's staging rows for a day: the rows he had are
// replaced by the rows of the branch and day (expenseRowsOf), row key indx
// their number. Refused (-1): a day after today, or no operator.
void usp_open_expense(ProcedureContext& c)
{
    const qint64 org = c.integer("@org").value_or(0);
    const QDateTime day = dayOf(c.requireDateTime("@data"));
    const std::optional<qint64> user = c.integer("@user");
    if (!user || day.date() > vesk::currentDate()) {
        c.setReturn(-1);
        return;
    }
    const std::vector<ExpenseRow> rows = expenseRowsOf(c, org, day, user);
    {
        Statement st = c.sql(u"DELETE FROM vrem_expense WHERE code_operator = ?"_qs);
        st.bindAll({*user});
        st.run();
    }
    const QString insertRow = u"INSERT INTO vrem_expense (code_operator, indx, org, data, storage, fuel, balance, "
                              "value, type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs;
    const QString dayText = day.toString(u"yyyy-MM-dd HH:mm:ss"_qs); // as a date-time binds
    int indx = 0;
    for (const ExpenseRow& r : rows) {
        Statement insert = c.sql(insertRow);
        insert.bindAll({*user, ++indx, org, dayText, r.storage, r.fuel, r.balance, r.value, r.gas ? 1 : 0});
        insert.run();
    }
}

// The rows of the form: @fuel 0 in the order of the object's name, 1 in the
// order of the kind of fuel. Without @data, the operator's staging rows;
// with @data, the rows the open would stage for him for branch @org and that
// day, computed without staging them: what the viewer, whose writes the
// server refuses, is shown. Refused (-1, no rows): @data after today.
void usp_vrem_expense(ProcedureContext& c)
{
    const bool byFuel = c.integer("@fuel").value_or(0) == 1;
    if (c.isNull("@data")) {
        const QString order = byFuel ? u"f.fuel_type, f.name, s.name, ci.name, v.indx"_qs
                                     : u"s.name, ci.name, f.name, v.indx"_qs;
        c.select(u"SELECT v.indx, ci.name AS city, s.name, f.name AS fuel, v.balance, v.value, v.type "
                 "FROM vrem_expense v JOIN storage s ON s.code = v.storage JOIN city ci ON ci.code = s.city "
                 "JOIN fuel f ON f.code = v.fuel WHERE v.code_operator = ? ORDER BY "_qs
                     + order,
                 {c.raw("@user")}, {{u"type"_qs, FT::Boolean}});
        return;
    }
    const QDateTime day = dayOf(c.requireDateTime("@data"));
    std::vector<ExpenseRow> rows;
    if (day.date() > vesk::currentDate())
        c.setReturn(-1);
    else
        rows = expenseRowsOf(c, c.integer("@org").value_or(0), day, c.integer("@user"));
    // The staging list's order: its texts compare as SQLite's do, byte by byte in UTF-8.
    struct Keyed {
        int indx;
        std::vector<QByteArray> texts;
        qint64 fuelType;
    };
    std::vector<Keyed> order;
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ExpenseRow& r = rows[i];
        order.push_back(byFuel ? Keyed{int(i) + 1, {r.fuelName.toUtf8(), r.name.toUtf8(), r.city.toUtf8()}, r.fuelType}
                               : Keyed{int(i) + 1, {r.name.toUtf8(), r.city.toUtf8(), r.fuelName.toUtf8()}, 0});
    }
    std::sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.fuelType, a.texts, a.indx) < std::tie(b.fuelType, b.texts, b.indx);
    });
    ResultSet rs;
    const int indx = rs.addColumn(u"indx"_qs, FT::Integer), city = rs.addColumn(u"city"_qs, FT::Text),
              name = rs.addColumn(u"name"_qs, FT::Text), fuel = rs.addColumn(u"fuel"_qs, FT::Text),
              balance = rs.addColumn(u"balance"_qs, FT::Float), value = rs.addColumn(u"value"_qs, FT::Float),
              type = rs.addColumn(u"type"_qs, FT::Boolean);
    rs.reserve(int(order.size()));
    for (int row = 0; row < int(order.size()); ++row) {
        const ExpenseRow& r = rows[size_t(order[size_t(row)].indx - 1)];
        rs.appendRow();
        rs.setInteger(row, indx, order[size_t(row)].indx);
        rs.setText(row, city, r.city);
        rs.setText(row, name, r.name);
        rs.setText(row, fuel, r.fuelName);
        rs.setReal(row, balance, r.balance);
        rs.setReal(row, value, r.value);
        rs.setInteger(row, type, r.gas ? 1 : 0);
    }
    c.addResult(std::move(rs));
}

// Commits the operator's staging rows for day @data: each row's value
// becomes the day's entry of its object and fuel (changed where the day has
// one, added where it has none and the value is not 0; a changed entry is
// the operator's own, no longer derived from gas-meter readings), and the
// operator's rows are removed. Refused (-1, nothing written): the operator has no rows,
// or they were opened for another day (another workstation of the same
// operator opened a day since).
void usp_save_expense(ProcedureContext& c)
{
    const QDateTime day = dayOf(c.requireDateTime("@data"));
    const QVariant user = c.raw("@user");
    {
        Statement check = c.sql(u"SELECT COUNT(*), TOTAL(data <> ?) FROM vrem_expense WHERE code_operator = ?"_qs);
        check.bindAll({day, user});
        if (!check.step() || check.integer(0) == 0 || check.real(1) != 0) {
            c.setReturn(-1);
            return;
        }
    }
    const QDateTime now = entryTime();
    // The day's entries first, then the new ones: an entry added here is not changed again.
    Statement changed = c.sql(u"UPDATE expense SET value = v.value, user = :user, entered = :now, counter = 0 "
                              "FROM vrem_expense v WHERE v.code_operator = :user AND expense.storage = v.storage "
                              "AND expense.fuel = v.fuel AND expense.data = :day AND expense.value <> v.value"_qs);
    changed.bind(":user", user).bind(":now", now).bind(":day", day);
    changed.run();
    Statement added = c.sql(u"INSERT INTO expense (storage, fuel, data, value, user, entered) "
                            "SELECT v.storage, v.fuel, :day, v.value, :user, :now FROM vrem_expense v "
                            "WHERE v.code_operator = :user AND v.value <> 0 AND NOT EXISTS (SELECT 1 FROM expense e "
                            "WHERE e.storage = v.storage AND e.fuel = v.fuel AND e.data = :day) ORDER BY v.indx"_qs);
    added.bind(":user", user).bind(":now", now).bind(":day", day);
    added.run();
    Statement clear = c.sql(u"DELETE FROM vrem_expense WHERE code_operator = ?"_qs);
    clear.bindAll({user});
    clear.run();
}

} // namespace

void registerExpenseProcedures(ProcedureTable& t)
{
    t.add({
        {u"usp_insert_expense"_qs,
         {in("@storage", FT::Integer), in("@fuel", FT::Integer), in("@data", FT::Text, 20), in("@value", FT::Text, 50),
          in("@vid", FT::Text, 1), in("@user", FT::Integer)},
         Access::Write, usp_insert_expense},
        {u"usp_day"_qs, {in("@vid", FT::Text, 1)}, Access::Read, usp_day},
        {u"usp_open_expense"_qs, {in("@org", FT::Integer), in("@data", FT::Text, 20), in("@user", FT::Integer)},
         Access::Write, usp_open_expense},
        {u"usp_vrem_expense"_qs,
         {in("@user", FT::Integer), in("@fuel", FT::Integer), in("@org", FT::Integer), in("@data", FT::Text, 20)},
         Access::Read, usp_vrem_expense},
        {u"usp_save_expense"_qs, {in("@data", FT::Text, 20), in("@user", FT::Integer)}, Access::Write,
         usp_save_expense},
    });
}

} // namespace vesk::server::fuel
