// The grid bound to a dataset, as the forms use it: the cursor in step both
// ways, sorting and filtering through the dataset, a missing field, a
// re-run keeping the settings, colours from the drawn row, widths, in-place
// edits and finding text.

#include "GridFixture.h"

#include "format/Errors.h"
#include "format/Handlers.h"
#include "grid/DataGrid.h"
#include "grid/FindDialog.h"
#include "grid/GridHeader.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <cmath>

using namespace vesk;
using vesk::testing::makeRows;
using vesk::testing::Null;
using vesk::testing::RowsDataset;

namespace {

ResultSet overviewRows()
{
    // city, name, fuel, den, code
    return makeRows({{"city", FieldType::Text}, {"name", FieldType::Text}, {"fuel", FieldType::Text},
                     {"den", FieldType::Float}, {"code", FieldType::Integer}},
                    {{u"Белово"_qs, u"Котельная №2"_qs, u"Уголь"_qs, 30.0, 1},
                     {u"Алтай"_qs, u"Котельная №1"_qs, u"Мазут"_qs, Null, 2},
                     {u"Белово"_qs, u"Котельная №1"_qs, u"Мазут"_qs, 5.0, 3},
                     {Null, u"Итого по виду топлива"_qs, u"Мазут"_qs, 12.0, Null},
                     {u"Белово"_qs, u"Котельная №1"_qs, u"Уголь"_qs, 8.0, 4}});
}

std::vector<GridColumn> overviewColumns()
{
    return {
        {.field = u"city"_qs, .title = u"Нас. пункт"_qs, .width = 100},
        {.field = u"name"_qs, .title = u"Наименование"_qs, .width = 200},
        {.field = u"fuel"_qs, .title = u"Вид топлива"_qs, .width = 100},
        {.field = u"den"_qs, .title = u"Запас в сутках"_qs, .width = 65},
    };
}

QList<QVariant> columnValues(const Dataset& ds, const char* field)
{
    QList<QVariant> out;
    const int f = ds.fieldIndex(QString::fromUtf8(field));
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.value(r, f);
    return out;
}

// What reaches the error boundary while it lives (the test program has no
// error box).
struct Refusals {
    static inline QStringList* current = nullptr;
    QStringList messages;
    Refusals()
    {
        current = &messages;
        setErrorReporter([](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const Error& e) {
                *current << e.message();
            } catch (...) {
                *current << u"?"_qs;
            }
        });
    }
    ~Refusals()
    {
        setErrorReporter(nullptr);
        current = nullptr;
    }
};

struct BoundGrid {
    RowsDataset ds;
    DatasetModel source{&ds};
    DataGrid grid;
    explicit BoundGrid(GridOptions options = DataGrid::defaultOptions | GridOption::TitleSort | GridOption::FilterRow)
    {
        ds.served = overviewRows();
        ds.open();
        grid.setOptions(options);
        grid.setColumns(overviewColumns());
        grid.setDataSource(&source);
        grid.resize(600, 300);
    }
    QTableView* view() { return grid.view(); }
    QString shown(int row, int column) { return view()->model()->index(row, column).data().toString(); }
};

} // namespace

class DataGridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cursorMovedInCodeMovesGrid();
    void rowChosenInGridScrollsDataset();
    void sortByThreeKeysPutsNullsBelowAndKeepsRecord();
    void titleClickSortsAndCtrlClickAddsKey();
    void filterSetInCodeKeepsTermsJoinedByOr();
    void searchTextKeepsRowsWithTextInAnyColumn();
    void missingFieldShowsEmptyAndSortsNothing();
    void rerunKeepsColumnsSortAndFilter();
    void colouringReadsDrawnRowNotCurrentRow();
    void fitToWidthKeepsEachColumnsShare();
    void fieldWidthsMatchNamesExactly();
    void fitWidthShowsTitleAndSampleWhole();
    void checkBoxToggledInPlaceEditsDataset();
    void typedNumberIsReadStrictly();
    void findMovesToNextCellWithText();
    void eventsCarrySelectedColumnAndField();
    void gridDestroyedWithFilterOpenLeavesDatasetWhole();
};

