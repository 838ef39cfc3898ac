// The fuel reports over the demo catalogue, read back with openpyxl: every
// column that holds dates or date-times is wide enough for its longest
// value at the cell's font, so that the printed sheet shows the dates and
// not "###". The demo is made for the test's own day. (tests/prints checks
// every cell of every print, LibreOffice's PDF of it included.)

#include "../prints/PrintedCells.h"
#include "../xlsx/OpenpyxlProbe.h"
#include "EntryFixture.h"
#include "excel/ExcelSettings.h"
#include "format/Clock.h"
#include "forms/FormRegistry.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

using vesk::testing::EntryFixture;

namespace {

// Column widths are counted in digits of the workbook's standard font
// (Calibri 11, some 7 px). A date is all digits and narrow separators; a
// digit of a font at `size` points is taken as size/10 of a unit (Arial 10
// digits are a little wider than Calibri 11 ones), bold a tenth more, and
// one unit for the cell's inner margins.
double neededWidth(int length, double size, bool bold)
{
    return length * size / 10.0 * (bold ? 1.1 : 1.0) + 1.0;
}

QString columnOf(const QString& ref)
{
    QString letters;
    for (QChar c : ref)
        if (c.isLetter())
            letters += c;
    return letters;
}

} // namespace

class TestReportWidths : public QObject {
    Q_OBJECT
    vesk::TestClock clock{QDateTime(QDate(2027, 1, 20), QTime(10, 0))};
    EntryFixture f;
    QTemporaryDir reports;
    QStringList opened;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!probe::python().isEmpty(), probe::missing());
        f.start();
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        vesk::ExcelSettings::setReportsDir(reports.path());
        vesk::ExcelSettings::setOpener([this](const QString& path) { opened << path; });
    }
    void cleanupTestCase() { f.finish(); }
    void cleanup() { f.close(); }

    void dateColumnsHoldTheirLongestDate_data()
    {
        QTest::addColumn<QString>("command");
        // Columns that must hold dates in the demo's report, so that an empty
        // report does not pass for a wide one.
        QTest::addColumn<QStringList>("dateColumns");
        QTest::newRow("operational information") << u"Fuel_7Click"_qs << QStringList{u"O"_qs};
        QTest::newRow("consumption") << u"Fuel_8Click"_qs << QStringList{};
        QTest::newRow("gas-meter readings") << u"Fuel_9Click"_qs << QStringList{u"E"_qs};
        QTest::newRow("write-off act") << u"Fuel_10Click"_qs << QStringList{};
        QTest::newRow("form 4") << u"Fuel_11Click"_qs << QStringList{};
        QTest::newRow("corrections register") << u"Fuel_12Click"_qs << QStringList{u"B"_qs};
        QTest::newRow("program work") << u"Fuel_29Click"_qs << QStringList{u"D"_qs, u"I"_qs};
    }
    void dateColumnsHoldTheirLongestDate()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, dateColumns);
        TfmMain* main = f.open(rlFuel, 0, 2);
        // The branch of the demo's gas boiler house, from the start of last month to today.
        main->Org->setKeyValue(f.catalogue->scalar(u"SELECT org FROM storage WHERE code = 3"_qs));
        main->data_s->setDate(QDate(2026, 12, 1));
        main->data_po->setDate(QDate(2027, 1, 20));
        opened.clear();
        QVERIFY(vesk::forms::registry().run(command));
        QCOMPARE(opened.size(), 1);
        QString error;
        const QJsonObject book = probe::read(opened.first(), &error);
        QVERIFY2(!book.isEmpty(), qPrintable(error));

        const QJsonArray sheets = book[u"sheets"].toArray();
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            const QJsonObject sheet = sheets.at(i).toObject();
            const QJsonObject widths = sheet[u"widths"].toObject();
            const QJsonObject cells = sheet[u"cells"].toObject();
            QMap<QString, std::pair<double, QString>> needed; // column: width, the cell that needs it
            for (auto c = cells.begin(); c != cells.end(); ++c) {
                const QJsonObject cell = c.value().toObject();
                if (cell[u"t"].toString() != u"d"_qs || cell[u"v"].isNull())
                    continue;
                const double need = neededWidth(printed::shownDateLength(cell[u"fmt"].toString()),
                                                cell[u"size"].toDouble(11), cell[u"bold"].toBool());
                auto& [width, ref] = needed[columnOf(c.key())];
                if (need > width)
                    width = need, ref = c.key();
            }
            if (i == 0) // the reports' tables are on their first sheet
                for (const QString& col : dateColumns)
                    QVERIFY2(needed.contains(col), qPrintable(u"no date in column "_qs + col));
            for (auto n = needed.begin(); n != needed.end(); ++n) {
                // A column without a width of its own has the sheet's default, 8.43.
                const double width = widths.contains(n.key()) ? widths[n.key()].toDouble() : 8.43;
                QVERIFY2(width >= n.value().first,
                         qPrintable(u"%1, column %2: width %3, its date in %4 needs %5"_qs.arg(
                             sheet[u"name"].toString(), n.key(), QString::number(width), n.value().second,
                             QString::number(n.value().first, 'f', 1))));
            }
        }
    }
};

QTEST_MAIN(TestReportWidths)
#include "test_report_widths.moc"
