/*
 * Builds a grid widget from a table view, its header, row indicator and delegate, a search bar and
 * a filter editor, all fed by one GridModel. Configured widths, sort keys and filter texts are
 * kept here and pushed outwards: widths to the header, the sort order and the row filter to the
 * dataset. User input comes back through signals and eventFilter, which end in the same functions
 * that callers use. Columns are addressed by logical number; shownColumns() supplies the visual
 * order wherever order matters.
 */
#include "grid/DataGrid.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "grid/CellText.h"
#include "grid/FindDialog.h"
#include "grid/GridDelegate.h"
#include "grid/GridFilter.h"
#include "grid/GridHeader.h"
#include "grid/GridModel.h"
#include "grid/GridTitle.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QDate>
#include <algorithm>

namespace vesk {

// Raises a designed width to the minimum listed for the field. Names must match exactly, the
// largest of several entries wins, and an unlisted field keeps its designed width.
int atLeast(const FieldWidths& least, QStringView field, int designed)
{
    for (const auto& [name, width] : least)
        if (name == field)
            designed = std::max(designed, width);
    return designed;
}

namespace {

// The conditions of the filter row and the search text, as the dataset's
// row predicate sees them: over storage rows, by field name, so that a
// re-run that moves the fields keeps filtering the same columns.
struct RowFilterState {
    // One grid column as the predicate needs it. The fields are copies, so the predicate never
    // reaches back into the grid. cached holds the last storage column found and is mutable
    // because accepts() is const.
    struct Column {
        QString field;
        QString format;
        ColumnFilter filter;
        mutable int cached = -1;
    };
    std::vector<Column> conditions;
    std::vector<Column> searched;
    QString search;

    // The name is looked up again only when the cached number is out of range or now belongs to
    // another field, so an unchanged result set costs one comparison per cell instead of a search
    // through the columns.
    static int resolve(const ResultSet& rows, const Column& c)
    {
        if (c.cached < 0 || c.cached >= rows.columnCount()
            || rows.column(c.cached).name.compare(c.field, Qt::CaseInsensitive) != 0)
            c.cached = rows.columnIndex(c.field);
        return c.cached;
    }

