#pragma once
// Paints and edits the cells of a DataGrid: colours from the cell hook, the
// selection highlight (the current cell, or the current row with whole-row
// selection), column painters, check boxes toggled in place, and text
// editors whose typed value is read strictly by the field's type.

#include "grid/GridCell.h"

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <exception>
#include <map>
#include <optional>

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
    // Text that is not a value of the field's type is refused with the
    // ConversionError's message (through the error boundary); the editor
    // then stays open with the typed text.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    static QRect checkBoxRect(const QWidget* view, const QRect& cell);
    // The narrowest cell width that shows a text whole in a font.
    static int textFitWidth(const QFont& font, const QString& text);

    // The typed text as the value of the cell's field (Null for an empty
    // number or date); none where the cell takes no typed value. Throws
    // ConversionError for text that is not a value of the field's type.
    std::optional<QVariant> typedValue(const QString& typed, const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool typedTextReads(QLineEdit* editor);
    void paintFailed() const;

    QTableView* view_;
    GridModel* model_;
    bool rowSelect_ = false;
    bool alwaysShowSelection_ = false;
    DrawCellHook hook_;
    std::map<int, CellPainter> painters_;
    mutable QPointer<QLineEdit> editor_; // the open editor and its cell
    mutable QPersistentModelIndex editing_;
    bool refusing_ = false;
    mutable std::exception_ptr paintFailure_;
};

} // namespace vesk
