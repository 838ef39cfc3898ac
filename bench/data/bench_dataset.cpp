// Opens a stored-procedure list of 100,000 rows of 12 fields through the
// embedded server, walks it and sorts it on one field; beside it, the same
// SQL read straight through the SQLite C API into plain structs. Prints the
// ratios of time and of resident memory added by the loaded rows.

#include "data/Connection.h"
#include "data/StoredProc.h"
#include "server/Catalogue.h"
#include "server/Procedure.h"
#include "server/Sqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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
                    QStringLiteral("2026-%1-%2 00:00:00").arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0')),
                    (i % 3) ? QVariant() : QVariant(QStringLiteral("примечание")), i % 2, 1000.0 + i % 50});
        st.run();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        // Each side runs in a process of its own, so that memory freed by one
        // does not hide the other's growth.
        QTemporaryDir dir;
        fill(dir.path());
        auto runSide = [&](const QString& side) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(args[0], {side, dir.path()});
            p.waitForFinished(-1);
            const QByteArray out = p.readAllStandardOutput();
            std::fputs(out.constData(), stdout);
            const QList<QByteArray> f = out.trimmed().split(' ');
            return std::pair<double, double>(f.value(f.size() - 2).toDouble(), f.value(f.size() - 1).toDouble());
        };
        const auto raw = runSide(QStringLiteral("raw"));
        const auto ds = runSide(QStringLiteral("dataset"));
        std::printf("ratio time %.2f (target <= 2), memory %.2f (target <= 2)\n", ds.first / raw.first,
                    raw.second > 0 ? ds.second / raw.second : 0.0);
        return 0;
    }
    const bool rawSide = args[1] == u"raw";
    struct { QString path() const { return p; } QString p; } dir{args[2]};
    server::addProcedureForTesting({QStringLiteral("usp_bench_list"), {}, server::Access::Read,
                                    [](server::ProcedureContext& c) { c.select(kSelect, {}); }});

    // Raw read into plain structs.
    double rawMs = 0;
    long rawKb = 0;
    if (rawSide) {
        const long before = residentKb();
        QElapsedTimer t;
        t.start();
        sqlite3* db = nullptr;
        sqlite3_open_v2((dir.path() + QStringLiteral("/Bench.sqlite")).toUtf8().constData(), &db,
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
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rows[a].qtyOst < rows[b].qtyOst; });
        rawMs = t.nsecsElapsed() / 1e6;
        rawKb = residentKb() - before;
        std::printf("raw:     (sum %.1f) %.1f %ld\n", sum, rawMs, rawKb);
        return 0;
    }

    double dsMs = 0;
    long dsKb = 0;
    {
        const long before = residentKb();
        QElapsedTimer t;
        t.start();
        Connection conn;
        conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;"
                                                "User ID=sa;Initial Catalog=Bench;Data Source=")
                                 + dir.path());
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
        dsMs = t.nsecsElapsed() / 1e6;
        dsKb = residentKb() - before;
        std::printf("dataset: (sum %.1f, %d rows) %.1f %ld\n", sum, sp.recordCount(), dsMs, dsKb);
    }
    return 0;
}