    // A row must meet every condition, and then contain the search text in at least one searched
    // column. A condition whose field is gone is still asked, with a negative column and empty
    // text; a searched column that is gone is skipped.
    bool accepts(const ResultSet& rows, int row) const
    {
        for (const Column& c : conditions) {
            const int col = resolve(rows, c);
            if (!c.filter.matches(rows, row, col, col >= 0 ? cellText(rows, row, col, c.format) : QString()))
                return false;
        }
        if (search.isEmpty())
            return true;
        for (const Column& c : searched) {
            const int col = resolve(rows, c);
            if (col >= 0 && cellText(rows, row, col, c.format).contains(search, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
};

// The table view with the grid's own title row and indicator.
class GridView : public QTableView {
public:
    explicit GridView(QWidget* parent) : QTableView(parent) {}
    using QTableView::updateGeometries;
};

} // namespace

// The order of construction matters. The view gets its model before its selection model is used,
// because setModel() creates a new one, and setOptions() runs last because it touches the header,
// the indicator, the delegate and the search bar.
DataGrid::DataGrid(QWidget* parent) : GuardedHandlers(parent), model_(std::make_unique<GridModel>())
{
    auto* view = new GridView(this);
    view_ = view;
    header_ = new GridHeader(view_);
    header_->setGridModel(model_.get());
    indicator_ = new RowIndicator(view_);
    view_->setHorizontalHeader(header_);
    view_->setVerticalHeader(indicator_);
    view_->setModel(model_.get());
    delegate_ = new GridDelegate(view_, model_.get());
    view_->setItemDelegate(delegate_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setWordWrap(false);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->viewport()->setMouseTracking(true);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    // Lets a section shrink to nothing. A larger minimum would override small widths, and the
    // shares of a fitted grid would no longer add up to the viewport's width.
    header_->setMinimumSectionSize(0);

    const int rowHeight = fontMetrics().height() + 4;
    indicator_->setMinimumSectionSize(rowHeight);
    indicator_->setDefaultSectionSize(rowHeight);

    searchBar_ = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchBar_);
    searchLayout->setContentsMargins(2, 2, 2, 2);
    searchLayout->addWidget(new QLabel(u"Поиск:"_qs, searchBar_));
    searchEdit_ = new QLineEdit(searchBar_);
    searchEdit_->setClearButtonEnabled(true);
    searchEdit_->setPlaceholderText(u"текст в любом столбце"_qs);
    searchEdit_->installEventFilter(this);
    searchLayout->addWidget(searchEdit_, 1);
    searchBar_->hide();
    // Each keystroke restarts the 250 ms timer, so the rows are filtered once the typing pauses.
    // textEdited is not emitted by setText(), so texts set by the program do not start it.
    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(250);
    connect(searchTimer_, &QTimer::timeout, this, [this] { setSearchText(searchEdit_->text()); });
    connect(searchEdit_, &QLineEdit::textEdited, searchTimer_, qOverload<>(&QTimer::start));
    // Enter searches at once; the timer is stopped so that the same filter is not installed a
    // second time.
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this] {
        searchTimer_->stop();
        setSearchText(searchEdit_->text());
        view_->setFocus();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(searchBar_);
    layout->addWidget(view_, 1);
    setFocusProxy(view_);

    // Connected after setModel(), so the view has handled the reset by the time afterReset() reads
    // its current index.
    connect(model_.get(), &QAbstractItemModel::modelReset, this, &DataGrid::afterReset);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                indicator_->setCurrentRow(current.isValid() ? current.row() : -1);
                // The selection is painted from the current row: repaint both rows whole.
                for (const QModelIndex& i : {previous, current}) {
                    if (i.isValid())
                        view_->viewport()->update(0, view_->rowViewportPosition(i.row()), view_->viewport()->width(),
                                                  view_->rowHeight(i.row()));
                }
            });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT doubleClicked(); });
    connect(header_, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(header_, &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    connect(header_, &GridHeader::filterCellClicked, this, &DataGrid::editFilterCell);
    // The cell under the pointer becomes current first, so both the signal's receivers and the
    // menu act on the clicked row. The signal precedes the menu, which leaves receivers a chance
    // to adjust it.
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = view_->indexAt(pos);
        if (at.isValid())
            view_->setCurrentIndex(at);
        const QPoint global = view_->viewport()->mapToGlobal(pos);
        Q_EMIT popupRequested(global);
        if (popup_)
            popup_->popup(global);
    });

    // The shortcuts work only while the focus is in this grid or its children, so several grids in
    // a window do not compete for the same keys.
    auto* findShortcut = new QShortcut(QKeySequence::Find, this);
    findShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(findShortcut, &QShortcut::activated, this, &DataGrid::showFindDialog);
    auto* nextShortcut = new QShortcut(QKeySequence::FindNext, this);
    nextShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // F3 and its reverse keep the other flags of the last search and force only the direction,
    // whichever way the dialog searched. Without a last text they do nothing.
    connect(nextShortcut, &QShortcut::activated, this, [this] {
        if (!lastFind_.isEmpty())
            find(lastFind_, lastFindFlags_ & ~FindFlags(FindFlag::Backward));
    });
    auto* previousShortcut = new QShortcut(QKeySequence::FindPrevious, this);
    previousShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(previousShortcut, &QShortcut::activated, this, [this] {
        if (!lastFind_.isEmpty())
            find(lastFind_, lastFindFlags_ | FindFlag::Backward);
    });

