// The report writer: every operation as the reports use it, read back with
// openpyxl; "show" saving a new file and handing it to the opener; failures
// leaving no file behind; the early-bound pair as the waybill print and the
// limits import use it.

#include "../xlsx/OpenpyxlProbe.h"
#include "excel/ExcelSettings.h"
#include "excel/ExcelWriter.h"
#include "format/Errors.h"
#include "xlsx/CellRef.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace vesk;

// The tests from valuesAndTypes to templateContentKept only inspect book_, the one report that
// initTestCase writes and reads back. The later tests each build their own writers and look at
// opened_ and the reports folder, which init empties before every test.
class TestExcelWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the first init; a check that fails here stops the run before
    // the tests that depend on book_.
    void initTestCase();
    void init();
    void valuesAndTypes();
    void rowBufferClearsUnfilledCells();
    void mergesFontsAndFills();
    void bordersAndWeights();
    void quantityFormatAndFormula();
    void columnsPastZ();
    void templateContentKept();
    void showNeverWritesOverTemplate();
    void failureMidwayLeavesNoFile();
    void earlyBoundPairAfterFailure();
    void earlyBoundReadsWorkbook();
    void missingTemplateNamed();
    void missingWorkbookLeavesNothingConnected();
    void relativePathFromCurrentFolder();

private:
    // Hidden files are listed too, so a leftover under a hidden name would also be counted as a
    // file left behind. Folders are not listed.
    QStringList reports() const { return QDir(reports_.path()).entryList(QDir::Files | QDir::Hidden); }
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir reports_;
    // The paths handed to the opener, in the order of the calls; init clears it, so each test sees
    // its own.
    QStringList opened_;
    QJsonObject book_; // the report of initTestCase, as openpyxl reads it
};

