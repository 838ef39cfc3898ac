// The workbook library: cell names, format codes, formulas, reading workbooks
// other programs wrote (the values they store, damaged files), keeping a
// template's own content when filling it, values no workbook can hold.

#include "OpenpyxlProbe.h"
#include "format/Errors.h"
#include "xlsx/CellRef.h"
#include "xlsx/FormatCode.h"
#include "xlsx/Formula.h"
#include "xlsx/Workbook.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>
#include <zip.h>

using namespace vesk;
using namespace vesk::xlsx;

namespace {

// The path hangs on the VESK_SOURCE_DIR environment variable, which must name the source tree.
// Unset, it reads as an empty string and the path starts at /tests.
QString fixture(const QString& name)
{
    return qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/xlsx/fixtures/") + name;
}

// A file that can't be opened gives the same empty array as an empty file.
// valuesNoWorkbookHoldsLeaveCellsEmpty relies on that to see that a save produced something.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The day the tests expect for a value that is only a time. Such a value is a fraction of a day on
// serial number 0, which falls on 30.12.1899 in the 1900 system: 12:30 is stored as 0.5208333.
const QDate TimeOnlyDay(1899, 12, 30);

// The text of a package's parts, each after a line "--part NAME--", zipped
// up unpacked as the fuzzer does (tests/xlsx/fuzz/fuzz_workbook.cpp).
bool writeParts(const QString& path, const QByteArray& text)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    // The second form includes the line break before the marker, so the same characters in the
    // middle of a line of XML don't start a new part.
    static const QByteArray marker = "--part ", nextMarker = "\n--part ";
    std::vector<QByteArray> keep;
    // One slot for each occurrence of the marker, at least as many as the loop can push, so the
    // vector doesn't grow while libzip holds pointers to the contents.
    keep.reserve(size_t(text.count(marker)));
    // Text before the first marker is skipped. With no marker at all the index is -1 and the loop
    // doesn't run.
    qsizetype at = text.startsWith(marker) ? 0 : text.indexOf(nextMarker);
    while (at >= 0) {
        // A later marker was found from its line break. Stepping over that makes `at` point to the
        // dashes in both cases, so the offsets below hold for the first part and the rest alike.
        if (text.at(at) == '\n')
            ++at;
        const qsizetype nameEnd = text.indexOf("--\n", at + marker.size());
        if (nameEnd < 0)
            break;
        // For "--part a.xml--\n<x/>\n--part b--\n" the marker takes 7 characters and nameEnd is
        // 12, so the name is the 5 characters from 7. The content starts at 15 and the next
        // marker's line break is at 19, which leaves 19 - 12 - 3 = 4 characters, "<x/>".
        const QByteArray name = text.mid(at + marker.size(), nameEnd - at - marker.size());
        const qsizetype next = text.indexOf(nextMarker, nameEnd);
        // The last part has no marker after it, and a length of -1 takes everything to the end of
        // the text.
        keep.push_back(text.mid(nameEnd + 3, next < 0 ? -1 : next - nameEnd - 3));
        // The final 0 tells libzip not to free the buffer. It doesn't copy it either: the bytes
        // are read at zip_close, which is why `keep` must outlive that call.
        zip_source_t* src = zip_source_buffer(za, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing, so
        // the last part of that name wins.
        const zip_int64_t index = src ? zip_file_add(za, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        // A successful zip_file_add hands the source over to the archive. After a failure it still
        // belongs to this function and is freed here; the other parts are still added.
        if (index < 0) {
            if (src)
                zip_source_free(src);
        } else {
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        at = next;
    }
    // The file is written here, not in the loop. When zip_close fails the archive stays open, and
    // zip_discard releases it without writing.
    if (zip_close(za) != 0) {
        zip_discard(za);
        return false;
    }
    return true;
}

// A workbook whose one sheet unpacks to `bytes` bytes, written by big_sheet.py.
bool writeBigSheet(const QString& path, qint64 bytes)
{
    // The system interpreter is taken by its full path if it is there; otherwise the name is
    // looked up in PATH.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    QProcess p;
    p.start(python, {qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/xlsx/big_sheet.py"), path,
                     QString::number(bytes)});
    // A script that doesn't start or runs past two minutes gives false. The exit status is checked
    // before the exit code because the code means nothing after a crash.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Listing the folder may itself hold a descriptor open, so only two counts taken this way can be
// compared; a single number says little. It needs the /proc file system.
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
    void readsWhatLibreOfficeShows_data();
    void readsWhatLibreOfficeShows();
    void dateSystem1904_data();
    void dateSystem1904();
    void storedValuesReadAsWritten();
    void partPastTheLimitRefused();
    void damagedFileGivesClearMessage_data();
    void damagedFileGivesClearMessage();
    void fuzzFindingsOpenOrAreDamaged_data();
    void fuzzFindingsOpenOrAreDamaged();
    void fillKeepsTemplateContent();
    void eachChangeOfOneFormatKeepsItsOwn();
    void failedSaveLeavesNoFile_data();
    void failedSaveLeavesNoFile();
    void valuesNoWorkbookHoldsLeaveCellsEmpty();
};

// Letters count in base 26 without a zero digit, so the errors hide where the length changes: Z to
// AA and ZZ to AAA. DY is 4 * 26 + 25 = 129, and XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last
// column of an .xlsx sheet.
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
    // The namespace must be spelled out: inside the class the bare name finds this test slot,
    // which hides the library's function.
    QCOMPARE(xlsx::columnLetters(number), letters);
    QCOMPARE(columnNumber(letters), number);
    // Fixed and lower-case references must parse to the same cell: for AG the name is "$ag$12",
    // column 33, row 12.
    const QString fixed = QStringLiteral("$") + letters.toLower() + QStringLiteral("$12");
    const CellRef ref = parseCellName(fixed);
    QCOMPARE(ref.column, number);
    QCOMPARE(ref.row, 12);
    QCOMPARE(cellName(12, number), letters + QStringLiteral("12"));
}

void TestXlsx::badCellNames_data()
{
    QTest::addColumn<QString>("name");
    // XFE1 and A1048577 lie one past the last column and the last row, and A0 fails because rows
    // count from 1. The last name starts with a Cyrillic letter, which a check for letters in
    // general would let through.
    for (const char* n : {"", "A", "12", "A0", "1A", "A1B", "XFE1", "A1048577", "Ж5"})
        QTest::newRow(n) << QString::fromUtf8(n);
}

void TestXlsx::badCellNames()
{
    QFETCH(QString, name);
    try {
        parseCellName(name);
        // QFAIL records the failure and returns from the slot; it throws nothing, so the handler
        // below doesn't see it.
        QFAIL("accepted");
    } catch (const Error& e) {
        // The message must quote the name as it was given. For the empty name that means an empty
        // pair of quotation marks.
        QVERIFY2(e.message().contains(QStringLiteral("«") + name + QStringLiteral("»")), qPrintable(e.message()));
    }
}

// The local form groups thousands with a blank and marks decimals with a comma; the stored form
// uses a comma and a point. So "# ##0,000" becomes "#,##0.000", with both characters changing
// their meaning at once.
void TestXlsx::localFormatCodes_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("code");
    QTest::newRow("quantity") << "# ##0,000" << "#,##0.000";
    QTest::newRow("no-break space") << QString::fromUtf8("#\u00A0##0,00") << "#,##0.00";
    QTest::newRow("decimals only") << "0,0" << "0.0";
    QTest::newRow("percent") << "0,00%" << "0.00%";
    // The comma and the blank between quotation marks are text to be shown, not separators, and
    // must come through unchanged.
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

// Each row gives the expected kind, then a number that counts only for Number and a text that
// counts only for Error. The fields that a kind doesn't use are fillers.
void TestXlsx::formulaValues_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    // Sheet: A1..A3 = 1, 2, 3; B1 = "x" (text); G5 = 10, E5 = 4, E6 empty.
    const int N = FormulaValue::Number, E = FormulaValue::Error, U = FormulaValue::Unsupported;
    QTest::newRow("ratio of the row") << "=G5/E5" << N << 2.5 << "";
    // An empty cell counts as 0 in arithmetic, so this is a division by zero and not a missing
    // value.
    QTest::newRow("division by empty") << "=G5/E6" << E << 0.0 << "#DIV/0!";
    QTest::newRow("sum of a column") << "=SUM(A1:A3)" << N << 6.0 << "";
    // Text is treated differently by place: SUM passes over it in a range, while as an operand of
    // + in the next row it makes the whole formula #VALUE!.
    QTest::newRow("sum skips text cells") << "=SUM(A1:B3)" << N << 6.0 << "";
    QTest::newRow("text in arithmetic") << "=A1+B1" << E << 0.0 << "#VALUE!";
    // The sign binds before the power, as in spreadsheets: -2^2 is 4.
    QTest::newRow("precedence and sign") << "=-A2^2+A3*(A1+1)" << N << 10.0 << "";
    // The average is (1 + 2 + 3 + 10) / 4 = 4, and 4 / 3 rounds to 1.33.
    QTest::newRow("nested functions") << "=ROUND(AVERAGE(A1:A3,G5)/3,2)" << N << 1.33 << "";
    // MAX gives 3 and COUNT gives 3, as it counts neither the text in B1 nor the empty cells below
    // it.
    QTest::newRow("max and count") << "=MAX(A1:A3)+COUNT(A1:B3)" << N << 6.0 << "";
    QTest::newRow("fixed references") << "=$G$5-$E5" << N << 6.0 << "";
    QTest::newRow("function not computed") << "=VLOOKUP(1,A1:B3,2)" << U << 0.0 << "";
    QTest::newRow("other sheet not computed") << "=Лист2!A1" << U << 0.0 << "";
    // H1 holds a formula that was not computed: neither is what needs it.
    QTest::newRow("needs a cell not computed") << "=H1+1" << U << 0.0 << "";
    QTest::newRow("range with a cell not computed") << "=SUM(G1:H2)" << U << 0.0 << "";
    // A pair around the nesting limit: 511 brackets still give the number inside, while 100000
    // must come back as Unsupported rather than as an error value or a crash.
    QTest::newRow("nested 512 deep") << QString(511, u'(') + "1" + QString(511, u')') << N << 1.0 << "";
    QTest::newRow("nested past the limit") << QString(100000, u'(') + "1" + QString(100000, u')') << U << 0.0 << "";
    // Only three of these cells hold numbers, 1 + 2 + 3 = 6. The whole sheet in the next row is
    // 16384 * 1048576, about 17 billion cells, and must be declined.
    QTest::newRow("range of 100000 cells") << "=SUM(A1:A100000)" << N << 6.0 << "";
    QTest::newRow("range past the limit") << "=SUM(A1:XFD1048576)" << U << 0.0 << "";
    // A double ends near 1.8E308, so both 1E308 * 10 and the sum of two 1E308 overflow to
    // infinity. The result must be an error, not an infinite number.
    QTest::newRow("overflow") << "=1E308*10+SUM(1E308,1E308)" << E << 0.0 << "#NUM!";
    QTest::newRow("sum past a number") << "=SUM(1E308,1E308)" << E << 0.0 << "#NUM!";
}

void TestXlsx::formulaValues()
{
    QFETCH(QString, formula);
    QFETCH(int, kind);
    QFETCH(double, number);
    QFETCH(QString, text);
    // Stands in for the sheet described in formulaValues_data, with the row first: G5 is row 5,
    // column 7. Cells that no line names are empty, including column A below row 3.
    const auto lookup = [](int row, int col) -> FormulaValue {
        if (col == 1 && row <= 3) return {FormulaValue::Number, double(row)};
        if (col == 2 && row == 1) return {FormulaValue::Text, 0, QStringLiteral("x")};
        if (col == 7 && row == 5) return {FormulaValue::Number, 10};
        if (col == 5 && row == 5) return {FormulaValue::Number, 4};
        if (col == 8 && row == 1) return {FormulaValue::Unsupported};
        return {FormulaValue::Empty};
    };
    const FormulaValue v = evaluateFormula(formula, lookup);
    // The kind goes first, since it decides which field of the result means something. Numbers are
    // then compared with a tolerance because 1.33 has no exact binary form.
    QCOMPARE(int(v.kind), kind);
    if (kind == FormulaValue::Number)
        QVERIFY2(qAbs(v.number - number) < 1e-9, qPrintable(QString::number(v.number)));
    if (kind == FormulaValue::Error)
        QCOMPARE(v.text, text);
}

// The second argument moves rows and the third columns. With 1 and 1, A3 becomes B4, while $A$1
// stays because it is fixed, and "A1" in quotation marks stays because it is text.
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
    // Kept to show at the end, once the workbook is destroyed, that reading left the file
    // unchanged byte for byte.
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
        // A cell far outside what the sheet stores reads as empty; it isn't an error.
        QVERIFY(wb->value(limits, 500, 40).isNull());
        QCOMPARE(limits.lastRowWithValue(), 22);

