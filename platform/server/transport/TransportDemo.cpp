// The fleet of the demonstration data set: a few vehicles of several kinds
// in each branch, their drivers and routes, and every date of it counted
// from the day the demo is loaded (vesk::currentDate()): waybills from the
// first of the month two months back up to that day, carrying fuel and
// speedometer over from one day to the next as a real fleet's would;
// fuel-use norms of every norm season those days fall in; cost changes of
// the year before; insurance valid for some months to come.

#include "format/Clock.h"
#include "server/Seasons.h"
#include "server/Sqlite.h"
#include "server/transport/NormSplit.h"

#include <QDate>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace vesk::server {

namespace {

// Rounds half away from zero to one decimal. The waybill loop applies it after each sum of litres
// or kilometres, so the stored figures stay at one decimal and binary error doesn't build up over
// two months of carrying over.
double round1(double v) { return std::round(v * 10.0) / 10.0; }
double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

QDateTime at(QDate day, int hour, int minute) { return QDateTime(day, QTime(hour, minute)); }

// The register data that vehicles of one model share. A vehicle names its model by `code`, and the
// loader copies kind, type, activity, fuel, power, mass and norm from here into the vehicle's row.
struct Model {
    int code, kind, type, activity, fuelType, fuel;
    const char16_t* name;
    const char16_t* power;
    const char16_t* mass;
    // Litres per 100 km before surcharges: the waybill loop divides distance times norm by 100. It
    // is 0 for the trailer model, which burns nothing.
    double norm;
};

const Model kModels[] = {
    {1, 1, 1, 1, 1, 1, u"УАЗ-3909", u"112/82,4", u"2770", 15.5},
    {2, 1, 1, 1, 1, 1, u"ВАЗ-21214 «Нива»", u"83/61", u"1850", 11.1},
    {3, 2, 3, 3, 2, 4, u"ГАЗ-3309", u"119/87,5", u"8180", 24.5},
    {4, 3, 5, 5, 2, 4, u"КамАЗ-65115", u"300/220", u"25200", 38.0},
    {5, 4, 6, 7, 2, 4, u"Урал-4320 АЦ", u"240/176", u"15200", 42.0},
    {6, 2, 3, 3, 1, 1, u"ГАЗ-33023 «Газель»", u"106/78", u"3500", 16.0},
    {7, 6, 10, 10, 1, 1, u"ПАЗ-32053", u"124/91", u"8130", 32.0},
    {8, 7, 11, 11, 2, 4, u"МТЗ-82.1", u"81/60", u"6500", 9.6},
    {9, 8, 13, 13, 0, 0, u"СЗАП-8357", u"0", u"16000", 0.0},
    {10, 5, 8, 9, 2, 4, u"ГАЗ-2705 изотермический", u"120/88", u"3500", 14.5},
    {11, 9, 15, 14, 2, 4, u"ЭО-2621 экскаватор", u"60/44", u"6200", 12.0},
    {12, 9, 16, 15, 2, 4, u"Амкодор-342 погрузчик", u"130/96", u"11000", 14.0},
};

// One task a vehicle does on each of its working days.
struct Task {
    // `route` is a marshrut key and must also be a key of routeKm in the loader. `trips`
    // multiplies both the route's distance and the tons, and `cargo` goes unchanged into the
    // task's `gr` column.
    int route, trips, cargo;
    double tonsPerTrip;
};

struct Vehicle {
    int code, org, city, model, year, matlico, driver;
    const char16_t* invNum;
    const char16_t* gosNum;
    int cost;
    bool technical;
    double tank, odometer;           // litres; km on the demo's first day
    std::vector<Task> tasks;         // empty: no waybills (trailer) or none by route (bus)
    // Added to the distance of each working day. For the bus, which has no tasks, it is nearly the
    // whole run: 57 km plus 0 to 2 km that vary with the date.
    double extraKm;                  // driven beside the tasks
    const char16_t* job;             // the driver's task
    // Also decides whether the vehicle gets a norm. The norm loop and the waybill loop skip on
    // this same flag, so a vehicle with waybills has its monthly norms ready.
    bool works;                      // has waybills
};

// Finds the model by a linear search and returns a reference into the static table, which stays
// valid for the whole run.
const Model& modelOf(int code)
{
    for (const Model& m : kModels)
        if (m.code == code)
            return m;
    // Reaching this point is undefined behaviour, so a vehicle may name only a model that kModels
    // holds.
    Q_UNREACHABLE();
}

// The days a vehicle is out, from `from` up to `today`: about two a week
// (its own days of every four), never on Sunday. The transport page lists
// the month from its 1st to today, so a vehicle whose days have not come
// yet this month (the month has just begun) is out on the month's latest
// day so far that is no Sunday, or on today when that is a Sunday the 1st:
// whatever the day, the current month holds a waybill of every working
// vehicle.
std::vector<QDate> daysOut(int vehicle, QDate from, QDate today)
{
    const QDate monthStart(today.year(), today.month(), 1);
    std::vector<QDate> days;
    for (QDate day = from; day <= today; day = day.addDays(1))
        if ((day.day() + vehicle) % 4 == 1 && day.dayOfWeek() != Qt::Sunday)
            days.push_back(day);
    if (days.empty() || days.back() < monthStart) {
        QDate day = today;
        while (day > monthStart && day.dayOfWeek() == Qt::Sunday)
            day = day.addDays(-1);
        days.push_back(day);
    }
    return days;
}

} // namespace

