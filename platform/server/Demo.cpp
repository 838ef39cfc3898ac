// The demonstration data set: a few branches with settlements, objects and
// fuels, and one operator of each role at the head office and at a branch.

#include "format/Clock.h"
#include "server/Catalogue.h"

#include "server/Sqlite.h"

namespace vesk::server {

void loadFuelDemo(Database& db);      // fuel/FuelDemo.cpp
void loadTransportDemo(Database& db); // transport/TransportDemo.cpp

void loadDemoData(Database& db, const QString& password)
{
    const QString region = u"INSERT INTO region (code, name) VALUES (?, ?)"_qs;
    db.run(region, {1, u"Северный район"_qs});
    db.run(region, {2, u"Южный район"_qs});

    const QString org = u"INSERT INTO org (code, name, full_name, data_in, data_out) VALUES (?, ?, ?, ?, ?)"_qs;
    // The head office may be there already, as vesk-db create makes it.
    db.run(u"INSERT INTO org (code, name, full_name) VALUES (0, ?1, ?2) "
           "ON CONFLICT (code) DO UPDATE SET name = ?1, full_name = ?2"_qs,
           {u"Головное предприятие"_qs, u"Головное предприятие «Теплоэнерго»"_qs});
    // The branches' last loads: branch 1 yesterday morning, branch 2 the evening before.
    const QDate today = vesk::currentDate();
    db.run(org, {1, u"Северный филиал"_qs, u"Северный филиал «Теплоэнерго»"_qs,
                     QDateTime(today.addDays(-1), QTime(9, 15)), QDateTime(today.addDays(-1), QTime(8, 40))});
    db.run(org, {2, u"Южный филиал"_qs, u"Южный филиал «Теплоэнерго»"_qs,
                     QDateTime(today.addDays(-2), QTime(17, 2)), QDateTime(today.addDays(-2), QTime(16, 30))});
    db.run(org, {3, u"Речной филиал"_qs, u"Речной филиал «Теплоэнерго»"_qs, {}, {}});

    const QString city = u"INSERT INTO city (code, name, org, region) VALUES (?, ?, ?, ?)"_qs;
    db.run(city, {1, u"Верхний"_qs, 1, 1});
    db.run(city, {2, u"Озёрный"_qs, 1, 1});
    db.run(city, {3, u"Степной"_qs, 2, 2});
    db.run(city, {4, u"Заречье"_qs, 3, 2});

    const QString fuel = u"INSERT INTO fuel (code, name, fuel_type) VALUES (?, ?, ?)"_qs;
    db.run(fuel, {1, u"Кангаласский уголь"_qs, 1});
    db.run(fuel, {2, u"Нерюнгринский уголь"_qs, 1});
    db.run(fuel, {3, u"Дизельное топливо"_qs, 2});
    db.run(fuel, {4, u"Природный газ"_qs, 3});
    db.run(fuel, {5, u"Дрова"_qs, 4});

    const QString storage = u"INSERT INTO storage (code, name, org, city, type, zone) VALUES (?, ?, ?, ?, ?, ?)"_qs;
    db.run(storage, {1, u"Котельная №1"_qs, 1, 1, 1, 20.0});
    db.run(storage, {2, u"Котельная №2"_qs, 1, 2, 1, 10.0});
    db.run(storage, {3, u"Газовая котельная"_qs, 1, 1, 1, 0.0});
    db.run(storage, {4, u"Склад угля"_qs, 1, 1, 2, 0.0});
    db.run(storage, {5, u"Котельная «Степная»"_qs, 2, 3, 1, 15.0});
    db.run(storage, {6, u"Котельная «Заречье»"_qs, 3, 4, 1, 5.0});

    // One password for all, but each hash has a salt of its own: equal
    // hashes would show that two operators share a password.
    const QString user = u"INSERT INTO users (kod, name, org, role, pass_hash) VALUES (?, ?, ?, ?, ?)"_qs;
    db.run(user, {1, u"Администратор А.А."_qs, 0, 1, hashPassword(password)});
    db.run(user, {2, u"Топливникова Т.Т."_qs, 0, 0, hashPassword(password)});
    db.run(user, {3, u"Транспортов В.В."_qs, 0, 2, hashPassword(password)});
    db.run(user, {4, u"Смотрова С.С."_qs, 0, 3, hashPassword(password)});
    db.run(user, {5, u"Обзоров О.О."_qs, 0, 4, hashPassword(password)});
    db.run(user, {6, u"Северова Н.Н."_qs, 1, 0, hashPassword(password)});
    db.run(user, {7, u"Северов П.П."_qs, 1, 2, hashPassword(password)});

    db.run(u"UPDATE version SET phone_fuel = ?, phone_ts = ?, phone = ? WHERE id = 1"_qs,
           {u"8 (4112) 40-10-01"_qs, u"8 (4112) 40-10-02"_qs, u"8 (4112) 40-10-00"_qs});
    db.run(u"UPDATE ispolnitel SET dir = ?, inj = ?, buh = ?, eko = ?, isp = ?, tel = ?, email = ? WHERE id = 1"_qs,
           {u"Иванов И.И."_qs, u"Петров П.П."_qs, u"Сидорова С.С."_qs, u"Кузнецова К.К."_qs,
            u"Фёдорова Ф.Ф."_qs, u"40-10-05"_qs, u"fuel@example.org"_qs});

    loadFuelDemo(db);
    loadTransportDemo(db);
}

} // namespace vesk::server
