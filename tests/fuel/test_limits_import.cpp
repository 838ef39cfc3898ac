// The limits import over the demo catalogue with workbooks LibreOffice wrote
// (tests/fuel/fixtures, .xlsx and .xls of each): a clean sheet committed and
// compared with the sheet, the sheet choice, unknown names with the error
// list and the matching, a used range starting at row 21, a sheet longer than
// a batch of rows, a text in a number cell (in the first batch of rows and in
// a later one) and a damaged file failing cleanly, and the cancelled dialogs;
// object names against codes (limits-mismatch, written by openpyxl), and the
// main window's overview after a commit.

#include "FuelFormsFixture.h"
#include "format/Clock.h"
#include "forms/FormRegistry.h"
#include "fuel/fmChekExcel.h"
#include "fuel/fmListExcel.h"
#include "fuel/fmPlanExcel.h"
#include "fuel/fmPlans.h"

#include "format/Errors.h"
#include "format/Handlers.h"

#include <QDir>
#include <QTemporaryDir>

using vesk::testing::FuelFormsFixture;

namespace {

// The clean sheet's rows as the fixture script writes them: object code,
// fuel, then July..June (empty: a month the sheet leaves empty).
struct SheetRow {
    int storage, fuel;
    QStringList months;
};
const SheetRow kClean[] = {
    {1, 1, {u"100"_qs, u"200"_qs, u"300"_qs, u"400"_qs, u"500"_qs, u"600"_qs, u"560"_qs, u"500"_qs, u"400"_qs,
            u"200"_qs, u"100"_qs, u"100"_qs}},
    {2, 2, {u"10.5"_qs, u"20.25"_qs, u"30"_qs, u"40"_qs, u"50"_qs, u"60"_qs, u"1000"_qs, {}, {}, {}, {},
            u"1.75"_qs}},
    {3, 4, {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs, u"9"_qs, u"10"_qs, u"11"_qs,
            u"12"_qs}},
};
const int kSeasonMonths[12] = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};

QString fixture(const char* name) { return QStringLiteral(VESK_LIMITS_FIXTURES "/") + QLatin1String(name); }

// What reached the error box.
QStringList reported;
void report(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const vesk::Error& error) {
        reported << error.message();
    } catch (...) {
        reported << u"?"_qs;
    }
}

} // namespace

class TestLimitsImport : public QObject {
    Q_OBJECT
    // Set before the demo is made: its season and the overview's month.
    vesk::TestClock clock{QDateTime(QDate(2027, 1, 20), QTime(10, 0))};
    FuelFormsFixture f;

    // A season's limit July..June as "a b c ...", with the server's numbers.
    QString limitOnServer(int storage, int fuel)
    {
        QStringList cols;
        for (int m : kSeasonMonths)
            cols << u"mes%1"_qs.arg(m);
        return f.scalar(u"SELECT %1 FROM planned WHERE season = 1 AND storage = %2 AND fuel = %3"_qs
                            .arg(cols.join(u" || ' ' || "_qs))
                            .arg(storage)
                            .arg(fuel))
            .toString();
    }
    static QString expected(const SheetRow& r)
    {
        QStringList out;
        for (const QString& m : r.months)
            out << (m.isEmpty() ? u"0.0"_qs : (m.contains(u'.') ? m : m + u".0"_qs));
        return out.join(u' ');
    }
    int staging(int user = 2) { return f.scalar(u"SELECT COUNT(*) FROM vrem_excel WHERE code_operator = %1"_qs.arg(user)).toInt(); }

    static QStringList listed(vesk::StoredProc& l, const char* field)
    {
        QStringList out;
        for (int r = 0; r < l.recordCount(); ++r)
            out << l.value(r, l.fieldIndex(QString::fromLatin1(field))).toString();
        return out;
    }

    // Opens the limits window on the northern branch and runs the import
    // from it; `steps` are the import's dialogs in turn.
    void runImport(const QString& file, std::vector<std::function<void(QDialog&)>> steps)
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        f.then([&, file](QDialog&) {
            if (!file.isNull())
                f.seam->files.push_back(file);
            f.click(fmPlans->BitBtn4);
        });
        for (auto& s : steps)
            f.then(std::move(s));
        w->Fuel_15Click();
    }

    static void chooseSheet(QDialog&, int row)
    {
        fmListExcel->ListBox1->setCurrentRow(row);
        FuelFormsFixture::click(fmListExcel->BOk);
    }

