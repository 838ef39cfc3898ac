// The consumption chart over the demo catalogue: the series' points against
// the catalogue's entries and limits for an object, a settlement total and a
// fuel-type total, the title, the column check, the period pickers (a start
// after the end refused), the saved file's name, format and size with the
// overwrite question, and the print.

#include "FuelFormsFixture.h"
#include "FuelPage.h"
#include "forms/FormRegistry.h"
#include "fuel/fmShowExpense.h"
#include "grid/DataGrid.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <cmath>

using vesk::testing::FuelFormsFixture;

// A test opens the overview, selects a row, queues a step with f.then() and then runs the command.
// The chart is shown modally, so the step runs inside that call and copies what it sees into
// locals, which are compared afterwards. The step has to be queued before the command, because a
// dialog shown with an empty queue gets no step.
class TestChart : public QObject {
    Q_OBJECT
    FuelFormsFixture f;
    // First and last day of the charted period, both included. They are set once for the whole
    // run.
    QDate from_, to_;

    // The overview at the first row with this name (and object), its column `field` selected.
    static void goToRow(const QString& name, int code, const char* field = "name")
    {
        vesk::StoredProc& l = SQL->spConsumption;
        // The first match wins. A code of 0 accepts any object, which is how the total rows are
        // found by name alone.
        for (int r = 0; r < l.recordCount(); ++r)
            if (l.value(r, l.fieldIndex(u"name")).toString() == name
                && (code == 0 || l.value(r, l.fieldIndex(u"code")).toInt() == code)) {
                l.setCurrentRow(r);
                vesk::DataGrid* g = fmMain->TS_Fuel->DBGrid1;
                // The selected column matters as well as the row: the chart command refuses to
                // open unless the name column is selected.
                g->setSelectedColumn(g->columnOfField(QString::fromLatin1(field)));
                return;
            }
        // QFAIL leaves this helper only. The calling test goes on, already marked as failed.
        QFAIL("no such overview row");
    }

    // Expected points from the catalogue: the day's entries of the objects
    // `where` picks ("s.code = 1 AND x.fuel = 1"), and each day's limit.
    std::pair<QString, QString> expectedPoints(const QString& where)
    {
        // Both results are written as "dd.MM=value" items joined by spaces, the same form
        // pointsOf() gives, so a whole series is compared as one string.
        QStringList burnt, limit;
        for (QDate d = from_; d <= to_; d = d.addDays(1)) {
            const QString day = d.toString(u"yyyy-MM-dd"_qs);
            // SUM over no rows is NULL, so a day without entries can be told from a day that burnt
            // 0.
            const QVariant v = f.scalar(u"SELECT SUM(x.value) FROM expense x JOIN storage s ON s.code = x.storage "
                                        "WHERE %1 AND substr(x.data, 1, 10) = '%2'"_qs.arg(where, day));
            // A day without entries gets no point in the consumption series, while the limit below
            // gets one for each day.
            if (!v.isNull())
                burnt << u"%1=%2"_qs.arg(d.toString(u"dd.MM"_qs)).arg(std::round(v.toDouble() * 1000) / 1000);
            // The heating season is looked up by the year it starts in, and it runs from July. For
            // 15 March 2025 the month is below 7, so the season starting in 2024 is used with
            // column mes3; for 15 October 2025 it is the one starting in 2025 with mes10.
            const int firstYear = d.month() >= 7 ? d.year() : d.year() - 1;
            // TOTAL gives 0 where SUM would give NULL, so a month without a plan becomes a limit
            // of 0. The arg() calls fill the lowest marker left, so their order has to be month,
            // condition, year.
            const double month = f.scalar(u"SELECT TOTAL(x.mes%1) FROM planned x JOIN storage s ON s.code = x.storage "
                                          "JOIN season se ON se.code = x.season WHERE %2 "
                                          "AND substr(se.data_s, 1, 4) = '%3'"_qs.arg(d.month())
                                              .arg(where)
                                              .arg(firstYear))
                                     .toDouble();
            // The monthly plan is spread evenly over the days of its month: 310 in a 31-day month
            // is 10 a day. Three decimals are kept, as for the consumption.
            limit << u"%1=%2"_qs.arg(d.toString(u"dd.MM"_qs)).arg(std::round(month / d.daysInMonth() * 1000) / 1000);
        }
        return {burnt.join(u' '), limit.join(u' ')};
    }