void loadTransportDemo(Database& db)
{
    const QDate today = vesk::currentDate();
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDate from = thisMonth.addMonths(-2); // the waybills' first day
    const auto midnight = [](QDate day) { return QDateTime(day, QTime(0, 0)); };

    for (const Model& m : kModels)
        db.run(u"INSERT INTO tmodel (code, name, code_vid_ts, code_type_ts, code_vid_deyat, code_fuel_type, "
            "code_fuel, mosh, massa, norma) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs,
            {m.code, QString::fromUtf16(m.name), m.kind, m.type, m.activity, m.fuelType, m.fuel,
             QString::fromUtf16(m.power), QString::fromUtf16(m.mass), m.norm});

    const QString driver = u"INSERT INTO driver (code, code_org, fio, birth, prava, data, B, C, CE, D) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs;
    db.run(driver, {1, 1, u"Николаев Пётр Сергеевич"_qs, u"1978-03-14 00:00:00"_qs, u"14 07 123456"_qs,
                     u"2019-05-20 00:00:00"_qs, 1, 1, 1, 0});
    db.run(driver, {2, 1, u"Андреев Иван Михайлович"_qs, u"1983-11-02 00:00:00"_qs, u"14 11 654321"_qs,
                     u"2021-02-11 00:00:00"_qs, 1, 1, 1, 0});
    db.run(driver, {3, 1, u"Степанов Олег Викторович"_qs, u"1990-07-25 00:00:00"_qs, u"14 15 223344"_qs,
                     u"2022-09-01 00:00:00"_qs, 1, 1, 0, 0});
    db.run(driver, {4, 1, u"Васильев Николай Петрович"_qs, u"1975-01-30 00:00:00"_qs, u"14 05 778899"_qs,
                     u"2018-04-17 00:00:00"_qs, 1, 1, 0, 1});
    db.run(driver, {5, 1, u"Иванов Семён Ильич"_qs, u"1969-12-08 00:00:00"_qs, u"14 03 102030"_qs,
                     u"2017-10-05 00:00:00"_qs, 1, 0, 0, 0});
    db.run(driver, {6, 2, u"Гаврилов Семён Егорович"_qs, u"1986-06-19 00:00:00"_qs, u"14 12 445566"_qs,
                     u"2020-08-28 00:00:00"_qs, 1, 1, 0, 0});
    db.run(driver, {7, 2, u"Петров Аркадий Львович"_qs, u"1980-09-09 00:00:00"_qs, u"14 09 556677"_qs,
                     u"2019-12-12 00:00:00"_qs, 1, 1, 1, 0});
    db.run(driver, {8, 3, u"Егоров Алексей Николаевич"_qs, u"1992-04-04 00:00:00"_qs, u"14 16 990011"_qs,
                     u"2023-03-03 00:00:00"_qs, 1, 1, 0, 0});

    const QString driverMore = u"INSERT INTO driver (code, code_org, fio, birth, prava, data, B, C, C1, CE, C1E, Tm) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs;
    db.run(driverMore, {9, 1, u"Кузьмин Виктор Павлович"_qs, u"1984-02-21 00:00:00"_qs, u"14 10 314159"_qs,
                         u"2020-06-15 00:00:00"_qs, 1, 1, 0, 0, 0, 1});
    db.run(driverMore, {10, 2, u"Семёнов Илья Романович"_qs, u"1988-10-13 00:00:00"_qs, u"14 13 271828"_qs,
                          u"2021-11-30 00:00:00"_qs, 1, 1, 1, 1, 1, 0});

    const QString matlico = u"INSERT INTO matlico (code, code_org, name) VALUES (?, ?, ?)"_qs;
    db.run(matlico, {1, 1, u"Лукин Дмитрий Андреевич"_qs});
    db.run(matlico, {2, 2, u"Попова Елена Викторовна"_qs});
    db.run(matlico, {3, 3, u"Захаров Михаил Иванович"_qs});
    db.run(matlico, {4, 1, u"Орлова Марина Сергеевна"_qs});

    const QString route = u"INSERT INTO marshrut (code, code_org, code_cityA, StreetA, code_cityB, StreetB, km) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)"_qs;
    db.run(route, {1, 1, 1, u"Гараж"_qs, 1, u"Котельная №1"_qs, 4.5});
    db.run(route, {2, 1, 1, u"Склад угля"_qs, 1, u"Котельная №1"_qs, 3.2});
    db.run(route, {3, 1, 1, u"Склад угля"_qs, 2, u"Котельная №2"_qs, 27.0});
    db.run(route, {4, 1, 1, u"Гараж"_qs, 2, u"Котельная №2"_qs, 28.5});
    db.run(route, {5, 2, 3, u"Гараж"_qs, 3, u"Котельная «Степная»"_qs, 6.0});
    db.run(route, {6, 2, 3, u"Нефтебаза"_qs, 3, u"Котельная «Степная»"_qs, 14.0});
    db.run(route, {7, 3, 4, u"Гараж"_qs, 4, u"Котельная «Заречье»"_qs, 3.5});

    const std::vector<Vehicle> vehicles = {
        {1, 1, 1, 1, 2012, 1, 1, u"00001241", u"А123ВС 14", 420000, false, 70, 184230, {{1, 2, 0, 0}, {4, 1, 0, 0}},
         3, u"Объезд котельных, аварийная служба", true},
        {2, 1, 1, 4, 2018, 1, 2, u"00001302", u"В456ЕК 14", 3150000, false, 350, 96410, {{2, 8, 1, 10}}, 4,
         u"Подвоз угля со склада на котельную №1", true},
        {3, 1, 2, 3, 2015, 1, 3, u"00001277", u"Е789КМ 14", 1180000, false, 105, 121905, {{3, 1, 1, 4.5}}, 2,
         u"Подвоз угля на котельную №2", true},
        {4, 1, 1, 7, 2016, 1, 4, u"00001288", u"К321МН 14", 2350000, false, 105, 210644, {}, 57,
         u"Доставка смены на котельную №2", true},
        {5, 1, 2, 8, 2010, 1, 5, u"00001190", u"14 ТС 2345", 870000, true, 130, 15320, {{1, 1, 4, 2}}, 1,
         u"Вывоз золы, уборка территории", true},
        {6, 1, 1, 9, 2018, 1, 0, u"00001303", u"АН 1122 14", 510000, false, 0, 0, {}, 0, u"", false},
        {7, 2, 3, 2, 2019, 2, 6, u"00002015", u"М555ОР 14", 690000, false, 42, 58200, {{5, 2, 0, 0}}, 4,
         u"Служебные поездки", true},
        {8, 2, 3, 5, 2014, 2, 7, u"00002009", u"Р777СТ 14", 2870000, true, 300, 143377, {{6, 2, 3, 8}}, 2,
         u"Подвоз дизельного топлива на котельную «Степная»", true},
        {9, 3, 4, 6, 2017, 3, 8, u"00003011", u"Т888УХ 14", 980000, false, 64, 167012, {{7, 3, 6, 0.8}}, 5,
         u"Доставка материалов на котельную «Заречье»", true},
        // Kept in the register, not yet out on waybills: a van, an excavator
        // and a loader.
        {10, 2, 3, 10, 2021, 2, 10, u"00002024", u"Н246КР 14", 1650000, false, 0, 0, {}, 0, u"", false},
        {11, 1, 2, 11, 2013, 4, 9, u"00001256", u"14 ТХ 5678", 2400000, true, 0, 0, {}, 0, u"", false},
        {12, 1, 1, 12, 2019, 4, 9, u"00001311", u"14 ТХ 9012", 3900000, true, 0, 0, {}, 0, u"", false},
    };
    std::map<int, double> routeKm = {{1, 4.5}, {2, 3.2}, {3, 27.0}, {4, 28.5}, {5, 6.0}, {6, 14.0}, {7, 3.5}};

    const QDate insuredTo = thisMonth.addMonths(4).addDays(-1);
    for (const Vehicle& v : vehicles) {
        const Model& m = modelOf(v.model);
        db.run(u"INSERT INTO transport (code, code_org, code_city, code_vid_ts, code_model, code_type_ts, "
            "code_vid_deyat, god, inv_num, gos_num, code_fuel_type, code_fuel, mosh, massa, norma, rab, "
            "ser_pts, data_pts, stoim, code_matlico) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs,
            {v.code, v.org, v.city, m.kind, m.code, m.type, m.activity, v.year, QString::fromUtf16(v.invNum),
             QString::fromUtf16(v.gosNum), m.fuelType, m.fuel, QString::fromUtf16(m.power),
             QString::fromUtf16(m.mass), m.norm, v.technical ? 1 : 0,
             u"14 ОК %1"_qs.arg(700000 + v.code * 137), QDateTime(QDate(v.year, 6, 1), QTime(0, 0)), v.cost,
             v.matlico});
        // The registration certificate of every vehicle; the insurance of
        // every self-propelled one, valid to the end of the third month after
        // this one; the note on the technical vehicles.
        db.run(u"UPDATE transport SET sor = ?, data_sor = ?, polis = ?, data_polis = ?, prim = ? WHERE code = ?"_qs,
            {u"14 ХА %1"_qs.arg(310000 + v.code * 211), QDateTime(QDate(v.year, 6, 10), QTime(0, 0)),
             m.kind == 8 ? u"Отсутствует"_qs : u"ХХХ %1"_qs.arg(4100000 + v.code * 97, 10, 10, QChar(u'0')),
             m.kind == 8 ? QVariant() : QVariant(midnight(insuredTo)),
             v.technical ? u"Технологический транспорт котельных"_qs : u"Отсутствует"_qs, v.code});
    }
    // Cost changes of the past year, months back from this one: the УАЗ
    // marked down; the КамАЗ's body heater, then its wear, then its engine
    // overhaul.
    const auto monthsBack = [&](int months, int day) { return midnight(thisMonth.addMonths(-months).addDays(day - 1)); };
    const QString worth = u"INSERT INTO tworth (code_ts, code_type, data, value, txt) VALUES (?, ?, ?, ?, ?)"_qs;
    db.run(worth, {2, 3, monthsBack(8, 15), 185000.0, u"Установка подогревателя кузова"_qs});
    db.run(worth, {1, 1, monthsBack(11, 20), 60000.0, u"Уценка по акту осмотра"_qs});
    db.run(worth, {2, 1, monthsBack(3, 1), 240000.0, u"Износ по акту инвентаризации"_qs});
    db.run(worth, {2, 2, monthsBack(2, 12), 95000.0, u"Капитальный ремонт двигателя"_qs});

    // The transport department's specialist who checks the norm print.
    db.run(u"UPDATE tispolnitel SET proveril = ? WHERE id = 1"_qs, {u"Корнилов А.В."_qs});

    // Norms of every norm season the waybills' days fall in, the one holding
    // today among them: base norm, the transport-work surcharge (10 %) and
    // the age surcharge (5 % from five years, 10 % from eight, counted from
    // the season's year, which is its code), then by month as "Разбить"
    // splits them.
    std::set<int> seasons;
    for (QDate day = from; day <= today; day = day.addDays(1))
        seasons.insert(normSeasonHolding(db, day));
    std::map<std::pair<int, int>, std::array<double, 13>> monthNorms; // by season and vehicle
    for (const int season : seasons)
        for (const Vehicle& v : vehicles) {
            const Model& m = modelOf(v.model);
            if (!v.works)
                continue;
            const int age = season - v.year;
            const double rab = v.technical ? m.norm * 10 / 100 : 0;
            const double srok = age >= 8 ? m.norm * 10 / 100 : age >= 5 ? m.norm * 5 / 100 : 0;
            const double value = round3(m.norm + rab + srok);
            std::array<double, 13>& months = monthNorms[{season, v.code}];
            for (int mes = 1; mes <= 12; ++mes)
                months[mes] = transport::monthNorm(value, mes);
            db.run(u"INSERT INTO tgsm_plan (code_org, season, code_ts, code_fuel_type, code_fuel, inv_num, gos_num, "
                "norma, rab, god_vip, srok, massa, value, mes1, mes2, mes3, mes4, mes5, mes6, mes7, mes8, mes9, "
                "mes10, mes11, mes12) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs,
                {v.org, season, v.code, m.fuelType, m.fuel, QString::fromUtf16(v.invNum), QString::fromUtf16(v.gosNum),
                 m.norm, rab, v.year, srok, QString::fromUtf16(m.mass), value, months[1], months[2], months[3],
                 months[4], months[5], months[6], months[7], months[8], months[9], months[10], months[11], months[12]});
        }

    // Waybills on each vehicle's days out (daysOut), each with the month's
    // norm of the season holding its day; the tank is filled when what would
    // be left falls under a quarter. The two-fuel light truck burns gas for
    // three quarters of its run.
    const QString waybill =
        u"INSERT INTO troute (code_org, code_ts, data, code_vid_ts, code_type_ts, code_vid_deyat, gos_num, inv_num, "
        "code_driver, prava, code_fuel_type, code_fuel, vidano, ost_do, ost_posle, code_fuel_type2, code_fuel2, "
        "vidano2, ost_do2, ost_posle2, norma, spid_do, spid_posle, spid, km, viezdGraf, vozrGraf, viezdFakt, "
        "vozrFakt, pricep, pricepGosNum, pricepNum, Lin, Marsh1, Reys, zadanie, watermark, punkt) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT prava FROM driver WHERE code = ?), ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs;
    const QString task =
        u"INSERT INTO troute_task (route, n, code_marshrut, gr, km, ez, tn) VALUES (?, ?, ?, ?, ?, ?, ?)"_qs;
    for (const Vehicle& v : vehicles) {
        if (!v.works)
            continue;
        const Model& m = modelOf(v.model);
        const bool twoFuels = v.code == 9;
        const double tank2 = 50;
        double left = round1(v.tank * 0.35), left2 = 15, odometer = v.odometer;
        for (const QDate day : daysOut(v.code, from, today)) {
            const double norm = monthNorms.at({normSeasonHolding(db, day), v.code})[day.month()];
            double km = 0;
            for (const Task& t : v.tasks)
                km += routeKm[t.route] * t.trips;
            km = round1(km);
            const double distance = round1(km + v.extraKm + day.day() % 3);
            const double burnt = round1(distance * norm / 100);
            const double burnt1 = twoFuels ? round1(burnt * 0.25) : burnt;
            const double burnt2 = twoFuels ? round1(burnt - burnt1) : 0;
            const double issued = left - burnt1 < v.tank / 4 ? std::round(v.tank - left) : 0;
            const double issued2 = twoFuels && left2 - burnt2 < tank2 / 4 ? std::round(tank2 - left2) : 0;
            const double after = round1(left + issued - burnt1);
            const double after2 = twoFuels ? round1(left2 + issued2 - burnt2) : 0;
            const bool bus = m.kind == 6;
            const bool trailer = v.code == 3; // the truck tows the branch's trailer
            Statement st = db.prepare(waybill);
            st.bindAll({v.org, v.code, midnight(day), m.kind, m.type, m.activity,
                        QString::fromUtf16(v.gosNum), QString::fromUtf16(v.invNum), v.driver, v.driver, m.fuelType,
                        m.fuel, issued, left, after, twoFuels ? 3 : 0, twoFuels ? 6 : 0, issued2,
                        twoFuels ? left2 : 0.0, after2, norm, odometer, round1(odometer + distance), distance, km,
                        at(day, 8, 0), at(day, 17, 0), at(day, 8, 5), at(day, 17, 20),
                        trailer ? QVariant(6) : QVariant(),
                        trailer ? QVariant(u"АН 1122 14"_qs) : QVariant(),
                        trailer ? QVariant(u"00001303"_qs) : QVariant(), bus ? 8.0 : 0.0, bus ? distance : 0.0,
                        bus ? 2.0 : 0.0, QString::fromUtf16(v.job), m.kind == 4 ? 1 : 0, v.org});
            st.run();
            const qint64 code = db.lastInsertId();
            int n = 1;
            for (const Task& t : v.tasks)
                db.run(task, {code, n++, t.route, t.cargo, routeKm[t.route], t.trips, t.tonsPerTrip * t.trips});
            left = after;
            left2 = after2;
            odometer = round1(odometer + distance);
        }
    }
}

} // namespace vesk::server
