// The workbook library: cell names, format codes, formulas, reading workbooks
// other programs wrote, and keeping a template's own content when filling it.

#include "OpenpyxlProbe.h"
#include "format/Errors.h"
#include "xlsx/CellRef.h"
#include "xlsx/FormatCode.h"
#include "xlsx/Formula.h"
#include "xlsx/Workbook.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace vesk;
using namespace vesk::xlsx;

namespace {

QString fixture(const QString& name)
{
    return qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/xlsx/fixtures/") + name;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace

class TestXlsx : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columnLetters_data();
    void columnLetters();
    void badCellNames_data();
    void badCellNames();
    void localFormatCodes_data();
    void localFormatCodes();
    void formulaValues_data();
    void formulaValues();
    void shiftedFormula();
    void readsLibreOfficeWorkbooks_data();
    void readsLibreOfficeWorkbooks();
    void damagedFileGivesClearMessage_data();
    void damagedFileGivesClearMessage();
    void fillKeepsTemplateContent();
    void failedSaveLeavesNoFile_data();
    void failedSaveLeavesNoFile();
};

void TestXlsx::columnLetters_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("letters");
    QTest::newRow("A") << 1 << "A";
    QTest::newRow("Z") << 26 << "Z";
    QTest::newRow("AA") << 27 << "AA";
    QTest::newRow("AG") << 33 << "AG";
    QTest::newRow("AZ") << 52 << "AZ";
    QTest::newRow("CA") << 79 << "CA";
    QTest::newRow("DY") << 129 << "DY";
    QTest::newRow("ZZ") << 702 << "ZZ";
    QTest::newRow("AAA") << 703 << "AAA";
    QTest::newRow("XFD") << 16384 << "XFD";
}

void TestXlsx::columnLetters()
{
    QFETCH(int, number);
    QFETCH(QString, letters);
    QCOMPARE(xlsx::columnLetters(number), letters);
    QCOMPARE(columnNumber(letters), number);
    const QString fixed = QStringLiteral("$") + letters.toLower() + QStringLiteral("$12");
    const CellRef ref = parseCellName(fixed);
    QCOMPARE(ref.column, number);
    QCOMPARE(ref.row, 12);
    QCOMPARE(cellName(12, number), letters + QStringLiteral("12"));
}

void TestXlsx::badCellNames_data()
{
    QTest::addColumn<QString>("name");
    for (const char* n : {"", "A", "12", "A0", "1A", "A1B", "XFE1", "A1048577", "Ж5"})
        QTest::newRow(n) << QString::fromUtf8(n);
}

void TestXlsx::badCellNames()
{
    QFETCH(QString, name);
    try {
        parseCellName(name);
        QFAIL("accepted");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("«") + name + QStringLiteral("»")), qPrintable(e.message()));
    }
}

void TestXlsx::localFormatCodes_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("code");
    QTest::newRow("quantity") << "# ##0,000" << "#,##0.000";
    QTest::newRow("no-break space") << QString::fromUtf8("#\u00A0##0,00") << "#,##0.00";
    QTest::newRow("decimals only") << "0,0" << "0.0";
    QTest::newRow("percent") << "0,00%" << "0.00%";
    QTest::newRow("quoted text kept") << "# ##0,00\" т, кг\"" << "#,##0.00\" т, кг\"";
    QTest::newRow("blank not between digits") << "0,0 \"т\"" << "0.0 \"т\"";
    QTest::newRow("date untouched") << "dd.mm.yyyy" << "dd.mm.yyyy";
}

void TestXlsx::localFormatCodes()
{
    QFETCH(QString, local);
    QFETCH(QString, code);
    QCOMPARE(formatCodeFromLocal(local), code);
}

void TestXlsx::formulaValues_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    // Sheet: A1..A3 = 1, 2, 3; B1 = "x" (text); G5 = 10, E5 = 4, E6 empty.
    const int N = FormulaValue::Number, E = FormulaValue::Error, U = FormulaValue::Unsupported;
    QTest::newRow("ratio of the row") << "=G5/E5" << N << 2.5 << "";
    QTest::newRow("division by empty") << "=G5/E6" << E << 0.0 << "#DIV/0!";
    QTest::newRow("sum of a column") << "=SUM(A1:A3)" << N << 6.0 << "";
    QTest::newRow("sum skips text cells") << "=SUM(A1:B3)" << N << 6.0 << "";
    QTest::newRow("text in arithmetic") << "=A1+B1" << E << 0.0 << "#VALUE!";
    // The sign binds before the power, as in spreadsheets: -2^2 is 4.
    QTest::newRow("precedence and sign") << "=-A2^2+A3*(A1+1)" << N << 10.0 << "";
    QTest::newRow("nested functions") << "=ROUND(AVERAGE(A1:A3,G5)/3,2)" << N << 1.33 << "";
    QTest::newRow("max and count") << "=MAX(A1:A3)+COUNT(A1:B3)" << N << 6.0 << "";
    QTest::newRow("fixed references") << "=$G$5-$E5" << N << 6.0 << "";
    QTest::newRow("function not computed") << "=VLOOKUP(1,A1:B3,2)" << U << 0.0 << "";
    QTest::newRow("other sheet not computed") << "=Лист2!A1" << U << 0.0 << "";
}

