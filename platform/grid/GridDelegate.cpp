/*
 * Paints the grid's cells and turns typing and clicks in them into model values. When painting,
 * the colours are settled first (column, then hook, then selection), after which a column painter
 * may take the cell, and the default drawing runs if it does not. When editing, the event filter
 * tries the typed text before a commit goes ahead, and setModelData() converts it again through
 * the same typedValue() and stores it. Check box columns have no editor and toggle in
 * editorEvent().
 */
#include "grid/GridDelegate.h"

#include "data/Dataset.h"
#include "format/DateTimeFormat.h"
#include "format/Handlers.h"
#include "format/NumberFormat.h"
#include "grid/GridModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTimer>

#include <utility>

#include <cmath>

namespace vesk {

namespace {
// Pixels kept free on each side of the text. Drawing, textFitWidth() and sizeHint() share it; if
// they differed, a column sized to fit could still cut its text.
constexpr int kTextMargin = 3;

// An explicit setting wins; Auto falls through to the field's kind, numbers right and the rest
// left. The editor uses this too, so text keeps its side when editing starts.
Qt::Alignment alignmentOf(const GridModel* model, int column)
{
    switch (model->column(column).align) {
    case GridAlign::Left:
        return Qt::AlignLeft;
    case GridAlign::Center:
        return Qt::AlignHCenter;
    case GridAlign::Right:
        return Qt::AlignRight;
    case GridAlign::Auto:
        break;
    }
    return model->isNumeric(column) ? Qt::AlignRight : Qt::AlignLeft;
}
} // namespace

// --- GridCell ---------------------------------------------------------------

GridCell::GridCell(const GridModel* model, const QWidget* view, int row, int column, const QRect& rect, bool selected)
    : model_(model), view_(view), row_(row), column_(column), rect_(rect), selected_(selected)
{
}

const GridColumn& GridCell::config() const { return model_->column(column_); }

QVariant GridCell::value() const { return model_->value(row_, column_); }

// The field is looked up by name on each call and read at the drawn row. No dataset and an unknown
// field both give a null QVariant, so a hook needs no check of its own.
QVariant GridCell::value(QStringView field) const
{
    const Dataset* ds = model_->dataset();
    const int f = model_->fieldIndex(field);
    return ds && f >= 0 ? ds->value(row_, f) : QVariant();
}

QString GridCell::text() const { return model_->text(row_, column_); }

void GridCell::drawBackground(QPainter* painter) const { painter->fillRect(rect_, colors.background); }

void GridCell::drawDefault(QPainter* painter) const
{
    drawBackground(painter);
    const GridColumn& c = config();
    if (c.checkBox) {
        // With no field behind the column, only the background is painted: an empty box would look
        // like a real "no".
        if (model_->fieldOf(column_) < 0)
            return;
        const QVariant v = value();
        QStyleOptionButton opt;
        opt.initFrom(view_);
        opt.rect = GridDelegate::checkBoxRect(view_, rect_);
        // Replaces the state initFrom() took from the view, so the view's focus or hover does not
        // show on each box. Null draws unchecked, like false.
        opt.state = QStyle::State_Enabled | (!v.isNull() && v.toBool() ? QStyle::State_On : QStyle::State_Off);
        view_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, painter, view_);
        return;
    }
    const QString shown = text();
    if (shown.isEmpty())
        return;
    // The view paints many cells with one painter, so the bold font and the pen must not carry
    // over to the next cell.
    painter->save();
    if (c.bold) {
        QFont f = painter->font();
        f.setBold(true);
        painter->setFont(f);
    }
    painter->setPen(colors.text);
    const QRect r = rect_.adjusted(kTextMargin, 0, -kTextMargin, 0);
    // Measured after the bold font is set, since bold text is wider. A cell 65 wide leaves 65 - 6
    // = 59 pixels: text of 59 is drawn whole, text of 60 is elided.
    const QFontMetrics fm = painter->fontMetrics();
    const QString fitted = fm.horizontalAdvance(shown) > r.width() ? fm.elidedText(shown, Qt::ElideRight, r.width())
                                                                   : shown;
    painter->drawText(r, int(alignmentOf(model_, column_) | Qt::AlignVCenter | Qt::TextSingleLine), fitted);
    painter->restore();
}