    setOptions(defaultOptions);
}

// Takes the grid apart in dependency order: row filter, row link, event filters, view. The view is
// deleted by hand because model_ is a member and would be freed before the QWidget base deletes
// its children. The row filter is removed only if this grid installed one.
DataGrid::~DataGrid()
{
    // The dataset outlives the grid: the rows it filtered come back.
    if (filterInstalled_)
        if (Dataset* ds = dataset())
            ds->setRowFilter(nullptr);
    link_.reset();
    // The view's destruction sends events (the viewport's and the filter
    // editor's going) while the view is no longer a view: the grid stops
    // watching them first.
    view_->removeEventFilter(this);
    view_->viewport()->removeEventFilter(this);
    if (filterEditor_)
        filterEditor_->removeEventFilter(this);
    // The view goes with the widget tree; it must not outlive its model.
    delete view_;
}

QTableView* DataGrid::view() const { return view_; }

// --- configuration ------------------------------------------------------------

void DataGrid::setColumns(std::vector<GridColumn> columns)
{
    // widths_ and filterTexts_ hold one entry per column and are refilled before the model
    // changes, so code that runs during the change finds them at the new size. Both also read
    // columns before it is moved from.
    widths_.clear();
    for (const GridColumn& c : columns)
        widths_.push_back(std::max(0, c.width));
    filterTexts_ = QStringList(int(columns.size()), QString());
    model_->setColumns(std::move(columns));
    // The header remembers hiding by section number, so without this a new column could inherit
    // the hidden state of an old one.
    for (int c = 0; c < columnCount(); ++c)
        header_->setSectionHidden(c, false);
    header_->relayout();
    updateHeaderTexts();
    applyWidths();
}

int DataGrid::columnCount() const { return int(model_->columns().size()); }

const GridColumn& DataGrid::column(int column) const { return model_->column(column); }

// Finds the first column showing the field, ignoring case, or returns -1.
int DataGrid::columnOfField(QStringView field) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (model_->column(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Applies the whole set of options each time, so a flag that is missing switches its feature off.
// The widths come last because the fitted mode and the indicator both change how much room the
// columns have.
void DataGrid::setOptions(GridOptions options)
{
    options_ = options;
    const bool rowSelect = options.testFlag(GridOption::RowSelect);
    view_->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    delegate_->setRowSelect(rowSelect);
    delegate_->setAlwaysShowSelection(options.testFlag(GridOption::AlwaysShowSelection));
    indicator_->setVisible(options.testFlag(GridOption::Indicator));
    const bool editing = options.testFlag(GridOption::Editing);
    model_->setEditing(editing);
    view_->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    header_->setSectionsMovable(options.testFlag(GridOption::MoveColumns));
    header_->setSectionResizeMode(options.testFlag(GridOption::ResizeColumns) ? QHeaderView::Interactive
                                                                               : QHeaderView::Fixed);
    header_->setFilterRowShown(options.testFlag(GridOption::FilterRow));
    searchBar_->setVisible(options.testFlag(GridOption::SearchPanel));
    view_->setHorizontalScrollBarPolicy(options.testFlag(GridOption::FitToWidth) ? Qt::ScrollBarAlwaysOff
                                                                                 : Qt::ScrollBarAsNeeded);
    applyWidths();
}

void DataGrid::setTitleFont(const QFont& font) { header_->setTitleFont(font); }

void DataGrid::setTitleColor(const QColor& color) { header_->setTitleColor(color); }

// --- binding ------------------------------------------------------------------

void DataGrid::setDataSource(DatasetModel* source)
{
    // The old link ties the previous dataset to the view's selection, so it goes before the model
    // changes source. The new one is made once the model shows the new rows. A null source leaves
    // the grid without a link.
    link_.reset();
    model_->setSource(source);
    if (source)
        link_ = std::make_unique<CurrentRowLink>(source->dataset(), view_->selectionModel());
    afterReset();
}

DatasetModel* DataGrid::dataSource() const { return model_->source(); }

Dataset* DataGrid::dataset() const { return model_->dataset(); }

// Brings the indicator back in line with the view after the rows were replaced, and closes the
// filter editor without committing its text.
void DataGrid::afterReset()
{
    const QModelIndex current = view_->currentIndex();
    indicator_->setCurrentRow(current.isValid() ? current.row() : -1);
    if (filterEditor_)
        filterEditor_->hide();
}

// --- widths -------------------------------------------------------------------

int DataGrid::clientWidth() const
{
    // The viewport does not include the row indicator, so its width is added when it is shown.
    return view_->viewport()->width() + (options_.testFlag(GridOption::Indicator) ? indicator_->width() : 0);
}

// Sets the wanted width, which in a fitted grid is only a share of the room. columnWidth() returns
// the width on screen, so the two can differ.
void DataGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    widths_[column] = std::max(0, width);
    applyWidths();
}

int DataGrid::columnWidth(int column) const { return header_->sectionSize(column); }

// Changes only the listed fields, matched by exact name, and lays out once at the end. If a field
// is listed twice the last entry wins, unlike in atLeast().
void DataGrid::setFieldWidths(const FieldWidths& widths)
{
    for (int c = 0; c < columnCount(); ++c) {
        for (const auto& [field, width] : widths) {
            if (model_->column(c).field == field)
                widths_[c] = std::max(0, width);
        }
    }
    applyWidths();
}

// Returns the width that holds the title and, if a sample is given, the sample in the column's own
// weight, whichever is wider. Nothing is resized.
int DataGrid::fitWidth(int column, const QString& cellSample) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    int width = header_->titleFitWidth(column);
    if (!cellSample.isEmpty()) {
        QFont cells = view_->font();
        cells.setBold(model_->column(column).bold);
        // A cell is painted one pixel narrower than its column: the grid line.
        const int gridLine = view_->showGrid() ? 1 : 0;
        width = std::max(width, GridDelegate::textFitWidth(cells, cellSample) + gridLine);
    }
    return width;
}

QString DataGrid::dateSample(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    const QString& format = model_->column(column).format;
    // The 28th of December has two digits for both day and month, so patterns without leading
    // zeros also give their full length.
    const QDate day(2000, 12, 28);
    QString sample = format.isEmpty() ? dateToStr(day) : formatDateTime(format, day);
    const QFontMetrics fm(view_->font());
    // Every digit is then replaced by the font's widest one. If 8 is the widest, "28.12.2000"
    // becomes "88.88.8888"; if all are equal, 0 stays. The sample is for measuring and need not be
    // a real date.
    QChar widest = u'0';
    for (QChar d = u'1'; d <= u'9'; d = QChar(d.unicode() + 1))
        if (fm.horizontalAdvance(d) > fm.horizontalAdvance(widest))
            widest = d;
    for (QChar& c : sample)
        if (c.isDigit())
            c = widest;
    return sample;
}

// Gives one entry per column, hidden ones included. Columns outside dateFields are measured by
// their title alone.
FieldWidths DataGrid::fitWidths(const QStringList& dateFields) const
{
    FieldWidths out;
    for (int c = 0; c < columnCount(); ++c) {
        const QString& field = model_->column(c).field;
        out.emplace_back(field, fitWidth(c, dateFields.contains(field) ? dateSample(c) : QString()));
    }
    return out;
}

// The configured width in widths_ survives hiding, so the column returns at its old size. In a
// fitted grid the remaining columns share out the freed room.
void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount())
        return;
    applyingWidths_ = true; // hiding resizes the section to nothing: not the operator's doing
    header_->setSectionHidden(column, !visible);
    applyingWidths_ = false;
    applyWidths();
}

