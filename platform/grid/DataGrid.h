#pragma once
// The data-aware grid every list of the system uses. A form configures it
// declaratively (columns by field name, options), binds it to a data
// source, and hooks into drawing and events:
//
//   DBGrid1 = new vesk::DataGrid(this);
//   DBGrid1->setOptions(GridOption::Indicator | GridOption::TitleSort | GridOption::FilterRow
//                       | GridOption::SearchPanel | GridOption::FitToWidth | ...);
//   DBGrid1->setColumns({...});                      // see GridColumn.h
//   DBGrid1->setDataSource(&SQL->source(SQL->spConsumption));
//   DBGrid1->setDrawColumnCell([this](vesk::GridCell& c) { DBGrid1DrawColumnCell(c); });
//   connect(DBGrid1, &vesk::DataGrid::doubleClicked, this, &TfmMain::DBGrid1DblClick);
//
// The grid's current row is the dataset's current row, both ways. Sorting
// and filtering are the dataset's (an index over the fetched rows); the grid
// keeps its markers and filter texts and puts them back after a re-run.

#include "format/Handlers.h"
#include "grid/GridCell.h"
#include "grid/GridColumn.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class QLineEdit;
class QTableView;
class QTimer;

namespace vesk {

// Column widths by field name: {{"city", 100}, {"data", 65}}.
using FieldWidths = std::vector<std::pair<QString, int>>;

// A designed width, or the width a list gives the field when that is larger
// (a column's least width from DataGrid::fitWidths).
int atLeast(const FieldWidths& least, QStringView field, int designed);

class CurrentRowLink;
class Dataset;
class DatasetModel;
class FindDialog;
class GridDelegate;
class GridHeader;
class GridModel;
class RowIndicator;

enum class FindFlag : quint8 {
    CaseSensitive = 0x1,
    WholeCell = 0x2,
    CurrentColumnOnly = 0x4,
    Backward = 0x8,
};
Q_DECLARE_FLAGS(FindFlags, FindFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(FindFlags)

class DataGrid : public GuardedHandlers<QWidget> {
    Q_OBJECT
public:
    static constexpr GridOptions defaultOptions = GridOption::Indicator | GridOption::ResizeColumns;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Configuration
    void setColumns(std::vector<GridColumn> columns);
    int columnCount() const;
    const GridColumn& column(int column) const;
    int columnOfField(QStringView field) const; // first column showing it (case-insensitive), -1
    void setOptions(GridOptions options);
    GridOptions options() const { return options_; }
    void setTitleFont(const QFont& font);
    void setTitleColor(const QColor& color);

    // Binding
    void setDataSource(DatasetModel* source);
    DatasetModel* dataSource() const;
    Dataset* dataset() const;

    // Widths. clientWidth() is the width inside the frame, indicator
    // included, scroll bar excluded. With FitToWidth the widths set are
    // shares of the columns' room; without it they are pixels.
    int clientWidth() const;
    void setColumnWidth(int column, int width); // negative widths count as 0
    int columnWidth(int column) const;          // as shown
    // Sets the width of every column whose field name equals a name exactly
    // (case counts); other columns keep theirs. A field no column shows is
    // passed over; negative widths count as 0.
    void setFieldWidths(const FieldWidths& widths);
    // The narrowest width at which a column shows its whole title (in the
    // lines its title cell has) and, when a sample is given, that cell text
    // whole, in the grid's fonts as they are now.
    int fitWidth(int column, const QString& cellSample = {}) const;
    // A date as the column shows it, in the widest digits of the grid's
    // font: its format, or "dd.mm.yyyy" (CellText.h).
    QString dateSample(int column) const;
    // Every column's fitWidth by field, a date sample for the fields named.
    FieldWidths fitWidths(const QStringList& dateFields = {}) const;
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;

    // Client-side sort, shown as markers: the first key, then the second...
    // A field named twice counts once; a key whose field the dataset lacks is
    // kept as a marker and left out of the sort.
    void sortBy(const QList<SortKey>& keys);
    QList<SortKey> sortKeys() const { return sortKeys_; }

    // The filter row: a column's condition (GridFilter.h has the syntax).
    // applyFilter() filters the rows by every column's condition and the
    // search text; it throws ConversionError for a condition that does not parse.
    void setFilterText(int column, const QString& text);
    QString filterText(int column) const;
    void applyFilter();
    void clearFilter();
    // The search panel: rows with a shown cell containing the text (case
    // ignored) stay. Applied at once from code; typing applies after a pause.
    void setSearchText(const QString& text);
    QString searchText() const { return searchText_; }

    // Finding text: moves to the next cell (in shown column order, from the
    // cell after the current one) whose text contains the text; false, and
    // no move, when there is none. Ctrl+F opens the find dialog, F3 repeats.
    bool find(const QString& text, FindFlags flags = {});
    void showFindDialog();

    // Drawing hooks
    void setDrawColumnCell(DrawCellHook hook);
    void setColumnPainter(int column, CellPainter painter);

    // The cursor and what the form's handlers read
    int selectedColumn() const;   // the current cell's column, -1 when none
    QString selectedField() const; // its field name, empty when none
    void setSelectedColumn(int column);
    void setPopupMenu(QMenu* menu) { popup_ = menu; }
    QTableView* view() const;

Q_SIGNALS:
    void doubleClicked();
    void keyPressed(QKeyEvent* event);
    void keyReleased(QKeyEvent* event);
    void mouseMoved(QMouseEvent* event);
    void titleClicked(int column);
    void popupRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySort();
    void afterReset();
    void refit();
    void applyWidths();
    void onSectionResized(int logical, int oldSize, int newSize);
    void onTitleClicked(int logical);
    void editFilterCell(int logical);
    void installRowFilter();
    void updateHeaderTexts();
    QList<int> shownColumns() const; // visible columns in shown order

    GridOptions options_ = defaultOptions;
    std::unique_ptr<GridModel> model_;
    QTableView* view_ = nullptr;
    GridHeader* header_ = nullptr;
    RowIndicator* indicator_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    QWidget* searchBar_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QTimer* searchTimer_ = nullptr;
    QLineEdit* filterEditor_ = nullptr;
    int filterEditorColumn_ = -1;
    FindDialog* findDialog_ = nullptr; // a child of the grid
    QString lastFind_;
    FindFlags lastFindFlags_;
    QPointer<QMenu> popup_;
    std::unique_ptr<CurrentRowLink> link_;
    std::vector<int> widths_; // as set: pixels, or shares with FitToWidth
    bool applyingWidths_ = false;
    QList<SortKey> sortKeys_;
    QStringList filterTexts_;
    QString searchText_;
    bool filterInstalled_ = false;
};

} // namespace vesk
