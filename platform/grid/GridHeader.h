#pragma once
// The grid's title row: two-level titles with shared upper cells, the
// title font and colour, ellipses, sort markers with their key numbers, and
// the filter row under the titles. And the row indicator on the left.

#include "grid/GridColumn.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QList>

namespace vesk {

class GridModel;

class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    void setGridModel(const GridModel* model) { model_ = model; }
    void setTitleFont(const QFont& font);
    const QFont& titleFont() const { return titleFont_; }
    void setTitleColor(const QColor& color);
    const QColor& titleColor() const { return titleColor_; }
    void setFilterRowShown(bool on);
    bool filterRowShown() const { return filterRow_; }
    void setSortKeys(const QList<SortKey>& keys);
    void setFilterTexts(const QStringList& texts); // one a column, by column index

    // Heights of the bands, from the top: upper titles, lower titles, filter row.
    int bandHeight() const;
    int titleHeight() const;
    QRect filterCellRect(int logicalIndex) const;
    // Recomputes the height after the columns, fonts or options change.
    void relayout();
    // The narrowest section width that shows a column's own title cell
    // whole, in the lines the cell has (one under a shared upper cell, two
    // for a one-level title beside two-level ones), without a sort marker.
    int titleFitWidth(int logicalIndex) const;

    // Whether the last press fell on a shared upper cell (it sorts nothing).
    bool lastPressOnUpperCell() const { return pressOnUpper_; }

Q_SIGNALS:
    void filterCellClicked(int logicalIndex);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool anyTwoLevel() const;
    void paintTitleCell(QPainter* painter, const QRect& rect, int logicalIndex, const QString& text,
                        bool ellipsis, bool withMarker) const;
    int keyOf(int logicalIndex) const; // index into sortKeys_, -1 when not a key

    const GridModel* model_ = nullptr;
    QFont titleFont_;
    QColor titleColor_ = QColor(128, 0, 0); // maroon
    bool filterRow_ = false;
    QList<SortKey> sortKeys_;
    QStringList filterTexts_;
    bool pressOnUpper_ = false;
};

// The row indicator: a narrow column with a triangle at the current row.
class RowIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit RowIndicator(QWidget* parent = nullptr);
    void setCurrentRow(int row);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int current_ = -1;
};

} // namespace vesk