bool DataGrid::isColumnVisible(int column) const { return !header_->isSectionHidden(column); }

// Lists logical column numbers from left to right as the operator sees them, after any moving,
// without the hidden ones.
QList<int> DataGrid::shownColumns() const
{
    QList<int> shown;
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (logical >= 0 && !header_->isSectionHidden(logical))
            shown << logical;
    }
    return shown;
}

// Pushes widths_ to the header. Nothing happens while the header and widths_ disagree on the
// number of columns. The applyingWidths_ flag makes onSectionResized() ignore these changes, which
// it would otherwise record as the operator's own.
void DataGrid::applyWidths()
{
    if (int(widths_.size()) != header_->count())
        return;
    applyingWidths_ = true;
    if (options_.testFlag(GridOption::FitToWidth)) {
        refit();
    } else {
        for (int c = 0; c < columnCount(); ++c)
            header_->resizeSection(c, widths_[c]);
    }
    applyingWidths_ = false;
}

void DataGrid::refit()
{
    // Each shown column gets its share of the room; what the rounding leaves
    // over goes to the last one, so the columns end at the right edge.
    const QList<int> shown = shownColumns();
    const int room = view_->viewport()->width();
    qint64 total = 0;
    for (int c : shown)
        total += widths_[c];
    // Without shares there is nothing to divide by, and a viewport without width has nothing to
    // give, so the sections keep their sizes.
    if (total <= 0 || room <= 0)
        return;
    int used = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const int c = shown[i];
        // Three columns of 100 in a room of 500 get 166 and 166, and the last takes the remaining
        // 168.
        const int w = i + 1 < shown.size() ? int(widths_[c] * room / total) : std::max(0, room - used);
        header_->resizeSection(c, w);
        used += w;
    }
}