private Q_SLOTS:
    void initTestCase()
    {
        f.startCatalogue();
        // The demo's limits, which every case starts from.
        f.exec(u"CREATE TABLE planned_copy AS SELECT * FROM planned"_qs);
    }
    void cleanupTestCase() { f.stopCatalogue(); }
    void cleanup()
    {
        f.close();
        f.exec(u"DELETE FROM planned"_qs);
        f.exec(u"INSERT INTO planned SELECT * FROM planned_copy"_qs);
        f.exec(u"DELETE FROM vrem_excel"_qs);
        f.exec(u"DELETE FROM vrem_chekExcel"_qs);
    }

    void cleanSheetIsCommitted_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << fixture("limits-clean-lo.xlsx");
        QTest::newRow("xls") << fixture("limits-clean-lo.xls");
    }
    void cleanSheetIsCommitted()
    {
        QFETCH(QString, file);
        const QString folder = QDir::currentPath();
        const QString dieselBefore = limitOnServer(2, 3);
        QVERIFY(!dieselBefore.isEmpty());
        QStringList sheets, preview, errors;
        QString emptyMonth;
        runImport(file, {[&](QDialog& d) {
                             for (int i = 0; i < fmListExcel->ListBox1->count(); ++i)
                                 sheets << fmListExcel->ListBox1->item(i)->text();
                             chooseSheet(d, 1);
                         },
                         [&](QDialog&) {
                             preview = listed(SQL->spExcel_plan, "Storage");
                             errors = listed(SQL->spError_excel_plan, "name");
                             emptyMonth = SQL->spExcel_plan.value(1, SQL->spExcel_plan.fieldIndex(u"mes2")).isNull()
                                              ? u"null"_qs
                                              : u"value"_qs;
                             f.click(fmPlanExcel->BitBtn2);
                         }});
        QCOMPARE(sheets, (QStringList{u"Титул"_qs, u"Лимиты"_qs}));
        // Row 24 has no object name: it ends the sheet, row 25 is not read.
        QCOMPARE(preview, (QStringList{u"Котельная №1"_qs, u"Котельная №2"_qs, u"Газовая котельная"_qs}));
        QVERIFY(errors.isEmpty());
        QCOMPARE(emptyMonth, u"null"_qs); // an empty cell reaches the server as Null
        // No error, no error message.
        QVERIFY2(f.takeMessages().isEmpty(), qPrintable(f.seam->texts().join(u'|')));
        for (const SheetRow& r : kClean)
            QCOMPARE(limitOnServer(r.storage, r.fuel), expected(r));
        // The named objects' other limits of the season are replaced too; the
        // warehouse of row 25 got none.
        QCOMPARE(limitOnServer(2, 3), QString());
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM planned WHERE storage = 4"_qs).toInt(), 0);
        QCOMPARE(staging(), 3);
        QCOMPARE(QDir::currentPath(), folder);
        QVERIFY(!SQL->MyExcel.Connected() && SQL->MyExcel.WorkbookCount() == 0 && !SQL->MySheets.Connected());
        QVERIFY(!SQL->spExcel_plan.isOpen() && !SQL->spError_excel_plan.isOpen());
    }

    void closingThePreviewCommitsNothing()
    {
        const QString before = limitOnServer(1, 1);
        QString count;
        runImport(fixture("limits-clean-lo.xlsx"), {[&](QDialog& d) { chooseSheet(d, 1); },
                                                    [&](QDialog&) { f.click(fmPlanExcel->BExit); }});
        QCOMPARE(limitOnServer(1, 1), before);
        QCOMPARE(staging(), 3); // the staging rows stay until the next import
    }

    void aSheetOfTwentyRowsSendsNothing()
    {
        int rows = -1;
        runImport(fixture("limits-clean-lo.xls"), {[&](QDialog& d) { chooseSheet(d, 0); },
                                                   [&](QDialog&) { rows = SQL->spExcel_plan.recordCount(); }});
        QCOMPARE(rows, 0);
        QVERIFY(f.takeMessages().isEmpty());
    }

    void usedRangeBelowRowOneIsReadWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << fixture("limits-offset-lo.xlsx");
        QTest::newRow("xls") << fixture("limits-offset-lo.xls");
    }
    void usedRangeBelowRowOneIsReadWhole()
    {
        QFETCH(QString, file);
        runImport(file, {[&](QDialog& d) { chooseSheet(d, 0); }, [&](QDialog&) { f.click(fmPlanExcel->BitBtn2); }});
        QCOMPARE(staging(), 3);
        for (const SheetRow& r : kClean)
            QCOMPARE(limitOnServer(r.storage, r.fuel), expected(r));
    }

    void unknownNamesAreListedAndMatched_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << fixture("limits-unknown-lo.xlsx");
        QTest::newRow("xls") << fixture("limits-unknown-lo.xls");
    }
    void unknownNamesAreListedAndMatched()
    {
        QFETCH(QString, file);
        const QString secondBefore = limitOnServer(2, 2);
        QStringList errors, names, afterMatch, matches, afterRemoval, errorsAfter, previewAfter, previewNames;
        QString leftOn;
        runImport(file, {[&](QDialog& d) { chooseSheet(d, 0); },
                         [&](QDialog&) {
                             errors = listed(SQL->spError_excel_plan, "name");
                             fmPlanExcel->DBLookupListBox1->setCurrentIndex(
                                 fmPlanExcel->DBLookupListBox1->model()->index(0, 0));
                             f.click(fmPlanExcel->BitBtn1);
                             errorsAfter = listed(SQL->spError_excel_plan, "name");
                             previewAfter = listed(SQL->spExcel_plan, "Object");
                             previewNames = listed(SQL->spExcel_plan, "Storage");
                             f.click(fmPlanExcel->BitBtn2);
                         },
                         [&](QDialog&) {
                             TfmChekExcel& m = *fmChekExcel;
                             names = listed(SQL->spList_excel_plan, "f_name");
                             // Котельная №8 (no number) with Котельная №2, then №9 with the warehouse.
                             QVERIFY(m.old->selectText(u"Котельная №8"_qs));
                             m.oldClick();
                             QVERIFY(m.news->selectText(u"Котельная №2 (К-102), Озёрный"_qs));
                             m.BitBtn1Click();
                             QVERIFY(m.old->selectText(u"Котельная №9 (К-109)"_qs));
                             m.oldClick();
                             QVERIFY(m.news->selectText(u"Склад угля (С-104), Верхний"_qs));
                             m.BitBtn1Click();
                             afterMatch = listed(SQL->spList_excel_plan, "f_name");
                             leftOn = m.old->currentText();
                             // A second match just like the first.
                             f.exec(u"INSERT INTO vrem_chekExcel (code, name_old, num_old, name_new, num_new, "
                                    "code_operator, storage) SELECT code, name_old, num_old, name_new, num_new, "
                                    "code_operator, storage FROM vrem_chekExcel WHERE name_old = 'Котельная №9'"_qs);
                             SQL->spChecked_Excel.requery();
                             matches = listed(SQL->spChecked_Excel, "name");
                             // Remove the match with the empty number, then one of the two alike.
                             QVERIFY(m.chekeds->selectText(u"Котельная №8 → Котельная №2 (К-102)"_qs));
                             m.chekedsDblClick();
                             m.chekeds->setCurrentIndex(m.chekeds->model()->index(0, m.chekeds->modelColumn()));
                             m.chekedsDblClick();
                             afterRemoval = listed(SQL->spChecked_Excel, "name");
                             f.click(m.BOk);
                         }});
        QCOMPARE(errors, (QStringList{u"Строка 22: объект «Котельная №9» (код «К-109») не найден"_qs,
                                      u"Строка 23: вид топлива «Мазут» не найден"_qs,
                                      u"Строка 24: объект «Котельная №8» не найден; нас. пункт «Луговой» не найден"_qs}));
        const QStringList shown = f.seam->texts();
        QVERIFY2(shown.contains(u"Найдено 3 ошибок! Данные будут загружены не полностью."_qs),
                 qPrintable(shown.join(u'|')));
        QCOMPARE(names, (QStringList{u"Котельная №9 (К-109)"_qs, u"Котельная №8"_qs}));
        // The matched names leave the list, which stays on its first name.
        QCOMPARE(afterMatch, QStringList());
        QCOMPARE(leftOn, QString());
        QCOMPARE(matches, (QStringList{u"Котельная №8 → Котельная №2 (К-102)"_qs,
                                       u"Котельная №9 (К-109) → Склад угля (С-104)"_qs,
                                       u"Котельная №9 (К-109) → Склад угля (С-104)"_qs}));
        QCOMPARE(afterRemoval, (QStringList{u"Котельная №9 (К-109) → Склад угля (С-104)"_qs}));
        // Applied: №9 is placed, the preview shows the object it stands for.
        QCOMPARE(errorsAfter, (QStringList{u"Строка 23: вид топлива «Мазут» не найден"_qs,
                                           u"Строка 24: объект «Котельная №8» не найден; нас. пункт «Луговой» не найден"_qs}));
        QCOMPARE(previewAfter.value(1), u"Склад угля"_qs);
        QCOMPARE(previewNames.value(1), u"Котельная №9"_qs);
        QCOMPARE(limitOnServer(4, 1), u"2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0"_qs);
        QCOMPARE(limitOnServer(1, 1), expected(kClean[0]));
        // The row with an unknown fuel placed nothing: Котельная №2 keeps its limits.
        QCOMPARE(limitOnServer(2, 2), secondBefore);
    }

    // Each row of limits-mismatch (sheet rows 21 to 24) against the demo's
    // objects of the northern branch: the name and code the workbook gives,
    // the object the preview shows beside them, the error listed for the
    // row (empty: none) and the object whose limits the commit writes from it.
    void namesAgainstCodes()
    {
        struct Case {
            const char16_t *name, *number, *object, *error;
            int storage, fuel; // the object and fuel that hold the row's limit after the commit; 0: none
            int untouched;     // an object whose limits the row must leave as they were; 0: none
        };
        const Case cases[] = {
            // Letter case and blanks aside, the name is the code's object's (the
            // sheet's "котельная  №1" is read with its doubled blank as one).
            {u"котельная №1", u"К-101", u"Котельная №1", u"", 1, 1, 0},
            // A name no object bears, with the code of Газовая котельная.
            {u"Котельная №1 (нет такого)", u"К-103", nullptr,
             u"Строка 22: объект «Котельная №1 (нет такого)» и код «К-103» не совпадают: код у объекта "
             u"«Газовая котельная»",
             0, 0, 3},
            // The name of Котельная №1 with the code of Котельная №2: on neither.
            {u"Котельная №1", u"К-102", nullptr,
             u"Строка 23: объект «Котельная №1» и код «К-102» не совпадают: код у объекта «Котельная №2»", 0, 0,
             2},
            // A code no object of the branch holds: the object by its name.
            {u"Склад угля", u"С-999", u"Склад угля", u"", 4, 1, 0},
        };
        QStringList before;
        for (int storage = 1; storage <= 4; ++storage)
            before << f.scalar(u"SELECT group_concat(fuel || ':' || mes1, ',') FROM planned WHERE season = 1 "
                               "AND storage = %1"_qs.arg(storage))
                          .toString();
        QStringList names, numbers, objects, errors, listedNames;
        runImport(fixture("limits-mismatch.xlsx"), {[&](QDialog& d) { chooseSheet(d, 0); },
                                                    [&](QDialog&) {
                                                        names = listed(SQL->spExcel_plan, "Storage");
                                                        numbers = listed(SQL->spExcel_plan, "number");
                                                        for (int r = 0; r < SQL->spExcel_plan.recordCount(); ++r) {
                                                            const QVariant v = SQL->spExcel_plan.value(
                                                                r, SQL->spExcel_plan.fieldIndex(u"Object"));
                                                            objects << (v.isNull() ? u"<none>"_qs : v.toString());
                                                        }
                                                        errors = listed(SQL->spError_excel_plan, "name");
                                                        listedNames = listed(SQL->spList_excel_plan, "f_name");
                                                        f.click(fmPlanExcel->BitBtn2);
                                                    }});
        QStringList wantNames, wantNumbers, wantObjects, wantErrors, wantListed;
        for (const Case& c : cases) {
            wantNames << QString::fromUtf16(c.name);
            wantNumbers << QString::fromUtf16(c.number);
            wantObjects << (c.object ? QString::fromUtf16(c.object) : u"<none>"_qs);
            if (*c.error) {
                wantErrors << QString::fromUtf16(c.error);
                wantListed << QString::fromUtf16(c.name) + u" ("_qs + QString::fromUtf16(c.number) + u')';
            }
        }
        QCOMPARE(names, wantNames);
        QCOMPARE(numbers, wantNumbers);
        QCOMPARE(objects, wantObjects);
        QCOMPARE(errors, wantErrors);
        QCOMPARE(listedNames, wantListed); // left for the matching
        QVERIFY(f.takeMessages().contains(u"Найдено 2 ошибок! Данные будут загружены не полностью."_qs));
        for (int i = 0; i < 4; ++i) {
            const Case& c = cases[i];
            const QString month = QString::number(i + 1) + u".0"_qs;
            if (c.storage)
                QCOMPARE(limitOnServer(c.storage, c.fuel), QStringList(12, month).join(u' '));
            if (c.untouched)
                QCOMPARE(f.scalar(u"SELECT group_concat(fuel || ':' || mes1, ',') FROM planned WHERE season = 1 "
                                  "AND storage = %1"_qs.arg(c.untouched))
                             .toString(),
                         before[c.untouched - 1]);
        }
    }

    // The overview (the main window's fuel page) shows the committed limits
    // at once: the month's limit and its daily share of the object.
    void theOverviewShowsTheCommittedLimits()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        w->OrgClick();
        w->waitForBackgroundLoad();
        const QDate start = w->periodStart();
        auto overview = [&](const char* field) {
            vesk::StoredProc& o = SQL->spConsumption;
            for (int r = 0; r < o.recordCount(); ++r)
                if (o.value(r, o.fieldIndex(u"code")).toInt() == 1 && o.value(r, o.fieldIndex(u"code_fuel")).toInt() == 1)
                    return o.value(r, o.fieldIndex(QString::fromLatin1(field))).toDouble();
            return -1.0;
        };
        // Котельная №1's limit of the period's month on the clean sheet.
        const double limit = kClean[0].months[(start.month() + 5) % 12].toDouble();
        QVERIFY(overview("plan_mes") != limit);
        f.then([&](QDialog&) {
            f.seam->files.push_back(fixture("limits-clean-lo.xlsx"));
            f.click(fmPlans->BitBtn4);
        });
        f.then([&](QDialog& d) { chooseSheet(d, 1); });
        f.then([&](QDialog&) { f.click(fmPlanExcel->BitBtn2); });
        w->Fuel_15Click();
        w->waitForBackgroundLoad();
        QCOMPARE(overview("plan_mes"), limit);
        QCOMPARE(overview("plan_day"), std::round(limit / start.daysInMonth() * 1000) / 1000);
    }

    // A text in a month: in the first batch of rows sent together, and in
    // the third of limits-long's second sheet, when the server has kept the
    // rows of the batches before it.
    void aFailingRowLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("row");
        QTest::newRow("xlsx") << fixture("limits-badnumber-lo.xlsx") << 0 << 22;
        QTest::newRow("xls") << fixture("limits-badnumber-lo.xls") << 0 << 22;
        QTest::newRow("xlsx, a later batch") << fixture("limits-long-lo.xlsx") << 1 << 576;
        QTest::newRow("xls, a later batch") << fixture("limits-long-lo.xls") << 1 << 576;
    }
    void aFailingRowLeavesNothingBehind()
    {
        QFETCH(QString, file);
        QFETCH(int, sheet);
        QFETCH(int, row);
        const QString before = limitOnServer(1, 1);
        int previews = 0;
        runImport(file, {[&](QDialog& d) { chooseSheet(d, sheet); }, [&](QDialog&) { ++previews; }});
        QCOMPARE(previews, 0);
        const QStringList shown = f.takeMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(u"Загрузка из Excel прервана, ничего не загружено.\nСтрока %1: "_qs.arg(row)),
                 qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(u"много"_qs), qPrintable(shown[0]));
        QCOMPARE(staging(), 0);
        QCOMPARE(limitOnServer(1, 1), before);
        QVERIFY(!SQL->MyExcel.Connected() && SQL->MyExcel.WorkbookCount() == 0);
    }

    // limits-long: rows 21 to 620, more than one batch of rows sent together;
    // row r holds the clean sheet's limit (r - 21) % 3.
    void aLongSheetIsImportedWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << fixture("limits-long-lo.xlsx");
        QTest::newRow("xls") << fixture("limits-long-lo.xls");
    }
    void aLongSheetIsImportedWhole()
    {
        QFETCH(QString, file);
        int previewed = 0;
        runImport(file, {[&](QDialog& d) { chooseSheet(d, 0); },
                         [&](QDialog&) {
                             previewed = SQL->spExcel_plan.recordCount();
                             f.click(fmPlanExcel->BitBtn2);
                         }});
        QCOMPARE(previewed, 600);
        QVERIFY2(f.takeMessages().isEmpty(), qPrintable(f.seam->texts().join(u'|')));
        QCOMPARE(staging(), 600);
        // Each row once, with its own sheet row, in order, placed as the sheet says.
        QCOMPARE(f.scalar(u"SELECT COUNT(DISTINCT row_no) || ' ' || MIN(row_no) || ' ' || MAX(row_no) FROM vrem_excel"_qs)
                     .toString(),
                 u"600 21 620"_qs);
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM vrem_excel v WHERE row_no <> 21 + (SELECT COUNT(*) FROM vrem_excel w "
                          "WHERE w.indx < v.indx) OR code_storage IS NOT (row_no - 21) % 3 + 1 "
                          "OR code_fuel IS NOT CASE (row_no - 21) % 3 WHEN 0 THEN 1 WHEN 1 THEN 2 ELSE 4 END"_qs)
                     .toInt(),
                 0);
        for (const SheetRow& r : kClean)
            QCOMPARE(limitOnServer(r.storage, r.fuel), expected(r));
    }

    void aDamagedFileIsRefusedCleanly()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(u"limits.xlsx"_qs);
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("PK\x03\x04 this is no workbook at all");
        out.close();
        f.exec(u"INSERT INTO vrem_excel (code_operator, org, row_no, storage) VALUES (2, 1, 21, 'прежний')"_qs);
        int dialogs = 0;
        runImport(bad, {[&](QDialog&) { ++dialogs; }});
        QCOMPARE(dialogs, 0);
        QVERIFY(!SQL->MyExcel.Connected() && SQL->MyExcel.WorkbookCount() == 0);
        QCOMPARE(staging(), 1); // an import that never began touched nothing
        // The program goes on: the next import works.
        f.close();
        runImport(fixture("limits-offset-lo.xlsx"),
                  {[&](QDialog& d) { chooseSheet(d, 0); }, [&](QDialog&) { f.click(fmPlanExcel->BitBtn2); }});
        QCOMPARE(staging(), 3);
    }

    void aProtectedWorkbookIsRefusedWithItsReason()
    {
        // A password-protected .xls: its globals hold FILEPASS, after which
        // the records are enciphered. Made from a fixture by turning its
        // code-page record into one.
        QFile in(fixture("limits-offset-lo.xls"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const qsizetype at = bytes.indexOf(QByteArray("\x42\x00\x02\x00", 4));
        QVERIFY(at > 0);
        bytes[at] = 0x2F;
        QTemporaryDir dir;
        const QString locked = dir.filePath(u"locked.xls"_qs);
        QFile out(locked);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        reported.clear();
        const vesk::ErrorReporter kept = vesk::errorReporter();
        vesk::setErrorReporter(report);
        int dialogs = 0;
        runImport(locked, {[&](QDialog&) { ++dialogs; }});
        vesk::setErrorReporter(kept);
        QCOMPARE(dialogs, 0);
        QCOMPARE(reported.size(), 1);
        QVERIFY2(reported[0].endsWith(u"книга защищена паролем, снимите пароль и сохраните её заново"_qs),
                 qPrintable(reported[0]));
        QVERIFY(!SQL->MyExcel.Connected() && SQL->MyExcel.WorkbookCount() == 0);
    }

    void cancelledDialogsTouchNothing()
    {
        f.exec(u"INSERT INTO vrem_excel (code_operator, org, row_no, storage) VALUES (2, 1, 21, 'прежний')"_qs);
        int shown = 0;
        runImport(QString(), {[&](QDialog&) { ++shown; }}); // the file dialog cancelled
        QCOMPARE(shown, 0);
        f.close();
        runImport(fixture("limits-clean-lo.xlsx"), {[&](QDialog&) { f.click(fmListExcel->BCancel); },
                                                    [&](QDialog&) { ++shown; }});
        QCOMPARE(shown, 0);
        QCOMPARE(staging(), 1);
        QVERIFY(!SQL->MyExcel.Connected() && SQL->MyExcel.WorkbookCount() == 0);
    }

    void aBranchIsRequired()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(0);
        f.then([&](QDialog&) { f.click(fmPlans->BitBtn4); });
        w->Fuel_15Click();
        QCOMPARE(f.takeMessages(), QStringList{u"Необходимо выбрать филиал!"_qs});
    }
};

QTEST_MAIN(TestLimitsImport)
#include "test_limits_import.moc"