// --- GridDelegate -----------------------------------------------------------

GridDelegate::GridDelegate(QTableView* view, GridModel* model) : QStyledItemDelegate(view), view_(view), model_(model)
{
}

// An empty painter removes the entry, which gives the column back to the default drawing.
void GridDelegate::setColumnPainter(int column, CellPainter painter)
{
    if (painter)
        painters_[column] = std::move(painter);
    else
        painters_.erase(column);
}

// Both the drawing and the click test in editorEvent() take the box from here, so a click counts
// exactly where the box is shown.
QRect GridDelegate::checkBoxRect(const QWidget* view, const QRect& cell)
{
    QStyleOptionButton opt;
    opt.initFrom(view);
    const QRect box = view->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, view);
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, box.size(), cell);
}

int GridDelegate::textFitWidth(const QFont& font, const QString& text)
{
    // Whole pixels at or above both the rounded and the real width.
    const int real = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    // A real width of 50.2 rounds up to 51; with a rounded width of 50 the result is 51 + 6 = 57,
    // which leaves 51 pixels between the margins.
    return std::max(real, QFontMetrics(font).horizontalAdvance(text)) + 2 * kTextMargin;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QModelIndex current = view_->currentIndex();
    // The highlight follows the view's current index, not its selection model: the whole row with
    // rowSelect_, otherwise the one cell.
    const bool selected = current.isValid() && current.row() == index.row()
                          && (rowSelect_ || current.column() == index.column());
    GridCell cell(model_, view_, index.row(), index.column(), option.rect, selected);
    const GridColumn& config = model_->column(index.column());
    const QPalette& pal = option.palette;
    cell.colors.background = config.background.isValid() ? config.background : pal.color(QPalette::Base);
    cell.colors.text = pal.color(QPalette::Text);
    // Runs before the selection colours are set, so those win on a selected cell. If the hook
    // throws, the cell is still drawn, in whatever colours it had set by then.
    if (hook_) {
        try {
            hook_(cell);
        } catch (...) {
            paintFailed();
        }
    }
    if (selected) {
        const QPalette::ColorGroup group =
            alwaysShowSelection_ || view_->hasFocus() ? QPalette::Active : QPalette::Inactive;
        cell.colors.background = pal.color(group, QPalette::Highlight);
        cell.colors.text = pal.color(group, QPalette::HighlightedText);
    }
    const auto it = painters_.find(index.column());
    // Stays false when there is no painter, when it declines and when it throws; in each case the
    // default drawing fills the cell, background first.
    bool drawn = false;
    if (it != painters_.end()) {
        try {
            drawn = it->second(painter, cell);
        } catch (...) {
            paintFailed();
        }
    }
    if (!drawn)
        cell.drawDefault(painter);
    // With whole rows highlighted the current cell would not stand out, so it gets a focus frame.
    // In single-cell mode the highlight already marks it.
    if (selected && rowSelect_ && view_->hasFocus() && current.column() == index.column()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(view_);
        focus.rect = option.rect.adjusted(0, 0, -1, -1);
        focus.backgroundColor = cell.colors.background;
        view_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view_);
    }
}

void GridDelegate::paintFailed() const
{
    // A hook that fails while the view paints is shown from the event loop,
    // once the painting is over; one report waits at a time.
    if (paintFailure_)
        return;
    paintFailure_ = std::current_exception();
    // The slot is emptied before the report runs, so a failure during the report can queue a new
    // one. Passing this as context drops the call if the delegate is destroyed first.
    QTimer::singleShot(0, this, [this] { reportCaught(std::exchange(paintFailure_, nullptr)); });
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics fm(option.font);
    // Text 40 pixels wide asks for 40 + 6 + 2 = 48.
    return QSize(fm.horizontalAdvance(model_->text(index.row(), index.column())) + 2 * kTextMargin + 2,
                 fm.height() + 4);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (model_->column(index.column()).checkBox)
        return nullptr;
    auto* editor = new QLineEdit(parent);
    // Remembered because the event filter receives only the widget, while typedTextReads() needs
    // the cell to know the field's type.
    editor_ = editor;
    editing_ = index;
    editor->setFrame(false);
    editor->setAlignment(alignmentOf(model_, index.column()) | Qt::AlignVCenter);
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    line->setText(model_->text(index.row(), index.column()));
    line->selectAll();
}

