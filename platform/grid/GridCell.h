#pragma once
// What the drawing hooks of a grid see of the cell being drawn: its row (the
// row being drawn, not the dataset's current row), its column, the colours
// it will be drawn in, and the grid's default drawing to build on.

#include "grid/GridColumn.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QVariant>
#include <functional>

class QPainter;
class QWidget;

namespace vesk {

class GridModel;

struct GridCellColors {
    QColor background;
    QColor text;
};

class GridCell {
public:
    GridCell(const GridModel* model, const QWidget* view, int row, int column, const QRect& rect, bool selected);

    int row() const { return row_; }       // the dataset's visible row being drawn
    int column() const { return column_; } // the grid column (configuration order)
    const GridColumn& config() const;
    const QRect& rect() const { return rect_; }
    bool selected() const { return selected_; }

    // Values of the drawn row: of this cell's field, or of any field by name
    // (null QVariant for Null and for a field the dataset lacks).
    QVariant value() const;
    QVariant value(QStringView field) const;
    bool isNull(QStringView field) const { return value(field).isNull(); }
    // The cell's text as the grid shows it.
    QString text() const;

    // The colours the cell is drawn in. The cell hook sets them; selected
    // cells then get the highlight colours before any painter sees them.
    GridCellColors colors;

    // The grid's own drawing, for column painters that draw over it.
    void drawBackground(QPainter* painter) const;
    void drawDefault(QPainter* painter) const; // background, then text or check box

private:
    const GridModel* model_;
    const QWidget* view_;
    int row_;
    int column_;
    QRect rect_;
    bool selected_;
};

// Sets cell.colors from the drawn row's fields; called for every cell drawn.
using DrawCellHook = std::function<void(GridCell& cell)>;
// Draws a cell of one column itself; returns true when it did, false to let
// the grid draw the cell as usual.
using CellPainter = std::function<bool(QPainter* painter, const GridCell& cell)>;

} // namespace vesk
