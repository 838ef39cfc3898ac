// The grid's rules that need no widget: two-level title grouping, the
// filter-row syntax, the shown text of values, and the progress painter's
// share, text and colours.

#include "GridFixture.h"

#include "format/Errors.h"
#include "grid/CellText.h"
#include "grid/GridFilter.h"
#include "grid/GridTitle.h"
#include "grid/ProgressBar.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace vesk;
using vesk::testing::makeRows;
using vesk::testing::Null;

// Checks the grid's title spans, filter conditions, cell text and progress bar through data-driven
// Qt tests. Each check is a pair of slots: the _data slot declares typed columns and adds named
// rows, and Qt Test then runs the partner slot once per row, which fetches its inputs and the
// expected result by column name. The filter check passes what cellText returns on to
// ColumnFilter::matches, so it rests on both. The bar check paints into an in-memory image and
// counts pixels. Declaring the metatype lets a vector of TitleSpan travel through the test table,
// which stores its values by metatype.
Q_DECLARE_METATYPE(std::vector<vesk::TitleSpan>)

class GridRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void upperCellsSpanNeighboursOnly_data();
    void upperCellsSpanNeighboursOnly();
    void filterMatchesShownText_data();
    void filterMatchesShownText();
    void filterThatDoesNotParseNamesColumnAndTerm_data();
    void filterThatDoesNotParseNamesColumnAndTerm();
    void cellTextFollowsTypeAndFormat_data();
    void cellTextFollowsTypeAndFormat();
    void progressTextRoundsHalfToEven_data();
    void progressTextRoundsHalfToEven();
    void progressBarFillsShareWithinCell_data();
    void progressBarFillsShareWithinCell();
};

void GridRulesTest::upperCellsSpanNeighboursOnly_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<std::vector<TitleSpan>>("spans");
    // A span is first column, last column and text, zero-based with both ends included. Titles 1
    // and 2 share "Лимит" before the bar and give {1, 2}; "Тип" and "Приход" have no bar and give
    // no span.
    QTest::newRow("overview limits and consumption")
        << QStringList{u"Тип"_qs, u"Лимит|за месяц"_qs, u"Лимит|в сутки"_qs, u"Приход"_qs,
                       u"Расход за период|Кол-во"_qs, u"Расход за период|%"_qs}
        << std::vector<TitleSpan>{{1, 2, u"Лимит"_qs}, {4, 5, u"Расход за период"_qs}};
    // "Откуда" stands over columns 0 and 2 with a one-level title between them, so it gives {0, 0}
    // and {2, 2}; a single span would also cover column 1.
    QTest::newRow("same upper text apart makes two cells")
        << QStringList{u"Откуда|Нас. пункт"_qs, u"Вид топлива"_qs, u"Откуда|Наименование"_qs}
        << std::vector<TitleSpan>{{0, 0, u"Откуда"_qs}, {2, 2, u"Откуда"_qs}};
    QTest::newRow("different upper texts side by side do not merge")
        << QStringList{u"Остаток 1|При выезде"_qs, u"Остаток 1|При возвращении"_qs, u"Остаток 2|При выезде"_qs}
        << std::vector<TitleSpan>{{0, 1, u"Остаток 1"_qs}, {2, 2, u"Остаток 2"_qs}};
    QTest::newRow("upper text compared exactly")
        << QStringList{u"Лимит|а"_qs, u"лимит|б"_qs} << std::vector<TitleSpan>{{0, 0, u"Лимит"_qs}, {1, 1, u"лимит"_qs}};
    QTest::newRow("one-level titles only") << QStringList{u"Регион"_qs, u"Нас. пункт"_qs} << std::vector<TitleSpan>{};
}

void GridRulesTest::upperCellsSpanNeighboursOnly()
{
    QFETCH(QStringList, titles);
    QFETCH(std::vector<TitleSpan>, spans);
    // Comparing whole vectors also fixes the number of spans and their order from left to right.
    QCOMPARE(upperSpans(titles), spans);
}

