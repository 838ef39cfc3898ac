// Filling a report template with 20,000 rows of 20 columns (4 text columns,
// 16 numbers under the quantity format, a thin grid on every cell) through
// the report writer, against writing the same cells with the same formats
// through plain libxlsxwriter; then reading the workbook back through the
// reader, against one plain pass over the same file with libzip and Qt's
// XML stream reader. The deflate level of each written file is found by
// deflating its sheet again at every level until the stored size comes out,
// so the comparison is known to be at the same level. Samples of both sides
// are taken in turns.
//
//   bench_xlsx [rows] [samples] [templates folder]

#include "BenchSupport.h"
#include "PlainXlsx.h"

#include "excel/ExcelSettings.h"
#include "excel/ExcelWriter.h"
#include "xlsx/CellRef.h"
#include "xlsx/Workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

using namespace vesk;

namespace {

// The run has two halves that must keep their order: the write comparison leaves its last workbook
// on disk, and the read comparison then has both readers go over that same file. The cell contents
// come from two pure functions of row and column, so both writers are given equal data without
// sharing a buffer. Each reader boils its pass down to a checksum, and the exit code depends on
// those agreeing as well as on the time target and on equal deflate levels. Rows count from 1
// here, so the data starts at sheet row 10, below the template's title.
constexpr int kColumns = 20, kTextColumns = 4, kFirstRow = 10;
const QString kFuels[] = {QStringLiteral("Мазут"), QStringLiteral("Уголь"), QStringLiteral("Дрова"),
                          QStringLiteral("Газ природный"), QStringLiteral("Печное топливо")};

// The cells of row i (0-based), the same on both sides.
QString textCell(int i, int c)
{
    // The moduli set how many different strings the file holds: 20,000 rows give 997 + 5 + 300
    // repeated texts and 20,000 single ones, so both repeats and new strings are exercised. Row
    // 1000 gets number 3 in the first column (1000 % 997).
    switch (c) {
    case 0: return QStringLiteral("Котельная №%1").arg(i % 997);
    case 1: return kFuels[i % 5];
    case 2: return QStringLiteral("Нас. пункт %1").arg(i % 300);
    default: return QStringLiteral("Запись %1").arg(i); // a text of its own in every row
    }
}
// Steps of an eighth are exact in binary and need no more than the three decimals of the format:
// row 3, column 4 gives 0.375 + 4 = 4.375.
double numberCell(int i, int c) { return i * 0.125 + c; }

// The report writer, as a report fills its template.
QString writeOurs(int rows)
{
    QString written;
    // The saved path comes back only through this callback, so `written` has its value once Show
    // has run, and stays empty if the callback was not called.
    ExcelSettings::setOpener([&](const QString& path) { written = path; });
    // With 20 columns, 4 of them text, these are "T" and "E": the first data row is written and
    // gridded over A10..T10, and its number format covers E10..T10.
    const QString lastColumn = xlsx::columnLetters(kColumns);
    const QString firstNumber = xlsx::columnLetters(kTextColumns + 1);
    TExcelWriter w;
    w.Open(QStringLiteral("\\oper.xlt"));
    TRowBuffer buffer;
    for (int i = 0; i < rows; ++i) {
        const QString r = QString::number(kFirstRow + i);
        for (int c = 0; c < kColumns; ++c)
            buffer[size_t(c)] = c < kTextColumns ? QVariant(textCell(i, c)) : QVariant(numberCell(i, c));
        w.SetRow(1, u"A" + r, lastColumn + r, buffer);
        w.SetNumberFormat(1, firstNumber + r, lastColumn + r, QStringLiteral("# ##0,000"));
        w.SetGrid(1, u"A" + r, lastColumn + r);
    }
    w.Show();
    return written;
}

// Plain libxlsxwriter: the same cells, formats and borders.
bool writePlain(const QString& path, int rows)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    // Two formats serve all the cells: the border belongs to the format here, so text and numbers
    // each need one that carries it.
    lxw_format* text = workbook_add_format(wb);
    format_set_border(text, LXW_BORDER_THIN);
    lxw_format* number = workbook_add_format(wb);
    format_set_border(number, LXW_BORDER_THIN);
    // The same format as the writer's "# ##0,000", in the notation libxlsxwriter expects: a comma
    // for thousands and a point for decimals.
    format_set_num_format(number, "#,##0.000");
    for (int i = 0; i < rows; ++i) {
        // libxlsxwriter counts rows from 0, so sheet row 10 is index 9.
        const auto row = lxw_row_t(kFirstRow - 1 + i);
        for (int c = 0; c < kColumns; ++c) {
            if (c < kTextColumns)
                worksheet_write_string(ws, row, lxw_col_t(c), textCell(i, c).toUtf8().constData(), text);
            else
                worksheet_write_number(ws, row, lxw_col_t(c), numberCell(i, c), number);
        }
    }
    // Closing is what assembles and saves the file, so this belongs in the timed work. It also
    // frees the workbook with its sheets and formats; none of the pointers may be used after it.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A summary of what a reader saw: the total of the numbers, the count of texts and their total
// length in UTF-16 units. The wording of the texts is not compared.
struct Checksum {
    double sum = 0;
    qint64 texts = 0, textLength = 0;
    bool operator==(const Checksum& o) const
    {
        // The tolerance is relative to the left-hand sum. For 20,000 rows the numbers total
        // 403,660,000, which allows a difference of about 404; the text figures must match
        // exactly.
        return std::abs(sum - o.sum) <= 1e-6 * std::abs(sum) && texts == o.texts && textLength == o.textLength;
    }
};

Checksum readOurs(const QString& path)
{
    Checksum sum;
    auto book = xlsx::Workbook::open(path);
    const xlsx::Sheet& sheet = book->sheet(1);
    const int used = sheet.lastRowWithValue();
    for (int r = kFirstRow; r <= used; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            // Rows and columns are 1-based here, unlike in the writers' loops. The type of the
            // value decides which total it joins, and values of other types are left out.
            const QVariant v = book->value(sheet, r, c);
            if (v.typeId() == QMetaType::QString) {
                ++sum.texts;
                sum.textLength += v.toString().size();
            } else if (v.typeId() == QMetaType::Double) {
                sum.sum += v.toDouble();
            }
        }
    return sum;
}

// The read-back floor: the shared strings and the sheet in one pass each,
// rows from row 10 on (the report's data; the template's title is above).
Checksum readPlain(const QString& path)
{
    Checksum sum;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!za)
        return sum;
    const std::vector<QString> strings = vesk::bench::sharedStrings(za);
    QXmlStreamReader xml(vesk::bench::zipPart(za, "xl/worksheets/sheet1.xml"));
    zip_close(za);
    int row = 0;
    QString typeText;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            row = xml.attributes().value(QLatin1String("r")).toInt();
        } else if (xml.name() == u"c") {
            typeText = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == u"v" && row >= kFirstRow) {
            const QString v = xml.readElementText();
            if (typeText == u"s") {
                const int index = v.toInt();
                if (index >= 0 && index < int(strings.size())) {
                    ++sum.texts;
                    sum.textLength += strings[size_t(index)].size();
                }
            } else if (typeText.isEmpty() || typeText == u"n") {
                sum.sum += v.toDouble();
            }
        }
    }
    return sum;
}