void TestXlsx::formulaValues()
{
    QFETCH(QString, formula);
    QFETCH(int, kind);
    QFETCH(double, number);
    QFETCH(QString, text);
    const auto lookup = [](int row, int col) -> FormulaValue {
        if (col == 1 && row <= 3) return {FormulaValue::Number, double(row)};
        if (col == 2 && row == 1) return {FormulaValue::Text, 0, QStringLiteral("x")};
        if (col == 7 && row == 5) return {FormulaValue::Number, 10};
        if (col == 5 && row == 5) return {FormulaValue::Number, 4};
        return {FormulaValue::Empty};
    };
    const FormulaValue v = evaluateFormula(formula, lookup);
    QCOMPARE(int(v.kind), kind);
    if (kind == FormulaValue::Number)
        QVERIFY2(qAbs(v.number - number) < 1e-9, qPrintable(QString::number(v.number)));
    if (kind == FormulaValue::Error)
        QCOMPARE(v.text, text);
}

void TestXlsx::shiftedFormula()
{
    QCOMPARE(shiftFormula(u"G5/E5", 2, 0), QStringLiteral("G7/E7"));
    QCOMPARE(shiftFormula(u"SUM($A$1:A3)+\"A1\"", 1, 1), QStringLiteral("SUM($A$1:B4)+\"A1\""));
}

void TestXlsx::readsLibreOfficeWorkbooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << fixture(QStringLiteral("limits-lo.xlsx"));
    QTest::newRow("xls") << fixture(QStringLiteral("limits-lo.xls"));
}

