#pragma once
// The rows of a staging form (forms/Staging.h) on screen: one line per
// staging row, its text cells and its value edits side by side, in a
// scrolling box. The lines are data; controls exist only for the lines in
// view (and for the line whose edit has the focus), and are bound to other
// lines as the box scrolls, so a branch of five hundred objects opens as
// fast as one of twenty. A bound edit carries the name of its staging row
// (prefix + key), as the write-back of the staging rows reads it, and every
// text it takes, typed or set, is kept in its line.
//
// Tab and Enter go through the value edits as they would through a column
// of edits, across a line and then down, scrolling the next one into view;
// the box itself stands in the form's tab order, entered at its first edit
// (or its last, going back), and left to the controls before and after it.

#include <QScrollArea>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class QLineEdit;

namespace vesk::forms {

struct BatchColumn {
    int x = 0;
    int width = 0;
    QString prefix; // the value edit's name prefix; empty for a text cell
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;

    static BatchColumn text(int x, int width, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
    {
        return {x, width, QString(), align};
    }
    static BatchColumn value(int x, int width, QString prefix)
    {
        return {x, width, std::move(prefix), Qt::AlignLeft | Qt::AlignVCenter};
    }
};

// One staging row: its key, the texts of its columns (cells and edits
// alike, in the order of the columns) and a flag of the form's own.
struct BatchLine {
    int key = 0;
    std::vector<QString> texts;
    bool flag = false;
};

class BatchRowView : public QScrollArea {
    Q_OBJECT
public:
    BatchRowView(std::vector<BatchColumn> columns, int rowHeight, QWidget* parent = nullptr);
    ~BatchRowView() override;

    // Called once for each value edit the box creates, with its column,
    // before it is first bound: the form's number rule, placeholder, filters
    // and signals.
    std::function<void(QLineEdit*, int column)> prepareEdit;

    // Replaces the lines (their keys unique); the box scrolls to the top.
    void setLines(std::vector<BatchLine> lines);
    // Removes every line and destroys every control of the box.
    void clear();

    const BatchColumn& column(int column) const { return columns_[size_t(column)]; }
    // The columns that are value edits, left to right.
    const std::vector<int>& valueColumns() const { return editColumns_; }

    int count() const { return int(lines_.size()); }
    std::vector<int> keys() const; // in the order of the lines
    const BatchLine* line(int key) const;
    // A column's text: as typed when its edit is bound, else as last kept.
    QString text(int key, int column) const;

    // The line and column of a bound value edit; none for any other widget.
    struct Cell {
        int key;
        int column;
    };
    std::optional<Cell> cellOf(const QObject* edit) const;
    // The edit of a line's value column, the line scrolled into view first;
    // nullptr for an unknown key or a text column.
    QLineEdit* edit(int key, int column);
    // The number of lines that have controls now (the lines in view).
    int boundLines() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Slot {
        QWidget* strip = nullptr;      // paints the line's text cells
        std::vector<QWidget*> widgets; // one per column: its QLineEdit, nullptr for a text cell
        int line = -1;                 // the bound line, -1 when free
    };

    void rebind();
    void bind(Slot& slot, int line);
    void unbind(Slot& slot);
    Slot& newSlot();
    Slot* slotOf(const QObject* widget);
    const Slot* slotOf(const QObject* widget) const;
    Slot* slotOfLine(int line);
    // The slot whose edit has the form's focus: kept bound wherever it is.
    Slot* pinnedSlot();
    void scrollToLine(int line);
    void focusCell(int line, int editIndex, Qt::FocusReason reason);
    void leave(bool forward);
    bool moveFrom(const QObject* edit, bool forward);

    std::vector<BatchColumn> columns_;
    std::vector<int> editColumns_; // the columns that are value edits
    int rowHeight_;
    QWidget* holder_;
    std::vector<BatchLine> lines_;
    std::unordered_map<int, int> lineOfKey_;
    std::deque<Slot> slots_; // stable: slots are only added, and cleared all at once
    bool binding_ = false;
};

} // namespace vesk::forms
