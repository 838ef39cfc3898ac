// The fuel part of the demonstration data: the fuels' units and factors, the
// masters and the objects' cards, the organizations list, which fuels the demo
// objects keep, the limits of the heating seasons from the first entry's to
// the one after today's, and
// entries from the start of last month up to today, so that the overview shows
// every state: entries up to date, entries behind, stock running short, a boiler
// house on gas with meter readings, a warehouse, and both kinds of totals.

#include "format/Clock.h"
#include "server/Seasons.h"
#include "server/Sqlite.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vesk::server {

namespace {

QDateTime at(QDate d) { return QDateTime(d, QTime(0, 0)); }

// Monthly limits, calendar months 1..12, for a boiler house burning `perDay` in deep winter.
std::array<double, 12> winterLimits(double perDay)
{
    // Summer months keep a small limit for hot water, so every month has one.
    static const double share[12] = {1.0, 0.9, 0.75, 0.5, 0.2, 0.1, 0.1, 0.1, 0.2, 0.5, 0.75, 0.9};
    std::array<double, 12> out{};
    for (int m = 0; m < 12; ++m)
        out[m] = std::round(perDay * share[m] * QDate(2001, m + 1, 1).daysInMonth());
    return out;
}

} // namespace

void loadFuelDemo(Database& db)
{
    const QDate today = vesk::currentDate();
    const QDate from = QDate(today.year(), today.month(), 1).addMonths(-1);

    // The fuels' units and factors into the natural measure and into standard fuel.
    const struct {
        int fuel, ed;
        double tnt, tut;
    } factors[] = {{1, 1, 1.0, 0.718}, {2, 1, 1.0, 0.764}, {3, 1, 1.0, 1.45}, {4, 2, 1.0, 1.154}, {5, 3, 0.7, 0.266}};
    for (const auto& f : factors)
        db.run(u"UPDATE fuel SET ed = ?, tnt = ?, tut = ? WHERE code = ?"_qs, {f.ed, f.tnt, f.tut, f.fuel});

    // The masters of the branches; the objects' identification codes, fuels, units and masters.
    const QString master = u"INSERT INTO masters (code, name, org) VALUES (?, ?, ?)"_qs;
    db.run(master, {1, u"Кононов С.П."_qs, 1});
    db.run(master, {2, u"Лебедева А.В."_qs, 1});
    db.run(master, {3, u"Гаврильев Н.Е."_qs, 2});
    db.run(master, {4, u"Попова М.И."_qs, 3});
    const struct {
        int storage;
        const char* num;
        int fuel, ed, master;
    } objects[] = {{1, "К-101", 1, 1, 1}, {2, "К-102", 2, 1, 2}, {3, "К-103", 4, 2, 1},
                   {4, "С-104", 1, 1, 0},  {5, "К-201", 1, 1, 3}, {6, "К-301", 5, 3, 4}};
    for (const auto& o : objects)
        db.run(u"UPDATE storage SET num = ?, fuel = ?, ed = ?, master = ? WHERE code = ?"_qs,
               {QString::fromUtf8(o.num), o.fuel, o.ed, o.master ? QVariant(o.master) : QVariant(), o.storage});

    // The organizations list as its refresh leaves it, with the taxpayer numbers entered.
    const QString organization = u"INSERT INTO organizations (organization, name, full_name, type_organization, inn) "
                                 "SELECT 'ORG-' || code, name, full_name, ?, ? FROM org WHERE code = ?"_qs;
    db.run(organization, {u"Головное предприятие"_qs, u"1435000017"_qs, 0});
    db.run(organization, {u"Филиал"_qs, u"1435000024"_qs, 1});
    db.run(organization, {u"Филиал"_qs, u"1435000031"_qs, 2});
    db.run(organization, {u"Филиал"_qs, QVariant(), 3});

    // storage, fuel, order number: branch 1 numbers its settlements' rows in
    // turn (Верхний: objects 1, 3, 4; then Озёрный: object 2), as the
    // overview groups them.
    const int pairs[][3] = {{1, 1, 1}, {3, 4, 2}, {4, 1, 3}, {4, 2, 4}, {2, 2, 5}, {2, 3, 6}, {5, 1, 1}, {6, 5, 1}};
    for (const auto& p : pairs)
        db.run(u"INSERT INTO storage_fuel (storage, fuel, sort) VALUES (?, ?, ?)"_qs, {p[0], p[1], p[2]});

    // Limits in every season the entries fall in, in the one holding today and in the next.
    std::vector<int> seasons;
    for (const QDate day : {from, today, today.addYears(1)}) {
        const int code = fuelSeasonHolding(db, day);
        if (std::find(seasons.begin(), seasons.end(), code) == seasons.end())
            seasons.push_back(code);
    }

    // Daily consumption in deep winter per object and fuel; the warehouse burns nothing.
    struct Burn {
        int storage, fuel;
        double perDay;
        int daysBehind; // the last entry is this many days before today
    };
    const Burn burns[] = {{1, 1, 12.0, 0}, {2, 2, 8.0, 3}, {2, 3, 0.6, 0}, {3, 4, 4.5, 0}, {5, 1, 10.0, 0},
                          {6, 5, 6.0, 1}};
    for (const Burn& b : burns) {
        const auto limits = winterLimits(b.perDay);
        for (const int s : seasons) {
            db.run(u"INSERT INTO planned (season, storage, fuel, mes1, mes2, mes3, mes4, mes5, mes6, mes7, mes8, "
                "mes9, mes10, mes11, mes12) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs,
                {s, b.storage, b.fuel, limits[0], limits[1], limits[2], limits[3], limits[4], limits[5], limits[6],
                 limits[7], limits[8], limits[9], limits[10], limits[11]});
        }
        int i = 0;
        for (QDate d = from; d <= today.addDays(-b.daysBehind); d = d.addDays(1), ++i) {
            const double wobble = ((i * 7) % 5 - 2) * 0.05; // a plausible day-to-day spread
            const double value = std::round(b.perDay * (1.0 + wobble) * 1000.0) / 1000.0;
            db.run(u"INSERT INTO expense (storage, fuel, data, value, user, entered) VALUES (?, ?, ?, ?, 6, ?)"_qs,
                {b.storage, b.fuel, at(d), value, at(d)});
        }
    }

    // Deliveries: the warehouse receives from outside and delivers to the boiler houses;
    // one transfer between two boiler houses.
    const QString move = u"INSERT INTO coming (storage_out, storage_in, fuel, data, value, user, entered) "
                         "VALUES (?, ?, ?, ?, ?, 6, ?)"_qs;
    db.run(move, {QVariant(), 4, 1, at(from.addDays(3)), 800.0, at(from.addDays(3))});
    db.run(move, {4, 1, 1, at(from.addDays(10)), 240.0, at(from.addDays(10))});
    db.run(move, {4, 1, 1, at(today.addDays(-6)), 180.0, at(today.addDays(-6))});
    db.run(move, {4, 2, 2, at(from.addDays(12)), 150.0, at(from.addDays(12))});
    db.run(move, {1, 4, 1, at(today.addDays(-4)), 20.0, at(today.addDays(-4))});

    // Opening stock at the start of last month, by correction of the opening
    // balance: for each boiler house what leaves it, today, the days of stock
    // given here at its last day's rate, whatever the day the demo is made on.
    // The diesel of Котельная №2 runs short (under ten days); the warehouse's
    // stocks are fixed.
    const struct {
        int storage, fuel;
        double daysLeft, stock;
    } opening[] = {{1, 1, 45, 0}, {2, 2, 30, 0}, {2, 3, 4, 0}, {3, 4, 60, 0}, {4, 1, 0, 2500.0}, {4, 2, 0, 1200.0},
                   {5, 1, 25, 0}, {6, 5, 40, 0}};
    for (const auto& o : opening) {
        double stock = o.stock;
        if (o.daysLeft > 0) {
            Statement st = db.prepare(
                u"SELECT (SELECT COALESCE(SUM(value), 0) FROM expense WHERE storage = ?1 AND fuel = ?2), "
                "(SELECT COALESCE(SUM(CASE WHEN storage_out = ?1 THEN value ELSE -value END), 0) FROM coming "
                " WHERE fuel = ?2 AND (storage_out = ?1 OR storage_in = ?1)), "
                "(SELECT value FROM expense WHERE storage = ?1 AND fuel = ?2 ORDER BY data DESC LIMIT 1)"_qs);
            st.bindAll({o.storage, o.fuel});
            st.step();
            stock = std::round((st.real(0) + st.real(1) + o.daysLeft * st.real(2)) * 1000.0) / 1000.0;
        }
        db.run(u"INSERT INTO correction (type, storage, fuel, data, value, reason, user, entered) "
            "VALUES (1, ?, ?, ?, ?, 'Остаток на начало сезона', 1, ?)"_qs,
            {o.storage, o.fuel, at(from), stock, at(from)});
    }

    // Reasons of corrections, per kind (the reason in words, 5, comes with the schema).
    const QString reason = u"INSERT INTO correction_reason (code, type, name) VALUES (?, ?, ?)"_qs;
    db.run(reason, {1, 1, u"Инвентаризация остатков"_qs});
    db.run(reason, {2, 2, u"Ошибка ввода прихода"_qs});
    db.run(reason, {3, 3, u"Ошибка ввода расхода"_qs});
    db.run(reason, {4, 4, u"Ошибка ввода перемещения"_qs});
    db.run(reason, {6, QVariant(), u"Акт сверки"_qs});
    db.run(reason, {7, 2, u"Недостача при приёмке"_qs});

    // Gas-meter readings of the gas boiler house, every day: each day's
    // consumption entry after the first is the difference between the day's
    // reading and the one before, so it is marked as derived from them.
    double meter = 15230.0;
    bool first = true;
    for (QDate d = from; d <= today; d = d.addDays(1)) {
        Statement burnt = db.prepare(u"SELECT value FROM expense WHERE storage = 3 AND fuel = 4 AND data = ?"_qs);
        burnt.bindAll({at(d)});
        const double used = burnt.step() ? burnt.real(0) : 0.0;
        meter = std::round((meter + used) * 1000.0) / 1000.0;
        db.run(u"INSERT INTO counter (storage, fuel, data, value, t, pressure, ed, user, entered) "
            "VALUES (3, 4, ?, ?, ?, ?, 2, 6, ?)"_qs,
            {at(d), meter, 8.0 + (d.day() % 7), 0.25 + (d.day() % 3) * 0.01, at(d)});
        if (!first)
            db.run(u"UPDATE expense SET counter = 1 WHERE storage = 3 AND fuel = 4 AND data = ?"_qs, {at(d)});
        first = false;
    }

    // The report filter's kinds: per report kind (1 operational information,
    // 2 write-off act, 3 stock form 4, 4 fuel consumption, 5 corrections
    // register) a few kinds, each naming one of the server's value lists.
    const struct {
        int otch, code;
        const char *name, *list;
    } kinds[] = {{1, 0, "Филиалы", "org"},          {1, 1, "Виды топлива", "fuel_type"},
                 {1, 2, "Типы объектов", "storage_type"}, {2, 0, "Топливо", "fuel"},
                 {2, 1, "Филиалы", "org"},          {3, 0, "Виды топлива", "fuel_type"},
                 {4, 0, "Филиалы", "org"},          {4, 1, "Населённые пункты", "city"},
                 {5, 0, "Виды топлива", "fuel_type"}, {5, 1, "Топливо", "fuel"}};
    for (const auto& k : kinds)
        db.run(u"INSERT INTO spr_filter (code, name, query, otch) VALUES (?, ?, ?, ?)"_qs,
               {k.code, QString::fromUtf8(k.name), QString::fromLatin1(k.list), k.otch});

    // Outdoor temperatures of every settlement from the start of last month
    // up to yesterday: a winter curve with a day-to-day spread. Today's rows
    // are left to "Добавить день".
    for (QDate d = from; d < today; d = d.addDays(1)) {
        const double season = -18.0 * std::cos((d.dayOfYear() - 15) * 2.0 * M_PI / 365.0);
        for (int city = 1; city <= 4; ++city) {
            const double spread = ((d.day() * 5 + city * 3) % 9 - 4) * 0.7;
            db.run(u"INSERT INTO temperature (city, data, value, user, entered) VALUES (?, ?, ?, 6, ?)"_qs,
                {city, at(d), std::round((season + spread - city) * 10.0) / 10.0, at(d)});
        }
    }
}

} // namespace vesk::server