void GridRulesTest::filterMatchesShownText_data()
{
    QTest::addColumn<QString>("condition");
    // The index picks the cell to test and also the field type the condition is parsed for.
    QTest::addColumn<int>("column"); // 0 fuel (text), 1 den (float), 2 data (date)
    QTest::addColumn<QList<int>>("matchingRows");
    // Rows: 0 Мазут 9,5 01.03; 1 Уголь 12 15.03; 2 Мазут топочный null null; 3 "" 0 31.03
    QTest::newRow("values joined by OR match exactly") << u"Мазут OR Уголь"_qs << 0 << QList<int>{0, 1};
    QTest::newRow("a fuel not chosen matches nothing") << u"Мазут OR Не выбрано"_qs << 0 << QList<int>{0};
    QTest::newRow("exact text, not a prefix") << u"Мазут"_qs << 0 << QList<int>{0};
    QTest::newRow("exact text, case counts") << u"мазут"_qs << 0 << QList<int>{};
    // The asterisk turns the exact comparison into a pattern: the lower-case word that matched
    // nothing in the row above now finds rows 0 and 2.
    QTest::newRow("pattern ignores case") << u"мазут*"_qs << 0 << QList<int>{0, 2};
    QTest::newRow("pattern inside") << u"*оп*"_qs << 0 << QList<int>{2};
    // An operator without a value asks about emptiness for a text column. Row 3 holds a null
    // QString, whose shown text is empty, so it alone matches; for a float column a bare ">" is an
    // error, as the parse test shows.
    QTest::newRow("equals nothing: empty cells") << u"="_qs << 0 << QList<int>{3};
    QTest::newRow("not equal nothing: filled cells") << u"<>"_qs << 0 << QList<int>{0, 1, 2};
    // Quotes take the meaning from OR, so the condition is one literal text, and no row shows that
    // text.
    QTest::newRow("quoted OR is text") << u"'Мазут OR Уголь'"_qs << 0 << QList<int>{};
    QTest::newRow("number shown with comma") << u"9,5"_qs << 1 << QList<int>{0};
    // Row 2 has no number yet passes "below", next to 9,5 and 0. The following row shows the other
    // side: "at least" leaves Null out.
    QTest::newRow("below a number includes Null") << u"<10"_qs << 1 << QList<int>{0, 2, 3};
    QTest::newRow("at least a number excludes Null") << u">=9,5"_qs << 1 << QList<int>{0, 1};
    // Both bounds are strict: 12 in row 1 fails "<12" and 0 in row 3 fails ">0". Row 2 drops out
    // because Null does not pass ">0".
    QTest::newRow("range with AND") << u">0 AND <12"_qs << 1 << QList<int>{0};
    // "<1" brings rows 2 (Null) and 3 (0), ">10" brings row 1 (12); 9,5 in row 0 lies between the
    // two ranges.
    QTest::newRow("OR of ranges") << u"<1 OR >10"_qs << 1 << QList<int>{1, 2, 3};
    // The month may be typed with one digit. 15.03 and 31.03 lie after 10.03, 01.03 does not, and
    // the Null date does not pass ">".
    QTest::newRow("dates compare as dates") << u">10.3.2024"_qs << 2 << QList<int>{1, 3};
    QTest::newRow("date shown text") << u"15.03.2024"_qs << 2 << QList<int>{1};
    QTest::newRow("blank is no condition") << u"  "_qs << 0 << QList<int>{0, 1, 2, 3};
}

void GridRulesTest::filterMatchesShownText()
{
    QFETCH(QString, condition);
    QFETCH(int, column);
    QFETCH(QList<int>, matchingRows);
    const ResultSet rows = makeRows({{"fuel", FieldType::Text}, {"den", FieldType::Float}, {"data", FieldType::DateTime}},
                                    {{u"Мазут"_qs, 9.5, QDateTime(QDate(2024, 3, 1), QTime())},
                                     {u"Уголь"_qs, 12.0, QDateTime(QDate(2024, 3, 15), QTime())},
                                     {u"Мазут топочный"_qs, Null, Null},
                                     {QString(), 0.0, QDateTime(QDate(2024, 3, 31), QTime())}});
    const ColumnFilter filter = ColumnFilter::parse(condition, rows.column(column).type, u"Столбец"_qs);
    QList<int> matched;
    // The filter receives both the raw row and the shown text made with an empty format. Walking
    // the rows upwards is what lets the expected lists be written in ascending order.
    for (int r = 0; r < rows.rowCount(); ++r)
        if (filter.matches(rows, r, column, cellText(rows, r, column, QString())))
            matched << r;
    QCOMPARE(matched, matchingRows);
}

