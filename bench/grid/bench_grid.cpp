// The grid on a branch-sized list: 20,000 rows of 16 fields (five texts,
// eleven numbers with a Null now and then) with the overview's row colouring
// and progress painter. The floor is the leanest plain Qt that shows the
// same cells: a QTableView over a QAbstractTableModel of plain structs with
// a row index; the same texts (the numbers through the same floatToStr), row
// colours, row height, rows on screen and progress painter, in a delegate
// that paints its cells as the grid does. It sorts by one stable three-key
// sort of its row index (texts folded to one case once per sort, as the grid
// compares them without regard to case) and filters by one pass over its
// rows. Times binding with the first paint, a repaint, a sort by three keys
// and a filter of two terms (each with the repaint that follows); prints the
// median and spread of samples taken in turns. Run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_grid [rows] [samples]

#include "BenchSupport.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "format/NumberFormat.h"
#include "grid/DataGrid.h"
#include "grid/ProgressBar.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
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

constexpr int kTexts = 5, kNumbers = 11, kFields = kTexts + kNumbers;
const char* const kFieldNames[kFields] = {"tip",  "region", "city", "name",     "fuel",    "saldo_n",
                                          "plan_mes", "plan_day", "nach", "perem", "post", "post_mes",
                                          "saldo_k", "den",     "ost",  "zone"};
enum Field { Tip, Region, City, Name, Fuel, PlanMes = 6, Post = 10, PostMes = 11, Den = 13 };

// One row as plain C++ holds it.
struct PlainRow {
    std::array<QString, kTexts> texts;
    std::array<double, kNumbers> numbers{};
    std::array<bool, kNumbers> nulls{};
    bool isNull(int field) const { return field >= kTexts && nulls[size_t(field - kTexts)]; }
    double number(int field) const { return numbers[size_t(field - kTexts)]; }
};

std::vector<PlainRow> makeRows(int count)
{
    const QString tips[] = {u"К"_qs, u"С"_qs, u"П"_qs};
    const QString fuels[] = {u"Мазут"_qs, u"Уголь"_qs, u"Дрова"_qs, u"Газ природный"_qs, u"Печное топливо"_qs};
    std::mt19937 random(7);
    std::vector<PlainRow> rows{size_t(count)};
    for (PlainRow& r : rows) {
        r.texts[Tip] = tips[random() % 3];
        r.texts[Region] = u"Регион %1"_qs.arg(random() % 12);
        r.texts[City] = u"Нас. пункт %1"_qs.arg(random() % 300);
        r.texts[Name] = u"Котельная №%1"_qs.arg(random() % 5000);
        r.texts[Fuel] = fuels[random() % 5];
        for (int c = 0; c < kNumbers; ++c) {
            if (random() % 20 == 0) {
                r.nulls[size_t(c)] = true; // a Null now and then
                continue;
            }
            r.numbers[size_t(c)] = double(random() % 100000) / 100.0;
        }
    }
    return rows;
}

ResultSet toResultSet(const std::vector<PlainRow>& rows)
{
    ResultSet rs;
    for (int c = 0; c < kFields; ++c)
        rs.addColumn(QString::fromLatin1(kFieldNames[c]), c < kTexts ? FieldType::Text : FieldType::Float);
    rs.reserve(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        rs.appendRow();
        for (int c = 0; c < kTexts; ++c)
            rs.setText(r, c, rows[size_t(r)].texts[size_t(c)]);
        for (int c = kTexts; c < kFields; ++c)
            if (!rows[size_t(r)].isNull(c))
                rs.setReal(r, c, rows[size_t(r)].number(c));
    }
    return rs;
}

// The overview's rules, written once for both sides.
QColor rowColour(bool boilerHouse, bool denNull, double den)
{
    if (!boilerHouse)
        return {};
    return denNull || den < 10 ? QColor(255, 128, 128) : QColor(255, 255, 0);
}

const char* const kTitles[kFields] = {"Тип", "Регион", "Нас. пункт", "Наименование", "Вид топлива",
                                      "Наличие на начало месяца", "Лимит|за месяц", "Лимит|в сутки", "Приход",
                                      "Перемещение", "Расход за период|Кол-во", "Расход за период|%",
                                      "Остаток на конец", "Запас в сутках", "Обеспеченность", "Мёртвая зона"};