        // A sheet without values gives 0, which can't be mistaken for a row because rows count
        // from 1.
        QCOMPARE(wb->sheet(2).lastRowWithValue(), 0);
        // Rows 5 to 9 used: the count runs from row 1, not from row 5.
        QCOMPARE(wb->sheet(3).lastRowWithValue(), 9);
        QCOMPARE(wb->value(wb->sheet(3), 5, 2).toDouble(), 50.0);
        // Sheets count from 1 too, so with three of them 4 is the first number past the end and
        // must throw.
        QVERIFY_THROWS_EXCEPTION(Error, wb->sheet(4));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestXlsx::readsWhatLibreOfficeShows_data()
{
    // LibreOffice computed and saved both files from one source (see
    // fixtures/make_fixtures.py); each figure is what LibreOffice shows.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QVariant>("expected");
    for (const char* name : {"formulas-lo.xlsx", "formulas-lo.xls"}) {
        const QString file = fixture(QString::fromLatin1(name));
        // Puts the file into the row's name, such as "formulas-lo.xls B7", so that a failure tells
        // which of the two formats broke.
        const auto row = [&](const char* cell, const QVariant& v) {
            QTest::addRow("%s %s", name, cell) << file << QString::fromLatin1(cell) << v;
        };
        row("A1", QStringLiteral("5"));
        row("B1", 6.0);   // =A1+1 over the text "5"
        row("B2", 5.0);   // =A2*2
        row("B3", 0.0);   // =A3 over an empty cell
        row("B4", QStringLiteral("Котельная №1"));
        // An error result comes back as its text, not as an empty value.
        row("B5", QStringLiteral("#DIV/0!"));
        row("B6", true);  // =A2>1
        row("B7", QDateTime(QDate(2024, 3, 15), QTime(0, 0)));          // =DATE(2024,3,15)
        row("B8", QDateTime(TimeOnlyDay, QTime(12, 30)));               // =TIME(12,30,0)
        row("A9", QDateTime(TimeOnlyDay, QTime(12, 30)));               // a time-only value
        row("A10", QDateTime(QDate(2024, 3, 15), QTime(8, 45)));
        row("B11", QString(300, QChar(0x436)));                         // =REPT("ж",300)
        // An empty text is still a value: the type check in the test wants a string here, where an
        // empty cell would give a variant without one.
        row("B12", QString());                                          // =""
        // 2.5 days are 60 hours, which takes 15.03 08:45 to 17.03 20:45.
        row("B13", QDateTime(QDate(2024, 3, 17), QTime(20, 45)));       // 15.03 08:45 + 2.5 days
        row("C1", true);
        row("C2", 1234567.891);
        row("C3", 1.0);
        row("D3", 2.5);
        row("E3", -300.0);
        // In an .xls these letters take two bytes each, 18000 in all, while one record holds at
        // most 8224. The reader has to join the text from several records.
        row("C4", QString(9000, QChar(0x451)));                         // "ё" 9000 times
        row("C5", QStringLiteral("Котельная №1"));
        row("C6", QStringLiteral("Котельная №1"));
    }
}

void TestXlsx::dateSystem1904_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << fixture(QStringLiteral("dates-1904-lo.xlsx"));
    QTest::newRow("xls") << fixture(QStringLiteral("dates-1904-lo.xls"));
}

