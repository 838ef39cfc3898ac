// The waybill record on a catalogue of 200 vehicles and 50 000 waybills
// (with their 700 000 task rows): the read of one vehicle's waybills of a
// month (usp_tRoute, the whole record with its tasks turned into columns)
// and the full write of one waybill (usp_up_tRoute with its 125
// parameters), through the data layer as the card does, each against the
// plain read and write of the same row straight on the catalogue file (the
// floor: one SELECT of the row and its tasks; one UPDATE of every column
// of the row and its 14 task rows in one transaction). Samples are taken in turns.
//
//   bench_waybill [samples]
//
// The card's own opening (layout and its 38 lookups) is not timed here.

#include "ServerSignIn.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "server/Catalogue.h"
#include "server/EmbeddedServer.h"
#include "server/Sqlite.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace vesk;

namespace {

constexpr int kVehicles = 200, kWaybills = 50000;

void fill(const QString& folder, const QString& file)
{
    server::createCatalogue(folder, QStringLiteral("Bench"));
    server::loadDemo(folder, QStringLiteral("Bench"), QStringLiteral("demo"));
    server::Database db(file, false);
    server::Transaction tx(db, true);
    for (int v = 1; v <= kVehicles; ++v)
        db.run(QStringLiteral("INSERT INTO transport (code, code_org, code_city, code_vid_ts, code_model, code_type_ts, "
                              "code_vid_deyat, god, gos_num, inv_num, code_fuel_type, code_fuel, norma) SELECT ?, "
                              "code_org, code_city, code_vid_ts, code_model, code_type_ts, code_vid_deyat, god, ?, ?, "
                              "code_fuel_type, code_fuel, norma FROM transport WHERE code = 2"),
               {1000 + v, QStringLiteral("Б%1 14").arg(v), QStringLiteral("%1").arg(v, 8, 10, QLatin1Char('0'))});
    const QDate first(2020, 1, 1);
    for (int w = 0; w < kWaybills; ++w) {
        const int vehicle = 1001 + w % kVehicles;
        const QDate day = first.addDays(w / kVehicles);
        db.run(QStringLiteral("INSERT INTO troute (code_org, code_ts, data, code_vid_ts, code_fuel_type, code_fuel, "
                              "code_driver, vidano, ost_do, ost_posle, spid_do, spid_posle, spid, km, viezdGraf, vozrGraf, "
                              "viezdFakt, vozrFakt, zadanie) VALUES (1, ?1, ?2, 4, 2, 4, 1, 30, 12.5, 20, 1000, 1120, 120, "
                              "118, ?3, ?4, ?3, ?4, 'Вывоз шлака')"),
               {vehicle, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(18, 0))});
        const qint64 route = db.lastInsertId();
        for (int n = 1; n <= 14; ++n)
            db.run(QStringLiteral("INSERT INTO troute_task (route, n, code_marshrut, gr, km, ez, tn) VALUES (?, ?, ?, 1, "
                                  "4.5, 2, 1.5)"),
                   {route, n, n <= 2 ? n : 0});
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    QTemporaryDir dir;
    const QString file = server::catalogueFile(dir.path(), QStringLiteral("Bench"));
    QElapsedTimer t;
    t.start();
    fill(dir.path(), file);
    const double fillSeconds = t.elapsed() / 1000.0;
    Connection conn;
    conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;"
                                            "Initial Catalog=Bench;Data Source=")
                             + dir.path());
    if (!testing::signInOnServer(conn, 3))
        return 2;
    const int vehicle = 1001 + kVehicles / 2;
    server::Database plain(file, false);
    qint64 code = 0;
    QDate day;
    {
        server::Statement last = plain.prepare(QStringLiteral("SELECT MAX(code), MAX(data) FROM troute WHERE code_ts = ?"));
        last.bind(1, vehicle);
        last.step();
        code = last.integer(0);
        day = last.value(1).toDateTime().date();
    }

    StoredProc list(QStringLiteral("spTRoute"), QStringLiteral("usp_tRoute;1"));
    list.setConnection(&conn);
    const auto readOurs = [&] {
        list.close();
        list.refreshParameters();
        list.paramByName(u"@code_ts") = vehicle;
        list.paramByName(u"@data_s") = day.addDays(-30).toString(u"dd.MM.yyyy");
        list.paramByName(u"@data_po") = QString(day.toString(u"dd.MM.yyyy") + u" 23:59:00");
        list.open();
    };
    const auto readFloor = [&] {
        server::Statement st = plain.prepare(QStringLiteral(
            "SELECT r.*, k.* FROM troute r LEFT JOIN troute_task k ON k.route = r.code WHERE r.code_ts = ? AND "
            "r.data >= ? AND r.data <= ?"));
        st.bindAll({vehicle, QDateTime(day.addDays(-30), QTime(0, 0)), QDateTime(day, QTime(0, 0))});
        while (st.step())
            ;
    };
    StoredProc write(QStringLiteral("spUp_tRoute"), QStringLiteral("usp_up_tRoute;1"));
    write.setConnection(&conn);
    int turn = 0;
    const auto writeOurs = [&] {
        write.refreshParameters();
        const auto set = [&](const QString& name, const QVariant& v) { write.paramByName(name) = v; };
        set(u"@code"_qs, code);
        set(u"@vid"_qs, u"u"_qs);
        set(u"@code_vid_ts"_qs, 4);
        set(u"@code_ts"_qs, vehicle);
        set(u"@code_fuel_type"_qs, 2);
        set(u"@code_fuel"_qs, 4);
        set(u"@code_fuel_type2"_qs, 0);
        set(u"@code_org"_qs, 1);
        set(u"@code_driver"_qs, 1);
        set(u"@data"_qs, day.toString(u"dd.MM.yyyy"));
        for (const char* name : {"@viezdGraf", "@viezdFakt"})
            set(QString::fromLatin1(name), QString(day.toString(u"dd.MM.yyyy") + u" 08:00"));
        for (const char* name : {"@vozrGraf", "@vozrFakt"})
            set(QString::fromLatin1(name), QString(day.toString(u"dd.MM.yyyy") + u" 18:00"));
        for (const char* name : {"@norma", "@vidano", "@ost_do", "@ost_posle", "@spid_do", "@spid_posle", "@spid", "@km"})
            set(QString::fromLatin1(name), QString(QString::number(++turn % 500) + u",5"));
        for (int n = 1; n <= 14; ++n) {
            set(QString(u"@code_marshrut"_qs + QString::number(n)), n <= 2 ? n : 0);
            set(QString(u"@gr"_qs + QString::number(n)), 1);
            set(QString(u"@km"_qs + QString::number(n)), u"4,5"_qs);
            set(QString(u"@ez"_qs + QString::number(n)), u"2"_qs);
            set(QString(u"@tn"_qs + QString::number(n)), u"1,5"_qs);
        }
        set(u"@txt"_qs, u"Вывоз шлака"_qs);
        set(u"@user"_qs, 3);
        set(u"@punkt"_qs, 0);
        write.execProc();
        if (write.returnValue() != code)
            std::printf("write refused\n");
    };
    const auto writeFloor = [&] {
        server::Transaction tx(plain, true);
        // Every column the procedure writes, with values already converted.
        const QDateTime at(day, QTime(8, 0)), back(day, QTime(18, 0));
        plain.run(QStringLiteral(
                      "UPDATE troute SET (code_org, code_ts, data, code_vid_ts, code_type_ts, code_vid_deyat, gos_num, "
                      "inv_num, code_driver, prava, code_fuel_type, code_fuel, code_fuel_type2, code_fuel2, viezdGraf, "
                      "vozrGraf, viezdFakt, vozrFakt, pricep, pricepGosNum, pricepNum, zadanie, watermark, user, punkt, "
                      "entered, norma, vidano, ost_do, ost_posle, vidano2, ost_do2, ost_posle2, special_work, dvig, "
                      "spid_do, spid_posle, spid, km, Lin, Zak1, Prost, PlanRez, NeplanRez, ProstPoZak, Rem, Drug, "
                      "Marsh1, Marsh2, Zak2, Noch, NolProb, Rab, Reys) = (1, ?1, ?2, 4, NULL, NULL, '', '', 1, '', 2, "
                      "4, 0, 0, ?3, ?4, ?3, ?4, NULL, NULL, NULL, 'Вывоз шлака', 0, 3, 0, ?5, ?6, ?6, ?6, ?6, 0, 0, 0, "
                      "0, 0, ?6, ?6, ?6, ?6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) WHERE code = ?7"),
                  {vehicle, QDateTime(day, QTime(0, 0)), at, back, QDateTime::currentDateTime(), ++turn % 500 + 0.5,
                   code});
        plain.run(QStringLiteral("DELETE FROM troute_task WHERE route = ?"), {code});
        for (int n = 1; n <= 14; ++n)
            plain.run(QStringLiteral("INSERT INTO troute_task (route, n, code_marshrut, gr, km, ez, tn) VALUES "
                                     "(?, ?, ?, 1, 4.5, 2, 1.5)"),
                      {code, n, n <= 2 ? n : 0});
        tx.commit();
    };

    bench::printEnvironment("waybill: the record's read and full write against the plain read and write of the row",
                            {"work:     " + QByteArray::number(kVehicles) + " more vehicles, "
                                 + QByteArray::number(kWaybills) + " waybills with 14 tasks each (filled in "
                                 + QByteArray::number(fillSeconds, 'f', 1) + " s); one vehicle's month"});
    readOurs();
    readFloor();
    writeOurs();
    writeFloor();
    bench::printHeader("procedure", "floor", rounds, "target (read <= 100 ms, write <= 2x)");
    bool met = bench::printLine("read (usp_tRoute)", bench::compareInTurns(rounds, {{}, readOurs}, {{}, readFloor}),
                                1e9, 100, 2); // no ratio: at most 100 ms
    std::printf("%-26s rows: %d\n", "", list.recordCount());
    met = bench::printLine("write (usp_up_tRoute)", bench::compareInTurns(rounds, {{}, writeOurs}, {{}, writeFloor}), 2.0,
                           0, 2)
          && met;
    return met ? 0 : 1;
}