void TestExcelWriter::initTestCase()
{
    // These settings are static and outlive a test, so a test that changes one has to set it back
    // for those that follow.
    ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
    ExcelSettings::setReportsDir(reports_.path());
    // Records the path instead of starting a program. The lambda holds this, which is fine as long
    // as the test object outlives the writers.
    ExcelSettings::setOpener([this](const QString& path) { opened_ << path; });
    // The file on disk is oper.xltx, while the reports ask for it as "\oper.xlt": the writer has
    // to find it despite the leading backslash and the other extension.
    QVERIFY2(QFile::exists(QStringLiteral(VESK_TEMPLATES_DIR "/oper.xltx")), "the templates are not built");
    QVERIFY2(!probe::python().isEmpty(), probe::missing());

    // One report the way the operational report writes it.
    TExcelWriter w;
    w.Open(QStringLiteral("\\oper.xlt"));
    w.SetValue(1, "C3", "C3", QStringLiteral("01.03.2024 - 31.03.2024"));
    w.SetValue(1, "E4", "E4", QVariant(QStringLiteral("Март 2024")));
    w.SetValue(1, "B20", "B20", 42);
    w.SetValue(1, "C20", "C20", 3.25);
    // A null variant has to leave an empty cell, not a zero or an empty text.
    w.SetValue(1, "D20", "D20", QVariant());
    w.SetValue(1, "E20", "E20", true);
    w.SetValue(1, "F20", "F20", QDate(2024, 3, 15));
    // One value given to a range of two by two goes into all four cells.
    w.SetValue(1, "G20", "H21", QStringLiteral("все"));

    TRowBuffer buffer;
    // Element i belongs to the column i places after the first, so element 2 is C10 with 102 and
    // element 14 is O10 with 114. Elements 0 and 1 stay unset for A10 and B10.
    for (int i = 2; i <= 14; ++i)
        buffer[size_t(i)] = 100.0 + i;
    // Counted from A this would be column U, but the range given to SetRow ends at O.
    buffer[20] = QStringLiteral("past the range");
    // Gives SetRow something to erase: the unset elements 0 and 1 must empty these cells, not skip
    // them.
    w.SetValue(1, "A10", "B10", QStringLiteral("to be cleared"));
    w.SetRow(1, "A10", "O10", buffer);
    TRowBuffer shortRow;
    shortRow[0] = QStringLiteral("first");
    shortRow[1] = 7;
    // Fills C11 to O11 with 1 first. The short row sets elements 0 and 1 only, so these thirteen
    // cells must come out empty.
    w.SetValue(1, "C11", "O11", 1);
    w.SetRow(1, "A11", "O11", shortRow);
    // The format is written with a blank between thousands and a decimal comma;
    // quantityFormatAndFormula expects it in the file as "#,##0.000".
    w.SetNumberFormat(1, "D10", "K11", QStringLiteral("# ##0,000"));

    w.Merge(1, "A16", "A17");
    // Two calls on one range: the second must add its direction and keep what the first one set.
    w.SetAlignment(1, "A16", "A17", TAlignment::Horizontal);
    w.SetAlignment(1, "A16", "A17", TAlignment::Vertical);
    // The grid comes first, as it draws thin lines round every cell; the edge weights then replace
    // only the outer lines. In the other order the grid would thin them again.
    w.SetGrid(1, "A10", "O11");
    for (int edge : {xl::EdgeBottom, xl::EdgeLeft, xl::EdgeRight, xl::EdgeTop})
        w.SetEdgeWeight(1, "A10", "O11", edge, xl::Thick);
    w.SetGrid(1, "A13", "C14");
    // Only the top edge is changed here, so the other lines of this block must stay as the grid
    // drew them.
    w.SetEdgeWeight(1, "A13", "C14", xl::EdgeTop, xl::Medium);

    w.SetBold(1, "A12", "C12");
    w.SetFill(1, "A12", "A12", xl::FillRed);
    w.SetFill(1, "B12", "B12", xl::FillYellow);
    w.SetFill(1, "C12", "C12", xl::FillTurquoise);

    // The operands of F15: 10 / 4 gives 2.5. F17 divides by E17, which is given no value, so its
    // result has to be the division error.
    w.SetValue(1, "G15", "G15", 10);
    w.SetValue(1, "E15", "E15", 4);
    w.SetFormula(1, "F15", "F15", QStringLiteral("=G15/E15"));
    w.SetFormula(1, "F16", "F16", QStringLiteral("=SUM(D10:K10)"));
    w.SetFormula(1, "F17", "F17", QStringLiteral("=G15/E17"));

    // Columns of two letters, each cell holding its own column's letters, so that a value put in
    // the wrong column shows.
    w.SetValue(1, "AA1", "AA1", QStringLiteral("AA"));
    w.SetValue(1, "AG2", "AG2", QStringLiteral("AG"));
    w.SetValue(1, "CA3", "CA3", QStringLiteral("CA"));
    w.SetValue(1, "DY4", "DY4", QStringLiteral("DY"));
    const QString file = w.Show();

    // The opener was called once, with the very path that Show returned.
    QCOMPARE(opened_, QStringList{file});
    QVERIFY(file.startsWith(reports_.path()));
    QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("oper ")));
    QString error;
    // Read now, because init deletes the report before the first test runs.
    book_ = probe::read(file, &error);
    QVERIFY2(!book_.isEmpty(), qPrintable(error));
}

// Runs before each test but after initTestCase, so the tests of book_ work from memory and no
// longer need the file.
void TestExcelWriter::init()
{
    opened_.clear();
    for (const QString& f : reports())
        QFile::remove(QDir(reports_.path()).filePath(f));
}

// Looks on sheet 1. In the result "v" is the value, or the text of a formula, "cached" the result
// stored with a formula, "t" the type and "fmt" the number format.
static QJsonObject cellOf(const QJsonObject& book, const char* ref)
{
    return probe::cell(book, 1, QString::fromLatin1(ref));
}

void TestExcelWriter::valuesAndTypes()
{
    QCOMPARE(cellOf(book_, "C3")["v"].toString(), QStringLiteral("01.03.2024 - 31.03.2024"));
    QCOMPARE(cellOf(book_, "E4")["v"].toString(), QStringLiteral("Март 2024"));
    QCOMPARE(cellOf(book_, "B20")["t"].toString(), QStringLiteral("n"));
    QCOMPARE(cellOf(book_, "B20")["v"].toDouble(), 42.0);
    QCOMPARE(cellOf(book_, "C20")["v"].toDouble(), 3.25);
    QVERIFY(cellOf(book_, "D20")["v"].isNull());
    QCOMPARE(cellOf(book_, "E20")["t"].toString(), QStringLiteral("b"));
    // A date without a time comes back as midnight of that day.
    QCOMPARE(cellOf(book_, "F20")["v"].toString(), QStringLiteral("2024-03-15T00:00:00"));
    for (const char* ref : {"G20", "H20", "G21", "H21"})
        QCOMPARE(cellOf(book_, ref)["v"].toString(), QStringLiteral("все"));
}