// Records a width the operator dragged. Changes made by the grid itself are filtered out by
// applyingWidths_, and hidden sections are ignored so that a size of nothing does not replace the
// configured width.
void DataGrid::onSectionResized(int logical, int, int newSize)
{
    if (applyingWidths_ || logical < 0 || logical >= int(widths_.size()) || header_->isSectionHidden(logical))
        return;
    if (!options_.testFlag(GridOption::FitToWidth)) {
        widths_[logical] = newSize;
        return;
    }
    // The operator widened or narrowed a column of a fitted grid: the
    // columns to its right give or take the difference, keeping their shares.
    const QList<int> shown = shownColumns();
    const qsizetype at = shown.indexOf(logical);
    int left = 0;
    for (qsizetype i = 0; i <= at; ++i)
        left += header_->sectionSize(shown[i]);
    // Each column counts as at least 1, which keeps the divisor above zero and lets a column
    // squeezed to nothing grow again.
    qint64 rightShares = 0;
    for (qsizetype i = at + 1; i < shown.size(); ++i)
        rightShares += std::max(1, header_->sectionSize(shown[i]));
    // Three columns of 200 in a viewport of 600: widening the first to 300 leaves 300 for shares
    // of 400. The second gets 200 * 300 / 400 = 150 and the last the other 150.
    const int room = std::max(0, view_->viewport()->width() - left);
    applyingWidths_ = true;
    int used = 0;
    for (qsizetype i = at + 1; i < shown.size(); ++i) {
        const int c = shown[i];
        const int w = i + 1 < shown.size() ? int(std::max(1, header_->sectionSize(c)) * room / rightShares)
                                           : std::max(0, room - used);
        header_->resizeSection(c, w);
        used += w;
    }
    applyingWidths_ = false;
    // The new sizes become the shares, so the next refit keeps the proportions the operator chose.
    for (int c : shown)
        widths_[c] = header_->sectionSize(c);
}

// --- sorting ------------------------------------------------------------------

void DataGrid::sortBy(const QList<SortKey>& keys)
{
    // Keeps the first key for each field, ignoring case, and drops keys without a field. The
    // cleaned list goes to the header even when no dataset is bound.
    QList<SortKey> unique;
    for (const SortKey& key : keys) {
        const bool seen = std::any_of(unique.cbegin(), unique.cend(), [&](const SortKey& k) {
            return k.field.compare(key.field, Qt::CaseInsensitive) == 0;
        });
        if (!seen && !key.field.isEmpty())
            unique << key;
    }
    sortKeys_ = unique;
    header_->setSortKeys(sortKeys_);
    applySort();
}

