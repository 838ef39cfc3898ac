/*
 * Shows many staging rows through a small pool of controls. setLines stores the rows and their key
 * index; rebind works out from the scroll bar which lines are in view, gives each uncovered one a
 * spare or new slot, and hides slots left over. Scrolling and resizing lead back to rebind, so a
 * slot's line may change at either. Texts flow both ways: bind writes a line's texts into its
 * slot, and a bound edit's changes are stored back in the line. Keys caught by eventFilter move
 * the focus, and a focused edit keeps its slot out of view.
 */
#include "forms/BatchRows.h"

#include "format/Errors.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>

namespace vesk::forms {

namespace {

// A line's text cells, painted as sunken panels with their texts (as a
// framed label paints one), in one widget the width of the line: a line in
// view costs one widget for its texts, whatever their number. The value
// edits lie above it.
class CellStrip : public QWidget {
public:
    CellStrip(const std::vector<BatchColumn>& columns, QWidget* parent) : QWidget(parent), columns_(columns)
    {
        // Clicks on a text cell pass through to the holder beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setTexts(const std::vector<QString>& texts)
    {
        texts_ = texts;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A framed label keeps its text half an "x" off the side it is aligned to.
        const int indent = fontMetrics().horizontalAdvance(u'x') / 2;
        for (size_t c = 0; c < columns_.size(); ++c) {
            const BatchColumn& column = columns_[c];
            // A value column is left blank here, since its QLineEdit covers the place.
            if (!column.prefix.isEmpty())
                continue;
            const QRect cell(column.x, 0, column.width, height());
            qDrawShadePanel(&p, cell, palette(), true, 1);
            // One pixel on each side is the panel's border. A left-aligned cell at x 10 with an
            // "x" 6 wide starts its text at 10 + 1 + 3 = 14.
            QRect text = cell.adjusted(1, 1, -1, -1);
            if (column.align & Qt::AlignLeft)
                text.setLeft(text.left() + indent);
            if (column.align & Qt::AlignRight)
                text.setRight(text.right() - indent);
            style()->drawItemText(&p, text, int(column.align), palette(), isEnabled(),
                                  c < texts_.size() ? texts_[c] : QString(), QPalette::WindowText);
        }
    }

private:
    // The view's own column list, shared by its strips instead of copied for each line.
    const std::vector<BatchColumn>& columns_;
    std::vector<QString> texts_;
};

} // namespace

// Builds the empty box; slots come later, as rebind needs them. The holder is made without a
// parent because setWidget takes ownership of it.
BatchRowView::BatchRowView(std::vector<BatchColumn> columns, int rowHeight, QWidget* parent)
    : QScrollArea(parent), columns_(std::move(columns)), rowHeight_(rowHeight), holder_(new QWidget)
{
    int width = 0;
    for (int c = 0; c < int(columns_.size()); ++c) {
        if (!columns_[size_t(c)].prefix.isEmpty())
            editColumns_.push_back(c);
        // The holder reaches to the farthest right edge, whatever the order of the columns: 0 + 50
        // and 50 + 80 give 130.
        width = std::max(width, columns_[size_t(c)].x + columns_[size_t(c)].width);
    }
    holder_->resize(width, 0);
    setWidgetResizable(false);
    setWidget(holder_);
    setFocusPolicy(Qt::TabFocus);
    verticalScrollBar()->setSingleStep(rowHeight_);
}

BatchRowView::~BatchRowView() = default;

// ---- Lines ------------------------------------------------------------------------------

void BatchRowView::setLines(std::vector<BatchLine> lines)
{
    std::unordered_map<int, int> byKey;
    for (int i = 0; i < int(lines.size()); ++i) {
        // Short lines are padded with empty texts and long ones cut, so that any column number is
        // a valid index into texts from here on.
        lines[size_t(i)].texts.resize(columns_.size());
        // A duplicate key throws before any member is touched, so the box keeps its old lines.
        if (!byKey.emplace(lines[size_t(i)].key, i).second)
            throw Error(u"The staging row %1 was listed twice"_qs.arg(lines[size_t(i)].key));
    }
    if (QWidget* focused = window()->focusWidget(); focused && holder_->isAncestorOf(focused))
        focused->clearFocus(); // left as the operator leaves it, before its line goes
    // Slots hold indexes into lines_, so they are freed before the lines are replaced; otherwise
    // an edit could store its text in an unrelated new line.
    for (Slot& s : slots_)
        unbind(s);
    lines_ = std::move(lines);
    lineOfKey_ = std::move(byKey);
    // Resizing or scrolling the holder can already call rebind, so the lines and the key index
    // have to be in place by now.
    holder_->resize(holder_->width(), rowHeight_ * count());
    verticalScrollBar()->setValue(0);
    rebind();
}

void BatchRowView::clear()
{
    // Losing the focus can run the form's handlers, which can still look up the edit's line at
    // this point.
    if (QWidget* focused = window()->focusWidget(); focused && holder_->isAncestorOf(focused))
        focused->clearFocus();
    for (Slot& s : slots_) {
        for (QWidget* w : s.widgets)
            delete w;
        delete s.strip;
    }
    slots_.clear();
    lines_.clear();
    lineOfKey_.clear();
    holder_->resize(holder_->width(), 0);
}

std::vector<int> BatchRowView::keys() const
{
    std::vector<int> out;
    out.reserve(lines_.size());
    for (const BatchLine& l : lines_)
        out.push_back(l.key);
    return out;
}

const BatchLine* BatchRowView::line(int key) const
{
    const auto it = lineOfKey_.find(key);
    return it == lineOfKey_.end() ? nullptr : &lines_[size_t(it->second)];
}

QString BatchRowView::text(int key, int column) const
{
    const BatchLine* l = line(key);
    return l && column >= 0 && column < int(l->texts.size()) ? l->texts[size_t(column)] : QString();
}

std::optional<BatchRowView::Cell> BatchRowView::cellOf(const QObject* edit) const
{
    // The strip is not among a slot's widgets, so it yields no cell, and neither does an edit
    // whose slot is free.
    const Slot* s = slotOf(edit);
    if (!s || s->line < 0)
        return std::nullopt;
    for (int c : editColumns_)
        if (s->widgets[size_t(c)] == edit)
            return Cell{lines_[size_t(s->line)].key, c};
    return std::nullopt;
}

// The pointer is good for this line only while the line stays bound: after further scrolling the
// same edit may serve another key.
QLineEdit* BatchRowView::edit(int key, int column)
{
    const auto it = lineOfKey_.find(key);
    if (it == lineOfKey_.end() || std::find(editColumns_.begin(), editColumns_.end(), column) == editColumns_.end())
        return nullptr;
    scrollToLine(it->second);
    // When the line was in view already, nothing scrolled and no rebind has run, so it is called
    // here.
    rebind();
    Slot* s = slotOfLine(it->second);
    return s ? static_cast<QLineEdit*>(s->widgets[size_t(column)]) : nullptr;
}

// Also counts a line kept bound by the focus after it has scrolled out of view.
int BatchRowView::boundLines() const
{
    return int(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.line >= 0; }));
}