void GridRulesTest::filterThatDoesNotParseNamesColumnAndTerm_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number")
        << u">abc"_qs << int(FieldType::Float)
        << u"Фильтр столбца \"Приход\": условие \">abc\" сравнивает не с числом: \"abc\""_qs;
    // Numbers in a condition take the decimal comma, so "1.5" is refused while "9,5" is accepted
    // in the matching test.
    QTest::newRow("number with a point")
        << u"<1.5"_qs << int(FieldType::Float)
        << u"Фильтр столбца \"Приход\": условие \"<1.5\" сравнивает не с числом: \"1.5\""_qs;
    QTest::newRow("not a date") << u">=32.01.2024"_qs << int(FieldType::DateTime)
                                << u"Фильтр столбца \"Приход\": условие \">=32.01.2024\" сравнивает не с датой: \"32.01.2024\""_qs;
    // The message quotes the condition without its trailing space: "Мазут OR " is reported as
    // "Мазут OR".
    QTest::newRow("dangling OR") << u"Мазут OR "_qs << int(FieldType::Text)
                                 << u"Фильтр столбца \"Приход\": условие \"Мазут OR\" пусто: между OR и AND нужно значение"_qs;
    QTest::newRow("open quote") << u"'Мазут"_qs << int(FieldType::Text)
                                << u"Фильтр столбца \"Приход\": условие \"'Мазут\" не закрывает кавычку"_qs;
    QTest::newRow("comparison without value")
        << u">"_qs << int(FieldType::Float) << u"Фильтр столбца \"Приход\": условие \">\" без значения для сравнения"_qs;
}

void GridRulesTest::filterThatDoesNotParseNamesColumnAndTerm()
{
    QFETCH(QString, condition);
    QFETCH(int, type);
    QFETCH(QString, message);
    try {
        // Parsing has to throw. A normal return runs on into QFAIL, and since ConversionError is
        // the one type caught, an exception of another type would not count as a pass.
        ColumnFilter::parse(condition, FieldType(type), u"Приход"_qs);
        QFAIL("the condition was accepted");
    } catch (const ConversionError& error) {
        QCOMPARE(error.message(), message);
    }
}

void GridRulesTest::cellTextFollowsTypeAndFormat_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("float by the general conversion") << 0 << QString() << u"1234,5"_qs;
    // The format is written with a point but the text comes out with a comma. "0.00" pads 1234.5
    // to two decimals, while "0.##" in the next row drops the unused second one.
    QTest::newRow("float with fixed decimals") << 0 << u"0.00"_qs << u"1234,50"_qs;
    QTest::newRow("float with optional decimals") << 0 << u"0.##"_qs << u"1234,5"_qs;
    // -0.04 rounds to zero at one decimal, and the sign has to go with it: "0,0", not "-0,0".
    QTest::newRow("negative rounding to zero has no minus") << 1 << u"0.0"_qs << u"0,0"_qs;
    QTest::newRow("integer") << 2 << QString() << u"42"_qs;
    QTest::newRow("date at midnight without time") << 3 << QString() << u"05.03.2024"_qs;
    // The slash in the layout stands for the date separator, so the text shows points.
    QTest::newRow("date with a layout") << 3 << u"dd/MM/yyyy"_qs << u"05.03.2024"_qs;
    // The hour has no leading zero, and seconds appear although the value was built from hours and
    // minutes.
    QTest::newRow("date with time") << 4 << QString() << u"05.03.2024 8:07:00"_qs;
    QTest::newRow("null is empty") << 5 << u"0.00"_qs << QString();
}