void TestXlsx::dateSystem1904()
{
    // A book in the 1904 date system: its serial numbers count from
    // 01.01.1904, 1462 days fewer than the same dates in the 1900 system.
    QFETCH(QString, file);
    auto wb = Workbook::open(file);
    // 15.03.2024 is 45366 in the 1900 system and 43904 in this one. Were the book's date system
    // ignored, the date would come out as 14.03.2020.
    QCOMPARE(wb->value(wb->sheet(1), 1, 1).toDateTime().toString(Qt::ISODate), QStringLiteral("2024-03-15T08:45:00"));
    QCOMPARE(wb->value(wb->sheet(1), 2, 1).toDateTime().toString(Qt::ISODate), QStringLiteral("2024-03-16T08:45:00"));
}

void TestXlsx::readsWhatLibreOfficeShows()
{
    QFETCH(QString, file);
    QFETCH(QString, cell);
    QFETCH(QVariant, expected);
    auto wb = Workbook::open(file);
    QCOMPARE(wb->sheet(1).name(), QStringLiteral("Формулы"));
    const CellRef ref = parseCellName(cell);
    const QVariant v = wb->value(wb->sheet(1), ref.row, ref.column);
    // Comparing variants may convert between number types, so the types are compared first. This
    // keeps the text "5" in A1 apart from the number 5, and true apart from 1.
    QCOMPARE(v.typeId(), expected.typeId());
    if (expected.typeId() == QMetaType::QDateTime) // to the second: the .xls reader gives no milliseconds
        QCOMPARE(v.toDateTime().toString(Qt::ISODate), expected.toDateTime().toString(Qt::ISODate));
    else
        QCOMPARE(v, expected);
}

