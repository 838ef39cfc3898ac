// The grid on a branch-sized list: 20,000 rows of 16 fields with the
// overview's row colouring and progress painter, against a plain QTableView
// over a QStandardItemModel of the same data. Times binding with the first
// paint, a sort by three keys and a filter of two terms (each with the
// repaint that follows) and prints the ratios. Run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_grid [rows]

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "grid/DataGrid.h"
#include "grid/ProgressBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

using namespace vesk;

namespace {

class PreparedDataset : public Dataset {
public:
    PreparedDataset() : Dataset(u"spConsumption"_qs) {}
    ResultSet served;

protected:
    ResultSet fetchRows() override { return served; }
};

const char* const kFields[16] = {"tip",  "region", "city", "name",  "fuel", "saldo_n", "plan_mes", "plan_day",
                                 "nach", "perem",  "post", "post_mes", "saldo_k", "den", "ost", "zone"};

ResultSet makeRows(int count)
{
    ResultSet rs;
    for (int c = 0; c < 16; ++c)
        rs.addColumn(QString::fromLatin1(kFields[c]), c <= 4 ? FieldType::Text : FieldType::Float);
    const QString tips[] = {u"К"_qs, u"С"_qs, u"П"_qs};
    const QString fuels[] = {u"Мазут"_qs, u"Уголь"_qs, u"Дрова"_qs, u"Газ природный"_qs, u"Печное топливо"_qs};
    std::mt19937 random(7);
    rs.reserve(count);
    for (int r = 0; r < count; ++r) {
        rs.appendRow();
        rs.setText(r, 0, tips[random() % 3]);
        rs.setText(r, 1, u"Регион %1"_qs.arg(random() % 12));
        rs.setText(r, 2, u"Нас. пункт %1"_qs.arg(random() % 300));
        rs.setText(r, 3, u"Котельная №%1"_qs.arg(random() % 5000));
        rs.setText(r, 4, fuels[random() % 5]);
        for (int c = 5; c < 16; ++c) {
            if (random() % 20 == 0)
                continue; // a Null now and then
            rs.setReal(r, c, double(random() % 100000) / 100.0);
        }
    }
    return rs;
}

QStandardItemModel* makeStandardModel(const ResultSet& rs)
{
    auto* model = new QStandardItemModel(rs.rowCount(), rs.columnCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        for (int c = 0; c < rs.columnCount(); ++c)
            model->setItem(r, c, new QStandardItem(rs.value(r, c).toString()));
    return model;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeIt(const std::function<void()>& prepare, const std::function<void()>& run, const std::function<void()>& after)
{
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        after();
    }
    return medianOf(ms);
}

void configureOverview(DataGrid& grid)
{
    std::vector<GridColumn> columns;
    const char* titles[16] = {"Тип", "Регион", "Нас. пункт", "Наименование", "Вид топлива",
                              "Наличие на начало месяца", "Лимит|за месяц", "Лимит|в сутки", "Приход",
                              "Перемещение", "Расход за период|Кол-во", "Расход за период|%", "Остаток на конец",
                              "Запас в сутках", "Обеспеченность", "Мёртвая зона"};
    for (int c = 0; c < 16; ++c)
        columns.push_back({.field = QString::fromLatin1(kFields[c]), .title = QString::fromUtf8(titles[c]), .width = 75});
    grid.setOptions(DataGrid::defaultOptions | GridOption::TitleSort | GridOption::FilterRow
                    | GridOption::SearchPanel | GridOption::MoveColumns);
    grid.setColumns(columns);
    grid.setDrawColumnCell([](GridCell& cell) {
        if (cell.value(u"tip").toString() == u"К") {
            const QVariant den = cell.value(u"den");
            cell.colors.background = den.isNull() || den.toDouble() < 10 ? QColor(255, 128, 128) : QColor(255, 255, 0);
        }
    });
    grid.setColumnPainter(11, [](QPainter* painter, const GridCell& cell) {
        const double limit = cell.value(u"plan_mes").toDouble();
        if (limit == 0)
            return false;
        const double spent = cell.value(u"post").toDouble();
        cell.drawBackground(painter);
        paintProgressBar(painter, cell.rect(),
                         ProgressBar{.value = spent, .maximum = limit,
                                     .barColor = limit > spent ? QColor(0, 255, 0) : QColor(255, 0, 0),
                                     .textColor = cell.colors.text});
        return true;
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const ResultSet data = makeRows(rows);
    const QSize size(1280, 720);
    const QStringList twoFuels = {u"Мазут"_qs, u"Уголь"_qs};

    // The grid.
    PreparedDataset ds;
    ds.served = data;
    ds.open();
    DatasetModel source(&ds);
    DataGrid grid;
    configureOverview(grid);
    grid.resize(size);
    grid.show();
    const double gridBind = timeIt([&] { grid.setDataSource(nullptr); grid.grab(); },
                                   [&] { grid.setDataSource(&source); grid.grab(); }, [] {});
    const double gridSort = timeIt([&] { grid.sortBy({}); grid.grab(); },
                                   [&] {
                                       grid.sortBy({{u"city"_qs}, {u"name"_qs}, {u"fuel"_qs, Qt::DescendingOrder}});
                                       grid.grab();
                                   },
                                   [] {});
    grid.sortBy({});
    const double gridFilter = timeIt([&] { grid.clearFilter(); grid.grab(); },
                                     [&] {
                                         grid.setFilterText(4, twoFuels.join(u" OR "_qs));
                                         grid.applyFilter();
                                         grid.grab();
                                     },
                                     [] {});
    const int gridFiltered = ds.recordCount();

    // The plain view.
    std::unique_ptr<QStandardItemModel> standard(makeStandardModel(data));
    QTableView plain;
    plain.resize(size);
    plain.show();
    const double plainBind = timeIt([&] { plain.setModel(nullptr); plain.grab(); },
                                    [&] { plain.setModel(standard.get()); plain.grab(); }, [] {});
    // Three stable sorts, the last key first, make the three-key order.
    const double plainSort = timeIt([&] { standard->sort(0); plain.grab(); },
                                    [&] {
                                        standard->sort(4, Qt::DescendingOrder);
                                        standard->sort(3);
                                        standard->sort(2);
                                        plain.grab();
                                    },
                                    [] {});
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(standard.get());
    proxy.setFilterKeyColumn(4);
    plain.setModel(&proxy);
    const double plainFilter = timeIt([&] { proxy.setFilterRegularExpression(QString()); plain.grab(); },
                                      [&] {
                                          proxy.setFilterRegularExpression(u"^(%1)$"_qs.arg(twoFuels.join(u'|')));
                                          plain.grab();
                                      },
                                      [] {});
    const int plainFiltered = proxy.rowCount();

    std::printf("grid benchmark: %d rows x 16 fields, median of 5, milliseconds\n", rows);
    std::printf("%-28s %10s %10s %8s  %s\n", "operation", "grid", "plain", "ratio", "target (<= 1.5x, <= 100 ms)");
    bool met = true;
    const auto line = [&](const char* name, double g, double p) {
        const double ratio = p > 0 ? g / p : 0;
        const bool ok = ratio <= 1.5 && g <= 100;
        met = met && ok;
        std::printf("%-28s %10.1f %10.1f %8.2f  %s\n", name, g, p, ratio, ok ? "met" : "MISSED");
    };
    line("bind and first paint", gridBind, plainBind);
    line("sort by three keys", gridSort, plainSort);
    line("filter of two terms", gridFilter, plainFilter);
    std::printf("rows kept by the filter: grid %d, plain %d\n", gridFiltered, plainFiltered);
    return met ? 0 : 1;
}
