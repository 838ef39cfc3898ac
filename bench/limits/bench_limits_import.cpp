// The limits import at a large branch's scale: a workbook of 5,000 limits
// (one per object, from row 21) read through the data module's pair and sent
// to usp_import_excel_plan by the import's own code (fuel::importSheetRows,
// its batches and its progress window) for a signed-in operator, and the
// commit (usp_save_excel); against
// the floor: the same cells read with the reader alone and the same rows
// inserted into the staging table in one SQL transaction of our own, with
// the same limits written. The .xlsx is written by libxlsxwriter; the .xls
// is the same workbook saved by LibreOffice (left out when soffice is
// missing). Samples of both sides in turns; prints the median, the spread
// and the ratio (target: at most 2x).
//
//   bench_limits_import [rows] [samples]

#include "OperatorContext.h"
#include "SQL1.h"
#include "excel/ExcelWriter.h"
#include "fuel/LimitsImport.h"
#include "server/Catalogue.h"
#include "server/Sqlite.h"
#include "xlsx/Workbook.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

using namespace vesk;

namespace {

constexpr int kFirstRow = 21;

QString objectName(int i) { return QStringLiteral("Котельная №%1").arg(i); }
QString objectCode(int i) { return QStringLiteral("К-%1").arg(i); }
QString cityName(int i) { return QStringLiteral("Посёлок %1").arg(i % 20); }

void fill(const QString& folder, int rows)
{
    server::createCatalogue(folder, QStringLiteral("Bench"));
    {
        server::Database db(folder + QStringLiteral("/Bench.sqlite"), false);
        server::Transaction tx(db, true);
        db.run(QStringLiteral("INSERT INTO org (code, name, full_name) VALUES (1, 'Филиал', 'Филиал')"), {});
        db.run(QStringLiteral("INSERT INTO fuel (code, name, fuel_type) VALUES (1, 'Уголь', 1)"), {});
        db.run(QStringLiteral("INSERT INTO season (code, name, data_s) VALUES (1, 's', '2026-07-01 00:00:00')"), {});
        for (int c = 0; c < 20; ++c)
            db.run(QStringLiteral("INSERT INTO city (code, name, org) VALUES (?, ?, 1)"), {c + 1, cityName(c)});
        for (int i = 1; i <= rows; ++i)
            db.run(QStringLiteral("INSERT INTO storage (code, name, org, city, type, num) VALUES (?, ?, 1, ?, 1, ?)"),
                   {i, objectName(i), i % 20 + 1, objectCode(i)});
        tx.commit();
    }
    server::addOperator(folder, QStringLiteral("Bench"), 0, 0, QStringLiteral("Бенч Б.Б."),
                        QStringLiteral("bench"));
}

bool writeWorkbook(const QString& path, int rows)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лимиты");
    worksheet_write_string(ws, 1, 1, "Лимиты на сезон", nullptr);
    for (int i = 1; i <= rows; ++i) {
        const auto row = lxw_row_t(kFirstRow - 2 + i);
        worksheet_write_string(ws, row, 1, cityName(i).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, row, 2, objectName(i).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, row, 3, objectCode(i).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, row, 4, "Уголь", nullptr);
        worksheet_write_number(ws, row, 5, 12.0 * (i % 50 + 1), nullptr);
        for (int m = 0; m < 12; ++m)
            worksheet_write_number(ws, row, lxw_col_t(6 + m), i % 50 + 1, nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

int signedInOperator()
{
    StoredProc& check = SQL->spCheck_pass;
    check.refreshParameters();
    check.paramByName(u"@kod") = 1;
    check.paramByName(u"@pass") = QStringLiteral("bench");
    check.execProc();
    if (check.returnValue() != 1)
        qFatal("the bench operator could not sign in");
    OperatorContext.UserCode = 1;
    return 1;
}

void statement(const QString& sql, int user)
{
    Query& q = SQL->qUpdate;
    q.close();
    q.setSql(sql);
    q.paramByName(u"user") = user;
    q.execSql();
}

// As the import does it: the pair, the staging rows emptied, the rows sent
// by the import's own code, the commit.
void importOurs(const QString& path, int user)
{
    TExcelWriter xl(SQL->MyExcel, SQL->MySheets);
    xl.OpenTemplate(path);
    xl.SelectSheet(1);
    statement(QStringLiteral("DELETE FROM vrem_excel WHERE code_operator = :user"), user);
    statement(QStringLiteral("DELETE FROM vrem_chekExcel WHERE code_operator = :user"), user);
    fuel::importSheetRows(xl, 1);
    xl.CloseAndQuit();
    StoredProc& save = SQL->spSave_excel;
    save.refreshParameters();
    save.paramByName(u"@season") = 1;
    save.paramByName(u"@user") = user;
    save.execProc();
    if (save.returnValue() < 1)
        qFatal("the import wrote no limit");
}

// The floor: the reader alone, one transaction inserting the same rows and
// writing the same limits.
void importFloor(const QString& catalogue, const QString& path, int user)
{
    auto book = xlsx::Workbook::open(path);
    const xlsx::Sheet& sheet = book->sheet(1);
    server::Database db(catalogue, false);
    server::Transaction tx(db, true);
    db.run(QStringLiteral("DELETE FROM vrem_excel WHERE code_operator = ?"), {user});
    const QString insert(QStringLiteral(
        "INSERT INTO vrem_excel (code_operator, org, row_no, city, storage, number, fuel, summa, mes7, mes8, mes9, "
        "mes10, mes11, mes12, mes1, mes2, mes3, mes4, mes5, mes6, code_storage, code_fuel) "
        "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The objects and fuels by code and name, read once.
    QHash<QString, qint64> objects, fuels;
    {
        server::Statement st = db.prepare(QStringLiteral("SELECT num, code FROM storage WHERE org = 1"));
        while (st.step())
            objects.insert(st.text(0), st.integer(1));
        server::Statement fu = db.prepare(QStringLiteral("SELECT name, code FROM fuel"));
        while (fu.step())
            fuels.insert(fu.text(0), fu.integer(1));
    }
    const int used = sheet.lastRowWithValue();
    for (int r = kFirstRow; r <= used; ++r) {
        if (book->value(sheet, r, 3).toString().isEmpty())
            break;
        server::Statement ins = db.prepare(insert); // from the statement cache
        ins.bind(1, user);
        ins.bind(2, r);
        for (int c = 0; c < 17; ++c)
            ins.bind(3 + c, book->value(sheet, r, 2 + c));
        const auto object = objects.constFind(book->value(sheet, r, 4).toString());
        const auto fuel = fuels.constFind(book->value(sheet, r, 5).toString());
        ins.bind(20, object == objects.constEnd() ? QVariant() : QVariant(*object));
        ins.bind(21, fuel == fuels.constEnd() ? QVariant() : QVariant(*fuel));
        ins.run();
    }
    db.run(QStringLiteral("DELETE FROM planned WHERE season = 1"), {});
    db.run(QStringLiteral("INSERT INTO planned (season, storage, fuel, mes1, mes2, mes3, mes4, mes5, mes6, mes7, "
                          "mes8, mes9, mes10, mes11, mes12) SELECT 1, code_storage, code_fuel, mes1, mes2, mes3, "
                          "mes4, mes5, mes6, mes7, mes8, mes9, mes10, mes11, mes12 FROM vrem_excel "
                          "WHERE code_operator = ? AND code_storage IS NOT NULL ORDER BY indx "
                          "ON CONFLICT DO NOTHING"),
           {user});
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QTemporaryDir dir;
    fill(dir.path(), rows);
    const QString catalogue = dir.filePath(QStringLiteral("Bench.sqlite"));
    const QString xlsxPath = dir.filePath(QStringLiteral("limits.xlsx"));
    if (!writeWorkbook(xlsxPath, rows))
        qFatal("the workbook could not be written");
    QStringList files{xlsxPath};
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty()) {
        QProcess::execute(soffice, {QStringLiteral("--headless"),
                                    QStringLiteral("-env:UserInstallation=file://") + dir.filePath(u"lo"_qs),
                                    QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                                    QStringLiteral("--outdir"), dir.path(), xlsxPath});
        if (QFile::exists(dir.filePath(u"limits.xls"_qs)))
            files << dir.filePath(u"limits.xls"_qs);
    }
    SQL = new TSQL;
    SQL->conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;"
                                                 "User ID=sa;Initial Catalog=Bench;Data Source=")
                                  + dir.path());
    const int user = signedInOperator();
    // The limits window's list is open while it imports, so the connection
    // stays open between the calls, as in the program.
    SQL->spSeason.open();
    bench::printEnvironment("limits import: the import of a workbook of limits against the reader and one "
                            "transaction inserting the same rows",
                            {"work:     " + QByteArray::number(rows) + " rows, one object each"});
    bench::printHeader("import", "floor", rounds, "target (<= 2x)");
    bool met = true;
    for (const QString& file : files) {
        importOurs(file, user); // warm
        importFloor(catalogue, file, user);
        const bench::Pair p = bench::compareInTurns(rounds, {{}, [&] { importOurs(file, user); }},
                                                    {{}, [&] { importFloor(catalogue, file, user); }});
        met = bench::printLine(file.endsWith(u".xls") ? "xls" : "xlsx", p, 2.0) && met;
    }
    SQL->spSeason.close();
    delete SQL;
    SQL = nullptr;
    return met ? 0 : 1;
}