void DataGridTest::cursorMovedInCodeMovesGrid()
{
    BoundGrid g;
    QCOMPARE(g.view()->currentIndex().row(), 0);
    g.ds.setCurrentRow(3);
    QCOMPARE(g.view()->currentIndex().row(), 3);
    // Stepping with the controls disabled moves the grid once, at the end.
    g.ds.disableControls();
    g.ds.first();
    g.ds.next();
    QCOMPARE(g.view()->currentIndex().row(), 3);
    g.ds.enableControls();
    QCOMPARE(g.view()->currentIndex().row(), 1);
}

void DataGridTest::rowChosenInGridScrollsDataset()
{
    BoundGrid g;
    QSignalSpy scrolled(&g.ds, &Dataset::afterScroll);
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    const QRect cell = g.view()->visualRect(g.view()->model()->index(2, 1));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(g.ds.currentRow(), 2);
    QCOMPARE(scrolled.count(), 1);
    QTest::keyClick(g.view(), Qt::Key_Down);
    QCOMPARE(g.ds.currentRow(), 3);
    QCOMPARE(scrolled.count(), 2);
    QCOMPARE(g.grid.selectedField(), u"name"_qs);
}

void DataGridTest::sortByThreeKeysPutsNullsBelowAndKeepsRecord()
{
    BoundGrid g;
    g.ds.setCurrentRow(2); // Белово, Котельная №1, Мазут (code 3)
    g.grid.sortBy({{u"city"_qs}, {u"name"_qs}, {u"fuel"_qs}, {u"CITY"_qs, Qt::DescendingOrder}});
    QCOMPARE(g.ds.sort(), u"city ASC, name ASC, fuel ASC"_qs); // a field named twice counts once
    QCOMPARE(columnValues(g.ds, "code"), (QList<QVariant>{Null, 2, 3, 4, 1}));
    QCOMPARE(g.ds.fieldByName(u"code").asInteger(), 3);
    QCOMPARE(g.view()->currentIndex().row(), 2);
    g.grid.sortBy({{u"den"_qs, Qt::DescendingOrder}});
    QCOMPARE(columnValues(g.ds, "den"), (QList<QVariant>{30.0, 12.0, 8.0, 5.0, Null}));
    QCOMPARE(g.ds.fieldByName(u"code").asInteger(), 3);
}