void TestExcelWriter::rowBufferClearsUnfilledCells()
{
    QVERIFY(cellOf(book_, "A10")["v"].isNull());
    QVERIFY(cellOf(book_, "B10")["v"].isNull());
    QCOMPARE(cellOf(book_, "C10")["v"].toDouble(), 102.0);
    QCOMPARE(cellOf(book_, "O10")["v"].toDouble(), 114.0);
    QVERIFY(!probe::sheet(book_, 1)["cells"].toObject().contains(QStringLiteral("U10"))
            || cellOf(book_, "U10")["v"].isNull()); // element 20 is past the range
    QCOMPARE(cellOf(book_, "A11")["v"].toString(), QStringLiteral("first"));
    QCOMPARE(cellOf(book_, "B11")["v"].toDouble(), 7.0);
    for (const char* ref : {"C11", "H11", "O11"})
        QVERIFY2(cellOf(book_, ref)["v"].isNull(), ref);
}

void TestExcelWriter::mergesFontsAndFills()
{
    QVERIFY(probe::sheet(book_, 1)["merges"].toVariant().toStringList().contains(QStringLiteral("A16:A17")));
    QCOMPARE(cellOf(book_, "A16")["h"].toString(), QStringLiteral("center"));
    QCOMPARE(cellOf(book_, "A16")["vert"].toString(), QStringLiteral("center"));
    QVERIFY(cellOf(book_, "B12")["bold"].toBool());
    // D12 lies just past the bold range A12 to C12.
    QVERIFY(!cellOf(book_, "D12")["bold"].toBool());
    // Fills are read as alpha, red, green and blue, two hex digits each, so full red is FFFF0000.
    QCOMPARE(cellOf(book_, "A12")["fill"].toString(), QStringLiteral("FFFF0000"));
    QCOMPARE(cellOf(book_, "B12")["fill"].toString(), QStringLiteral("FFFFFF00"));
    QCOMPARE(cellOf(book_, "C12")["fill"].toString(), QStringLiteral("FF00FFFF"));
}

void TestExcelWriter::bordersAndWeights()
{
    // [left, top, bottom, right]
    const auto border = [&](const char* ref) { return cellOf(book_, ref)["border"].toVariant().toStringList(); };
    // A10 is the upper left corner of the block and gets the weight on two sides; H10 is in the
    // middle of the top row and gets it on one; O11 is the opposite corner. Sides facing another
    // cell of the block stay thin.
    QCOMPARE(border("A10"), (QStringList{"thick", "thick", "thin", "thin"}));
    QCOMPARE(border("H10"), (QStringList{"thin", "thick", "thin", "thin"}));
    QCOMPARE(border("O11"), (QStringList{"thin", "thin", "thick", "thick"}));
    QCOMPARE(border("H11"), (QStringList{"thin", "thin", "thick", "thin"}));
    // B13 lies under the weighted top edge of the second block, B14 one row lower, where nothing
    // but the grid applies.
    QCOMPARE(border("B13"), (QStringList{"thin", "medium", "thin", "thin"}));
    QCOMPARE(border("B14"), (QStringList{"thin", "thin", "thin", "thin"}));
}

void TestExcelWriter::quantityFormatAndFormula()
{
    QCOMPARE(cellOf(book_, "D10")["fmt"].toString(), QStringLiteral("#,##0.000"));
    QCOMPARE(cellOf(book_, "K11")["fmt"].toString(), QStringLiteral("#,##0.000"));
    // One column past the formatted range D to K, so the format must not have spread.
    QCOMPARE(cellOf(book_, "L10")["fmt"].toString(), QStringLiteral("General"));
    QCOMPARE(cellOf(book_, "F15")["v"].toString(), QStringLiteral("=G15/E15"));
    QCOMPARE(cellOf(book_, "F15")["cached"].toDouble(), 2.5);
    // D10 holds element 3 of the row buffer, 103, and K10 element 10, 110; the sum is 852.
    QCOMPARE(cellOf(book_, "F16")["cached"].toDouble(), 103.0 + 104 + 105 + 106 + 107 + 108 + 109 + 110);
    QCOMPARE(cellOf(book_, "F17")["cached"].toString(), QStringLiteral("#DIV/0!"));
}

