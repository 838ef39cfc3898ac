// Renders a small overview-like grid offscreen and reads its pixels as an
// operator would see them: the row colour of a boiler house short of fuel,
// a total row, the shared upper title cell over two columns, and the
// progress bar of consumption against the limit.

#include "GridFixture.h"

#include "grid/DataGrid.h"
#include "grid/GridHeader.h"
#include "grid/ProgressBar.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using vesk::testing::makeRows;
using vesk::testing::Null;
using vesk::testing::RowsDataset;

namespace {
const QColor kLightRed(255, 128, 128);
const QColor kAqua(0, 255, 255);
const QColor kLime(0, 255, 0);
const QColor kMaroon(128, 0, 0);

bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class GridScreenshotTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void colouredRowsSharedTitleAndBar();
};

void GridScreenshotTest::colouredRowsSharedTitleAndBar()
{
    RowsDataset ds;
    ds.served = makeRows({{"tip", FieldType::Text}, {"name", FieldType::Text}, {"plan_mes", FieldType::Float},
                        {"plan_day", FieldType::Float}, {"post", FieldType::Float}, {"post_mes", FieldType::Float},
                        {"den", FieldType::Float}},
                       {{u"К"_qs, u"Котельная №1"_qs, 100.0, 3.3, 40.0, 40.0, 25.0},
                        {u"К"_qs, u"Котельная №2"_qs, 100.0, 3.3, 150.0, 150.0, 4.0},
                        {Null, u"Итого по виду топлива"_qs, 200.0, 6.6, 190.0, 95.0, Null}});
    ds.open();
    DatasetModel source(&ds);
    DataGrid grid;
    grid.setOptions(DataGrid::defaultOptions | GridOption::TitleSort);
    grid.setColumns({
        {.field = u"tip"_qs, .title = u"Тип"_qs, .width = 40, .align = GridAlign::Center},
        {.field = u"name"_qs, .title = u"Наименование"_qs, .width = 170},
        {.field = u"plan_mes"_qs, .title = u"Лимит|за месяц"_qs, .width = 80},
        {.field = u"plan_day"_qs, .title = u"Лимит|в сутки"_qs, .width = 80},
        {.field = u"post"_qs, .title = u"Расход за период|Кол-во"_qs, .width = 80},
        {.field = u"post_mes"_qs, .title = u"Расход за период|%"_qs, .width = 80, .align = GridAlign::Center,
         .ellipsis = false},
        {.field = u"den"_qs, .title = u"Запас в сутках"_qs, .width = 70},
    });
    grid.setDataSource(&source);
    grid.setDrawColumnCell([](GridCell& cell) {
        if (cell.value(u"name").toString() == u"Итого по виду топлива")
            cell.colors.background = kAqua;
        else if (cell.value(u"den").toDouble() < 10)
            cell.colors.background = kLightRed;
    });
    grid.setColumnPainter(5, [](QPainter* painter, const GridCell& cell) {
        const double limit = cell.value(u"plan_mes").toDouble();
        const double spent = cell.value(u"post").toDouble();
        if (limit == 0)
            return false;
        cell.drawBackground(painter);
        paintProgressBar(painter, cell.rect(),
                         ProgressBar{.value = spent, .maximum = limit,
                                     .barColor = limit > spent ? QColor(0, 255, 0) : QColor(255, 0, 0),
                                     .frameColor = QColor(64, 64, 64), .textColor = cell.colors.text});
        return true;
    });
    grid.sortBy({{u"name"_qs}});
    grid.resize(640, 170);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    ds.setCurrentRow(1);

    const QImage shot = grid.grab().toImage();
    // The picture goes into the test's own runtime folder.
    QTemporaryDir scratch;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(shot.save(QDir(runtime.isEmpty() ? scratch.path() : runtime).filePath(u"vesk-grid-screenshot.png"_qs)));

    QTableView* view = grid.view();
    auto* header = static_cast<GridHeader*>(view->horizontalHeader());
    const QPoint viewOrigin = view->viewport()->mapTo(&grid, QPoint(0, 0));
    const QPoint headerOrigin = header->mapTo(&grid, QPoint(0, 0));
    const auto cellCentre = [&](int row, int column) {
        return viewOrigin + view->visualRect(view->model()->index(row, column)).center();
    };

    // Rows (sorted by name): 0 Итого, 1 Котельная №1 (current), 2 Котельная №2.
    // The short boiler house is light red in every cell, away from its text.
    const QRect den = view->visualRect(view->model()->index(2, 6));
    QCOMPARE(QColor(shot.pixel(viewOrigin + QPoint(den.left() + 3, den.top() + 2))), kLightRed);
    QCOMPARE(QColor(shot.pixel(viewOrigin + QPoint(den.left() + 3, den.center().y()))), kLightRed);
    // The total row is aqua.
    QCOMPARE(QColor(shot.pixel(cellCentre(0, 2) + QPoint(-35, -4))), kAqua);
    // The current cell carries the highlight, not its row colour.
    const QRect current = view->visualRect(view->model()->index(1, 0));
    QCOMPARE(QColor(shot.pixel(viewOrigin + current.topLeft() + QPoint(3, 2))),
             view->palette().color(QPalette::Active, QPalette::Highlight));
    // The progress bar of 40 of 100 is lime on its left part, and not on its right.
    const QRect bar = view->visualRect(view->model()->index(1, 5));
    QCOMPARE(QColor(shot.pixel(viewOrigin + QPoint(bar.left() + 5, bar.top() + 4))), kLime);
    QVERIFY(QColor(shot.pixel(viewOrigin + QPoint(bar.right() - 5, bar.top() + 4))) != kLime);

    // The shared upper cell "Лимит": no border between its two columns in
    // the upper band, a border in the lower band, and maroon title text
    // standing over the border.
    const int border = header->sectionViewportPosition(3); // between plan_mes and plan_day
    const int upperY = header->bandHeight() / 2;
    const int lowerY = header->bandHeight() + 2;
    const auto headerPixel = [&](int x, int y) { return QColor(shot.pixel(headerOrigin + QPoint(x, y))); };
    QCOMPARE(headerPixel(border - 1, 2), headerPixel(border - 12, 2));
    QCOMPARE(headerPixel(border, 2), headerPixel(border + 12, 2));
    QVERIFY(headerPixel(border - 1, lowerY) != headerPixel(border - 12, lowerY)
            || headerPixel(border, lowerY) != headerPixel(border + 12, lowerY));
    bool maroonOverBorder = false;
    for (int x = border - 20; x < border + 20; ++x)
        for (int y = 0; y < header->bandHeight(); ++y)
            maroonOverBorder |= near(headerPixel(x, y), kMaroon);
    QVERIFY2(maroonOverBorder, "the upper title is not centred over its two columns");
    Q_UNUSED(upperY);
}

QTEST_MAIN(GridScreenshotTest)
#include "test_grid_screenshot.moc"