void TestXlsx::storedValuesReadAsWritten()
{
    // A hand-written sheet: what another writer may store, formulas whose
    // recomputation would disagree with their results or cost without bound.
    auto wb = Workbook::open(fixture(QStringLiteral("stored-values.xlsx")));
    const Sheet& s = wb->sheet(1);
    QCOMPARE(wb->value(s, 1, 1), QVariant(QDateTime(QDate(2024, 3, 15), QTime(8, 45))));  // t="d"
    QCOMPARE(wb->value(s, 2, 1), QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0))));
    QCOMPARE(wb->value(s, 3, 1), QVariant(QDateTime(TimeOnlyDay, QTime(12, 30))));        // a time only
    QCOMPARE(wb->value(s, 4, 1), QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0))));   // no date format
    QVERIFY(wb->value(s, 5, 1).isNull());                  // "yesterday" is no date
    // A1 is serial 45366.364583, and the stored result is one more. It is expected as a plain
    // number, not as a date.
    QCOMPARE(wb->value(s, 1, 2), QVariant(45367.364583333336)); // =A1+1 as stored
    // evaluateFormula declines such nesting, and the range in the next line too, as the rows of
    // formulaValues show. The values 7 and 8 can therefore only come from the results stored in
    // the file.
    QCOMPARE(wb->value(s, 2, 2), QVariant(7.0));            // nested 100000 deep
    QCOMPARE(wb->value(s, 3, 2), QVariant(8.0));            // =SUM(A1:XFD1048576)
    QVERIFY(wb->value(s, 4, 2).isNull());                   // =NOW() saved without a result
    QCOMPARE(wb->value(s, 5, 2), QVariant(QStringLiteral("вчера")));
    QVERIFY(wb->value(s, 6, 1).isNull());                   // "nan" and "inf" are no numbers
    QVERIFY(wb->value(s, 6, 2).isNull());
    // Row 6 holds only the two rejected values, so it doesn't count as a row with a value. Row 5
    // counts through B5 alone, since A5 reads as empty.
    QCOMPARE(s.lastRowWithValue(), 5);

    // Saved again, the dates stay dates and the stored results stay.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("again.xlsx"));
    wb->save(out);
    auto again = Workbook::open(out);
    QCOMPARE(again->value(again->sheet(1), 1, 1), wb->value(s, 1, 1));
    QCOMPARE(again->value(again->sheet(1), 3, 1), wb->value(s, 3, 1));
}