// ---- Binding controls to the lines in view ---------------------------------------------------

BatchRowView::Slot& BatchRowView::newSlot()
{
    Slot& s = slots_.emplace_back();
    // Created before the edits, so that these, as later siblings, are stacked above it.
    s.strip = new CellStrip(columns_, holder_);
    s.strip->resize(holder_->width(), rowHeight_);
    s.strip->hide();
    for (int c = 0; c < int(columns_.size()); ++c) {
        const BatchColumn& column = columns_[size_t(c)];
        if (column.prefix.isEmpty()) {
            s.widgets.push_back(nullptr);
            continue;
        }
        auto* edit = new QLineEdit(holder_);
        edit->setAlignment(column.align);
        // Tab and Enter are the box's own (eventFilter); the form's tab
        // order holds the box, not the edits that come and go.
        edit->setFocusPolicy(Qt::ClickFocus);
        if (prepareEdit)
            prepareEdit(edit, c);
        edit->installEventFilter(this); // after the form's: it sees the keys first
        // The edit's text as it ends up: a number rule connected before
        // may have emptied it within this very change.
        connect(edit, &QLineEdit::textChanged, this, [this, edit, c] {
            // The line is looked up at each change, because the slot moves between lines while the
            // connection stays. Text set in a free slot is not stored.
            if (const Slot* bound = slotOf(edit); bound && bound->line >= 0)
                lines_[size_t(bound->line)].texts[size_t(c)] = edit->text();
        });
        edit->resize(column.width, rowHeight_);
        edit->hide();
        s.widgets.push_back(edit);
    }
    return s;
}

