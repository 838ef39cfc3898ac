// The limits import at a large branch's scale: a workbook of 5,000 limits
// (one per object, from row 21) read through the data module's pair and sent
// to usp_import_excel_plan by the import's own code (fuel::importSheetRows,
// its batches and its progress window) for a signed-in operator, and the
// commit (usp_save_excel); against the floor: the same cells read by a
// reader of the bench's own, independent of the system's (for .xlsx libzip
// and Qt's stream reader over the shared strings and the sheet; for .xls the
// plainest walk of the compound file and its BIFF records), and the same
// rows inserted into the staging table in one SQL transaction of our own,
// with the same limits written, on a connection kept open as the program
// keeps its own. The .xlsx is written by libxlsxwriter; the .xls is the
// same workbook saved by LibreOffice (left out when soffice is missing).
// Samples of both sides in turns; prints the median, the spread and the
// ratio (target: at most 2x), and the floor's read alone.
//
//   bench_limits_import [rows] [samples]

#include "OperatorContext.h"
#include "SQL1.h"
#include "excel/ExcelWriter.h"
#include "fuel/LimitsImport.h"
#include "server/Catalogue.h"
#include "server/Seasons.h"
#include "server/Sqlite.h"
#include "xlsx/Workbook.h"

#include "BenchSupport.h"
#include "PlainXlsx.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>
#include <zip.h>

using namespace vesk;

namespace {

constexpr int kFirstRow = 21;

int gSeason = 0; // the heating season the limits are for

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
        gSeason = server::fuelSeasonHolding(db, QDate::currentDate()); // made by the catalogue's open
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
    save.paramByName(u"@season") = gSeason;
    save.paramByName(u"@user") = user;
    save.execProc();
    if (save.returnValue() < 1)
        qFatal("the import wrote no limit");
}

// The cells of the first sheet as a plain reader finds them: texts and
// numbers by 1-based row and column (columns A..R), nothing for an empty cell.
struct PlainCells {
    std::vector<std::vector<QVariant>> rows;
    QVariant at(int row, int column) const
    {
        return row < int(rows.size()) && column < int(rows[size_t(row)].size()) ? rows[size_t(row)][size_t(column)]
                                                                                : QVariant();
    }
    void set(int row, int column, QVariant v)
    {
        if (row < 1 || column < 1 || column > 18)
            return;
        if (row >= int(rows.size()))
            rows.resize(size_t(row) + 1);
        std::vector<QVariant>& r = rows[size_t(row)];
        if (column >= int(r.size()))
            r.resize(19);
        r[size_t(column)] = std::move(v);
    }
};

// .xlsx: the shared strings, then the first sheet's cells, one pass each.
PlainCells readXlsxPlain(const QString& path)
{
    PlainCells cells;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!za)
        return cells;
    const std::vector<QString> strings = vesk::bench::sharedStrings(za);
    QXmlStreamReader xml(vesk::bench::zipPart(za, "xl/worksheets/sheet1.xml"));
    zip_close(za);
    int row = 0, column = 0;
    bool shared = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"c") {
            const QXmlStreamAttributes a = xml.attributes();
            const QStringView ref = a.value(QLatin1String("r"));
            column = 0;
            qsizetype i = 0;
            for (; i < ref.size() && ref[i].isLetter(); ++i)
                column = column * 26 + (ref[i].unicode() - 'A' + 1);
            row = ref.mid(i).toInt();
            shared = a.value(QLatin1String("t")) == u"s";
        } else if (xml.name() == u"v") {
            const QString v = xml.readElementText();
            if (shared) {
                const int index = v.toInt();
                if (index >= 0 && index < int(strings.size()))
                    cells.set(row, column, strings[size_t(index)]);
            } else {
                cells.set(row, column, v.toDouble());
            }
        }
    }
    return cells;
}

quint16 u16(const char* p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }
quint32 u32(const char* p) { return quint32(u16(p)) | quint32(u16(p + 2)) << 16; }

