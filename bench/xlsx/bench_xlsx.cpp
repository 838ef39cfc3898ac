// Filling a report template with 20,000 rows of 20 columns (thin grid, the
// quantity format), against writing the same cells with plain libxlsxwriter;
// then reading the 20,000-row workbook back through the reader.
//
//   bench_xlsx [rows] [templates folder]

#include "excel/ExcelSettings.h"
#include "excel/ExcelWriter.h"
#include "xlsx/CellRef.h"
#include "xlsx/Workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

using namespace vesk;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int columns = 20;
    const int firstRow = 10;
    ExcelSettings::setTemplatesDir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VESK_TEMPLATES_DIR));
    QTemporaryDir dir;
    ExcelSettings::setReportsDir(dir.path());
    QString ours;
    ExcelSettings::setOpener([&](const QString& path) { ours = path; });
    QTextStream out(stdout);
    const QString lastColumn = xlsx::columnLetters(columns);

    QElapsedTimer t;
    t.start();
    {
        TExcelWriter w;
        w.Open(QStringLiteral("\\oper.xlt"));
        TRowBuffer buffer;
        for (int i = 0; i < rows; ++i) {
            const QString r = QString::number(firstRow + i);
            for (int c = 0; c < columns; ++c)
                buffer[size_t(c)] = i * 0.125 + c;
            w.SetRow(1, u"A" + r, lastColumn + r, buffer);
            w.SetNumberFormat(1, u"A" + r, lastColumn + r, QStringLiteral("# ##0,000"));
            w.SetGrid(1, u"A" + r, lastColumn + r);
        }
        w.Show();
    }
    const qint64 oursMs = t.elapsed();
    if (qEnvironmentVariableIsSet("VESK_BENCH_KEEP")) // a copy to look at
        QFile::copy(ours, qEnvironmentVariable("VESK_BENCH_KEEP"));

    t.restart();
    {
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("plain.xlsx")));
        lxw_workbook* wb = workbook_new(path.constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* f = workbook_add_format(wb);
        format_set_border(f, LXW_BORDER_THIN);
        format_set_num_format(f, "#,##0.000");
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < columns; ++c)
                worksheet_write_number(ws, lxw_row_t(firstRow - 1 + i), lxw_col_t(c), i * 0.125 + c, f);
        if (workbook_close(wb) != LXW_NO_ERROR) {
            out << "libxlsxwriter failed\n";
            return 1;
        }
    }
    const qint64 plainMs = t.elapsed();

    out << "fill " << rows << " x " << columns << " cells: vesk " << oursMs << " ms, libxlsxwriter "
        << plainMs << " ms, ratio " << QString::number(double(oursMs) / double(std::max<qint64>(plainMs, 1)), 'f', 2)
        << " (target <= 2.00)\n";

    t.restart();
    auto book = xlsx::Workbook::open(ours);
    const xlsx::Sheet& sheet = book->sheet(1);
    const int used = sheet.lastRowWithValue();
    double sum = 0;
    for (int r = firstRow; r <= used; ++r)
        for (int c = 1; c <= columns; ++c)
            sum += book->value(sheet, r, c).toDouble();
    const qint64 readMs = t.elapsed();
    out << "read " << (used - firstRow + 1) << " rows: " << readMs << " ms, "
        << qint64(double(used - firstRow + 1) * 1000.0 / double(std::max<qint64>(readMs, 1))) << " rows/s"
        << " (checksum " << sum << ")\n";
    return 0;
}