void TestExcelWriter::columnsPastZ()
{
    // The expected text is the address without its digits: "AA1" gives "AA".
    for (const char* ref : {"AA1", "AG2", "CA3", "DY4"})
        QCOMPARE(cellOf(book_, ref)["v"].toString(), QString::fromLatin1(ref).remove(QRegularExpression("\\d")));
}

void TestExcelWriter::templateContentKept()
{
    // Nothing was written to these cells, so text, merge, page orientation and column width must
    // arrive from the template unchanged.
    QCOMPARE(cellOf(book_, "A1")["v"].toString(), QStringLiteral("Оперативная информация о наличии и расходе топлива"));
    QCOMPARE(cellOf(book_, "F7")["v"].toString(), QStringLiteral("Расход"));
    QVERIFY(probe::sheet(book_, 1)["merges"].toVariant().toStringList().contains(QStringLiteral("I7:K7")));
    QCOMPARE(probe::sheet(book_, 1)["orientation"].toString(), QStringLiteral("landscape"));
    QCOMPARE(probe::sheet(book_, 1)["widths"].toObject()["B"].toDouble(), 28.0);
}

// Makes two reports from one template and compares the template's hash before and after.
void TestExcelWriter::showNeverWritesOverTemplate()
{
    const QString templ = QStringLiteral(VESK_TEMPLATES_DIR "/oper.xltx");
    // Reads the file anew at each call; the hash only serves to notice a change.
    const auto hash = [&] {
        QFile f(templ);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    };
    const QByteArray before = hash();
    QStringList files;
    // Each writer is gone before the next one starts, and the two reports follow at once, so the
    // second must find a free name even within the same moment.
    for (int i = 0; i < 2; ++i) {
        TExcelWriter w;
        w.Open(QStringLiteral("\\oper.xlt"));
        w.SetValue(1, "C3", "C3", i);
        files << w.Show();
    }
    QCOMPARE(hash(), before);
    QCOMPARE(opened_, files);
    QVERIFY(files[0] != files[1]);
    QCOMPARE(reports().size(), 2);
}