// Has three outcomes: a value to store, where a null QVariant stands for Null; nullopt when there
// is nothing to store (no dataset, no field, a Boolean); or an exception from a conversion that
// fails. Blank input in a number or date field becomes Null. Text is kept as typed, so " 12 " is
// 12 in an Integer field but keeps its spaces in a Text field.
std::optional<QVariant> GridDelegate::typedValue(const QString& typed, const QModelIndex& index) const
{
    const Dataset* ds = model_->dataset();
    const int field = model_->fieldOf(index.column());
    if (!ds || field < 0)
        return std::nullopt;
    const QString trimmed = typed.trimmed();
    switch (ds->rows().column(field).type) {
    case FieldType::Text:
        return QVariant(typed);
    case FieldType::Integer:
        return trimmed.isEmpty() ? QVariant() : QVariant(strToInt(trimmed));
    case FieldType::Float:
        return trimmed.isEmpty() ? QVariant() : QVariant(strToFloat(trimmed));
    case FieldType::DateTime:
        return trimmed.isEmpty() ? QVariant() : QVariant(strToDateTime(trimmed));
    case FieldType::Boolean:
        break;
    }
    return std::nullopt;
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Called by the view while it commits: a refusal is reported here, not
    // thrown back through the view.
    guarded([&] {
        if (const std::optional<QVariant> value = typedValue(static_cast<QLineEdit*>(editor)->text(), index))
            model->setData(index, *value, Qt::EditRole);
    });
}

bool GridDelegate::typedTextReads(QLineEdit* editor)
{
    // An editor other than the remembered one, or a cell that is no longer valid, leaves nothing
    // to test, so the commit may go on.
    if (editor != editor_ || !editing_.isValid())
        return true;
    try {
        // The value is dropped; only whether the conversion throws matters here.
        typedValue(editor->text(), editing_);
        return true;
    } catch (...) {
        // The box takes the focus from the editor: that is no second refusal.
        if (!refusing_) {
            refusing_ = true;
            reportCaught(std::current_exception());
            refusing_ = false;
        }
        // Also reached by the focus loss during a report: the commit is refused again, but
        // silently.
        return false;
    }
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Enter, Tab and leaving the cell commit; text that does not read as a
    // value of the field is refused first, and the editor stays open with it.
    auto* editor = qobject_cast<QLineEdit*>(object);
    bool commits = event->type() == QEvent::FocusOut;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        commits = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
    }
    // Returning true swallows the event, so the base class never sees it and neither commits nor
    // closes the editor. Escape is not among the keys tested and still cancels, even with
    // unreadable text.
    if (editor && commits && !typedTextReads(editor))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The editor covers the whole cell, so no painted text shows around it.
    editor->setGeometry(option.rect);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    // False hands the event back to the view. Read-only boxes leave here too, when the model does
    // not flag them as checkable.
    if (!model_->column(index.column()).checkBox || !(model->flags(index) & Qt::ItemIsUserCheckable))
        return false;
    bool toggle = false;
    // Toggles on release, and only for the left button over the box itself; a click elsewhere in
    // the cell just moves the cursor there.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        toggle = mouse->button() == Qt::LeftButton
                 && checkBoxRect(view_, option.rect).contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // a double click is two toggles at most, never an editor
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (!toggle)
        return false;
    // Any state other than Checked turns into Checked. The model's answer is returned, so a
    // refused change counts as not handled.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace vesk