void GridRulesTest::cellTextFollowsTypeAndFormat()
{
    QFETCH(int, column);
    QFETCH(QString, format);
    QFETCH(QString, text);
    const ResultSet rows =
        makeRows({{"a", FieldType::Float}, {"b", FieldType::Float}, {"c", FieldType::Integer},
                  {"d", FieldType::DateTime}, {"e", FieldType::DateTime}, {"f", FieldType::Float}},
                 {{1234.5, -0.04, 42, QDateTime(QDate(2024, 3, 5), QTime()),
                   QDateTime(QDate(2024, 3, 5), QTime(8, 7)), Null}});
    QCOMPARE(cellText(rows, 0, column, format), text);
}

void GridRulesTest::progressTextRoundsHalfToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("text");
    QTest::newRow("full") << 100.0 << 100.0 << u"100%"_qs;
    QTest::newRow("over the limit") << 150.0 << 100.0 << u"150%"_qs;
    QTest::newRow("forty") << 40.0 << 100.0 << u"40%"_qs;
    QTest::newRow("nothing") << 0.0 << 100.0 << u"0%"_qs;
    // 5 of 200 is 2.5%, halfway between 2 and 3, and goes to the even 2. The next row has 3.5% and
    // goes up to 4, so plain rounding up at the half would fail here.
    QTest::newRow("half goes down to even") << 5.0 << 200.0 << u"2%"_qs;
    QTest::newRow("half goes up to even") << 7.0 << 200.0 << u"4%"_qs;
    QTest::newRow("twelve and a half") << 1.0 << 8.0 << u"12%"_qs;
    QTest::newRow("just over a half") << 12.51 << 100.0 << u"13%"_qs;
}

void GridRulesTest::progressTextRoundsHalfToEven()
{
    QFETCH(double, value);
    QFETCH(double, maximum);
    QFETCH(QString, text);
    QCOMPARE(progressText(ProgressBar{.value = value, .minimum = 0, .maximum = maximum}), text);
}

void GridRulesTest::progressBarFillsShareWithinCell_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QColor>("bar");
    QTest::addColumn<int>("filledColumns"); // of the 100 inside the frame
    // The overview's rule: green while the limit is above the consumption, red from it on.
    QTest::newRow("100 of 100: full red") << 100.0 << QColor(255, 0, 0) << 100;
    // The fill stops at the 100 inner pixels, although progressText for the same values reports
    // 150%.
    QTest::newRow("150 of 100: full red, not beyond") << 150.0 << QColor(255, 0, 0) << 100;
    QTest::newRow("40 of 100: green, two fifths") << 40.0 << QColor(0, 255, 0) << 40;
    QTest::newRow("0 of 100: empty") << 0.0 << QColor(0, 255, 0) << 0;
}

void GridRulesTest::progressBarFillsShareWithinCell()
{
    QFETCH(double, value);
    QFETCH(QColor, bar);
    QFETCH(int, filledColumns);
    // A cell of 104 x 20: one pixel of margin and one of frame on each side
    // leave 100 pixels for the bar.
    QImage image(104, 20, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the checks below expect white wherever nothing was
    // painted.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        // The text is switched off because it would cover bar pixels in row 10, where the columns
        // are counted.
        paintProgressBar(&painter, image.rect(),
                         ProgressBar{.value = value, .maximum = 100, .barColor = bar, .showText = false});
    }
    int filled = 0;
    // The scan covers the full image width, not just the inside, so bar colour spilt over the
    // frame or margin would raise the count.
    for (int x = 0; x < image.width(); ++x)
        if (QColor(image.pixel(x, 10)) == bar)
            ++filled;
    QCOMPARE(filled, filledColumns);
    QCOMPARE(QColor(image.pixel(0, 10)), QColor(Qt::white));           // no fill outside the frame
    QCOMPARE(QColor(image.pixel(1, 10)), QColor(Qt::black));           // the frame
    QCOMPARE(QColor(image.pixel(image.width() - 1, 10)), QColor(Qt::white));
    // The inside runs from x = 2 to x = 101. Its last column is bar colour when the bar is full,
    // so the check for white is skipped then.
    if (filledColumns < 100)
        QCOMPARE(QColor(image.pixel(101, 10)), QColor(Qt::white)); // no background fill under the bar
}

QTEST_MAIN(GridRulesTest)
#include "test_grid_rules.moc"