// The deflate level that gives the sheet part's stored size, found by
// deflating it again (zlib as libzip and minizip call it); 0 when none does.
QByteArray deflateLevelOf(const QString& path, qint64* compressed)
{
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!za)
        return "unreadable";
    zip_stat_t st;
    const char* sheet = "xl/worksheets/sheet1.xml";
    const bool ok = zip_stat(za, sheet, 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_SIZE);
    const QByteArray data = ok ? vesk::bench::zipPart(za, sheet) : QByteArray();
    zip_close(za);
    if (!ok || data.isEmpty())
        return "unreadable";
    *compressed = qint64(st.comp_size);
    std::vector<unsigned char> out(compressBound(uLong(data.size())) + 64);
    for (int level = 1; level <= 9; ++level)
        for (int memLevel : {8, 9}) {
            z_stream z{};
            deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, memLevel, Z_DEFAULT_STRATEGY);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
            z.avail_in = uInt(data.size());
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, Z_FINISH);
            const uLong size = z.total_out;
            deflateEnd(&z);
            if (size == uLong(st.comp_size))
                return "level " + QByteArray::number(level);
        }
    return "level not recognised";
}

} // namespace

// Returns 0 when the target is met, the levels match and the checksums agree, 1 when one of these
// fails, and 2 when libxlsxwriter could not save.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    // At least one sample is taken, even for "0" or text that is not a number (atoi gives 0), so
    // the steps after the loop have files to work on.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    ExcelSettings::setTemplatesDir(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(VESK_TEMPLATES_DIR));
    QTemporaryDir dir;
    ExcelSettings::setReportsDir(dir.path());
    const QString plainPath = dir.filePath(QStringLiteral("plain.xlsx"));

    QString ours;
    bool plainOk = true;
    // The preparations delete the previous round's file outside the timing; on the first round
    // `ours` is still empty and there is nothing to delete.
    const bench::Pair write = bench::compareInTurns(
        rounds,
        {[&] {
             if (!ours.isEmpty())
                 QFile::remove(ours);
         },
         [&] { ours = writeOurs(rows); }},
        {[&] { QFile::remove(plainPath); }, [&] { plainOk = writePlain(plainPath, rows) && plainOk; }});
    if (!plainOk) {
        std::fprintf(stderr, "libxlsxwriter failed\n");
        return 2;
    }
    // The variable holds the target path. QFile::copy does not overwrite, so an existing file
    // there is left as it is.
    if (qEnvironmentVariableIsSet("VESK_BENCH_KEEP")) // a copy to look at
        QFile::copy(ours, qEnvironmentVariable("VESK_BENCH_KEEP"));

    // Each round overwrites these, so the checksums compared at the end are those of the last
    // round.
    Checksum oursRead, plainRead;
    const bench::Pair read = bench::compareInTurns(rounds, {{}, [&] { oursRead = readOurs(ours); }},
                                                   {{}, [&] { plainRead = readPlain(ours); }});

    qint64 oursSize = 0, plainSize = 0;
    const QByteArray oursLevel = deflateLevelOf(ours, &oursSize);
    const QByteArray plainLevel = deflateLevelOf(plainPath, &plainSize);
    bench::printEnvironment(
        "workbook: the report writer and reader against libxlsxwriter and a plain libzip + XML pass",
        {"work:     " + QByteArray::number(rows) + " rows x " + QByteArray::number(kColumns) + " cells ("
             + QByteArray::number(kTextColumns) + " text columns, " + QByteArray::number(kColumns - kTextColumns)
             + " numbers under \"# ##0,000\", a thin grid on every cell) from the template oper.xlt",
         "libs:     libxlsxwriter " LXW_VERSION ", libzip " + QByteArray(zip_libzip_version()) + ", zlib "
             + QByteArray(zlibVersion()),
         "deflate:  report writer " + oursLevel + " (sheet part " + QByteArray::number(oursSize / 1024)
             + " kB, file " + QByteArray::number(QFileInfo(ours).size() / 1024) + " kB); libxlsxwriter "
             + plainLevel + " (sheet part " + QByteArray::number(plainSize / 1024) + " kB, file "
             + QByteArray::number(QFileInfo(plainPath).size() / 1024) + " kB)"});
    bench::printHeader("ours", "floor", rounds, "target");
    bool met = bench::printLine("fill and save", write, 2.0);
    // Printed by hand because the reading has no target: its ratio is shown but does not touch
    // `met`.
    std::printf("%-26s %26s %26s %7.2f  %s\n", "read back (floor: libzip+XML)", bench::spread(read.ours).constData(),
                bench::spread(read.floor).constData(), read.ratio(), "no target");
    std::printf("rows read: %.0f rows/s; checksums %s (numbers %.3f, texts %lld)\n",
                rows * 1000.0 / std::max(read.ours.median, 0.001), oursRead == plainRead ? "agree" : "DIFFER",
                oursRead.sum, static_cast<long long>(oursRead.texts));
    if (oursLevel != plainLevel) {
        std::printf("the two files are deflated at different levels: the comparison does not hold\n");
        met = false;
    }
    return met && oursRead == plainRead ? 0 : 1;
}