// Turns the keys into an order such as "Name ASC, Day DESC" and gives it to the dataset. No keys
// give an empty order.
void DataGrid::applySort()
{
    Dataset* ds = dataset();
    if (!ds)
        return;
    QStringList parts;
    for (const SortKey& key : sortKeys_) {
        // An open dataset without the field: the marker stays, the key is left out.
        if (ds->isOpen() && ds->fieldIndex(key.field) < 0)
            continue;
        parts << key.field + (key.order == Qt::AscendingOrder ? u" ASC"_qs : u" DESC"_qs);
    }
    const QString order = parts.join(u", "_qs);
    // The dataset is left alone if it already has this order, which spares it a needless sort.
    if (order != ds->sort())
        ds->setSort(order);
}

void DataGrid::onTitleClicked(int logical)
{
    if (logical < 0 || logical >= columnCount())
        return;
    // Receivers hear of each valid title click, including those that do not sort.
    Q_EMIT titleClicked(logical);
    if (!options_.testFlag(GridOption::TitleSort) || header_->lastPressOnUpperCell())
        return;
    const QString& field = model_->column(logical).field;
    // A column without a field in the dataset cannot be a sort key.
    if (model_->fieldOf(logical) < 0)
        return;
    // The change is made on a copy and goes through sortBy(), so the header's markers and the
    // dataset are updated together.
    QList<SortKey> keys = sortKeys_;
    const auto it = std::find_if(keys.begin(), keys.end(),
                                 [&](const SortKey& k) { return k.field.compare(field, Qt::CaseInsensitive) == 0; });
    const auto flip = [](Qt::SortOrder o) { return o == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder; };
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        // Ctrl+click: the column becomes the next key, or turns round if it is one.
        if (it != keys.end())
            it->order = flip(it->order);
        else
            keys << SortKey{field, Qt::AscendingOrder};
    } else if (keys.size() == 1 && it != keys.end()) {
        // A plain click reverses the column only when it is the sole key.
        it->order = flip(it->order);
    } else {
        // Otherwise it replaces the whole list with this column ascending, even if the column was
        // one of several keys.
        keys = {SortKey{field, Qt::AscendingOrder}};
    }
    sortBy(keys);
}

// --- filtering ----------------------------------------------------------------

void DataGrid::setFilterText(int column, const QString& text)
{
    // Only stores and shows the text. Rows change with applyFilter(), so a caller can set several
    // columns and filter once.
    if (column < 0 || column >= filterTexts_.size())
        return;
    filterTexts_[column] = text;
    updateHeaderTexts();
}

QString DataGrid::filterText(int column) const
{
    return column >= 0 && column < filterTexts_.size() ? filterTexts_[column] : QString();
}

void DataGrid::updateHeaderTexts() { header_->setFilterTexts(filterTexts_); }

void DataGrid::clearFilter()
{
    // All texts are emptied before the single call that removes the filter. Clearing the search
    // field does not start the timer.
    for (QString& t : filterTexts_)
        t.clear();
    searchText_.clear();
    searchEdit_->clear();
    updateHeaderTexts();
    installRowFilter();
}

void DataGrid::applyFilter() { installRowFilter(); }

void DataGrid::setSearchText(const QString& text)
{
    searchText_ = text;
    // The field is written only when it differs, because setText() would move the operator's
    // cursor to the end while typing.
    if (searchEdit_->text() != text)
        searchEdit_->setText(text);
    installRowFilter();
}