void configureOverview(DataGrid& grid)
{
    std::vector<GridColumn> columns;
    for (int c = 0; c < kFields; ++c)
        columns.push_back(
            {.field = QString::fromLatin1(kFieldNames[c]), .title = QString::fromUtf8(kTitles[c]), .width = 75});
    grid.setOptions(DataGrid::defaultOptions | GridOption::TitleSort | GridOption::FilterRow
                    | GridOption::SearchPanel | GridOption::MoveColumns);
    grid.setColumns(columns);
    grid.setDrawColumnCell([](GridCell& cell) {
        const QVariant den = cell.value(u"den");
        const QColor c = rowColour(cell.value(u"tip").toString() == u"К", den.isNull(), den.toDouble());
        if (c.isValid())
            cell.colors.background = c;
    });
    grid.setColumnPainter(PostMes, [](QPainter* painter, const GridCell& cell) {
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

// The floor's model: plain rows and an index of the rows shown.
class LeanModel : public QAbstractTableModel {
public:
    explicit LeanModel(const std::vector<PlainRow>& rows) : rows_(rows) { showAll(); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(index_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kFields; }
    const PlainRow& row(int shown) const { return rows_[size_t(index_[size_t(shown)])]; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const PlainRow& r = row(index.row());
        const int c = index.column();
        if (role == Qt::DisplayRole) {
            if (c < kTexts)
                return r.texts[size_t(c)];
            return r.isNull(c) ? QString() : floatToStr(r.number(c));
        }
        if (role == Qt::BackgroundRole) {
            const QColor colour = rowColour(r.texts[Tip] == u"К", r.isNull(Den), r.number(Den));
            return colour.isValid() ? QVariant(colour) : QVariant();
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? QVariant(QString::fromUtf8(kTitles[section])) : QVariant(section + 1);
    }

    void showAll()
    {
        beginResetModel();
        index_.resize(rows_.size());
        std::iota(index_.begin(), index_.end(), 0);
        endResetModel();
    }

    // One stable sort of the whole index by city, name (ascending) and fuel
    // (descending), without regard to case as the grid sorts: each row's
    // three texts are folded once, then compared as they stand.
    void sortThreeKeys()
    {
        beginResetModel();
        std::vector<std::array<QString, 3>> keys(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i)
            keys[i] = {rows_[i].texts[City].toCaseFolded(), rows_[i].texts[Name].toCaseFolded(),
                       rows_[i].texts[Fuel].toCaseFolded()};
        index_.resize(rows_.size());
        std::iota(index_.begin(), index_.end(), 0);
        std::stable_sort(index_.begin(), index_.end(), [&keys](int a, int b) {
            const auto& x = keys[size_t(a)];
            const auto& y = keys[size_t(b)];
            if (const int c = x[0].compare(y[0]))
                return c < 0;
            if (const int c = x[1].compare(y[1]))
                return c < 0;
            return x[2].compare(y[2]) > 0;
        });
        endResetModel();
    }

    // One pass: the rows whose fuel is one of the two.
    void keepFuels(const QString& a, const QString& b)
    {
        beginResetModel();
        index_.clear();
        for (int i = 0; i < int(rows_.size()); ++i) {
            const QString& fuel = rows_[size_t(i)].texts[Fuel];
            if (fuel == a || fuel == b)
                index_.push_back(i);
        }
        endResetModel();
    }

private:
    const std::vector<PlainRow>& rows_;
    std::vector<int> index_;
};

// The floor's cells, painted as plainly as the grid paints its own: the
// background, the text in one line (numbers to the right, elided when it does
// not fit), the current row highlighted, the progress painter in its column.
class LeanDelegate : public QStyledItemDelegate {
public:
    explicit LeanDelegate(QTableView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = static_cast<const LeanModel*>(index.model());
        const PlainRow& r = model->row(index.row());
        const bool current = view_->currentIndex().row() == index.row();
        const QVariant colour = index.data(Qt::BackgroundRole);
        const QPalette& pal = option.palette;
        const QColor background = current ? pal.color(QPalette::Highlight)
                                  : colour.isValid() ? colour.value<QColor>()
                                                     : pal.color(QPalette::Base);
        const QColor text = current ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        painter->fillRect(option.rect, background);
        const int c = index.column();
        const double limit = r.isNull(PlanMes) ? 0 : r.number(PlanMes);
        if (c == PostMes && limit != 0) {
            const double spent = r.isNull(Post) ? 0 : r.number(Post);
            paintProgressBar(painter, option.rect,
                             ProgressBar{.value = spent, .maximum = limit,
                                         .barColor = limit > spent ? QColor(0, 255, 0) : QColor(255, 0, 0),
                                         .textColor = text});
            return;
        }
        const QString shown = index.data(Qt::DisplayRole).toString();
        if (shown.isEmpty())
            return;
        const QRect box = option.rect.adjusted(3, 0, -3, 0);
        const QFontMetrics& fm = option.fontMetrics;
        painter->setPen(text);
        painter->drawText(box, int((c < kTexts ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine),
                          fm.horizontalAdvance(shown) > box.width() ? fm.elidedText(shown, Qt::ElideRight, box.width())
                                                                    : shown);
    }

private:
    QTableView* view_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rowCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int rounds = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 15);
    const std::vector<PlainRow> rows = makeRows(rowCount);
    const QSize size(1280, 720);
    const QString fuelA = u"Мазут"_qs, fuelB = u"Уголь"_qs;

    // The grid.
    PreparedDataset ds;
    ds.served = toResultSet(rows);
    ds.open();
    DatasetModel source(&ds);
    DataGrid grid;
    configureOverview(grid);
    grid.resize(size);
    grid.show();
    grid.setDataSource(&source);
    grid.grab();

    // The floor.
    LeanModel lean(rows);
    QTableView plain;
    plain.setItemDelegate(new LeanDelegate(&plain));
    plain.setWordWrap(false);
    plain.horizontalHeader()->setDefaultSectionSize(75);
    // The grid's row height, so that both show the same rows.
    const int rowHeight = plain.fontMetrics().height() + 4;
    plain.verticalHeader()->setMinimumSectionSize(rowHeight);
    plain.verticalHeader()->setDefaultSectionSize(rowHeight);
    // The grid's header height (two-level titles, the filter row), so that
    // both show the same rows.
    plain.horizontalHeader()->setFixedHeight(grid.view()->horizontalHeader()->height());
    plain.resize(size);
    plain.show();
    plain.setModel(&lean);
    plain.grab();
    const auto shownRows = [](QTableView* view) {
        const int last = view->rowAt(view->viewport()->height() - 1);
        return (last < 0 ? view->model()->rowCount() - 1 : last) - view->rowAt(0) + 1;
    };
    for (int h = size.height(); shownRows(&plain) > shownRows(grid.view()) && h > size.height() / 2; --h) {
        plain.resize(size.width(), h);
        plain.grab();
    }

    bench::printEnvironment(
        "grid: the overview's grid against a lean QAbstractTableModel in a QTableView",
        {"work:     " + QByteArray::number(rowCount) + " rows x 16 fields (5 texts, 11 numbers), view 1280 x 720, "
         "QPA platform " + QGuiApplication::platformName().toUtf8(),
         "floor:    plain structs, a row index, one stable three-key sort over texts folded once, one filter "
         "pass; same texts, row height, rows on screen, row colours and progress painter, cells painted as the "
         "grid paints them"});
    bench::printHeader("grid", "lean floor", rounds, "target (<= 1.5x, grid <= 100 ms)");

    const bench::Pair bind = bench::compareInTurns(
        rounds, {[&] { grid.setDataSource(nullptr); grid.grab(); }, [&] { grid.setDataSource(&source); grid.grab(); }},
        {[&] { plain.setModel(nullptr); plain.grab(); }, [&] { plain.setModel(&lean); plain.grab(); }});

    const bench::Pair sort = bench::compareInTurns(
        rounds,
        {[&] { grid.sortBy({}); grid.grab(); },
         [&] {
             grid.sortBy({{u"city"_qs}, {u"name"_qs}, {u"fuel"_qs, Qt::DescendingOrder}});
             grid.grab();
         }},
        {[&] { lean.showAll(); plain.grab(); }, [&] { lean.sortThreeKeys(); plain.grab(); }});
    // The order both sides reached, row by row.
    bool sameOrder = ds.recordCount() == lean.rowCount();
    for (int r = 0; sameOrder && r < lean.rowCount(); ++r)
        for (int c : {City, Name, Fuel})
            sameOrder = sameOrder && ds.value(r, c).toString() == lean.row(r).texts[size_t(c)];
    grid.sortBy({});
    lean.showAll();

    const bench::Pair filter = bench::compareInTurns(
        rounds,
        {[&] { grid.clearFilter(); grid.grab(); },
         [&] {
             grid.setFilterText(Fuel, fuelA + u" OR " + fuelB);
             grid.applyFilter();
             grid.grab();
         }},
        {[&] { lean.showAll(); plain.grab(); }, [&] { lean.keepFuels(fuelA, fuelB); plain.grab(); }});

    const bench::Pair repaint = bench::compareInTurns(rounds, {{}, [&] { grid.grab(); }}, {{}, [&] { plain.grab(); }});

    bool met = true;
    met = bench::printLine("bind and first paint", bind, 1.5, 100) && met;
    met = bench::printLine("repaint", repaint, 1.5, 100) && met;
    met = bench::printLine("sort by three keys", sort, 1.5, 100) && met;
    met = bench::printLine("filter of two terms", filter, 1.5, 100) && met;
    std::printf("rows on screen: grid %d, floor %d; same order after the sort: %s; rows kept by the filter: grid %d, "
                "floor %d\n",
                shownRows(grid.view()), shownRows(&plain), sameOrder ? "yes" : "NO", ds.recordCount(), lean.rowCount());
    return met && sameOrder && ds.recordCount() == lean.rowCount() ? 0 : 1;
}
