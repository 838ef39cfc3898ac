// Opens a stored-procedure list of 100,000 rows of 12 fields (numbers,
// texts, a date, a Null now and then) through the embedded server, walks it
// and sorts it on one field. The floor is the same SQL read straight
// through the SQLite C API into plain structs, walked and sorted the same
// way. Each sample runs in a process of its own (so that memory freed by one
// side does not hide the other's growth), the two sides in turns; the whole
// comparison runs twice, with TZ unset and with TZ=UTC, since the dates must
// cost the same either way.
//
//   bench_dataset [samples]           both comparisons (default 5 samples per side)
//   bench_dataset fill <folder>       only fills the catalogue (to profile one side by hand)
//   bench_dataset raw|dataset <folder>  one sample of one side

#include "BenchSupport.h"

#include "data/Connection.h"
#include "data/StoredProc.h"
#include "server/Catalogue.h"
#include "server/Procedure.h"
#include "server/Sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <sqlite3.h>
#include <unistd.h>

using namespace vesk;

namespace {

constexpr int kRows = 100000;
const QString kSelect = QStringLiteral(
    "SELECT code, org, city, name, fuel, qty_in, qty_out, qty_ost, data, note, flag, price FROM bench_rows");

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The floor keeps what the list holds, typed as plainly as C++ allows: the
// date as the text SQLite stores, Nulls as empty texts.
struct PlainRow {
    qint64 code, org, city;
    QString name, fuel;
    double qtyIn, qtyOut, qtyOst;
    QString data, note;
    qint64 flag;
    double price;
};

void fill(const QString& folder)
{
    server::createCatalogue(folder, QStringLiteral("Bench"));
    server::Database db(folder + QStringLiteral("/Bench.sqlite"), false);
    db.execScript(QStringLiteral(
        "CREATE TABLE bench_rows (code INTEGER, org INTEGER, city INTEGER, name TEXT, fuel TEXT, qty_in REAL, "
        "qty_out REAL, qty_ost REAL, data DATETIME, note TEXT, flag INTEGER, price REAL)"));
    server::Transaction tx(db, true);
    for (int i = 0; i < kRows; ++i) {
        server::Statement st = db.prepare(QStringLiteral("INSERT INTO bench_rows VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
        st.bindAll({i, i % 60, i % 400, QStringLiteral("Котельная №%1").arg(i % 997),
                    QStringLiteral("Уголь %1").arg(i % 7), i * 0.5, i * 0.25, (i % 1000) * 1.125,
                    QStringLiteral("2026-%1-%2 %3:00:00")
                        .arg(1 + i % 12, 2, 10, QChar(u'0'))
                        .arg(1 + i % 28, 2, 10, QChar(u'0'))
                        .arg(i % 24, 2, 10, QChar(u'0')),
                    (i % 3) ? QVariant() : QVariant(QStringLiteral("примечание")), i % 2, 1000.0 + i % 50});
        st.run();
    }
    tx.commit();
}

// One sample of the floor: prints "<checksum> <ms> <kB>".
int runRaw(const QString& folder)
{
    const long before = residentKb();
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(folder + QStringLiteral("/Bench.sqlite")).constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = kSelect.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    std::vector<PlainRow> rows;
    auto text = [st](int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, c)) : QString();
    };
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
                        text(3), text(4), sqlite3_column_double(st, 5), sqlite3_column_double(st, 6),
                        sqlite3_column_double(st, 7), text(8), text(9), sqlite3_column_int64(st, 10),
                        sqlite3_column_double(st, 11)});
    sqlite3_finalize(st);
    sqlite3_close(db);
    double sum = 0;
    for (const PlainRow& r : rows)
        sum += r.qtyOst;
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rows[a].qtyOst < rows[b].qtyOst; });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("%.1f/%d %.3f %ld\n", sum, int(rows.size()), ms, residentKb() - before);
    return 0;
}

// One sample of the data layer: prints "<checksum> <ms> <kB>".
int runDataset(const QString& folder)
{
    server::addProcedureForTesting({QStringLiteral("usp_bench_list"), {}, server::Access::Read,
                                    [](server::ProcedureContext& c) { c.select(kSelect, {}); }});
    const long before = residentKb();
    QElapsedTimer t;
    t.start();
    Connection conn;
    conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;"
                                            "User ID=sa;Initial Catalog=Bench;Data Source=")
                             + folder);
    StoredProc sp(QStringLiteral("spBench"), QStringLiteral("usp_bench_list;1"));
    sp.setConnection(&conn);
    sp.setCommandTimeout(300);
    sp.refreshParameters();
    sp.open();
    double sum = 0;
    const Field ost = sp.fieldByName(u"qty_ost");
    for (sp.first(); !sp.eof(); sp.next())
        sum += ost.asFloat();
    sp.setSort(QStringLiteral("qty_ost ASC"));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("%.1f/%d %.3f %ld\n", sum, sp.recordCount(), ms, residentKb() - before);
    return 0;
}

struct Sample {
    QByteArray checksum;
    double ms = 0;
    double kb = 0;
};

Sample runSide(const QString& program, const QString& side, const QString& folder, bool utc)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (utc)
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    else
        env.remove(QStringLiteral("TZ"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, {side, folder});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (p.exitCode() != 0 || f.size() != 3) {
        std::fprintf(stderr, "the %s side failed\n", qPrintable(side));
        std::exit(2);
    }
    return {f[0], f[1].toDouble(), f[2].toDouble()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"fill") {
        QDir().mkpath(args[2]);
        fill(args[2]);
        return 0;
    }
    if (args.size() == 3 && args[1] == u"raw")
        return runRaw(args[2]);
    if (args.size() == 3 && args[1] == u"dataset")
        return runDataset(args[2]);

    const int rounds = std::max(1, args.size() > 1 ? args[1].toInt() : 5);
    QTemporaryDir dir;
    fill(dir.path());
    bench::printEnvironment("dataset: a list of 100,000 rows x 12 fields through the data layer, against a plain "
                            "SQLite C read into structs",
                            {"work:     open (fetch every row, dates typed), walk every row reading one field, "
                             "sort on one field"});
    bool met = true;
    for (const bool utc : {false, true}) {
        std::vector<double> dsMs, rawMs, dsKb, rawKb;
        QByteArray dsSum, rawSum;
        for (int i = 0; i < rounds; ++i) {
            const bool datasetFirst = i % 2 == 0;
            for (int k = 0; k < 2; ++k) {
                const bool ds = (k == 0) == datasetFirst;
                const Sample s = runSide(args[0], ds ? u"dataset"_qs : u"raw"_qs, dir.path(), utc);
                (ds ? dsMs : rawMs).push_back(s.ms);
                (ds ? dsKb : rawKb).push_back(s.kb);
                (ds ? dsSum : rawSum) = s.checksum;
            }
        }
        const bench::Pair time{bench::summarise(dsMs), bench::summarise(rawMs)};
        const bench::Pair memory{bench::summarise(dsKb), bench::summarise(rawKb)};
        std::printf("\n-- run with %s (checksum/rows: data layer %s, floor %s)\n", utc ? "TZ=UTC" : "TZ unset",
                    dsSum.constData(), rawSum.constData());
        bench::printHeader("data layer", "SQLite C", rounds, "target");
        met = bench::printLine("open, walk, sort (ms)", time, 1.5) && met;
        met = bench::printLine("memory added (kB)", memory, 2.0, 0, 0) && met;
        met = met && dsSum == rawSum;
    }
    std::printf("\ntargets: time <= 1.5 x the floor, memory <= 2 x, with TZ unset and with TZ=UTC\n");
    return met ? 0 : 1;
}