void TestXlsx::partPastTheLimitRefused()
{
    // The zip directory claims 2^60 bytes for the sheet: what the sheet
    // holds is read, nothing of the claimed size is allocated.
    {
        auto wb = Workbook::open(fixture(QStringLiteral("declared-size.xlsx")));
        QCOMPARE(wb->value(wb->sheet(1), 1, 1), QVariant(1.0));
    }

    // The sheet unpacks to 16 MB past the limit, from a file of some 150 KB:
    // refused as damaged once the limit is read, without reading it all.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("большой.xlsx"));
    QVERIFY(writeBigSheet(path, MaxPartBytes + (16 << 20)));
    // Checks the setup: the packed file stays under 2 MB, so a refusal can't come from the size of
    // the file itself. The shift binds before the comparison.
    QVERIFY(QFileInfo(path).size() < 2 << 20);
    try {
        Workbook::open(path);
        QFAIL("opened");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("повреждён или не является книгой Excel")), qPrintable(e.message()));
        // The message must also name the part that went past the limit, which shows that the
        // refusal came from the sheet.
        QVERIFY2(e.message().contains(QStringLiteral("xl/worksheets/sheet1.xml")), qPrintable(e.message()));
    }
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
    // A zip keeps its directory at the end, so the first half of the file has lost it.
    QTest::newRow("truncated xlsx") << xlsx.left(xlsx.size() / 2) << damaged;
    // 700 bytes keep the 512-byte header of a compound document and little else: the file is still
    // recognised by its signature, but what the header points to is gone.
    QTest::newRow("truncated xls") << xls.left(700) << damaged;
    QTest::newRow("text file") << QByteArray("Объект;Лимит\nКотельная;12\n") << damaged;
    QTest::newRow("empty file") << QByteArray() << damaged;
    QByteArray corrupt = xlsx;
    // Overwrites bytes 200 to 1199 with a fixed pattern, so each run damages the file alike; byte
    // 200 becomes 1400 mod 256 = 120. The start and the directory at the end stay, so the fault
    // shows only when the entries are read. The fixture must be longer than 1200 bytes.
    for (qsizetype i = 200; i < 1200; ++i) corrupt[i] = char(i * 7);
    QTest::newRow("scrambled entries") << corrupt << damaged;
}

