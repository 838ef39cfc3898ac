#pragma once
// Whether a window shows its texts whole, measured from the fonts it shows
// them in. textFitFaults(window) walks the window's visible controls and
// returns one line per fault, each naming the form and the control:
//
//   fmPlan: label god1Label '1 полугодие' needs 87 px, has 85
//   fmPlans: window restored 1600×700 is larger than the screen's 1366×768
//   fmCorrection: txt (6,204 520×44) lies outside its parent fmCorrection (519×254)
//   fmCorrection: Correction overlaps BOk
//
// What is measured:
// - a window's frame against its screen's available geometry, and a
//   maximised window's own size too (it comes back when restored, and stays
//   where no window manager maximises it);
// - captions of labels, buttons, check and radio boxes and group boxes, the
//   value of line edits, date and number edits and the current text of
//   lists (combo boxes), against the room the control's style gives it
//   (the width, and for a label where its line's ink falls);
// - every shown column title of a grid (a data grid's own title cell, the
//   shared upper cell over its columns, a plain header's section), the text
//   cells of a batch form's rows (every line's, not only those in view),
//   and a read-only text view or scroll area that needs a sideways scroll
//   bar to show its text (a read-only text view also must not need a
//   vertical one). Grid cells may elide a long value and are not measured,
//   and a grid whose columns are wider than it scrolls sideways, as grids do;
// - every visible control lying inside its parent;
// - no two visible sibling controls overlapping. A label counts with the
//   rectangle its text is painted in, a check box with its box and text;
//   a container (group box, frame, panel) that holds a sibling whole does
//   not overlap it (controls drawn on a panel as its siblings).
// Every page of a tab control is walked, each brought up in turn. Qt's own
// parts of a control (a combo box's edit, a grid's scroll bars, objects
// named "qt_...") are the control's, not controls of the form.

#include "forms/BatchRows.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "grid/GridHeader.h"
#include "grid/GridTitle.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vesk::testing {

namespace textfits {

inline QString nameOf(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (const QWidget* p = w->parentWidget(); p && !p->isWindow())
        name += u" in "_qs + nameOf(p);
    return name;
}

inline QString formName(const QWidget* window)
{
    return window->objectName().isEmpty() ? window->windowTitle() : window->objectName();
}

inline bool qtInternal(const QWidget* w) { return w->objectName().startsWith(u"qt_"); }

// A control of its own: measured as a whole, never walked into (its
// children are Qt's parts of it).
inline bool isLeaf(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w)
           || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w)
           || qobject_cast<const vesk::DataGrid*>(w) || w->inherits("QTabBar") || w->inherits("QMenuBar")
           || w->inherits("QScrollBar") || w->inherits("QProgressBar") || w->inherits("QAbstractSlider")
           || w->inherits("QChartView") || w->inherits("QSizeGrip");
}

// Widgets that hold other controls (group boxes, frames, panels, pages):
// they are walked into, and a sibling they hold whole lies on them, not
// under them.
inline bool isContainer(const QWidget* w) { return !isLeaf(w); }

inline QString stripMnemonic(QString text)
{
    text.replace(u"&&"_qs, u"\x01"_qs);
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// A label's text as it shows: blanks on the side it is aligned away from
// take no room that could be cut.
inline QString shownText(const QString& text, Qt::Alignment alignment)
{
    QString shown = text;
    if (alignment & Qt::AlignRight) {
        while (shown.startsWith(u' '))
            shown.remove(0, 1);
    } else {
        while (shown.endsWith(u' '))
            shown.chop(1);
    }
    return shown;
}

inline int textWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF fm(font);
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, int(std::ceil(fm.horizontalAdvance(line))));
    return widest;
}

// The height of the text's ink: what must not be clipped at the top or bottom.
inline int inkHeight(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    const QStringList lines = text.split(u'\n');
    if (lines.size() == 1)
        return fm.tightBoundingRect(text).height();
    return fm.height() + int(lines.size() - 1) * fm.lineSpacing();
}

class Walker {
public:
    Walker(QWidget* window) : window_(window), form_(formName(window)) {}