void BatchRowView::bind(Slot& slot, int line)
{
    slot.line = line;
    const BatchLine& l = lines_[size_t(line)];
    const int top = rowHeight_ * line;
    slot.strip->move(0, top);
    static_cast<CellStrip*>(slot.strip)->setTexts(l.texts);
    slot.strip->show();
    for (int c : editColumns_) {
        auto* edit = static_cast<QLineEdit*>(slot.widgets[size_t(c)]);
        edit->move(columns_[size_t(c)].x, top);
        edit->setObjectName(columns_[size_t(c)].prefix + QString::number(l.key));
        edit->setText(l.texts[size_t(c)]); // kept back into the line as the edit shows it
        edit->show();
    }
}

void BatchRowView::unbind(Slot& slot)
{
    slot.line = -1;
    slot.strip->hide();
    for (int c : editColumns_) {
        slot.widgets[size_t(c)]->hide();
        // A hidden edit gives up its name, so a search by prefix and key cannot find it with the
        // key of a line it no longer shows.
        slot.widgets[size_t(c)]->setObjectName(QString());
    }
}

// Brings the slots in step with the scroll position. Slots already on a visible line are left
// alone, so their edits keep cursor and selection; only the missing lines are bound.
void BatchRowView::rebind()
{
    const int n = count();
    if (n == 0) {
        for (Slot& s : slots_)
            if (s.line >= 0)
                unbind(s);
        return;
    }
    const int top = verticalScrollBar()->value();
    const int height = std::max(viewport()->height(), rowHeight_);
    const int first = std::clamp(top / rowHeight_, 0, n - 1);
    // Lines partly in view count too. With rows 20 high, a scroll value of 50 and a height of 100,
    // first is 50 / 20 = 2 and last is 149 / 20 = 7.
    const int last = std::clamp((top + height - 1) / rowHeight_, first, n - 1);
    const Slot* pinned = pinnedSlot();
    std::vector<char> covered(size_t(last - first + 1), 0);
    std::vector<Slot*> spare;
    for (Slot& s : slots_) {
        // A slot outside the view can be reused unless it is the pinned one, whose edit would
        // otherwise change its line under the operator's typing.
        if (s.line >= first && s.line <= last)
            covered[size_t(s.line - first)] = 1;
        else if (&s != pinned || s.line < 0)
            spare.push_back(&s);
    }
    size_t next = 0;
    for (int l = first; l <= last; ++l)
        if (!covered[size_t(l - first)])
            bind(next < spare.size() ? *spare[next++] : newSlot(), l);
    for (; next < spare.size(); ++next)
        if (spare[next]->line >= 0)
            unbind(*spare[next]);
}

BatchRowView::Slot* BatchRowView::slotOf(const QObject* widget)
{
    return const_cast<Slot*>(std::as_const(*this).slotOf(widget));
}

const BatchRowView::Slot* BatchRowView::slotOf(const QObject* widget) const
{
    // Text columns are stored as nullptr, so a null argument would match the first slot that has
    // one.
    if (!widget)
        return nullptr;
    for (const Slot& s : slots_)
        if (std::find(s.widgets.begin(), s.widgets.end(), widget) != s.widgets.end())
            return &s;
    return nullptr;
}

