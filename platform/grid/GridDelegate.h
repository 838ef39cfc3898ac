#pragma once
// Paints and edits the cells of a DataGrid: colours from the cell hook, the
// selection highlight (the current cell, or the current row with whole-row
// selection), column painters, check boxes toggled in place, and text
// editors whose typed value is read strictly by the field's type.

#include "grid/GridCell.h"

#include <QStyledItemDelegate>
#include <QTableView>
#include <map>

namespace vesk {

class GridModel;

// A styled delegate for its editor handling (Enter and Tab commit, Escape
// cancels, leaving the cell commits); the painting is the grid's own.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(QTableView* view, GridModel* model);

    void setRowSelect(bool on) { rowSelect_ = on; }
    void setAlwaysShowSelection(bool on) { alwaysShowSelection_ = on; }
    void setDrawColumnCell(DrawCellHook hook) { hook_ = std::move(hook); }
    void setColumnPainter(int column, CellPainter painter);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Throws ConversionError for text that is not a value of the field's
    // type; the editor then stays open with the typed text.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    static QRect checkBoxRect(const QWidget* view, const QRect& cell);
    // The narrowest cell width that shows a text whole in a font.
    static int textFitWidth(const QFont& font, const QString& text);

private:
    QTableView* view_;
    GridModel* model_;
    bool rowSelect_ = false;
    bool alwaysShowSelection_ = false;
    DrawCellHook hook_;
    std::map<int, CellPainter> painters_;
};

} // namespace vesk