// The stream called `name` of a compound file (regular sectors only: the
// workbook stream of any real sheet is past the small-stream limit).
QByteArray compoundStream(const QByteArray& file, const QString& name)
{
    if (file.size() < 512)
        return {};
    const char* h = file.constData();
    const int shift = u16(h + 0x1E);
    const qint64 sector = qint64(1) << shift;
    const auto at = [&](quint32 n) { return (qint64(n) + 1) * sector; };
    // The allocation table: its sectors from the header's list and the chain after it.
    std::vector<quint32> fatSectors;
    for (int i = 0; i < 109; ++i)
        if (const quint32 n = u32(h + 0x4C + 4 * i); n < 0xFFFFFFFA)
            fatSectors.push_back(n);
    for (quint32 d = u32(h + 0x44); d < 0xFFFFFFFA && at(d) + sector <= file.size();) {
        const char* p = h + at(d);
        for (qint64 i = 0; i < sector / 4 - 1; ++i)
            if (const quint32 n = u32(p + 4 * i); n < 0xFFFFFFFA)
                fatSectors.push_back(n);
        d = u32(p + sector - 4);
    }
    std::vector<quint32> fat;
    for (quint32 s : fatSectors)
        for (qint64 i = 0; i < sector / 4 && at(s) + sector <= file.size(); ++i)
            fat.push_back(u32(h + at(s) + 4 * i));
    const auto chain = [&](quint32 first, qint64 size) {
        QByteArray out;
        for (quint32 n = first; n < fat.size() && at(n) + sector <= file.size() && (size < 0 || out.size() < size);
             n = fat[n])
            out.append(h + at(n), sector);
        if (size >= 0)
            out.truncate(size);
        return out;
    };
    const QByteArray directory = chain(u32(h + 0x30), -1);
    for (qint64 e = 0; e + 128 <= directory.size(); e += 128) {
        const char* d = directory.constData() + e;
        const int length = u16(d + 0x40) / 2 - 1;
        if (length <= 0 || length > 31 || d[0x42] != 2)
            continue;
        if (QString(reinterpret_cast<const QChar*>(d), length) == name)
            return chain(u32(d + 0x74), qint64(u32(d + 0x78)));
    }
    return {};
}

// .xls: the workbook stream's records in one pass: the shared strings (SST
// and its CONTINUE records), then the first sheet's text, number and RK cells.
PlainCells readXlsPlain(const QString& path)
{
    PlainCells cells;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return cells;
    QByteArray stream = compoundStream(f.readAll(), QStringLiteral("Workbook"));
    const char* b = stream.constData();
    const qint64 size = stream.size();
    std::vector<QString> strings;
    const auto rk = [](quint32 v) {
        double d = 0;
        if (v & 2) {
            d = double(qint32(v) >> 2);
        } else {
            const quint64 bits = quint64(v & 0xFFFFFFFC) << 32;
            std::memcpy(&d, &bits, 8);
        }
        return v & 1 ? d / 100 : d;
    };
    int bofs = 0;
    for (qint64 at = 0; at + 4 <= size;) {
        const quint16 type = u16(b + at), length = u16(b + at + 2);
        const char* body = b + at + 4;
        if (at + 4 + length > size)
            break;
        if (type == 0x0809 && ++bofs > 2)
            break; // past the first sheet
        if (type == 0x00FC) { // SST: the record and the CONTINUE records after it as one run of chunks
            std::vector<std::pair<const char*, int>> chunks{{body, length}};
            qint64 next = at + 4 + length;
            while (next + 4 <= size && u16(b + next) == 0x003C) {
                chunks.push_back({b + next + 4, u16(b + next + 2)});
                next += 4 + u16(b + next + 2);
            }
            size_t chunk = 0;
            int offset = 8;
            const quint32 unique = u32(body + 4);
            const auto left = [&] { return chunks[chunk].second - offset; };
            const auto advance = [&] {
                if (left() <= 0 && chunk + 1 < chunks.size()) {
                    ++chunk;
                    offset = 0;
                }
            };
            const auto bytes = [&](int n, char* out) { // across chunk ends, without a flag byte
                while (n > 0) {
                    advance();
                    const int take = std::min(n, left());
                    if (take <= 0)
                        return;
                    if (out) {
                        std::memcpy(out, chunks[chunk].first + offset, size_t(take));
                        out += take;
                    }
                    offset += take;
                    n -= take;
                }
            };
            for (quint32 i = 0; i < unique && chunk < chunks.size(); ++i) {
                char head[3];
                bytes(3, head);
                int count = u16(head);
                quint8 flags = quint8(head[2]);
                quint16 runs = 0;
                quint32 ext = 0;
                if (flags & 8) {
                    char r[2];
                    bytes(2, r);
                    runs = u16(r);
                }
                if (flags & 4) {
                    char e[4];
                    bytes(4, e);
                    ext = u32(e);
                }
                QString text;
                text.reserve(count);
                while (count > 0) {
                    if (left() <= 0) { // the characters go on in the next chunk, after a new flag byte
                        advance();
                        flags = quint8(chunks[chunk].first[offset++]);
                    }
                    const int wide = flags & 1 ? 2 : 1;
                    const int take = std::min(count, left() / wide);
                    const char* p = chunks[chunk].first + offset;
                    for (int k = 0; k < take; ++k)
                        text += wide == 2 ? QChar(u16(p + 2 * k)) : QChar(quint8(p[k]));
                    offset += take * wide;
                    count -= take;
                    if (take == 0 && chunk + 1 >= chunks.size())
                        break;
                }
                bytes(4 * runs + int(ext), nullptr);
                strings.push_back(text);
            }
            at = next;
            continue;
        }
        if (bofs == 2) {
            switch (type) {
            case 0x00FD: // LABELSST
                if (const quint32 i = u32(body + 6); i < strings.size())
                    cells.set(u16(body) + 1, u16(body + 2) + 1, strings[i]);
                break;
            case 0x0203: { // NUMBER
                double d;
                std::memcpy(&d, body + 6, 8);
                cells.set(u16(body) + 1, u16(body + 2) + 1, d);
                break;
            }
            case 0x027E: // RK
                cells.set(u16(body) + 1, u16(body + 2) + 1, rk(u32(body + 6)));
                break;
            case 0x00BD: { // MULRK
                const int row = u16(body), first = u16(body + 2), last = u16(body + length - 2);
                for (int c = first; c <= last; ++c)
                    cells.set(row + 1, c + 1, rk(u32(body + 4 + 6 * (c - first) + 2)));
                break;
            }
            default:
                break;
            }
        }
        at += 4 + length;
    }
    return cells;
}