BatchRowView::Slot* BatchRowView::slotOfLine(int line)
{
    for (Slot& s : slots_)
        if (s.line == line)
            return &s;
    return nullptr;
}

BatchRowView::Slot* BatchRowView::pinnedSlot()
{
    // The window remembers its focus widget while another window is active, so the line stays
    // pinned then too.
    QWidget* focused = window()->focusWidget();
    return focused && holder_->isAncestorOf(focused) ? slotOf(focused) : nullptr;
}

void BatchRowView::scrollToLine(int line)
{
    QScrollBar* bar = verticalScrollBar();
    const int top = rowHeight_ * line;
    const int height = std::max(viewport()->height(), rowHeight_);
    if (top < bar->value())
        bar->setValue(top);
    else if (top + rowHeight_ > bar->value() + height)
        bar->setValue(top + rowHeight_ - height);
}

void BatchRowView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    rebind();
}

void BatchRowView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    rebind();
}

// ---- Moving through the edits -----------------------------------------------------------------

void BatchRowView::focusCell(int line, int editIndex, Qt::FocusReason reason)
{
    scrollToLine(line);
    rebind();
    Slot* s = slotOfLine(line);
    if (!s) { // the box is too low to show a line: bind it where it is
        // The pinned slot is passed over, as its edit still has the focus and the text being left.
        const Slot* pinned = pinnedSlot();
        for (Slot& candidate : slots_)
            if (&candidate != pinned) {
                s = &candidate;
                break;
            }
        bind(s ? *s : newSlot(), line);
        s = slotOfLine(line);
    }
    s->widgets[size_t(editColumns_[size_t(editIndex)])]->setFocus(reason);
}

bool BatchRowView::moveFrom(const QObject* edit, bool forward)
{
    const Slot* s = slotOf(edit);
    if (!s || s->line < 0)
        return false;
    const int column = int(std::find(s->widgets.begin(), s->widgets.end(), edit) - s->widgets.begin());
    const int perLine = int(editColumns_.size());
    const int at = int(std::find(editColumns_.begin(), editColumns_.end(), column) - editColumns_.begin());
    const int position = s->line * perLine + at + (forward ? 1 : -1);
    if (position < 0 || position >= count() * perLine)
        leave(forward);
    else
        focusCell(position / perLine, position % perLine,
                  forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Walks the focus chain to the nearest control of the same form that Tab could reach, skipping the
// box's own children. If the walk comes round to the box, the focus stays where it is.
void BatchRowView::leave(bool forward)
{
    QWidget* form = window();
    for (QWidget* w = forward ? nextInFocusChain() : previousInFocusChain(); w && w != this;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isAncestorOf(w) || !form->isAncestorOf(w) || w->focusProxy())
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(form))
            continue;
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
}

void BatchRowView::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    const bool back = event->reason() == Qt::BacktabFocusReason;
    // An empty box passes Tab on in the direction it came from, and keeps a focus given for
    // another reason.
    if (count() == 0) {
        if (back || event->reason() == Qt::TabFocusReason)
            leave(!back);
        return;
    }
    if (editColumns_.empty())
        return;
    if (back)
        focusCell(count() - 1, int(editColumns_.size()) - 1, Qt::BacktabFocusReason);
    else
        focusCell(0, 0, Qt::TabFocusReason);
}

bool BatchRowView::eventFilter(QObject* watched, QEvent* event)
{
    // The base class watches the holder through this same filter to update its scroll bars, so
    // whatever is not handled here goes on to it.
    if (event->type() == QEvent::KeyPress && watched != holder_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier, which is dropped so that it counts
        // as plain Enter.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool next = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                          && mods == Qt::NoModifier;
        const bool previous = key->key() == Qt::Key_Backtab
                              || (key->key() == Qt::Key_Tab && mods == Qt::ShiftModifier);
        // A handled key is swallowed, so Enter does not also reach the edit or the form's default
        // button.
        if ((next || previous) && moveFrom(watched, next))
            return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vesk::forms