void DataGridTest::titleClickSortsAndCtrlClickAddsKey()
{
    BoundGrid g;
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    QHeaderView* header = g.view()->horizontalHeader();
    const auto titlePoint = [&](int column) {
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 5);
    };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titlePoint(2));
    QCOMPARE(g.grid.sortKeys(), (QList<SortKey>{{u"fuel"_qs}}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier, titlePoint(0));
    QCOMPARE(g.grid.sortKeys(), (QList<SortKey>{{u"fuel"_qs}, {u"city"_qs}}));
    QCOMPARE(g.ds.sort(), u"fuel ASC, city ASC"_qs);
    QCOMPARE(columnValues(g.ds, "code"), (QList<QVariant>{Null, 2, 3, 1, 4}));
    // A plain click on the only key turns it round; on another column it starts over.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titlePoint(0));
    QCOMPARE(g.grid.sortKeys(), (QList<SortKey>{{u"city"_qs}}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titlePoint(0));
    QCOMPARE(g.grid.sortKeys(), (QList<SortKey>{{u"city"_qs, Qt::DescendingOrder}}));
}

void DataGridTest::filterSetInCodeKeepsTermsJoinedByOr()
{
    BoundGrid g;
    g.grid.setFilterText(2, u"Уголь OR Не выбрано"_qs);
    g.grid.applyFilter();
    QCOMPARE(columnValues(g.ds, "code"), (QList<QVariant>{1, 4}));
    QCOMPARE(g.grid.filterText(2), u"Уголь OR Не выбрано"_qs);
    // Two columns: both conditions hold.
    g.grid.setFilterText(2, u"Мазут OR Уголь"_qs);
    g.grid.setFilterText(3, u"<10"_qs);
    g.grid.applyFilter();
    QCOMPARE(columnValues(g.ds, "code"), (QList<QVariant>{2, 3, 4}));
    g.grid.setFilterText(3, u"<десять"_qs);
    QVERIFY_THROWS_EXCEPTION(ConversionError, g.grid.applyFilter());
    QCOMPARE(g.ds.recordCount(), 3); // the rows stay as they were
    g.grid.clearFilter();
    QCOMPARE(g.ds.recordCount(), 5);
}

void DataGridTest::searchTextKeepsRowsWithTextInAnyColumn()
{
    BoundGrid g(DataGrid::defaultOptions | GridOption::SearchPanel);
    g.grid.setSearchText(u"белово"_qs);
    QCOMPARE(columnValues(g.ds, "code"), (QList<QVariant>{1, 3, 4}));
    g.grid.setSearchText(u"итого"_qs);
    QCOMPARE(g.ds.recordCount(), 1);
    QCOMPARE(g.shown(0, 0), QString());
    g.grid.setSearchText(QString());
    QCOMPARE(g.ds.recordCount(), 5);
}

void DataGridTest::missingFieldShowsEmptyAndSortsNothing()
{
    BoundGrid g;
    std::vector<GridColumn> columns = overviewColumns();
    columns.push_back({.field = u"zone"_qs, .title = u"Мёртвая зона"_qs});
    g.grid.setColumns(columns);
    QCOMPARE(g.view()->model()->columnCount(), 5);
    QCOMPARE(g.shown(0, 4), QString());
    QCOMPARE(g.shown(0, 1), u"Котельная №2"_qs);
    g.grid.sortBy({{u"zone"_qs}, {u"city"_qs}});
    QCOMPARE(g.ds.sort(), u"city ASC"_qs);
    QCOMPARE(g.grid.sortKeys().size(), 2); // the marker stays on the column
    g.grid.setFilterText(4, u"="_qs);
    g.grid.applyFilter(); // an empty cell everywhere: every row stays
    QCOMPARE(g.ds.recordCount(), 5);
}

void DataGridTest::rerunKeepsColumnsSortAndFilter()
{
    BoundGrid g;
    g.grid.setColumnWidth(1, 150);
    g.grid.sortBy({{u"den"_qs}});
    g.grid.setFilterText(2, u"Мазут"_qs);
    g.grid.applyFilter();
    QCOMPARE(columnValues(g.ds, "code"), (QList<QVariant>{2, 3, Null}));
    // The server now returns the fields in another order, one row more.
    ResultSet rows = makeRows({{"code", FieldType::Integer}, {"den", FieldType::Float}, {"fuel", FieldType::Text},
                               {"name", FieldType::Text}, {"city", FieldType::Text}},
                              {{7, 1.0, u"Мазут"_qs, u"Склад"_qs, u"Алтай"_qs},
                               {8, 2.0, u"Уголь"_qs, u"Склад"_qs, u"Алтай"_qs},
                               {9, Null, u"Мазут"_qs, u"Котельная"_qs, u"Белово"_qs}});
    g.ds.served = rows;
    g.ds.requery();
    QCOMPARE(columnValues(g.ds, "code"), (QList<QVariant>{9, 7}));
    QCOMPARE(g.shown(0, 1), u"Котельная"_qs);
    QCOMPARE(g.shown(1, 3), u"1"_qs);
    QCOMPARE(g.grid.columnWidth(1), 150);
    QCOMPARE(g.grid.filterText(2), u"Мазут"_qs);
    QCOMPARE(g.view()->currentIndex().row(), 0);
}

void DataGridTest::colouringReadsDrawnRowNotCurrentRow()
{
    BoundGrid g;
    g.ds.setCurrentRow(0); // code 1, den 30
    QHash<int, QColor> colourByCode;
    g.grid.setDrawColumnCell([&](GridCell& cell) {
        if (cell.value(u"den").isNull() || cell.value(u"den").toDouble() < 10)
            cell.colors.background = QColor(255, 128, 128);
        colourByCode[cell.value(u"code").toInt()] = cell.colors.background;
    });
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    g.grid.grab(); // paints every visible cell
    QCOMPARE(colourByCode.value(2), QColor(255, 128, 128)); // den Null counts as below
    QCOMPARE(colourByCode.value(3), QColor(255, 128, 128));
    QCOMPARE(colourByCode.value(1), g.view()->palette().color(QPalette::Base));
    QCOMPARE(g.ds.currentRow(), 0);
}

void DataGridTest::fitToWidthKeepsEachColumnsShare()
{
    BoundGrid g(DataGrid::defaultOptions | GridOption::FitToWidth);
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    const int room = g.view()->viewport()->width();
    int total = 0;
    for (int c = 0; c < 4; ++c)
        total += g.grid.columnWidth(c);
    QCOMPARE(total, room);
    // 100 : 200 : 100 : 65 of the room.
    QVERIFY(qAbs(g.grid.columnWidth(1) - 2 * g.grid.columnWidth(0)) <= 1);
    g.grid.setColumnVisible(3, false);
    QCOMPARE(g.grid.columnWidth(0) + g.grid.columnWidth(1) + g.grid.columnWidth(2), room);
    QCOMPARE(g.grid.columnWidth(0), room / 4);
    g.grid.resize(g.grid.width() + 200, g.grid.height());
    QTest::qWait(0);
    QCOMPARE(g.grid.columnWidth(0) + g.grid.columnWidth(1) + g.grid.columnWidth(2), g.view()->viewport()->width());
}

void DataGridTest::fieldWidthsMatchNamesExactly()
{
    BoundGrid g;
    g.grid.setFieldWidths({{u"city"_qs, 50}, {u"Name"_qs, 300}, {u"fuel"_qs, -20}});
    QCOMPARE(g.grid.columnWidth(0), 50);
    QCOMPARE(g.grid.columnWidth(1), 200); // "Name" is not "name"
    QCOMPARE(g.grid.columnWidth(2), 0);   // a negative width counts as none
    QCOMPARE(g.grid.clientWidth(), g.view()->viewport()->width() + g.view()->verticalHeader()->width());
}

// The least width of a column: its own title cell whole (one line under a
// shared upper cell, two lines for a one-level title beside two-level ones,
// one line in a grid of one-level titles) and a sample of its cells, each
// with 3 pixels inside both borders.
void DataGridTest::fitWidthShowsTitleAndSampleWhole()
{
    DataGrid grid;
    QFont titles(u"DejaVu Sans"_qs);
    titles.setPixelSize(12);
    titles.setBold(true);
    grid.setTitleFont(titles);
    QFont cells(u"DejaVu Sans"_qs);
    cells.setPixelSize(14);
    grid.view()->setFont(cells);
    grid.setColumns({{.field = u"norma"_qs, .title = u"Транспорт|Базовая норма"_qs, .width = 40},
                     {.field = u"spid"_qs, .title = u"Пробег за день"_qs, .width = 40},
                     {.field = u"data"_qs, .title = u"Дата"_qs, .width = 40, .format = u"dd/mm/yyyy"_qs},
                     {.field = u"sum"_qs, .title = u"Итог"_qs, .bold = true}});
    // Whole pixels: the real width rounded up (the ellipsis compares the real width).
    const auto w = [](const QFont& f, const QString& text) {
        return int(std::ceil(QFontMetricsF(f).horizontalAdvance(text)));
    };
    const QFontMetrics fc(cells);
    QCOMPARE(grid.fitWidth(0), w(titles, u"Базовая норма"_qs) + 6);
    // Two lines: the better break is "Пробег" over "за день" or "Пробег за" over "день".
    const int twoLines = std::min(std::max(w(titles, u"Пробег"_qs), w(titles, u"за день"_qs)),
                                  std::max(w(titles, u"Пробег за"_qs), w(titles, u"день"_qs)));
    QCOMPARE(grid.fitWidth(1), twoLines + 6);
    QVERIFY(grid.fitWidth(1) < w(titles, u"Пробег за день"_qs) + 6);
    // A date sample in the widest digit of the cells' font, in the column's format.
    QString widest = u"0"_qs;
    for (char d = '1'; d <= '9'; ++d)
        if (fc.horizontalAdvance(QChar(d)) > fc.horizontalAdvance(widest))
            widest = QChar(d);
    // The sample is a date as the column shows one, its digits the widest.
    RowsDataset ds;
    ds.served = makeRows({{"data", FieldType::DateTime}}, {{QDateTime(QDate(2021, 3, 4), QTime(0, 0))}});
    ds.open();
    DatasetModel source(&ds);
    grid.setDataSource(&source);
    QString shown = grid.view()->model()->index(0, 2).data().toString();
    QCOMPARE(shown.size(), 10);
    for (QChar& c : shown)
        if (c.isDigit())
            c = widest.at(0);
    const QString sample = grid.dateSample(2);
    QCOMPARE(sample, shown);
    // A cell's text has its margins and the grid line beside it (the view
    // paints a cell one pixel narrower than its column); a title its margins.
    const int cellRoom = 6 + 1;
    QCOMPARE(grid.fitWidth(2, sample), w(cells, sample) + cellRoom);
    QCOMPARE(grid.fitWidth(2), w(titles, u"Дата"_qs) + 6);
    QFont bold = cells;
    bold.setBold(true);
    QCOMPARE(grid.fitWidth(3, u"1234567,89"_qs), w(bold, u"1234567,89"_qs) + cellRoom);
    // The least widths by field, the date sample for the date field only.
    const FieldWidths least = grid.fitWidths({u"data"_qs});
    QCOMPARE(least.size(), size_t(4));
    QCOMPARE(least[2], (std::pair{u"data"_qs, w(cells, sample) + cellRoom}));
    QCOMPARE(least[1], (std::pair{u"spid"_qs, twoLines + 6}));
    QCOMPARE(atLeast(least, u"data", 10), w(cells, sample) + cellRoom);
    QCOMPARE(atLeast(least, u"data", 500), 500);
    QCOMPARE(atLeast(least, u"none", 65), 65);

    // In a grid of one-level titles the title has one line.
    grid.setColumns({{.field = u"spid"_qs, .title = u"Пробег за день"_qs}});
    QCOMPARE(grid.fitWidth(0), w(titles, u"Пробег за день"_qs) + 6);
}

void DataGridTest::checkBoxToggledInPlaceEditsDataset()
{
    RowsDataset ds;
    ds.served = makeRows({{"sort", FieldType::Integer}, {"visible", FieldType::Boolean}}, {{1, true}, {2, false}});
    ds.open();
    DatasetModel source(&ds);
    DataGrid grid;
    grid.setOptions(DataGrid::defaultOptions | GridOption::Editing);
    grid.setColumns({{.field = u"sort"_qs, .title = u"№ п/п"_qs, .width = 50, .readOnly = true},
                     {.field = u"visible"_qs, .title = u"Видимый"_qs, .width = 70, .checkBox = true}});
    grid.setDataSource(&source);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy edited(&ds, &Dataset::valueEdited);
    const QRect cell = grid.view()->visualRect(grid.view()->model()->index(1, 1));
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(ds.value(1, 1).toBool(), true);
    QCOMPARE(edited.count(), 1);
    QTest::keyClick(grid.view(), Qt::Key_Space);
    QCOMPARE(ds.value(1, 1).toBool(), false);
    // The read-only column takes no typing.
    grid.view()->setCurrentIndex(grid.view()->model()->index(1, 0));
    QTest::keyClicks(grid.view(), u"7"_qs);
    QCOMPARE(ds.value(1, 0).toInt(), 2);
    QCOMPARE(edited.count(), 2);
}

void DataGridTest::typedNumberIsReadStrictly()
{
    BoundGrid g(DataGrid::defaultOptions | GridOption::Editing);
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    const QModelIndex den = g.view()->model()->index(0, 3);
    g.view()->setCurrentIndex(den);
    g.view()->edit(den);
    auto* editor = g.view()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"30"_qs);
    editor->setText(u"-3,5"_qs);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(g.ds.value(0, 3).toDouble(), -3.5); // the delegate commits on its next turn
    QCOMPARE(g.shown(0, 3), u"-3,5"_qs);
    // A point is not the decimal mark: the delegate refuses it by name, and
    // the editor stays open with what was typed.
    Refusals refusals;
    g.view()->edit(den);
    editor = g.view()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    editor->setText(u"3.5"_qs);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(refusals.messages.size(), 1);
    QVERIFY2(refusals.messages.front().contains(u"3.5"_qs), qPrintable(refusals.messages.front()));
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), u"3.5"_qs);
    QCOMPARE(g.ds.value(0, 3).toDouble(), -3.5);
    // Committed some other way (the view's own commit), it is refused the same.
    auto* line = new QLineEdit;
    line->setText(u"3.5"_qs);
    g.view()->itemDelegate()->setModelData(line, g.view()->model(), den);
    delete line;
    QCOMPARE(refusals.messages.size(), 2);
    QCOMPARE(g.ds.value(0, 3).toDouble(), -3.5);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!editor->isVisible());
    QCOMPARE(g.shown(0, 3), u"-3,5"_qs);
}