    // Reads the chart as it stands, so it is called from inside a step, while the dialog is shown.
    // The values are printed unrounded here: the chart has to hold them rounded already to match
    // expectedPoints().
    static QString pointsOf(int series)
    {
        QStringList out;
        for (const vesk::ChartPoint& p : fmShowExpense->DBChart1->points(series))
            out << u"%1=%2"_qs.arg(p.x.date().toString(u"dd.MM"_qs)).arg(p.y);
        return out.join(u' ');
    }

    // Signs in at the head office (punkt 0), picks organization 1 and sets the period before the
    // reload, which reads these controls.
    TfmMain* openOverview()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        w->data_s->setDate(from_);
        w->data_po->setDate(to_);
        w->RefConsumption();
        // The overview loads in the background. Without this wait goToRow() could search rows that
        // have not arrived.
        w->waitForBackgroundLoad();
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        f.startCatalogue();
        const QDate today = QDate::currentDate();
        // The 21st of the previous month. On 10 March 2025 this goes 1 March, 1 February, 21
        // February, and the period ends on 9 March. It usually crosses a month's end, so two
        // different daily limits are met. On the 1st of a month it still covers the days from the
        // 21st to the last of the month before.
        from_ = QDate(today.year(), today.month(), 1).addMonths(-1).addDays(20);
        to_ = today.addDays(-1);
    }
    void cleanupTestCase() { f.stopCatalogue(); }
    // Runs after each data row as well as each test. It also drops queued steps that no dialog has
    // used, so they cannot act on the next test's dialog.
    void cleanup() { f.close(); }

    void seriesFollowTheRowsOfTheProcedure_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("doubleClick");
        // The SQL condition picks the same objects as the overview row, so the two can be
        // compared. The last column chooses how the chart is opened: by the menu command here, by
        // a double click for the totals.
        QTest::newRow("object and fuel") << u"Котельная №1"_qs << 1 << u"s.code = 1 AND x.fuel = 1"_qs
                                         << u"Котельная №1, топливо: Кангаласский уголь"_qs << false;
        QTest::newRow("settlement total") << u"Итого по нас. пункту"_qs << 0 << u"s.city = 1"_qs
                                          << u"Верхний, топливо: все виды топлива"_qs << true;
        QTest::newRow("fuel-type total") << u"Итого по виду топлива"_qs << 0 << u"s.org = 1"_qs
                                         << u"Северный филиал, топливо: все виды топлива"_qs << true;
    }
    void seriesFollowTheRowsOfTheProcedure()
    {
        QFETCH(QString, row);
        QFETCH(int, code);
        QFETCH(QString, where);
        QFETCH(QString, title);
        QFETCH(bool, doubleClick);
        TfmMain* w = openOverview();
        goToRow(row, code);
        QString burnt, limit, shownTitle, legend, tab;
        // No record count can be -1, so the comparison below fails if the step never ran.
        int temperatures = -1;
        // Capturing the locals by reference is sound because the dialog is modal: the step has
        // finished before the command returns. A failing QCOMPARE in here leaves the step, not the
        // test.
        f.then([&](QDialog& d) {
            QCOMPARE(d.windowTitle(), u"Просмотр ежедневного расхода"_qs);
            burnt = pointsOf(TfmShowExpense::kConsumption);
            limit = pointsOf(TfmShowExpense::kLimit);
            shownTitle = fmShowExpense->DBChart1->title();
            legend = fmShowExpense->DBChart1->seriesTitle(0) + u'/' + fmShowExpense->DBChart1->seriesTitle(1);
            temperatures = SQL->spShowTemperatures.recordCount();
            tab = fmShowExpense->PageControl1->tabText(fmShowExpense->PageControl1->currentIndex());
        });
        if (doubleClick)
            w->TS_Fuel->DBGrid1DblClick();
        else
            vesk::forms::registry().run(u"N18Click");
        const auto [expectedBurnt, expectedLimit] = expectedPoints(where);
        // Two empty series would compare as equal, so the catalogue has to hold some consumption
        // for the row first.
        QVERIFY(!expectedBurnt.isEmpty());
        QCOMPARE(burnt, expectedBurnt);
        QCOMPARE(limit, expectedLimit);
        QCOMPARE(shownTitle, title + u" период с "_qs + from_.toString(u"dd.MM.yyyy"_qs) + u"г. по "_qs
                                 + to_.toString(u"dd.MM.yyyy"_qs) + u"г."_qs);
        QCOMPARE(legend, u"Расход/Лимит"_qs);
        QCOMPARE(tab, u"Температура нас. пунктов"_qs);
        // Settlement 1's days for an object or its total, the branch's two settlements for the branch.
        const QString cities = code != 0 || row == u"Итого по нас. пункту" ? u"t.city = 1"_qs : u"c.org = 1"_qs;
        // The dates are compared as text. A bare day sorts before the same day with a time, so the
        // first day is taken whole, and the added 23:59:00 brings in the last one.
        QCOMPARE(temperatures, f.scalar(u"SELECT COUNT(*) FROM temperature t JOIN city c ON c.code = t.city "
                                        "WHERE %1 AND t.data >= '%2' AND t.data <= '%3 23:59:00'"_qs.arg(
                                            cities, from_.toString(u"yyyy-MM-dd"_qs), to_.toString(u"yyyy-MM-dd"_qs)))
                                   .toInt());
        // Closing the card closes both of its procedures, which is why the step had to read the
        // record count while it was open.
        QVERIFY(!SQL->spShowExpense.isOpen() && !SQL->spShowTemperatures.isOpen());
    }

    void theNameColumnIsRequired()
    {
        openOverview();
        goToRow(u"Котельная №1"_qs, 1, "fuel");
        int shown = 0;
        // This step is expected to stay in the queue: a chart that opened after all would run it
        // and raise the count.
        f.then([&](QDialog&) { ++shown; });
        vesk::forms::registry().run(u"N18Click");
        QCOMPARE(shown, 0);
        QCOMPARE(f.takeMessages(), QStringList{u"Необходимо выбрать Наименование"_qs});
    }

    void periodPickersRequeryAndRefuseAStartAfterTheEnd()
    {
        openOverview();
        goToRow(u"Котельная №1"_qs, 1);
        QString startAfterEnd, endChanged, refusedStart, messages;
        int rowsAfterEnd = 0;
        f.then([&](QDialog&) {
            TfmShowExpense& c = *fmShowExpense;
            const QString opened = SQL->spShowExpense.paramByName(u"@data_s").value().toString();
            // Only the end is moved, yet both queries are repeated. The start is checked too, to
            // see that it was sent again unchanged.
            c.data_po->setDate(to_.addDays(-2));
            endChanged = SQL->spShowExpense.paramByName(u"@data_s").value().toString() + u'|'
                         + SQL->spShowTemperatures.paramByName(u"@data_s").value().toString() + u'|'
                         + SQL->spShowExpense.paramByName(u"@data_po").value().toString();
            rowsAfterEnd = SQL->spShowExpense.recordCount();
            // Drops whatever the first change may have shown, so that the text read next belongs
            // to the refused start.
            f.takeMessages();
            // The end now stands two days before to_, so this start is two days too late. The
            // picker has to return to the old start and the query has to keep its parameter.
            c.data_s->setDate(to_);
            messages = f.takeMessages().join(u'|');
            refusedStart = c.data_s->date().toString(u"dd.MM.yyyy"_qs) + u'|'
                           + SQL->spShowExpense.paramByName(u"@data_s").value().toString();
            startAfterEnd = opened;
        });
        vesk::forms::registry().run(u"N18Click");
        const QString start = from_.toString(u"dd.MM.yyyy"_qs);
        // The expense query takes its start without a time, the temperature query with 00:00:00,
        // and the end carries 23:59:00 so that the last day counts in full.
        QCOMPARE(endChanged, start + u'|' + start + u" 00:00:00|"_qs + to_.addDays(-2).toString(u"dd.MM.yyyy"_qs)
                                 + u" 23:59:00"_qs);
        // One row for each day with both ends counted. From 21 February to 7 March 2025 is 14 days
        // apart, so 15 rows.
        QCOMPARE(rowsAfterEnd, int(from_.daysTo(to_.addDays(-2))) + 1);
        QCOMPARE(messages, u"Дата начала периода не может быть позже даты его окончания!"_qs);
        QCOMPARE(refusedStart, start + u'|' + start);
    }

    void savesTheChosenNameWithOneExtension()
    {
        openOverview();
        goToRow(u"Котельная №1"_qs, 1);
        QTemporaryDir dir;
        QStringList written;
        QSize chartSize, bmpSize;
        QByteArray pngFormat;
        QString question;
        f.then([&](QDialog&) {
            TfmShowExpense& c = *fmShowExpense;
            chartSize = c.DBChart1->size();
            // One name is used up by each save: no extension, .bmp, .png, and then a name that
            // exists by that time.
            f.seam->files = {dir.filePath(u"chart"_qs), dir.filePath(u"x.bmp"_qs), dir.filePath(u"y.png"_qs),
                             dir.filePath(u"x.bmp"_qs)};
            // These three files are new, so no answer has been prepared for an overwrite question.
            for (int i = 0; i < 3; ++i)
                f.click(c.BSave);
            f.takeMessages();
            const QDateTime before = QFileInfo(dir.filePath(u"x.bmp"_qs)).lastModified();
            // The fourth save meets the existing x.bmp. After a No the file has to keep its time
            // of change.
            f.seam->answers = {QMessageBox::No};
            f.click(c.BSave);
            question = f.takeMessages().join(u'|');
            QCOMPARE(QFileInfo(dir.filePath(u"x.bmp"_qs)).lastModified(), before);
        });
        vesk::forms::registry().run(u"N18Click");
        written = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        // The exact list shows that a missing extension became .bmp and that x.bmp did not turn
        // into x.bmp.bmp.
        QCOMPARE(written, (QStringList{u"chart.bmp"_qs, u"x.bmp"_qs, u"y.png"_qs}));
        QImageReader bmp(dir.filePath(u"chart.bmp"_qs));
        QCOMPARE(bmp.format(), QByteArray("bmp"));
        bmpSize = bmp.size();
        // The picture is saved at the size the chart had on the screen, taken while the card was
        // shown.
        QCOMPARE(bmpSize, chartSize);
        QCOMPARE(QImageReader(dir.filePath(u"y.png"_qs)).format(), QByteArray("png"));
        QCOMPARE(question, u"Файл «x.bmp» уже существует. Заменить его?"_qs);
    }

    void printsOnlyWhenConfirmed()
    {
        openOverview();
        goToRow(u"Котельная №1"_qs, 1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"chart.pdf"_qs);
        QStringList afterNo, afterYes;
        QStringList dialogs;
        bool landscape = false;
        f.then([&](QDialog&) {
            TfmShowExpense& c = *fmShowExpense;
            f.seam->answers = {QMessageBox::No};
            f.click(c.BPrint);
            afterNo = f.takeMessages();
            f.seam->answers = {QMessageBox::Yes};
            // Queued from inside a running step. The fixture has already taken the outer step off
            // the queue, so this one is next and meets the print dialog opened by the click below.
            // The outer step is still on the stack then, so the captured references hold.
            f.then([&](QDialog& d) {
                landscape = c.printer().pageLayout().orientation() == QPageLayout::Landscape;
                // Sends the output to a PDF file, so the test needs no printer.
                c.printer().setOutputFormat(QPrinter::PdfFormat);
                c.printer().setOutputFileName(pdf);
                // Chosen as it is set (accept() would take the dialog's own printer settings).
                d.setResult(QDialog::Accepted);
            });
            f.click(c.BPrint);
            afterYes = f.takeMessages();
        });
        vesk::forms::registry().run(u"N18Click");
        QCOMPARE(afterNo, QStringList{u"Вы действительно хотите распечатать график?"_qs});
        QCOMPARE(afterYes, (QStringList{u"Вы действительно хотите распечатать график?"_qs, u"Печать завершена."_qs}));
        QVERIFY(landscape);
        // The content is not compared. A size above 1000 bytes shows that something was written.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        // The landscape seen during the print was temporary: the card's printer is upright again
        // afterwards.
        QCOMPARE(fmShowExpense->printer().pageLayout().orientation(), QPageLayout::Portrait);
    }
};

QTEST_MAIN(TestChart)
#include "test_chart.moc"