void TestXlsx::fuzzFindingsOpenOrAreDamaged_data()
{
    // Inputs the fuzzer found (tests/xlsx/fuzz): each crashed the reader,
    // threw what is not the reader's message or ran out of memory. A file
    // that starts as neither a zip nor a compound document is the text of a
    // package's parts, zipped up as the fuzzer does.
    QTest::addColumn<QString>("file");
    const QDir found(fixture(QStringLiteral("fuzz")));
    // One row for each file in the folder, sorted by name: a new finding becomes a test by being
    // put there.
    for (const QString& name : found.entryList(QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << found.filePath(name);
    // A missing or empty folder would give a table without rows, which must not pass unnoticed.
    QVERIFY(!found.isEmpty());
}

void TestXlsx::fuzzFindingsOpenOrAreDamaged()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QByteArray bytes = fileBytes(file);
    QString path = file;
    // The test must tell the two kinds of input apart by the same first bytes as the fuzzer, or a
    // finding would reach the reader in another form than the one that failed.
    if (!bytes.startsWith("PK") && !bytes.startsWith("\xD0\xCF\x11\xE0")) {
        path = dir.filePath(QStringLiteral("parts.xlsx"));
        QVERIFY(writeParts(path, bytes));
    }
    try {
        auto wb = Workbook::open(path);
        for (int i = 1; i <= wb->sheetCount(); ++i) {
            const Sheet& sheet = wb->sheet(i);
            // The rows are an array counted from 0, while value() takes row numbers from 1, hence
            // r + 1. The results are dropped: what matters is that reading them doesn't fail.
            for (size_t r = 0; r < sheet.rows().size(); ++r)
                for (const Cell& c : sheet.rows()[r].cells)
                    (void)wb->value(sheet, int(r) + 1, c.column);
        }
    } catch (const Error& e) {
        // Opening without an error passes as well. An exception of another type isn't caught here
        // and fails the test.
        QVERIFY2(e.message().contains(QStringLiteral("повреждён или не является книгой Excel")), qPrintable(e.message()));
    }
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
    // Counted after the test's own file is closed, so that the comparison at the end shows only
    // what the failed open left behind.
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
    // The saved file is checked through Python and not through our own reader, which could repeat
    // a mistake of the writer. Without it the test fails with a reason; it isn't skipped.
    QVERIFY2(!probe::python().isEmpty(), probe::missing());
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
    // The exact number catches a range of the template that was lost or written twice, which the
    // three lookups above would miss.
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

// Cells of one format given different changes, one range after another (as
// a report formats row by row): each cell shows its own change, never the
// change another cell of the same format was given before it.
void TestXlsx::eachChangeOfOneFormatKeepsItsOwn()
{
    QVERIFY2(!probe::python().isEmpty(), probe::missing());
    auto wb = Workbook::open(QStringLiteral(VESK_TEMPLATES_DIR "/oper.xltx"));
    Sheet& s = wb->sheet(1);
    const auto range = [](const char* text) { return CellRange::parse(QString::fromLatin1(text)); };
    wb->setValue(s, range("A100:C106"), 1.0);
    wb->setGrid(s, range("A100"), LineWeight::Thin);
    wb->setGrid(s, range("B100"), LineWeight::Medium);
    wb->setEdge(s, range("A101:C101"), Edge::InsideVertical, LineWeight::Thin);
    wb->setEdge(s, range("A102"), Edge::Left, LineWeight::Thin);
    wb->setEdge(s, range("B102"), Edge::Left, LineWeight::Medium);
    wb->setEdge(s, range("C102"), Edge::Right, LineWeight::Medium);
    wb->setNumberFormat(s, range("A103"), QStringLiteral("0.00"));
    wb->setNumberFormat(s, range("B103"), QStringLiteral("0.000"));
    wb->setFill(s, range("A104"), 0xFF0000);
    wb->setFill(s, range("B104"), 0xFFFF00);
    wb->setAlignment(s, range("A105"), Alignment::Horizontal, "center");
    wb->setAlignment(s, range("B105"), Alignment::Horizontal, "right");
    wb->setAlignment(s, range("C105"), Alignment::Vertical, "center");
    wb->setBold(s, range("A106"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("changes.xlsx"));
    wb->save(out);
    QString error;
    const QJsonObject book = probe::read(out, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));

    // cell, the probe's field, what it shows (borders: left, top, bottom, right)
    const struct {
        const char* cell;
        const char* field;
        QJsonValue shown;
    } cases[] = {
        {"A100", "border", QJsonArray{"thin", "thin", "thin", "thin"}},
        {"B100", "border", QJsonArray{"medium", "medium", "medium", "medium"}},
        {"A101", "border", QJsonArray{QJsonValue(), QJsonValue(), QJsonValue(), "thin"}},
        {"B101", "border", QJsonArray{"thin", QJsonValue(), QJsonValue(), "thin"}},
        {"C101", "border", QJsonArray{"thin", QJsonValue(), QJsonValue(), QJsonValue()}},
        {"A102", "border", QJsonArray{"thin", QJsonValue(), QJsonValue(), QJsonValue()}},
        {"B102", "border", QJsonArray{"medium", QJsonValue(), QJsonValue(), QJsonValue()}},
        {"C102", "border", QJsonArray{QJsonValue(), QJsonValue(), QJsonValue(), "medium"}},
        {"A103", "fmt", "0.00"},
        {"B103", "fmt", "0.000"},
        {"A104", "fill", "FFFF0000"},
        {"B104", "fill", "FFFFFF00"},
        {"A105", "h", "center"},
        {"B105", "h", "right"},
        {"C105", "h", QJsonValue()},
        {"C105", "vert", "center"},
        {"A106", "bold", true},
        {"B106", "bold", false},
    };
    for (const auto& c : cases) {
        const QJsonValue shown = probe::cell(book, 1, QString::fromLatin1(c.cell))[QLatin1String(c.field)];
        QVERIFY2(shown == c.shown, qPrintable(QStringLiteral("%1 %2: %3").arg(QLatin1String(c.cell),
                                                                           QLatin1String(c.field),
                                                                           QString::fromUtf8(QJsonDocument(
                                                                               QJsonArray{shown}).toJson(
                                                                               QJsonDocument::Compact)))));
    }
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
    // Changes a cell first, so that the save has edited content to write and not just the file as
    // it was opened.
    wb->setValue(wb->sheet(1), CellRange::parse(u"A1"), 1);
    QString target;
    if (obstacle == u"parent") {
        QFile f(dir.filePath(QStringLiteral("reports")));
        f.open(QIODevice::WriteOnly);
        target = dir.filePath(QStringLiteral("reports/report.xlsx"));
    } else {
        target = dir.filePath(QStringLiteral("report.xlsx"));
        // The target becomes a folder with another folder in it, so even removing an empty folder
        // wouldn't make room for the file.
        QDir(dir.path()).mkpath(QStringLiteral("report.xlsx/inner"));
    }
    try {
        wb->save(target);
        QFAIL("saved");
    } catch (const Error& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось сохранить книгу")), qPrintable(e.message()));
    }
    // True both when nothing stands at the target and when the folder from the setup is still
    // there.
    QVERIFY(!QFileInfo(target).isFile());
    // Hidden files are listed too, so a temporary file left by the failed save would show up.
    // Folders aren't listed, which is why the second case expects nothing and the first only the
    // file that stood in the way.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(obstacle == u"parent" ? left == QStringList{QStringLiteral("reports")} : left.isEmpty(),
             qPrintable(left.join(u',')));
}

void TestXlsx::valuesNoWorkbookHoldsLeaveCellsEmpty()
{
    QVERIFY2(!probe::python().isEmpty(), probe::missing());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("values.xlsx"));
    auto wb = Workbook::open(QStringLiteral(VESK_TEMPLATES_DIR "/oper.xltx"));
    Sheet& s = wb->sheet(1);
    const auto set = [&](const char* cell, const QVariant& v) { wb->setValue(s, CellRange::parse(QString::fromLatin1(cell)), v); };
    set("C20", 1.0); // each of these had a value, which goes
    set("C20", std::nan(""));
    set("C21", std::numeric_limits<double>::infinity());
    set("C22", -std::numeric_limits<double>::infinity());
    set("C23", QDate());
    set("C24", QDateTime());
    set("C25", QTime(25, 0));
    set("C26", QDate(1850, 1, 1));   // before the first day of the date system
    set("C27", QDate(10000, 1, 1));  // after 31.12.9999
    // What a workbook holds is written as before.
    set("D20", QTime(12, 30));
    set("D21", QDate(1900, 1, 1));
    set("D22", QDate(2024, 3, 15));
    set("D23", 2.5);
    // Results no number holds are errors, never "inf" or "nan".
    set("E20", 1e308);
    set("E21", 1e308);
    // E20 + E21 is 2E308, past the largest double, both as a sum and through SUM. ROUND(1,400) is
    // meant to overflow on the way, as 10 to the power of 400 is no double either.
    wb->setFormula(s, CellRange::parse(u"E22"), QStringLiteral("=E20+E21"));
    wb->setFormula(s, CellRange::parse(u"E23"), QStringLiteral("=SUM(E20:E21)"));
    wb->setFormula(s, CellRange::parse(u"E24"), QStringLiteral("=ROUND(1,400)"));
    wb->save(out);
    QVERIFY2(!fileBytes(out).isEmpty(), "not saved");

    QString error;
    const QJsonObject book = probe::read(out, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    for (const char* cell : {"C20", "C21", "C22", "C23", "C24", "C25", "C26", "C27"})
        QVERIFY2(probe::cell(book, 1, QLatin1String(cell))["v"].isNull(), cell);
    QCOMPARE(probe::cell(book, 1, QStringLiteral("D20"))["v"].toString(), QStringLiteral("12:30:00"));
    // 01.01.1900 is day 1 of the 1900 system, although it comes two days after 30.12.1899: the
    // system counts a 29.02.1900 that didn't exist. Dates before March 1900 need that shift.
    QCOMPARE(probe::cell(book, 1, QStringLiteral("D21"))["v"].toString(), QStringLiteral("1900-01-01T00:00:00"));
    QCOMPARE(probe::cell(book, 1, QStringLiteral("D22"))["v"].toString(), QStringLiteral("2024-03-15T00:00:00"));
    QCOMPARE(probe::cell(book, 1, QStringLiteral("D23"))["v"].toDouble(), 2.5);
    // The result stored beside the formula is checked here, which is what a program shows if it
    // doesn't recompute.
    for (const char* cell : {"E22", "E23", "E24"})
        QCOMPARE(probe::cell(book, 1, QLatin1String(cell))["cached"].toString(), QStringLiteral("#NUM!"));

    // And our own reader reads the time as written.
    auto back = Workbook::open(out);
    QCOMPARE(back->value(back->sheet(1), 20, 4), QVariant(QDateTime(TimeOnlyDay, QTime(12, 30))));
    QVERIFY(back->value(back->sheet(1), 21, 3).isNull());
}

// Runs the tests with a QCoreApplication, so no display is needed. The include below brings in the
// meta-object code, which must be compiled here because the class is declared in this source and
// not in a header.
QTEST_GUILESS_MAIN(TestXlsx)
#include "tst_xlsx.moc"
