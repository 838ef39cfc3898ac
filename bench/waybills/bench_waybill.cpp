// The waybill record and its card on a catalogue of 200 vehicles (of every
// kind that carries waybills) and 50 000 waybills (with their 700 000 task
// rows). Samples are taken in turns.
//
// * the list of one vehicle's waybills of a month (usp_tRoute, the whole
//   record with its tasks turned into columns) through the data layer,
//   against a plain SELECT of the same columns straight on the catalogue
//   file (the waybills joined to the same names, their tasks as rows with
//   their routes' streets and cargo), prepared once and every value read;
// * the full write of one waybill (usp_up_tRoute with its 125 parameters)
//   through the data layer as the card's write does it, against one UPDATE
//   of every column of the row and its 14 task rows in one transaction;
// * the card "Путевой лист" opened by the page's edit command as the
//   operator opens it, for the latest waybill of a vehicle of each kind:
//   from the command to the card laid out, its 38 lookups filled, the
//   record read into its controls and the card painted (offscreen), an
//   absolute figure (a floor of a card's opening would be a card);
// * "Применить" on that card: from the click to the write's answer (the
//   card's checks and the full write; the card's closing and the requery
//   of the page's lists after it are not counted).
//
//   bench_waybill [samples]

#include "AppStart.h"
#include "OperatorContext.h"
#include "SQL1.h"
#include "ServerSignIn.h"
#include "SignIn.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "fmMain.h"
#include "forms/FormRegistry.h"
#include "server/Catalogue.h"
#include "server/EmbeddedServer.h"
#include "server/Sqlite.h"
#include "ui/Dialogs.h"
#include "ui/LookupList.h"
#include "waybills/fmTRoute.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace vesk;

namespace {

constexpr int kVehicles = 200, kWaybills = 50000;

// The kinds that carry waybills, each with the demo vehicle the bench's
// vehicles of that kind copy (model, type, activity, fuel, norm).
constexpr std::pair<int, int> kKinds[] = {{1, 1}, {2, 3}, {3, 2}, {4, 8}, {5, 10}, {6, 4}, {7, 5}, {9, 11}};
constexpr int kKindCount = int(std::size(kKinds));

int kindOf(int vehicle) { return kKinds[(vehicle - 1001) % kKindCount].first; }

const char* kindName(int kind)
{
    switch (kind) {
    case 1: return "car";
    case 2: return "truck";
    case 3: return "tipper";
    case 4: return "tanker";
    case 5: return "van";
    case 6: return "bus";
    case 7: return "tractor";
    case 9: return "special machine";
    default: return "?";
    }
}

// Vehicles 1001..1200 of branch 1, kinds in turn; each has a waybill a day
// for the 250 days up to today (so the page's month shows the latest), the
// first six tasks on routes, the rest unused.
void fill(const QString& folder, const QString& file)
{
    server::createCatalogue(folder, QStringLiteral("Bench"));
    server::loadDemo(folder, QStringLiteral("Bench"), QStringLiteral("demo"));
    server::Database db(file, false);
    server::Transaction tx(db, true);
    for (int v = 1001; v < 1001 + kVehicles; ++v)
        db.run(QStringLiteral("INSERT INTO transport (code, code_org, code_city, code_vid_ts, code_model, code_type_ts, "
                              "code_vid_deyat, god, gos_num, inv_num, code_fuel_type, code_fuel, norma) SELECT ?, 1, 1, "
                              "code_vid_ts, code_model, code_type_ts, code_vid_deyat, god, ?, ?, code_fuel_type, "
                              "code_fuel, norma FROM transport WHERE code = ?"),
               {v, QStringLiteral("Б%1 14").arg(v), QStringLiteral("%1").arg(v, 8, 10, QLatin1Char('0')),
                kKinds[(v - 1001) % kKindCount].second});
    const QDate first = QDate::currentDate().addDays(1 - kWaybills / kVehicles);
    for (int w = 0; w < kWaybills; ++w) {
        const int vehicle = 1001 + w % kVehicles;
        const QDate day = first.addDays(w / kVehicles);
        db.run(QStringLiteral("INSERT INTO troute (code_org, code_ts, data, code_vid_ts, code_type_ts, code_vid_deyat, "
                              "gos_num, inv_num, code_fuel_type, code_fuel, code_driver, prava, norma, vidano, ost_do, "
                              "ost_posle, spid_do, spid_posle, spid, km, viezdGraf, vozrGraf, viezdFakt, vozrFakt, "
                              "zadanie) SELECT 1, code, ?2, code_vid_ts, code_type_ts, code_vid_deyat, gos_num, inv_num, "
                              "code_fuel_type, code_fuel, 1, '14 07 123456', 20, 30, 12.5, 20, 1000, 1120, 120, 118, ?3, "
                              "?4, ?3, ?4, 'Вывоз шлака' FROM transport WHERE code = ?1"),
               {vehicle, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(18, 0))});
        const qint64 route = db.lastInsertId();
        for (int n = 1; n <= 14; ++n)
            db.run(QStringLiteral("INSERT INTO troute_task (route, n, code_marshrut, gr, km, ez, tn) VALUES (?, ?, ?, 1, "
                                  "?, 2, 1.5)"),
                   {route, n, n <= 6 ? (n - 1) % 4 + 1 : 0, n <= 6 ? 4.5 : 0.0});
    }
    tx.commit();
}

// The columns the write stores, in the order of the floor's UPDATE.
const QString kColumns = QStringLiteral(
    "code_org, code_ts, data, code_vid_ts, code_type_ts, code_vid_deyat, gos_num, inv_num, code_driver, prava, "
    "code_fuel_type, code_fuel, code_fuel_type2, code_fuel2, viezdGraf, vozrGraf, viezdFakt, vozrFakt, pricep, "
    "pricepGosNum, pricepNum, zadanie, watermark, user, punkt, entered, norma, vidano, ost_do, ost_posle, vidano2, "
    "ost_do2, ost_posle2, special_work, dvig, spid_do, spid_posle, spid, km, Lin, Zak1, Prost, PlanRez, NeplanRez, "
    "ProstPoZak, Rem, Drug, Marsh1, Marsh2, Zak2, Noch, NolProb, Rab, Reys");
constexpr int kColumnCount = 54, kVidano = 27; // vidano's place in kColumns

// The write's floor on one waybill: its row and tasks as stored, read once,
// and the plain UPDATE of every column (the issued fuel changed each time,
// as the write changes it) with the 14 task rows written anew, in one
// transaction.
struct Floor {
    server::Database& db;
    qint64 code = 0;
    QVariantList row;
    std::vector<QVariantList> tasks;
    int turn = 0;

    Floor(server::Database& plain, qint64 waybill) : db(plain), code(waybill)
    {
        server::Statement st = db.prepare(QStringLiteral("SELECT %1 FROM troute WHERE code = ?").arg(kColumns));
        st.bind(1, code);
        st.step();
        for (int c = 0; c < kColumnCount; ++c)
            row << st.value(c);
        server::Statement t = db.prepare(
            QStringLiteral("SELECT n, code_marshrut, gr, km, ez, tn FROM troute_task WHERE route = ? ORDER BY n"));
        t.bind(1, code);
        while (t.step())
            tasks.push_back({t.value(0), t.value(1), t.value(2), t.value(3), t.value(4), t.value(5)});
    }

    void write()
    {
        server::Transaction tx(db, true);
        QString marks;
        for (int i = 1; i <= kColumnCount; ++i)
            marks += (i > 1 ? QStringLiteral(", ?") : QStringLiteral("?")) + QString::number(i);
        server::Statement st = db.prepare(
            QStringLiteral("UPDATE troute SET (%1) = (%2) WHERE code = ?%3").arg(kColumns, marks).arg(kColumnCount + 1));
        for (int c = 0; c < kColumnCount; ++c)
            st.bind(c + 1, c == kVidano ? QVariant(++turn % 500 + 0.5) : row[c]);
        st.bind(kColumnCount + 1, code);
        st.run();
        db.run(QStringLiteral("DELETE FROM troute_task WHERE route = ?"), {code});
        for (const QVariantList& t : tasks)
            db.run(QStringLiteral("INSERT INTO troute_task (route, n, code_marshrut, gr, km, ez, tn) VALUES "
                                  "(?, ?, ?, ?, ?, ?, ?)"),
                   {code, t[0], t[1], t[2], t[3], t[4], t[5]});
        tx.commit();
    }
};

// The program as the operator meets it: the catalogue's connection, an
// administrator of branch 1 signed in, every form created and the main
// window shown on the branch; the dialog seam answers the card's show.
struct Program {
    std::unique_ptr<ui::ScriptedDialogs> seam = std::make_unique<ui::ScriptedDialogs>();

    explicit Program(const QString& connectionString)
    {
        SQL = new TSQL;
        SQL->conn.setConnectionString(connectionString);
        OperatorContext = TOperatorContext{};
        OperatorContext.LoginOk = 1;
        OperatorContext.RoleCode = rlAdmin;
        OperatorContext.UserCode = 1;
        OperatorContext.BuildDate = kBuildDate;
        if (!testing::signInOnServer(1))
            std::printf("sign-in refused\n");
        createForms();
        fmMain->resize(1400, 900);
        fmMain->show();
        fmMain->waitForBackgroundLoad();
        fmMain->Org->setKeyValue(1);
        fmMain->OrgClick();
    }
    ~Program()
    {
        destroyForms();
        seam.reset();
        delete SQL;
        SQL = nullptr;
    }

    // The page on the vehicle and its waybill list on the waybill.
    static bool goTo(int vehicle, qint64 waybill)
    {
        StoredProc& v = SQL->spTConsumption;
        for (int r = 0; r < v.recordCount(); ++r)
            if (v.value(r, v.fieldIndex(u"code")).toInt() == vehicle)
                v.setCurrentRow(r);
        StoredProc& w = SQL->spTRoute;
        for (int r = 0; r < w.recordCount(); ++r)
            if (w.value(r, w.fieldIndex(u"code")).toLongLong() == waybill) {
                w.setCurrentRow(r);
                return v.fieldByName(u"code").asInteger() == vehicle;
            }
        return false;
    }
};

double since(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// What the operator's event loop does between two commands (the bench runs
// none): the posted paints, layouts and deletions are handled, so they
// neither pile up nor fall into the next sample.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    QTemporaryDir dir;
    const QString file = server::catalogueFile(dir.path(), QStringLiteral("Bench"));
    QElapsedTimer t;
    t.start();
    fill(dir.path(), file);
    const double fillSeconds = t.elapsed() / 1000.0;
    const QString connectionString = QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;"
                                                    "User ID=sa;Initial Catalog=Bench;Data Source=")
                                     + dir.path();
    Connection conn;
    conn.setConnectionString(connectionString);
    if (!testing::signInOnServer(conn, 1))
        return 2;
    server::Database plain(file, false);
    const auto latest = [&](int vehicle) {
        server::Statement last = plain.prepare(QStringLiteral("SELECT MAX(code), MAX(data) FROM troute WHERE code_ts = ?"));
        last.bind(1, vehicle);
        last.step();
        return std::pair(last.integer(0), last.value(1).toDateTime().date());
    };
    const int vehicle = 1001 + kVehicles / 2;
    const auto [code, day] = latest(vehicle);
    Floor floor(plain, code);

    // The page's vehicle list stays open while the waybill list is read, as
    // in the program, so the connection (and what its server keeps
    // prepared) stays open between the reads.
    StoredProc vehicles(QStringLiteral("spTConsumption"), QStringLiteral("usp_tConsumption;1"));
    vehicles.setConnection(&conn);
    vehicles.refreshParameters();
    vehicles.paramByName(u"@org") = 1;
    vehicles.paramByName(u"@data_s") = day.addDays(-30).toString(u"dd.MM.yyyy");
    vehicles.paramByName(u"@data_po") = QString(day.toString(u"dd.MM.yyyy") + u" 23:59:00");
    vehicles.open();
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
    // The list's columns, the tasks as rows; every value read into a plain table.
    std::vector<QVariant> plainValues;
    const auto readFloor = [&] {
        server::Statement st = plain.prepare(QStringLiteral(
            "SELECT r.code, r.data, r.code_vid_ts, r.code_ts, r.code_type_ts, r.code_vid_deyat, r.code_fuel_type, "
            "r.code_fuel, r.code_fuel_type2, r.code_fuel2, m.name, r.gos_num, r.inv_num, o.full_name, rg.name, "
            "f.name, f2.name, vd.name, r.code_driver, d.fio, r.prava, r.norma, r.vidano, r.ost_do, r.ost_posle, "
            "r.vidano2, r.ost_do2, r.ost_posle2, r.spid_do, r.spid_posle, r.spid, r.km, r.viezdGraf, r.vozrGraf, "
            "r.viezdFakt, r.vozrFakt, r.special_work, r.dvig, r.pricep, pm.name, r.pricepGosNum, r.pricepNum, "
            "r.Lin, r.Zak1, r.Prost, r.PlanRez, r.NeplanRez, r.ProstPoZak, r.Rem, r.Drug, r.Marsh1, r.Marsh2, "
            "r.Zak2, r.Noch, r.NolProb, r.Rab, r.Reys, r.zadanie, r.watermark, "
            "k.n, k.code_marshrut, k.gr, k.km, k.ez, k.tn, g.name, mr.StreetA, mr.StreetB "
            "FROM troute r JOIN transport t ON t.code = r.code_ts JOIN tmodel m ON m.code = t.code_model "
            "JOIN org o ON o.code = r.code_org JOIN city c ON c.code = t.code_city "
            "LEFT JOIN region rg ON rg.code = c.region LEFT JOIN tfuel f ON f.code = r.code_fuel "
            "LEFT JOIN tfuel f2 ON f2.code = r.code_fuel2 LEFT JOIN vid_deyat vd ON vd.code = r.code_vid_deyat "
            "LEFT JOIN driver d ON d.code = r.code_driver LEFT JOIN transport pt ON pt.code = r.pricep "
            "LEFT JOIN tmodel pm ON pm.code = pt.code_model LEFT JOIN troute_task k ON k.route = r.code "
            "LEFT JOIN marshrut mr ON mr.code = k.code_marshrut LEFT JOIN tgruz g ON g.code = k.gr "
            "WHERE r.code_ts = ? AND r.data >= ? AND r.data < ? ORDER BY r.data, m.name, r.code, k.n"));
        st.bindAll({vehicle, QDateTime(day.addDays(-30), QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))});
        plainValues.clear();
        const int columns = st.columnCount();
        while (st.step())
            for (int c = 0; c < columns; ++c)
                plainValues.push_back(st.value(c));
    };
    // The write as the card makes it: every parameter by name, the numbers
    // as the card's texts; the vehicle's own kind, type and fuel.
    StoredProc write(QStringLiteral("spUp_tRoute"), QStringLiteral("usp_up_tRoute;1"));
    write.setConnection(&conn);
    int turn = 0;
    const QVariantList& row = floor.row;
    const auto writeOurs = [&] {
        write.refreshParameters();
        const auto set = [&](const QString& name, const QVariant& v) { write.paramByName(name) = v; };
        set(u"@code"_qs, code);
        set(u"@vid"_qs, u"u"_qs);
        set(u"@code_ts"_qs, vehicle);
        set(u"@code_vid_ts"_qs, row[3]);
        set(u"@code_type_ts"_qs, row[4]);
        set(u"@code_vid_deyat"_qs, row[5]);
        set(u"@gos_num"_qs, row[6]);
        set(u"@inv_num"_qs, row[7]);
        set(u"@code_driver"_qs, row[8]);
        set(u"@prava"_qs, row[9]);
        set(u"@code_fuel_type"_qs, row[10]);
        set(u"@code_fuel"_qs, row[11]);
        set(u"@code_fuel_type2"_qs, 0);
        set(u"@code_fuel2"_qs, 0);
        set(u"@code_org"_qs, 1);
        set(u"@data"_qs, day.toString(u"dd.MM.yyyy"));
        for (const char* name : {"@viezdGraf", "@viezdFakt"})
            set(QString::fromLatin1(name), QString(day.toString(u"dd.MM.yyyy") + u" 08:00"));
        for (const char* name : {"@vozrGraf", "@vozrFakt"})
            set(QString::fromLatin1(name), QString(day.toString(u"dd.MM.yyyy") + u" 18:00"));
        for (const char* name : {"@norma", "@vidano", "@ost_do", "@ost_posle", "@spid_do", "@spid_posle", "@spid", "@km"})
            set(QString::fromLatin1(name), QString(QString::number(++turn % 500) + u",5"));
        for (const char* name : {"@vidano2", "@ost_do2", "@ost_posle2", "@special_work", "@dvig"})
            set(QString::fromLatin1(name), u"0"_qs);
        for (int n = 1; n <= 14; ++n) {
            set(QString(u"@code_marshrut"_qs + QString::number(n)), n <= 6 ? (n - 1) % 4 + 1 : 0);
            set(QString(u"@gr"_qs + QString::number(n)), 1);
            set(QString(u"@km"_qs + QString::number(n)), n <= 6 ? u"4,5"_qs : u"0"_qs);
            set(QString(u"@ez"_qs + QString::number(n)), u"2"_qs);
            set(QString(u"@tn"_qs + QString::number(n)), u"1,5"_qs);
        }
        for (const char* name : {"@Lin", "@Zak1", "@Prost", "@PlanRez", "@NeplanRez", "@ProstPoZak", "@Rem", "@Drug",
                                 "@Marsh1", "@Marsh2", "@Zak2", "@Noch", "@NolProb", "@Rab", "@Reys"})
            set(QString::fromLatin1(name), u"0"_qs);
        set(u"@txt"_qs, u"Вывоз шлака"_qs);
        set(u"@watermark"_qs, 0);
        set(u"@user"_qs, 1);
        set(u"@punkt"_qs, 0);
        write.execProc();
        if (write.returnValue() != code)
            std::printf("write refused\n");
    };

    bench::printEnvironment(
        "waybill: the record's read and full write, the card's opening and its write, against the plain read and "
        "write of the row",
        {"work:     " + QByteArray::number(kVehicles) + " more vehicles of " + QByteArray::number(kKindCount)
         + " kinds, " + QByteArray::number(kWaybills) + " waybills with 14 tasks each (filled in "
         + QByteArray::number(fillSeconds, 'f', 1) + " s); one vehicle's month; the card on the latest waybill of "
           "a vehicle of each kind"});
    readOurs();
    readFloor();
    writeOurs();
    floor.write();
    bench::printHeader("procedure", "floor", rounds, "target (list, write <= 2x; card open <= 100 ms)");
    bool met = bench::printLine("list (usp_tRoute)", bench::compareInTurns(rounds, {{}, readOurs}, {{}, readFloor}),
                                2.0, 0, 2);
    std::printf("%-26s rows: %d of %d fields; the floor's %d values\n", "", list.recordCount(), list.fieldCount(),
                int(plainValues.size()));
    met = bench::printLine("write (usp_up_tRoute)",
                           bench::compareInTurns(rounds, {{}, writeOurs}, {{}, [&] { floor.write(); }}), 2.0, 0, 2)
          && met;

    // The card, through the page's edit command.
    Program program(connectionString);
    TfmTRoute& card = *fmTRoute;
    for (const auto& [kind, model] : kKinds) {
        int cardVehicle = 1001;
        while (kindOf(cardVehicle) != kind)
            ++cardVehicle;
        const qint64 waybill = latest(cardVehicle).first;
        Floor cardFloor(plain, waybill);
        if (!Program::goTo(cardVehicle, waybill)) {
            std::printf("%s: the page does not show waybill %lld\n", kindName(kind), waybill);
            met = false;
            continue;
        }
        QElapsedTimer clock;
        double shownAfter = 0;
        bool onWaybill = false;
        QSize size;
        // Open: from the command to the card painted; then "Отмена".
        program.seam->onShow = [&](QDialog&) {
            card.repaint();
            shownAfter = since(clock);
            onWaybill = card.ts_lkmbx->keyValue().toInt() == cardVehicle;
            size = card.layoutSize();
            card.BCancel->click();
        };
        const auto openCard = [&] {
            settle();
            clock.start();
            forms::registry().run(u"BRouteEditClick");
            return shownAfter;
        };
        std::vector<double> opens;
        for (int i = 0; i < rounds; ++i)
            opens.push_back(openCard());
        const QByteArray name = "card open: " + QByteArray(kindName(kind));
        met = bench::printAbsolute(name.constData(), bench::summarise(opens), 100, 1) && met;
        std::printf("%-26s %dx%d, %s\n", "", size.width(), size.height(),
                    onWaybill ? "on the waybill" : "NOT ON THE WAYBILL");

        // "Применить": the card open on the waybill, the issued fuel
        // changed; from the click to the write's answer (the card's checks,
        // its 125 parameters, the call). The card's closing after it is not
        // counted, nor the requery of the page's lists.
        double appliedAfter = 0;
        bool accepted = false;
        program.seam->onShow = [&](QDialog&) {
            card.vidano->setText(QString::number(++turn % 500) + u",5"_qs);
            const std::function<bool()> write = card.apply;
            card.apply = [&, write] {
                const bool done = write();
                appliedAfter = since(clock);
                return done;
            };
            clock.start();
            card.BOk->click();
            accepted = !card.isVisible();
            if (!accepted)
                card.BCancel->click();
        };
        std::vector<double> applies, writes;
        for (int i = 0; i < rounds; ++i) {
            if (i % 2)
                writes.push_back(bench::timeOnce(settle, [&] { cardFloor.write(); }));
            Program::goTo(cardVehicle, waybill);
            settle();
            forms::registry().run(u"BRouteEditClick");
            applies.push_back(appliedAfter);
            if (i % 2 == 0)
                writes.push_back(bench::timeOnce(settle, [&] { cardFloor.write(); }));
            if (!accepted)
                std::printf("%s: the write was refused (%s)\n", kindName(kind),
                            qPrintable(program.seam->texts().join(u" | ")));
        }
        const QByteArray applyName = "card write: " + QByteArray(kindName(kind));
        met = bench::printLine(applyName.constData(), {bench::summarise(applies), bench::summarise(writes)}, 2.0, 0, 2)
              && met;
    }
    return met ? 0 : 1;
}