// Builds a new predicate from the filter texts and the search text. Parsing can throw a
// ConversionError; it happens before the dataset is touched, so the filter in force stays. The
// result is a snapshot: later changes to texts or visible columns count only after another call.
void DataGrid::installRowFilter()
{
    Dataset* ds = dataset();
    auto state = std::make_shared<RowFilterState>();
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn& config = model_->column(c);
        const int field = model_->fieldOf(c);
        const FieldType type = ds && field >= 0 ? ds->rows().column(field).type : FieldType::Text;
        ColumnFilter filter = ColumnFilter::parse(filterTexts_[c], type, splitTitle(config.title).lower);
        if (!filter.isEmpty())
            state->conditions.push_back({config.field, config.format, std::move(filter)});
    }
    state->search = searchText_.trimmed();
    // The search covers the columns shown now, except check box columns.
    if (!state->search.isEmpty()) {
        for (int c : shownColumns()) {
            const GridColumn& config = model_->column(c);
            if (!config.checkBox)
                state->searched.push_back({config.field, config.format, ColumnFilter()});
        }
    }
    if (!ds)
        return;
    // With nothing to filter by, the dataset's filter is removed only if this grid set it, so a
    // filter from elsewhere survives.
    if (state->conditions.empty() && state->search.isEmpty()) {
        if (filterInstalled_)
            ds->setRowFilter(nullptr);
        filterInstalled_ = false;
        return;
    }
    filterInstalled_ = true;
    // The lambda shares ownership of the state, so copies of it use the same conditions and cached
    // columns.
    ds->setRowFilter([state](const ResultSet& rows, int row) { return state->accepts(rows, row); });
}

// One editor serves all filter cells. It is created on first use inside the header's viewport, so
// the cell's rectangle can be used as its geometry, and filterEditorColumn_ tells the later commit
// which column it belongs to.
void DataGrid::editFilterCell(int logical)
{
    if (!filterEditor_) {
        filterEditor_ = new QLineEdit(header_->viewport());
        filterEditor_->setFrame(false);
        filterEditor_->installEventFilter(this);
    }
    filterEditorColumn_ = logical;
    filterEditor_->setGeometry(header_->filterCellRect(logical).adjusted(1, 1, -1, -1));
    filterEditor_->setText(filterText(logical));
    filterEditor_->setToolTip(u"Значение, или несколько через \" OR \"; шаблон со *; сравнение < <= > >= <>"_qs);
    filterEditor_->show();
    filterEditor_->setFocus();
    filterEditor_->selectAll();
}

// --- finding ------------------------------------------------------------------