// Two ways to fail: a bad address after a good write, and a reports folder that cannot be made.
void TestExcelWriter::failureMidwayLeavesNoFile()
{
    try {
        TExcelWriter w;
        w.Open(QStringLiteral("\\oper.xlt"));
        w.SetValue(1, "A10", "A10", 1);
        // Rows count from 1, so A0 is no cell. The error has to come from this call and not later
        // from saving.
        w.SetValue(1, "A0", "A0", 2);
        QFAIL("a bad cell was accepted");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Неверный адрес ячейки «A0»"));
    }
    // A report whose workbook could not be saved: nothing is left either.
    ExcelSettings::setReportsDir(reports_.filePath(QStringLiteral("blocked/inner")));
    QFile blocker(reports_.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TExcelWriter w;
    w.Open(QStringLiteral("\\oper.xlt"));
    QVERIFY_THROWS_EXCEPTION(Error, w.Show());
    ExcelSettings::setReportsDir(reports_.path());
    // The blocker itself lies in the folder that reports() lists, so it has to go before the
    // folder is checked for being empty.
    blocker.remove();
    QVERIFY(reports().isEmpty());
    QVERIFY(opened_.isEmpty());
}

// The caller owns the application and the worksheet and lends them to the writer. After a failure
// both must be free of the abandoned workbook and fit for use again.
void TestExcelWriter::earlyBoundPairAfterFailure()
{
    ExcelApplication myExcel;
    ExcelWorksheet mySheets;
    try {
        // Declared inside the try block so that its destructor runs while the exception leaves,
        // before the checks on the pair.
        TExcelWriter w(myExcel, mySheets);
        w.OpenTemplate(QStringLiteral(VESK_TEMPLATES_DIR "/ListGruz.xlt"));
        w.SelectSheet(2);
        w.SetValue("A1", "A1", QStringLiteral("half"));
        throw Error(QStringLiteral("Could not convert variant of type (Null) into type (Double)"));
    } catch (const Error&) {
    }
    QVERIFY(!mySheets.Connected());
    QCOMPARE(myExcel.WorkbookCount(), 0);

    // The waybill print's own calls on the pair.
    myExcel.AddWorkbook(QStringLiteral(VESK_TEMPLATES_DIR "/ListGruz.xlt"));
    mySheets.ConnectTo(myExcel.ActiveWorkbook(), 1);
    mySheets.Range("AD5", "AD5").SetValue2(QStringLiteral("15"));
    // The same worksheet object moves on to sheet 2; what was set through it on sheet 1 has to
    // stay in the workbook.
    mySheets.ConnectTo(myExcel.ActiveWorkbook(), 2);
    mySheets.Range("A27", "A27").SetValue2(12.5);
    // There is no Show on this path: by the end of these three calls the file must have been saved
    // and handed to the opener exactly once.
    myExcel.SetVisible(true);
    mySheets.Disconnect();
    myExcel.Disconnect();

    QCOMPARE(opened_.size(), 1);
    const QJsonObject book = probe::read(opened_[0]);
    QCOMPARE(probe::cell(book, 1, "AD5")["v"].toString(), QStringLiteral("15"));
    QCOMPARE(probe::cell(book, 2, "A27")["v"].toDouble(), 12.5);
    // The "half" written to A1 of sheet 2 before the failure must not turn up in the new workbook.
    QVERIFY(!probe::sheet(book, 2)["cells"].toObject().contains(QStringLiteral("A1"))
            || probe::cell(book, 2, "A1")["v"].isNull());
}

void TestExcelWriter::earlyBoundReadsWorkbook()
{
    const QString file = qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/xlsx/fixtures/limits-lo.xlsx");
    ExcelApplication myExcel;
    ExcelWorksheet mySheets;
    TExcelWriter w(myExcel, mySheets);
    w.OpenTemplate(file);
    QCOMPARE(w.SheetCount(), 3);
    QCOMPARE(w.SheetName(3), QStringLiteral("Снизу"));
    w.SelectSheet(1);
    QCOMPARE(w.GetValue("C21", "C21").toString(), QStringLiteral("Котельная №1"));
    QVERIFY(w.GetValue("C23", "C23").toString().isEmpty());
    // A block read at once gives each cell's value as reading it alone does.
    const std::vector<QVariant> block = w.GetValues("A20", "S23");
    // Rows 20 to 23 by columns A to S: 76 values, stored row by row.
    QCOMPARE(block.size(), size_t(4 * 19));
    for (int r = 20; r <= 23; ++r)
        for (int c = 1; c <= 19; ++c) {
            const QString name = xlsx::cellName(r, c);
            const QVariant one = w.GetValue(name, name);
            // C21 is row 21, column 3, so its index is 1 * 19 + 2 = 21.
            const QVariant& inBlock = block[size_t((r - 20) * 19 + c - 1)];
            // The types are compared as well, because QVariant finds an integer and a double of
            // the same value equal.
            QVERIFY2(one == inBlock && one.typeId() == inBlock.typeId(), qPrintable(name));
        }
    QVERIFY_THROWS_EXCEPTION(Error, w.GetValues("A1", "Z10000")); // not a whole sheet at once
    QCOMPARE(w.UsedRows(), 22);
    w.SelectSheet(3);
    QCOMPARE(w.UsedRows(), 9);
    // After reading, both objects are let go while the writer still exists, and no file may be
    // saved.
    w.CloseAndQuit(file);
    QVERIFY(!mySheets.Connected());
    QVERIFY(!myExcel.Connected());
    QVERIFY(reports().isEmpty());
}

void TestExcelWriter::missingTemplateNamed()
{
    TExcelWriter w;
    try {
        w.Open(QStringLiteral("\\nope.xlt"));
        QFAIL("opened");
    } catch (const Error& e) {
        // The folder in the message depends on the build, so only the beginning and the file name
        // are compared.
        QVERIFY2(e.message().startsWith(QStringLiteral("Не найден шаблон «")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("nope.xlt")));
    }
    // After a failed Open there is no workbook, and a write must throw instead of being lost.
    QVERIFY_THROWS_EXCEPTION(Error, w.SetValue(1, "A1", "A1", 1));
}

// A failed open must also drop the workbook that the pair held before, or the import would go on
// reading the previous file.
void TestExcelWriter::missingWorkbookLeavesNothingConnected()
{
    const QString limits = qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/xlsx/fixtures/limits-lo.xlsx");
    ExcelApplication myExcel;
    ExcelWorksheet mySheets;
    // The pair is connected from an import read before.
    TExcelWriter before(myExcel, mySheets);
    before.OpenTemplate(limits);
    before.SelectSheet(1);
    QVERIFY(myExcel.Connected() && mySheets.Connected());

    const QString missing = reports_.filePath(QStringLiteral("нет такого.xls"));
    TExcelWriter w(myExcel, mySheets);
    try {
        w.OpenTemplate(missing);
        QFAIL("opened");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Файл «%1» не найден").arg(QDir::toNativeSeparators(missing)));
    }
    QVERIFY(!myExcel.Connected());
    QVERIFY(!mySheets.Connected());
    QCOMPARE(myExcel.WorkbookCount(), 0);
    QVERIFY_THROWS_EXCEPTION(Error, w.GetValue("A1", "A1"));

    // A damaged file leaves nothing connected either.
    const QString damaged = reports_.filePath(QStringLiteral("damaged.xlsx"));
    QFile f(damaged);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The first four bytes are the zip signature, so the file looks like a workbook until it is
    // unpacked.
    f.write("PK\x03\x04 not a zip");
    f.close();
    // Connects the application again, so that the failing open has something to let go of.
    myExcel.AddWorkbook(limits);
    QVERIFY_THROWS_EXCEPTION(Error, w.OpenTemplate(damaged));
    QVERIFY(!myExcel.Connected());
    QCOMPARE(myExcel.WorkbookCount(), 0);
}

void TestExcelWriter::relativePathFromCurrentFolder()
{
    // A workbook named "limits.xlsx" in the current folder and another one
    // of that name in the templates folder: the current folder's is read.
    const QString fixtures = qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/xlsx/fixtures/");
    QTemporaryDir work, templates;
    QVERIFY(QFile::copy(fixtures + QStringLiteral("limits-lo.xlsx"), work.filePath(QStringLiteral("limits.xlsx"))));
    // This one has a single sheet and the other three, so the sheet count tells which file was
    // opened.
    QVERIFY(QFile::copy(fixtures + QStringLiteral("formulas-lo.xlsx"), templates.filePath(QStringLiteral("limits.xlsx"))));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ExcelSettings::setTemplatesDir(templates.path());
    ExcelApplication myExcel;
    ExcelWorksheet mySheets;
    TExcelWriter w(myExcel, mySheets);
    QString missingMessage, firstSheet;
    int sheets = 0;
    // The results are kept in variables and checked only after the folders are set back, because a
    // failed check leaves the function at once and would pass the changed folders on to later
    // tests.
    try {
        w.OpenTemplate(QStringLiteral("limits.xlsx"));
        sheets = w.SheetCount();
        firstSheet = w.SheetName(1);
        try {
            w.OpenTemplate(QStringLiteral("sub/nope.xlsx"));
        } catch (const Error& e) {
            missingMessage = e.message();
        }
    } catch (...) {
        QDir::setCurrent(before);
        ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        throw;
    }
    QDir::setCurrent(before);
    ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
    // The message names the full path, built from the folder that was current when the file was
    // opened.
    QCOMPARE(missingMessage, QStringLiteral("Файл «%1» не найден")
                                 .arg(QDir::toNativeSeparators(QDir(work.path()).filePath(QStringLiteral("sub/nope.xlsx")))));
    QCOMPARE(sheets, 3); // limits-lo.xlsx, not the formulas' one sheet
    QCOMPARE(firstSheet, QStringLiteral("Лимиты"));
    // The first open succeeded, but the failed second one on the same writer has disconnected the
    // pair.
    QVERIFY(!myExcel.Connected());
}

QTEST_GUILESS_MAIN(TestExcelWriter)
#include "tst_excel_writer.moc"