    QStringList faults;

    void run()
    {
        checkWindow();
        walk(window_);
    }

private:
    QWidget* window_;
    QString form_;

    void fault(const QString& text) { faults << form_ + u": "_qs + text; }

    void tooNarrow(const QWidget* w, const QString& what, const QString& text, int need, int has)
    {
        if (need > has)
            fault(u"%1 %2 '%3' needs %4 px, has %5"_qs.arg(what, nameOf(w), text).arg(need).arg(has));
    }
    void tooLow(const QWidget* w, const QString& what, const QString& text, int need, int has)
    {
        if (need > has)
            fault(u"%1 %2 '%3' needs %4 px high, has %5"_qs.arg(what, nameOf(w), text).arg(need).arg(has));
    }

    void checkWindow()
    {
        const QScreen* screen = window_->screen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        const QRect frame = window_->frameGeometry();
        // At a fractional scale a window the size of the screen may come
        // out one logical pixel larger by rounding.
        const int slack = window_->devicePixelRatioF() == std::floor(window_->devicePixelRatioF()) ? 0 : 1;
        if (frame.width() > area.width() + slack || frame.height() > area.height() + slack)
            fault(u"window %1×%2 is larger than the screen's %3×%4"_qs.arg(frame.width())
                      .arg(frame.height())
                      .arg(area.width())
                      .arg(area.height()));
        else if (!area.adjusted(-slack, -slack, slack, slack).contains(frame))
            fault(u"window at (%1,%2 %3×%4) lies outside the screen's %5×%6"_qs.arg(frame.x())
                      .arg(frame.y())
                      .arg(frame.width())
                      .arg(frame.height())
                      .arg(area.width())
                      .arg(area.height()));
        // A maximised window comes back to its own size when restored, and
        // keeps it where no window manager maximises it.
        if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            const QRect normal = window_->normalGeometry();
            if (normal.isValid() && (normal.width() > area.width() + slack || normal.height() > area.height() + slack))
                fault(u"window restored %1×%2 is larger than the screen's %3×%4"_qs.arg(normal.width())
                          .arg(normal.height())
                          .arg(area.width())
                          .arg(area.height()));
        }
    }

    // The part of the control, in its parent's coordinates, that paints
    // something of its own over what lies beneath.
    static QRect paintedRect(const QWidget* w)
    {
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || label->frameShape() != QFrame::NoFrame
                || label->autoFillBackground())
                return label->geometry();
            const QString text =
                shownText(label->buddy() ? stripMnemonic(label->text()) : label->text(), label->alignment());
            const QSize size(textWidth(label->font(), text), QFontMetrics(label->font()).height()
                                                                  * int(text.count(u'\n') + 1));
            const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                                 -label->margin());
            const QRect painted = QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, inside);
            return painted.intersected(label->rect()).translated(label->pos());
        }
        if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            const int width = std::min(w->width(), w->sizeHint().width());
            return QRect(w->pos(), QSize(width, w->height()));
        }
        return w->geometry();
    }

    // A page of a tab or stack, or the widget of a scroll area: a control
    // of its own is measured, a container walked.
    void visit(QWidget* page)
    {
        if (isLeaf(page))
            checkText(page);
        else
            walk(page);
    }

    void walk(QWidget* parent)
    {
        QList<QWidget*> controls;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || qtInternal(w) || !w->isVisibleTo(window_))
                continue;
            controls << w;
        }
        for (QWidget* w : controls) {
            if (!parent->rect().contains(paintedRect(w)))
                fault(u"%1 (%2,%3 %4×%5) lies outside its parent %6 (%7×%8)"_qs.arg(nameOf(w))
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height())
                          .arg(parent == window_ ? form_ : nameOf(parent))
                          .arg(parent->width())
                          .arg(parent->height()));
            checkText(w);
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                // Every page the operator can bring up, each as it is shown
                // (without the form's page-change handler), then the page
                // that was current.
                const int current = tabs->currentIndex();
                const QSignalBlocker quiet(tabs);
                for (int i = 0; i < tabs->count(); ++i) {
                    if (!tabs->isTabVisible(i))
                        continue;
                    tabs->setCurrentIndex(i);
                    visit(tabs->widget(i));
                }
                tabs->setCurrentIndex(current);
            } else if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
                if (QWidget* page = stack->currentWidget())
                    visit(page);
            } else if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                if (auto* batch = qobject_cast<vesk::forms::BatchRowView*>(w))
                    checkBatchRows(batch);
                checkSideways(scroll, u"scroll area"_qs, scroll);
                if (QWidget* inner = scroll->widget())
                    visit(inner);
            } else if (isContainer(w)) {
                walk(w);
            }
        }
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                checkOverlap(controls[i], controls[j]);
    }

    void checkOverlap(const QWidget* a, const QWidget* b)
    {
        const QRect ra = paintedRect(a), rb = paintedRect(b);
        if (!ra.intersects(rb))
            return;
        if ((isContainer(a) && a->geometry().contains(b->geometry()))
            || (isContainer(b) && b->geometry().contains(a->geometry())))
            return;
        fault(u"%1 overlaps %2"_qs.arg(nameOf(a), nameOf(b)));
    }

    void checkText(QWidget* w)
    {
        if (auto* grid = qobject_cast<vesk::DataGrid*>(w))
            return checkGrid(grid);
        if (auto* label = qobject_cast<QLabel*>(w))
            return checkLabel(label);
        if (auto* box = qobject_cast<QGroupBox*>(w))
            return checkGroupBox(box);
        if (auto* button = qobject_cast<QPushButton*>(w))
            return checkButton(button, QStyle::SE_PushButtonContents);
        if (auto* check = qobject_cast<QCheckBox*>(w))
            return checkButton(check, QStyle::SE_CheckBoxContents);
        if (auto* radio = qobject_cast<QRadioButton*>(w))
            return checkButton(radio, QStyle::SE_RadioButtonContents);
        if (auto* tool = qobject_cast<QToolButton*>(w))
            return checkToolButton(tool);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return checkLineEdit(edit, u"edit"_qs, edit->displayText());
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            return checkSpinBox(spin);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return checkCombo(combo);
        if (auto* table = qobject_cast<QTableView*>(w))
            return checkTable(table);
        if (auto* text = qobject_cast<QTextEdit*>(w))
            return checkTextView(text, text->isReadOnly(), text->toPlainText());
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            return checkTextView(plain, plain->isReadOnly(), plain->toPlainText());
    }

    void checkLabel(const QLabel* label)
    {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        const int m = label->margin();
        const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setDocumentMargin(0);
            doc.setHtml(label->text());
            if (label->wordWrap())
                doc.setTextWidth(room.width());
            tooNarrow(label, u"label"_qs, doc.toPlainText().left(40), int(std::ceil(doc.idealWidth())), room.width());
            tooLow(label, u"label"_qs, doc.toPlainText().left(40), int(std::ceil(doc.size().height())),
                   room.height());
            return;
        }
        const QString text =
            shownText(label->buddy() ? stripMnemonic(label->text()) : label->text(), label->alignment());
        if (label->wordWrap()) {
            tooLow(label, u"label"_qs, text, label->heightForWidth(label->width()), label->height());
            return;
        }
        tooNarrow(label, u"label"_qs, text, textWidth(label->font(), text), room.width());
        if (text.contains(u'\n')) {
            tooLow(label, u"label"_qs, text, inkHeight(label->font(), text), room.height());
            return;
        }
        // The line sits in the room by the label's alignment; its ink must
        // lie inside the label, which clips what does not.
        const QFontMetrics fm(label->font());
        const QRect line = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                               QSize(room.width(), fm.height()), room);
        const QRect ink = fm.tightBoundingRect(text).translated(0, line.top() + fm.ascent());
        if (ink.top() < 0 || ink.bottom() >= label->height())
            fault(u"label %1 '%2' needs %3 px high, its text is cut at the %4"_qs.arg(nameOf(label), text)
                      .arg(ink.height())
                      .arg(ink.top() < 0 ? u"top"_qs : u"bottom"_qs));
    }

    void checkGroupBox(const QGroupBox* box)
    {
        if (box->title().isEmpty())
            return;
        const QString title = stripMnemonic(box->title());
        int need = textWidth(box->font(), title);
        if (box->isCheckable())
            need += box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                    + box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        // The title starts past the frame's corner and ends before the other.
        const int corner = 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) + 6;
        tooNarrow(box, u"group box"_qs, title, need, box->width() - 2 * corner);
    }

    void checkButton(const QAbstractButton* button, QStyle::SubElement contents)
    {
        if (button->text().isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        const QRect room = button->style()->subElementRect(contents, &opt, button);
        const QString text = stripMnemonic(button->text());
        int need = textWidth(button->font(), text);
        if (!button->icon().isNull())
            need += button->iconSize().width() + 4;
        const QString what = qobject_cast<const QPushButton*>(button) ? u"button"_qs : u"check box"_qs;
        tooNarrow(button, what, text, need, room.width());
        tooLow(button, what, text, inkHeight(button->font(), text), room.height());
    }

    void checkToolButton(const QToolButton* tool)
    {
        const bool textShown = tool->toolButtonStyle() != Qt::ToolButtonIconOnly
                               && (tool->toolButtonStyle() != Qt::ToolButtonFollowStyle || tool->icon().isNull());
        if (tool->text().isEmpty() || !textShown)
            return;
        const QString text = stripMnemonic(tool->text());
        int need = textWidth(tool->font(), text);
        if (!tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            need += tool->iconSize().width() + 4;
        const int frame = tool->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
        tooNarrow(tool, u"tool button"_qs, text, need, tool->width() - 2 * frame - 2);
    }

    void checkLineEdit(const QLineEdit* edit, const QString& what, const QString& text, const QWidget* named = nullptr)
    {
        if (text.isEmpty())
            return;
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        const QMargins margins = edit->textMargins();
        // The edit's own margin of 2 px on each side, and the cursor after the text.
        const int room = edit->width() - 2 * frame - margins.left() - margins.right() - 4;
        tooNarrow(named ? named : edit, what, text, textWidth(edit->font(), text) + 1, room);
        tooLow(named ? named : edit, what, text, inkHeight(edit->font(), text), edit->height() - 2 * frame);
    }

    void checkSpinBox(const QAbstractSpinBox* spin)
    {
        if (const auto* inner = spin->findChild<QLineEdit*>())
            checkLineEdit(inner, u"edit"_qs, spin->text(), spin);
    }

    void checkCombo(const QComboBox* combo)
    {
        const QString text = combo->currentText();
        if (text.isEmpty())
            return;
        if (combo->isEditable() && combo->lineEdit()) {
            checkLineEdit(combo->lineEdit(), u"list"_qs, text, combo);
            return;
        }
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = false;
        opt.frame = combo->hasFrame();
        opt.currentText = text;
        opt.subControls = QStyle::SC_All;
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        // The label is drawn one pixel in from each side of the field.
        int room = field.width() - 2;
        if (!combo->itemIcon(combo->currentIndex()).isNull())
            room -= combo->iconSize().width() + 4;
        tooNarrow(combo, u"list"_qs, text, textWidth(combo->font(), text), room);
        tooLow(combo, u"list"_qs, text, inkHeight(combo->font(), text), field.height());
    }

    void checkSideways(const QAbstractScrollArea* area, const QString& what, const QWidget* named)
    {
        const QScrollBar* bar = area->horizontalScrollBar();
        if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn && bar && bar->isVisibleTo(window_)
            && bar->maximum() > 0)
            fault(u"%1 %2 needs a sideways scroll bar: %3 px more than its %4"_qs.arg(what, nameOf(named))
                      .arg(bar->maximum())
                      .arg(area->viewport()->width()));
    }

    void checkGrid(const vesk::DataGrid* grid)
    {
        QTableView* view = grid->view();
        QHeaderView* header = view->horizontalHeader();
        const auto* titles = qobject_cast<const vesk::GridHeader*>(header);
        QStringList shownTitles;
        QList<int> shown;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int c = header->logicalIndex(visual);
            if (c < 0 || c >= grid->columnCount() || header->isSectionHidden(c) || !grid->isColumnVisible(c))
                continue;
            shown << c;
            shownTitles << grid->column(c).title;
            const vesk::TitleParts parts = vesk::splitTitle(grid->column(c).title);
            if (!parts.lower.isEmpty())
                tooNarrow(grid, u"grid"_qs, u"column "_qs + parts.lower, grid->fitWidth(c), header->sectionSize(c));
        }
        if (titles) {
            const QFontMetricsF fm(titles->titleFont());
            for (const vesk::TitleSpan& span : vesk::upperSpans(shownTitles)) {
                int has = 0;
                for (int i = span.first; i <= span.last; ++i)
                    has += header->sectionSize(shown[i]);
                tooNarrow(grid, u"grid"_qs, u"column "_qs + span.upper,
                          int(std::ceil(fm.horizontalAdvance(span.upper))) + 2 * 3, has);
            }
        }
    }

    void checkTable(const QTableView* table)
    {
        QHeaderView* header = table->horizontalHeader();
        if (header && header->isVisibleTo(window_) && table->model()) {
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c))
                    continue;
                const QString text = table->model()->headerData(c, Qt::Horizontal).toString();
                if (text.isEmpty())
                    continue;
                tooNarrow(table, u"grid"_qs, u"column "_qs + text, textWidth(header->font(), text) + 2 * margin,
                          header->sectionSize(c));
            }
        }
    }

    // The text cells of a batch form's rows, every line's (not only those in
    // view): each painted in its column, half an "x" off the side it is
    // aligned to, inside the cell's 1 px frame. One fault per column, with
    // its widest text.
    void checkBatchRows(const vesk::forms::BatchRowView* batch)
    {
        const QFont font = batch->widget() ? batch->widget()->font() : batch->font();
        const int indent = QFontMetrics(font).horizontalAdvance(u'x') / 2;
        std::vector<std::pair<int, QString>> widest; // per column: need, text
        for (int key : batch->keys()) {
            const vesk::forms::BatchLine* line = batch->line(key);
            for (int c = 0; line && c < int(line->texts.size()); ++c) {
                if (!batch->column(c).prefix.isEmpty())
                    continue;
                const QString text = batch->text(key, c);
                const int need = textWidth(font, text);
                if (widest.size() <= size_t(c))
                    widest.resize(size_t(c) + 1, {0, QString()});
                if (need > widest[size_t(c)].first)
                    widest[size_t(c)] = {need, text};
            }
        }
        for (size_t c = 0; c < widest.size(); ++c) {
            if (widest[c].second.isEmpty())
                continue;
            const vesk::forms::BatchColumn& column = batch->column(int(c));
            const bool sided = column.align & (Qt::AlignLeft | Qt::AlignRight);
            tooNarrow(batch, u"row cell"_qs, widest[c].second, widest[c].first,
                      column.width - 2 - (sided ? indent : 0));
        }
    }

    void checkTextView(const QAbstractScrollArea* view, bool readOnly, const QString& text)
    {
        if (!readOnly || text.isEmpty())
            return;
        checkSideways(view, u"text"_qs, view);
        const QScrollBar* bar = view->verticalScrollBar();
        if (bar && bar->isVisibleTo(window_) && bar->maximum() > 0)
            fault(u"text %1 needs a scroll bar to show its last lines: %2 px more than its %3"_qs.arg(nameOf(view))
                      .arg(bar->maximum())
                      .arg(view->viewport()->height()));
    }
};

} // namespace textfits

// Every fault of the window as it is shown now: texts wider or higher than
// their room, controls outside their parent, overlapping controls, and a
// window larger than its screen.
inline QStringList textFitFaults(QWidget* window)
{
    textfits::Walker walker(window);
    walker.run();
    return walker.faults;
}

} // namespace vesk::testing