void TestXlsx::readsLibreOfficeWorkbooks()
{
    QFETCH(QString, file);
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const int descriptors = openDescriptors();
    {
        auto wb = Workbook::open(file);
        QCOMPARE(openDescriptors(), descriptors); // read whole, closed at once
        QCOMPARE(wb->sheetCount(), 3);
        QCOMPARE(wb->sheet(1).name(), QStringLiteral("Лимиты"));
        QCOMPARE(wb->sheet(2).name(), QStringLiteral("Пустой"));
        QCOMPARE(wb->sheet(3).name(), QStringLiteral("Снизу"));

        const Sheet& limits = wb->sheet(1);
        QCOMPARE(wb->value(limits, 21, 2), QVariant(QStringLiteral("Ивановка")));
        QCOMPARE(wb->value(limits, 21, 3), QVariant(QStringLiteral("Котельная №1")));
        QCOMPARE(wb->value(limits, 21, 6).toDouble(), 1234.5);
        QCOMPARE(wb->value(limits, 21, 7).toDouble(), 7.0);
        const QVariant date = wb->value(limits, 21, 8);
        QCOMPARE(date.typeId(), int(QMetaType::QDateTime));
        QCOMPARE(date.toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
        QVERIFY(wb->value(limits, 21, 4).isNull()); // an empty cell
        QVERIFY(wb->value(limits, 500, 40).isNull());
        QCOMPARE(limits.lastRowWithValue(), 22);

        QCOMPARE(wb->sheet(2).lastRowWithValue(), 0);
        // Rows 5 to 9 used: the count runs from row 1, not from row 5.
        QCOMPARE(wb->sheet(3).lastRowWithValue(), 9);
        QCOMPARE(wb->value(wb->sheet(3), 5, 2).toDouble(), 50.0);
        QVERIFY_THROWS_EXCEPTION(Error, wb->sheet(4));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestXlsx::damagedFileGivesClearMessage_data()
{
    QFile f(fixture(QStringLiteral("limits-lo.xlsx")));
    f.open(QIODevice::ReadOnly);
    const QByteArray xlsx = f.readAll();
    QFile g(fixture(QStringLiteral("limits-lo.xls")));
    g.open(QIODevice::ReadOnly);
    const QByteArray xls = g.readAll();

    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    const QString damaged = QStringLiteral("повреждён или не является книгой Excel");
    QTest::newRow("truncated xlsx") << xlsx.left(xlsx.size() / 2) << damaged;
    QTest::newRow("truncated xls") << xls.left(700) << damaged;
    QTest::newRow("text file") << QByteArray("Объект;Лимит\nКотельная;12\n") << damaged;
    QTest::newRow("empty file") << QByteArray() << damaged;
    QByteArray corrupt = xlsx;
    for (qsizetype i = 200; i < 1200; ++i) corrupt[i] = char(i * 7);
    QTest::newRow("scrambled entries") << corrupt << damaged;
}

void TestXlsx::damagedFileGivesClearMessage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("лимиты.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const int descriptors = openDescriptors();
    try {
        Workbook::open(path);
        QFAIL("opened");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("лимиты.xlsx")), qPrintable(e.message()));
    }
    QCOMPARE(openDescriptors(), descriptors);
}

void TestXlsx::fillKeepsTemplateContent()
{
    if (probe::python().isEmpty())
        QSKIP("python3 with openpyxl is not installed");
    const QString templ = QStringLiteral(VESK_TEMPLATES_DIR "/oper.xltx");
    QVERIFY2(QFile::exists(templ), "the templates are not built");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("oper.xlsx"));
    auto wb = Workbook::open(templ);
    QVERIFY(wb->isTemplate());
    Sheet& s = wb->sheet(1);
    wb->setValue(s, CellRange::parse(u"C3"), QStringLiteral("01.03.2024 - 31.03.2024"));
    wb->setValue(s, CellRange::parse(u"C10"), 12.5);
    wb->merge(s, CellRange::parse(u"B10:B11"));
    wb->save(out);

    QString error;
    const QJsonObject book = probe::read(out, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QCOMPARE(book["template"].toBool(), false); // a workbook, not a template
    const QJsonObject sheet = probe::sheet(book, 1);
    QCOMPARE(sheet["name"].toString(), QStringLiteral("Оперативная информация"));
    const QStringList merges = sheet["merges"].toVariant().toStringList();
    QVERIFY(merges.contains(QStringLiteral("A1:O1")));
    QVERIFY(merges.contains(QStringLiteral("I7:K7")));
    QVERIFY(merges.contains(QStringLiteral("B10:B11")));
    QCOMPARE(merges.size(), 15);
    QCOMPARE(sheet["widths"].toObject()["B"].toDouble(), 28.0);
    QCOMPARE(sheet["orientation"].toString(), QStringLiteral("landscape"));
    QCOMPARE(sheet["paper"].toInt(), 9); // A4
    QCOMPARE(sheet["print_titles"].toString(), QStringLiteral("7:9"));
    const QJsonObject title = probe::cell(book, 1, QStringLiteral("A1"));
    QCOMPARE(title["v"].toString(), QStringLiteral("Оперативная информация о наличии и расходе топлива"));
    QVERIFY(title["bold"].toBool());
    const QJsonObject head = probe::cell(book, 1, QStringLiteral("A7"));
    QVERIFY(head["bold"].toBool());
    QCOMPARE(head["border"].toArray().at(0).toString(), QStringLiteral("medium"));
    QCOMPARE(head["h"].toString(), QStringLiteral("center"));
    QCOMPARE(probe::cell(book, 1, QStringLiteral("C3"))["v"].toString(), QStringLiteral("01.03.2024 - 31.03.2024"));
    QVERIFY(probe::cell(book, 1, QStringLiteral("C3"))["bold"].toBool()); // the template's format of C3
    QCOMPARE(probe::cell(book, 1, QStringLiteral("C10"))["v"].toDouble(), 12.5);
}

void TestXlsx::failedSaveLeavesNoFile_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("folder is a file") << "parent";
    QTest::newRow("a folder stands at the target") << "target";
}

void TestXlsx::failedSaveLeavesNoFile()
{
    QFETCH(QString, obstacle);
    QTemporaryDir dir;
    auto wb = Workbook::open(fixture(QStringLiteral("limits-lo.xlsx")));
    wb->setValue(wb->sheet(1), CellRange::parse(u"A1"), 1);
    QString target;
    if (obstacle == u"parent") {
        QFile f(dir.filePath(QStringLiteral("reports")));
        f.open(QIODevice::WriteOnly);
        target = dir.filePath(QStringLiteral("reports/report.xlsx"));
    } else {
        target = dir.filePath(QStringLiteral("report.xlsx"));
        QDir(dir.path()).mkpath(QStringLiteral("report.xlsx/inner"));
    }
    try {
        wb->save(target);
        QFAIL("saved");
    } catch (const Error& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось сохранить книгу")), qPrintable(e.message()));
    }
    QVERIFY(!QFileInfo(target).isFile());
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(obstacle == u"parent" ? left == QStringList{QStringLiteral("reports")} : left.isEmpty(),
             qPrintable(left.join(u',')));
}

QTEST_GUILESS_MAIN(TestXlsx)
#include "tst_xlsx.moc"