PlainCells readPlain(const QString& path)
{
    return path.endsWith(u".xls") ? readXlsPlain(path) : readXlsxPlain(path);
}

// The floor: the bench's own reader, one transaction on the kept connection
// inserting the same rows and writing the same limits.
void importFloor(server::Database& db, const QString& path, int user)
{
    const PlainCells cells = readPlain(path);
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
    for (int r = kFirstRow; r < int(cells.rows.size()); ++r) {
        if (cells.at(r, 3).toString().isEmpty())
            break;
        server::Statement ins = db.prepare(insert); // from the statement cache
        ins.bind(1, user);
        ins.bind(2, r);
        for (int c = 0; c < 17; ++c)
            ins.bind(3 + c, cells.at(r, 2 + c));
        const auto object = objects.constFind(cells.at(r, 4).toString());
        const auto fuel = fuels.constFind(cells.at(r, 5).toString());
        ins.bind(20, object == objects.constEnd() ? QVariant() : QVariant(*object));
        ins.bind(21, fuel == fuels.constEnd() ? QVariant() : QVariant(*fuel));
        ins.run();
    }
    db.run(QStringLiteral("DELETE FROM planned WHERE season = ?"), {gSeason});
    db.run(QStringLiteral("INSERT INTO planned (season, storage, fuel, mes1, mes2, mes3, mes4, mes5, mes6, mes7, "
                          "mes8, mes9, mes10, mes11, mes12) SELECT ?, code_storage, code_fuel, mes1, mes2, mes3, "
                          "mes4, mes5, mes6, mes7, mes8, mes9, mes10, mes11, mes12 FROM vrem_excel "
                          "WHERE code_operator = ? AND code_storage IS NOT NULL ORDER BY indx "
                          "ON CONFLICT DO NOTHING"),
           {gSeason, user});
    tx.commit();
}

// The floor's reader against the system's: every cell of the limits' rows equal.
bool sameCells(const QString& path, int rows)
{
    const PlainCells plain = readPlain(path);
    auto book = xlsx::Workbook::open(path);
    const xlsx::Sheet& sheet = book->sheet(1);
    for (int r = kFirstRow; r < kFirstRow + rows; ++r)
        for (int c = 2; c <= 18; ++c) {
            const QVariant a = plain.at(r, c), b = book->value(sheet, r, c);
            if (a.isNull() != b.isNull() || a.toString() != b.toString())
                return false;
        }
    return true;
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
    server::Database kept(catalogue, false); // the floor's connection, kept open as the program's is
    bool met = true;
    for (const QString& file : files) {
        const char* kind = file.endsWith(u".xls") ? "xls" : "xlsx";
        if (!sameCells(file, rows)) {
            std::printf("%s: the floor's reader does not read the cells the system's reads\n", kind);
            met = false;
            continue;
        }
        importOurs(file, user); // warm
        importFloor(kept, file, user);
        const bench::Pair p = bench::compareInTurns(rounds, {{}, [&] { importOurs(file, user); }},
                                                    {{}, [&] { importFloor(kept, file, user); }});
        met = bench::printLine(kind, p, 2.0) && met;
        std::vector<double> reads;
        for (int i = 0; i < rounds; ++i)
            reads.push_back(bench::timeOnce({}, [&] { readPlain(file); }));
        std::printf("%-26s %26s\n", "  of the floor the read", bench::spread(bench::summarise(reads)).constData());
    }
    SQL->spSeason.close();
    delete SQL;
    SQL = nullptr;
    return met ? 0 : 1;
}