bool DataGrid::find(const QString& text, FindFlags flags)
{
    // Remembered before any test, so the next and previous shortcuts can repeat a search that
    // found nothing.
    lastFind_ = text;
    lastFindFlags_ = flags;
    const int rows = model_->rowCount();
    const QList<int> shown = shownColumns();
    // An empty list of columns must stop here, since the cell numbering below divides by their
    // count.
    if (text.isEmpty() || rows == 0 || shown.isEmpty())
        return false;
    const QModelIndex current = view_->currentIndex();
    const int startRow = current.isValid() ? current.row() : 0;
    const int startPos = current.isValid() ? std::max<qsizetype>(0, shown.indexOf(current.column())) : -1;
    QList<int> columns = shown;
    if (flags.testFlag(FindFlag::CurrentColumnOnly) && current.isValid())
        columns = {current.column()};
    const Qt::CaseSensitivity cs = flags.testFlag(FindFlag::CaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool backward = flags.testFlag(FindFlag::Backward);
    // Compares the text that the model gives for the cell, so formats count: 12.5 shown as "12,50"
    // is found by "12,50".
    const auto matches = [&](int row, int column) {
        const QString cell = model_->text(row, column);
        return flags.testFlag(FindFlag::WholeCell) ? cell.compare(text, cs) == 0 : cell.contains(text, cs);
    };
    // Cells in reading order from the one after the current cell.
    const qsizetype n = columns.size();
    qsizetype pos = columns.size() == 1 ? 0 : startPos;
    // Cells are numbered row by row. With three columns, row 2 and position 1 make 7; the next
    // cell is 8, and 9 is row 3, position 0.
    qint64 at = qint64(startRow) * n + pos;
    const qint64 total = qint64(rows) * n;
    for (qint64 step = 1; step <= total; ++step) {
        const qint64 i = backward ? at - step : at + step;
        // The search ends at the first or last cell and does not wrap round.
        if (i < 0 || i >= total)
            break;
        const int row = int(i / n);
        const int column = columns[int(i % n)];
        if (matches(row, column)) {
            view_->setCurrentIndex(model_->index(row, column));
            return true;
        }
    }
    return false;
}

void DataGrid::showFindDialog()
{
    // The dialog is created once and reused. It is filled from the current cell only while its
    // text is empty, so an earlier search text is kept.
    if (!findDialog_)
        findDialog_ = new FindDialog(this);
    const QModelIndex current = view_->currentIndex();
    if (current.isValid() && findDialog_->text().isEmpty())
        findDialog_->setText(model_->text(current.row(), current.column()));
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

// --- hooks and the cursor -----------------------------------------------------

void DataGrid::setDrawColumnCell(DrawCellHook hook)
{
    // A new hook changes only the painting, so a repaint is enough to show it.
    delegate_->setDrawColumnCell(std::move(hook));
    view_->viewport()->update();
}

void DataGrid::setColumnPainter(int column, CellPainter painter)
{
    delegate_->setColumnPainter(column, std::move(painter));
    view_->viewport()->update();
}

int DataGrid::selectedColumn() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.column() : -1;
}

QString DataGrid::selectedField() const
{
    const int c = selectedColumn();
    return c >= 0 ? model_->column(c).field : QString();
}

// Moves the current cell within its row. Without a current row, or with a column out of range,
// nothing happens.
void DataGrid::setSelectedColumn(int column)
{
    const QModelIndex current = view_->currentIndex();
    if (current.isValid() && column >= 0 && column < columnCount())
        view_->setCurrentIndex(model_->index(current.row(), column));
}

// Watches the view, its viewport and the two editors. Events of the view and viewport are reported
// by signal and then passed on, so receivers see a key before the view handles it. Only the keys
// that the editors use up return true.
bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_) {
        if (event->type() == QEvent::KeyPress)
            Q_EMIT keyPressed(static_cast<QKeyEvent*>(event));
        else if (event->type() == QEvent::KeyRelease)
            Q_EMIT keyReleased(static_cast<QKeyEvent*>(event));
    } else if (watched == view_->viewport()) {
        // The viewport is watched because it also changes width when a vertical scroll bar comes
        // or goes while the grid keeps its size.
        if (event->type() == QEvent::MouseMove)
            Q_EMIT mouseMoved(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::Resize && options_.testFlag(GridOption::FitToWidth))
            applyWidths();
    } else if (watched == searchEdit_ && event->type() == QEvent::KeyPress) {
        // Escape empties the search and shows the rows again. The key is used up here, so it does
        // not travel on to a surrounding dialog.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            searchTimer_->stop();
            setSearchText(QString());
            return true;
        }
    } else if (watched == filterEditor_) {
        // Parses the text once just to test it, with the same type and title that
        // installRowFilter() uses, and stores it only if that succeeds. Returns false when the
        // text is rejected.
        const auto commit = [this] {
            const int c = filterEditorColumn_;
            const Dataset* ds = dataset();
            const int field = model_->fieldOf(c);
            const FieldType type = ds && field >= 0 ? ds->rows().column(field).type : FieldType::Text;
            try {
                ColumnFilter::parse(filterEditor_->text(), type, splitTitle(model_->column(c).title).lower);
            } catch (const ConversionError& error) {
                // The editor stays open with the typed text, and says what is wrong.
                QToolTip::showText(filterEditor_->mapToGlobal(QPoint(0, filterEditor_->height())), error.message(),
                                   filterEditor_);
                return false;
            }
            setFilterText(c, filterEditor_->text());
            filterEditor_->hide();
            applyFilter();
            return true;
        };
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The focus returns to the rows only after a successful commit; a rejected text
                // leaves the operator in the editor.
                if (commit())
                    view_->setFocus();
                return true;
            }
            // Escape drops the typed text; the stored filter text and the rows stay as they were.
            if (key == Qt::Key_Escape) {
                filterEditor_->hide();
                view_->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && filterEditor_->isVisible()) {
            commit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesk
