// The batch daily consumption "Расход" ("Ввод расходов") over a branch of
// 500 objects, driven as the operator drives it, on the demo catalogue
// whose branch 1 is grown to 500 objects of one coal each: building the
// rows (the staging rows opened for yesterday and the form's run-time rows
// built from them, as the form opens or is re-sorted), writing every value
// back (each edit left, with the totals after it) and committing
// ("Применить": the save, the form closed, the overview reloaded). Against
// the floor: one hand-written SQL transaction inserting the same 500 day's
// entries. Before each sample the day's entries of the branch are removed
// (untimed), so both sides insert 500 entries. Samples in turns; prints the
// medians, the spreads and the ratios (target: the operator's whole pass,
// building, every write-back and the commit, at most 3x the floor; each stage
// is also shown, the build as the pause before the form shows its rows).
//
//   bench_expense_form [samples]

#include "AppStart.h"
#include "OperatorContext.h"
#include "SQL1.h"
#include "fmMain.h"
#include "forms/FormRegistry.h"
#include "forms/MainFrame.h"
#include "forms/Staging.h"
#include "fuel/fmExpense.h"
#include "server/Catalogue.h"
#include "server/EmbeddedServer.h"
#include "server/Sqlite.h"
#include "ui/Dialogs.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

using namespace vesk;

namespace {

constexpr int kObjects = 500;
constexpr int kBranch = 1, kUser = 6;

QString catalogueFile(const QString& folder) { return server::catalogueFile(folder, QStringLiteral("Vesk")); }

// The demo catalogue with branch 1 grown to kObjects objects.
void fill(const QString& folder)
{
    server::createCatalogue(folder, QStringLiteral("Vesk"));
    server::loadDemo(folder, QStringLiteral("Vesk"), QStringLiteral("demo"));
    server::Database db(catalogueFile(folder), false);
    server::Transaction tx(db, true);
    server::Statement cities = db.prepare(QStringLiteral("SELECT code FROM city WHERE org = ? ORDER BY code"));
    cities.bindAll({kBranch});
    std::vector<qint64> cityCodes;
    while (cities.step())
        cityCodes.push_back(cities.integer(0));
    server::Statement count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM storage WHERE org = ?"));
    count.bindAll({kBranch});
    count.step();
    const int have = int(count.integer(0));
    for (int i = have; i < kObjects; ++i) {
        db.run(QStringLiteral("INSERT INTO storage (name, org, city, type, fuel) VALUES (?, ?, ?, 1, 1)"),
               {QStringLiteral("Котельная №%1").arg(1000 + i), kBranch, cityCodes[size_t(i) % cityCodes.size()]});
        db.run(QStringLiteral("INSERT INTO storage_fuel (storage, fuel, sort) VALUES (last_insert_rowid(), 1, ?)"),
               {i});
        db.run(QStringLiteral("INSERT INTO coming (storage_out, storage_in, fuel, data, value) "
                              "SELECT NULL, MAX(code), 1, datetime('now', '-60 days'), 1000 FROM storage"),
               {});
    }
    tx.commit();
    db.execScript(QStringLiteral("ANALYZE"));
}

// Removes the day's entries of the branch, so that the next side inserts them.
void clearDay(const QString& file, const QDateTime& day)
{
    server::Database db(file, false);
    db.run(QStringLiteral("DELETE FROM expense WHERE data = ? AND storage IN (SELECT code FROM storage WHERE org = ?)"),
           {day, kBranch});
}

bool signIn()
{
    StoredProc& check = SQL->spCheck_pass;
    check.refreshParameters();
    check.paramByName(u"@kod") = kUser;
    check.paramByName(u"@pass") = QStringLiteral("demo");
    check.execProc();
    return check.returnValue() == 1;
}

// The rows and values the floor inserts: the branch's visible pairs.
std::vector<std::pair<qint64, qint64>> pairsOf(const QString& file)
{
    server::Database db(file, false);
    server::Statement st = db.prepare(QStringLiteral(
        "SELECT sf.storage, sf.fuel FROM storage_fuel sf JOIN storage s ON s.code = sf.storage "
        "WHERE sf.visible = 1 AND s.active = 1 AND s.org = ?"));
    st.bindAll({kBranch});
    std::vector<std::pair<qint64, qint64>> out;
    while (st.step())
        out.push_back({st.integer(0), st.integer(1)});
    return out;
}

// The floor: on a connection already open, one transaction inserting the
// day's entries, one statement per entry.
void floorInsert(server::Database& db, const std::vector<std::pair<qint64, qint64>>& pairs, const QDateTime& day,
                 int round)
{
    server::Transaction tx(db, true);
    const QDateTime now = QDateTime::currentDateTime();
    int i = 0;
    for (const auto& [storage, fuel] : pairs)
        db.run(QStringLiteral("INSERT INTO expense (storage, fuel, data, value, user, entered) VALUES (?, ?, ?, ?, ?, ?)"),
               {storage, fuel, day, 1.0 + (i++ + round) % 9, kUser, now});
    tx.commit();
}

struct Times {
    std::vector<double> build, writeBack, commit, reload, writes;
};


// One pass of the operator: "Ввод расходов" (the day's staging rows opened,
// the form shown with its rows built and painted), every value typed and
// left, "Применить".
void operatorPass(ui::ScriptedDialogs& seam, Times& t, int round)
{
    QElapsedTimer clock;
    seam.onShow = [&](QDialog&) {
        QCoreApplication::processEvents();
        t.build.push_back(clock.nsecsElapsed() / 1e6);
        TfmExpense& form = *fmExpense;
        t.writeBack.push_back(bench::timeOnce({}, [&] {
            int i = 0;
            for (int key : form.box->keys()) {
                QLineEdit* edit = form.box->edit(key, TfmExpense::kValue); // scrolled into view
                edit->setText(QString::number(1 + (i++ + round) % 9));
                form.SummaExit(edit);
            }
            QCoreApplication::processEvents();
        }));
        t.commit.push_back(bench::timeOnce({}, [&] { form.BOkClick(); }));
    };
    QCoreApplication::processEvents(); // the main window idle, as the operator finds it
    clock.start();
    forms::registry().run(u"Fuel_2Click"_qs);
    seam.onShow = nullptr;
    t.reload.push_back(bench::timeOnce({}, [&] { forms::mainFrame().RefConsumption(); }));
}

// Where the write-back's time goes, in passes of their own: the form opened
// on the day, the staging writes alone (each row's shown value written once
// more), then "Отмена".
void replayPass(ui::ScriptedDialogs& seam, Times& t)
{
    seam.onShow = [&](QDialog&) {
        QCoreApplication::processEvents();
        TfmExpense& form = *fmExpense;
        const std::vector<int> keys = form.box->keys();
        t.writes.push_back(bench::timeOnce({}, [&] {
            for (int key : keys)
                forms::VremUpdate(forms::vremExpense(), u"mes", key, form.box->text(key, TfmExpense::kValue));
        }));
        form.BCancelClick();
    };
    forms::registry().run(u"Fuel_2Click"_qs);
    seam.onShow = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    fill(dir.path());
    const QString file = catalogueFile(dir.path());
    const auto pairs = pairsOf(file);

    SQL = new TSQL;
    SQL->conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;"
                                                 "User ID=sa;Initial Catalog=Vesk;Data Source=")
                                  + dir.path());
    ui::ScriptedDialogs seam; // no dialog waits for an answer
    OperatorContext = TOperatorContext{};
    OperatorContext.LoginOk = 1;
    OperatorContext.RoleCode = rlFuel;
    OperatorContext.PunktCode = kBranch;
    OperatorContext.UserCode = kUser;
    OperatorContext.BuildDate = kBuildDate;
    if (!signIn())
        qFatal("the demo operator could not sign in");
    createForms();
    fmMain->resize(1500, 900);
    fmMain->show();
    fmMain->waitForBackgroundLoad();

    const QDateTime day(QDate::currentDate().addDays(-1), QTime(0, 0)); // the form's first day

    bench::printEnvironment(
        "expense form: the batch daily consumption built, written back and committed, against one transaction "
        "inserting the same entries",
        {"work:     branch 1 of the demo with " + QByteArray::number(kObjects) + " objects ("
             + QByteArray::number(qulonglong(pairs.size())) + " rows of an object and fuel), "
             "the day " + day.date().toString(Qt::ISODate).toUtf8()});

    Times t;
    std::vector<double> floor;
    clearDay(file, day);
    operatorPass(seam, t, 0); // warm
    t = Times{};
    for (int i = 0; i < rounds; ++i) {
        auto ours = [&] {
            clearDay(file, day);
            operatorPass(seam, t, i);
        };
        auto theFloor = [&] {
            clearDay(file, day);
            server::Database db(file, false);
            floorInsert(db, pairs, day, i); // warm: the statement prepared, the pages read
            clearDay(file, day);
            floor.push_back(bench::timeOnce({}, [&] { floorInsert(db, pairs, day, i); }));
        };
        if (i % 2 == 0) {
            ours();
            theFloor();
        } else {
            theFloor();
            ours();
        }
    }
    for (int i = 0; i < rounds; ++i) {
        clearDay(file, day);
        replayPass(seam, t);
    }
    std::vector<double> whole;
    for (size_t i = 0; i < t.build.size(); ++i)
        whole.push_back(t.build[i] + t.writeBack[i] + t.commit[i]);
    const bench::Summary fl = bench::summarise(floor);
    bench::printHeader("form", "floor", rounds, "target 3x");
    const bench::Pair pass{bench::summarise(whole), fl};
    const bool met = bench::printLine("the whole pass", pass, 3.0);
    auto line = [&](const char* name, const std::vector<double>& samples) {
        const bench::Summary s = bench::summarise(samples);
        std::printf("%-26s %26s %26s %7.2f\n", name, bench::spread(s).constData(), bench::spread(fl).constData(),
                    fl.median > 0 ? s.median / fl.median : 0);
    };
    line("  build the rows", t.build);
    line("  write every value back", t.writeBack);
    line("  commit", t.commit);
    line("    of it the reload", t.reload);
    line("staging writes, apart", t.writes);
    const bench::Summary build = bench::summarise(t.build);
    std::printf("the form shows its %d rows %.0f ms after it is opened (median)\n", int(pairs.size()), build.median);
    destroyForms();
    delete SQL;
    SQL = nullptr;
    return met ? 0 : 1;
}