void DataGridTest::findMovesToNextCellWithText()
{
    BoundGrid g;
    g.view()->setCurrentIndex(g.view()->model()->index(0, 0));
    QVERIFY(g.grid.find(u"мазут"_qs));
    QCOMPARE(g.view()->currentIndex(), g.view()->model()->index(1, 2));
    QCOMPARE(g.ds.currentRow(), 1);
    QVERIFY(g.grid.find(u"мазут"_qs));
    QCOMPARE(g.view()->currentIndex(), g.view()->model()->index(2, 2));
    QVERIFY(g.grid.find(u"Котельная №2"_qs, FindFlag::Backward | FindFlag::WholeCell));
    QCOMPARE(g.view()->currentIndex(), g.view()->model()->index(0, 1));
    QVERIFY(!g.grid.find(u"Котельная"_qs, FindFlag::CaseSensitive | FindFlag::Backward));
    QCOMPARE(g.view()->currentIndex(), g.view()->model()->index(0, 1));

    g.grid.showFindDialog();
    auto* dialog = g.grid.findChild<FindDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    dialog->setText(u"Кокс"_qs);
    QVERIFY(!dialog->findNext());
    QCOMPARE(dialog->status(), u"Текст не найден."_qs);
}

void DataGridTest::eventsCarrySelectedColumnAndField()
{
    BoundGrid g;
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    QString fieldAtDoubleClick;
    connect(&g.grid, &DataGrid::doubleClicked, this, [&] { fieldAtDoubleClick = g.grid.selectedField(); });
    int keys = 0;
    connect(&g.grid, &DataGrid::keyPressed, this, [&](QKeyEvent* event) { keys += event->key() == Qt::Key_Up; });
    const QRect cell = g.view()->visualRect(g.view()->model()->index(1, 3));
    // A press and then the double click itself, as the window system delivers them.
    QTest::mousePress(g.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, cell.center(), g.view()->viewport()->mapToGlobal(cell.center()),
                            Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(g.view()->viewport(), &doubleClick);
    QTest::mouseRelease(g.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(fieldAtDoubleClick, u"den"_qs);
    QCOMPARE(g.grid.selectedColumn(), 3);
    QTest::keyClick(g.view(), Qt::Key_Up);
    QCOMPARE(keys, 1);
    QCOMPARE(g.ds.currentRow(), 0);
}

void DataGridTest::gridDestroyedWithFilterOpenLeavesDatasetWhole()
{
    // A form closes while the operator types a condition into the filter row:
    // the grid goes first, the dataset stays with every row.
    RowsDataset ds;
    ds.served = overviewRows();
    ds.open();
    DatasetModel source(&ds);
    QWidget window;
    auto* grid = new DataGrid(&window);
    grid->setOptions(DataGrid::defaultOptions | GridOption::FilterRow);
    grid->setColumns(overviewColumns());
    grid->setDataSource(&source);
    grid->resize(600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* header = qobject_cast<GridHeader*>(grid->view()->horizontalHeader());
    QVERIFY(header);
    Q_EMIT header->filterCellClicked(2);
    auto* editor = header->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    editor->insert(u"Мазут"_qs);
    QCOMPARE(ds.recordCount(), 5);
    delete grid;
    QCOMPARE(ds.recordCount(), 5);
    ds.requery();
    QCOMPARE(ds.recordCount(), 5);
}

QTEST_MAIN(DataGridTest)
#include "test_data_grid.moc"
