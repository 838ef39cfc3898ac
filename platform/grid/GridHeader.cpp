/*
 * Draws the grid's title row with an optional filter row under it, and a narrow row indicator.
 * Every height derives from the title font and from whether some column has a two-level title, so
 * changes to these must go through relayout. Each section paints its own lower title, sort marker
 * and filter text; after all sections are done, paintEvent lays the shared upper cells over them.
 * Mouse presses are sorted by the same heights: the filter row only emits a signal, the titles go
 * on to QHeaderView.
 */
#include "grid/GridHeader.h"

#include "grid/GridModel.h"
#include "grid/GridTitle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

#include <cmath>

namespace vesk {

namespace {
// Used for text, marker and band height alike; titleFitWidth and the painting must agree on it, or
// a fitted column would still be elided.
constexpr int kMargin = 3;
// Odd, so that the triangle's tip, (9 - 1) / 2 = 4 pixels in, falls on a whole pixel.
constexpr int kMarkerWidth = 9;

// Breaks a title into the lines a cell has room for; the last line that
// still does not fit ends in an ellipsis (or is clipped).
QStringList fitTitle(const QString& text, const QFontMetrics& fm, int width, int lines, bool ellipsis)
{
    if (lines <= 1 || fm.horizontalAdvance(text) <= width || !text.contains(u' ')) {
        return {ellipsis ? fm.elidedText(text, Qt::ElideRight, width) : text};
    }
    QStringList out;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QString line;
    int i = 0;
    for (; i < words.size(); ++i) {
        const QString candidate = line.isEmpty() ? words[i] : line + u' ' + words[i];
        // The first word of a line is taken even when it is too wide by itself, so no line is left
        // empty.
        if (line.isEmpty() || fm.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        out << line;
        line = words[i];
        // The last permitted line has been started: the loop stops here and the remaining words
        // are joined to that line without measuring. With two lines and room for "A B", the title
        // "A B C D" becomes "A B" and "C D".
        if (out.size() == lines - 1)
            break;
    }
    // `i` stands on the word already in `line`, hence the step before the first test. When the
    // loop above ran to its end, nothing is left to add.
    for (++i; i < words.size(); ++i)
        line += u' ' + words[i];
    out << (ellipsis ? fm.elidedText(line, Qt::ElideRight, width) : line);
    return out;
}
} // namespace

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // A bold copy of the widget's font; the filter row and the key numbers keep using the widget's
    // own.
    titleFont_ = font();
    titleFont_.setBold(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setTextElideMode(Qt::ElideRight);
}

void GridHeader::setTitleFont(const QFont& f)
{
    // The font decides the band height, so a repaint alone would not do, as it does for the
    // colour.
    titleFont_ = f;
    relayout();
}

void GridHeader::setTitleColor(const QColor& color)
{
    titleColor_ = color;
    viewport()->update();
}

void GridHeader::setFilterRowShown(bool on)
{
    filterRow_ = on;
    relayout();
}

void GridHeader::setSortKeys(const QList<SortKey>& keys)
{
    sortKeys_ = keys;
    viewport()->update();
}

void GridHeader::setFilterTexts(const QStringList& texts)
{
    filterTexts_ = texts;
    viewport()->update();
}

bool GridHeader::anyTwoLevel() const
{
    // A single two-level title doubles the title height for the whole header. Hidden columns count
    // too, so hiding one does not change the height.
    if (!model_)
        return false;
    for (const GridColumn& c : model_->columns())
        if (splitTitle(c.title).twoLevel())
            return true;
    return false;
}

// One line of text with a margin above and below: a font 14 pixels high gives a band of 20.
int GridHeader::bandHeight() const { return QFontMetrics(titleFont_).height() + 2 * kMargin; }

int GridHeader::titleHeight() const { return bandHeight() * (anyTwoLevel() ? 2 : 1); }

QRect GridHeader::filterCellRect(int logicalIndex) const
{
    // In viewport coordinates, so the rectangle moves with horizontal scrolling and goes stale
    // after it. It is empty while the filter row is off.
    if (!filterRow_)
        return {};
    return QRect(sectionViewportPosition(logicalIndex), titleHeight(), sectionSize(logicalIndex),
                 height() - titleHeight());
}

int GridHeader::titleFitWidth(int logicalIndex) const
{
    // 0 stands for no answer: no model, or an index outside its columns.
    if (!model_ || logicalIndex < 0 || logicalIndex >= int(model_->columns().size()))
        return 0;
    const TitleParts parts = splitTitle(model_->column(logicalIndex).title);
    const QFontMetrics fm(titleFont_);
    // Whole pixels at or above the text's real width: the ellipsis compares
    // the real width, which the rounded advance may fall short of.
    const QFontMetricsF real(titleFont_);
    // Rounds up, so a text 40.2 pixels wide asks for 41.
    const auto widthOf = [&real](const QString& text) { return int(std::ceil(real.horizontalAdvance(text))); };
    // The same cell height and text rectangle as paintTitleCell.
    const int cellHeight = parts.twoLevel() ? bandHeight() : titleHeight();
    // The 2 is the pixel paintTitleCell takes off at top and bottom. With a font 14 pixels high, a
    // band of 20 holds 18 / 14 = 1 line, and a one-level title across two bands holds 38 / 14 = 2.
    const int lines = std::max(1, (cellHeight - 2) / fm.height());
    const QStringList words = parts.lower.split(u' ', Qt::SkipEmptyParts);
    int text = widthOf(parts.lower);
    if (lines >= 2 && words.size() > 1) {
        // fitTitle fills the first line greedily: the best break puts the
        // first k words on the first line and the rest on the second.
        for (qsizetype k = 1; k < words.size(); ++k) {
            // Keeps the smallest of the wider halves. For words 30, 50 and 40 wide, leaving out
            // the blanks, k = 1 needs 90 and k = 2 needs 80, so 80 wins over the 120 of a single
            // line.
            const int first = widthOf(words.mid(0, k).join(u' '));
            const int rest = widthOf(words.mid(k).join(u' '));
            text = std::min(text, std::max(first, rest));
        }
    }
    return text + 2 * kMargin;
}

void GridHeader::relayout()
{
    // The filter row is measured in the widget's font, in which its text is drawn, not in the
    // title font.
    const int filter = filterRow_ ? fontMetrics().height() + 2 * kMargin : 0;
    setFixedHeight(titleHeight() + filter);
    viewport()->update();
}

int GridHeader::keyOf(int logicalIndex) const
{
    // The column index is not checked here, so callers must pass a real column. Should a field
    // occur twice among the keys, the first one counts.
    if (!model_ || sortKeys_.isEmpty())
        return -1;
    const QString& field = model_->column(logicalIndex).field;
    for (int k = 0; k < sortKeys_.size(); ++k)
        if (sortKeys_[k].field.compare(field, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

void GridHeader::paintTitleCell(QPainter* painter, const QRect& rect, int logicalIndex, const QString& text,
                                bool ellipsis, bool withMarker) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    // The shared upper cells come with -1, as they belong to no single column.
    if (logicalIndex >= 0)
        initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    // The style is left to draw only the empty section; its text and sort arrow would otherwise
    // appear beneath the ones drawn here.
    opt.text.clear();
    opt.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    QRect textRect = rect.adjusted(kMargin, 1, -kMargin, -1);
    const int key = withMarker ? keyOf(logicalIndex) : -1;
    // Makes room before the title is fitted, so the text wraps or is elided short of the marker.
    // In a cell whose right edge is 99 the text ends at 87 and the triangle starts at 88. Several
    // keys take 7 more pixels for the number.
    if (key >= 0)
        textRect.setRight(textRect.right() - kMarkerWidth - (sortKeys_.size() > 1 ? 7 : 0));

    painter->save();
    painter->setFont(titleFont_);
    painter->setPen(titleColor_);
    const QFontMetrics fm(titleFont_);
    const int lines = std::max(1, textRect.height() / fm.height());
    const QStringList fitted = fitTitle(text, fm, textRect.width(), lines, ellipsis);
    // Titles without an ellipsis may be wider than their cell and are cut here. Intersecting keeps
    // the clip the painter already has, such as the event region set in paintEvent.
    painter->setClipRect(textRect, Qt::IntersectClip);
    painter->drawText(textRect, Qt::AlignCenter, fitted.join(u'\n'));
    painter->restore();

    if (key >= 0) {
        // The marker: a triangle pointing up for ascending, down for
        // descending, with the key's number when there are several keys.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const int x = rect.right() - kMargin - kMarkerWidth + 1;
        const int cy = rect.center().y();
        QPainterPath path;
        if (sortKeys_[key].order == Qt::AscendingOrder) {
            path.moveTo(x, cy + 3);
            path.lineTo(x + kMarkerWidth - 1, cy + 3);
            path.lineTo(x + (kMarkerWidth - 1) / 2.0, cy - 3);
        } else {
            path.moveTo(x, cy - 3);
            path.lineTo(x + kMarkerWidth - 1, cy - 3);
            path.lineTo(x + (kMarkerWidth - 1) / 2.0, cy + 3);
        }
        path.closeSubpath();
        painter->fillPath(path, palette().color(QPalette::ButtonText));
        if (sortKeys_.size() > 1) {
            QFont small = font();
            // A floor of 5 points keeps the number readable. It also covers a font sized in
            // pixels, for which Qt reports -1 points.
            small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.75));
            painter->setFont(small);
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->drawText(QRect(x - 8, rect.top(), 8, rect.height()), Qt::AlignCenter,
                              QString::number(key + 1));
        }
        painter->restore();
    }
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!model_ || logicalIndex < 0 || logicalIndex >= int(model_->columns().size()))
        return;
    const GridColumn& column = model_->column(logicalIndex);
    const TitleParts parts = splitTitle(column.title);
    const int band = bandHeight();
    const int titles = titleHeight();
    QRect cell(rect.left(), rect.top(), rect.width(), titles);
    // A two-level title leaves the upper band to paintEvent; a one-level title fills the full
    // title height, even beside two-level ones.
    if (parts.twoLevel())
        cell.setTop(rect.top() + band);
    paintTitleCell(painter, cell, logicalIndex, parts.lower, column.ellipsis, true);

    if (filterRow_) {
        const QRect filter(rect.left(), rect.top() + titles, rect.width(), rect.height() - titles);
        painter->save();
        painter->fillRect(filter, palette().color(QPalette::Base));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(filter.topLeft(), filter.topRight());
        painter->drawLine(filter.topRight(), filter.bottomRight());
        // The list may be shorter than the columns; those past its end show an empty filter cell.
        const QString text = logicalIndex < filterTexts_.size() ? filterTexts_[logicalIndex] : QString();
        if (!text.isEmpty()) {
            painter->setPen(palette().color(QPalette::Text));
            const QRect textRect = filter.adjusted(kMargin, 0, -kMargin, 0);
            painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                              fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        }
        painter->restore();
    }
}

void GridHeader::paintEvent(QPaintEvent* event)
{
    // Must come first: the sections paint themselves here, and the upper cells are drawn over the
    // result.
    QHeaderView::paintEvent(event);
    if (!model_)
        return;
    // The shared upper cells, over the sections as they now stand (the
    // operator may have moved columns apart or together).
    QStringList titles;
    // Filled in step with `titles`: a span's first and last are positions in these lists, not
    // column numbers. Hidden columns are left out, which puts the columns on either side of them
    // next to each other.
    QList<int> logicals;
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (logical < 0 || isSectionHidden(logical) || sectionSize(logical) <= 0)
            continue;
        titles << model_->column(logical).title;
        logicals << logical;
    }
    const std::vector<TitleSpan> spans = upperSpans(titles);
    if (spans.empty())
        return;
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    for (const TitleSpan& span : spans) {
        // The whole span is measured, even where it is scrolled partly out of view and `left` is
        // negative, so its title stays centred on the full cell.
        const int left = sectionViewportPosition(logicals[span.first]);
        const int right = sectionViewportPosition(logicals[span.last]) + sectionSize(logicals[span.last]);
        paintTitleCell(&painter, QRect(left, 0, right - left, bandHeight()), -1, span.upper, true, false);
    }
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int logical = logicalIndexAt(pos.x());
    // Not handed to the base class, so a press in the filter row starts no sorting, resizing or
    // moving of the column.
    if (filterRow_ && pos.y() >= titleHeight() && logical >= 0) {
        Q_EMIT filterCellClicked(logical);
        return;
    }
    // Set before the base handler runs, because that emits signals whose receivers may ask
    // lastPressOnUpperCell about this very press.
    pressOnUpper_ = logical >= 0 && model_ && pos.y() < bandHeight()
                    && splitTitle(model_->column(logical).title).twoLevel();
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Swallowed like the single press, so the base class does not act on it as a double click on
    // the title or on a resize edge.
    if (filterRow_ && event->position().y() >= titleHeight())
        return;
    QHeaderView::mouseDoubleClickEvent(event);
}

RowIndicator::RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedWidth(13);
}

void RowIndicator::setCurrentRow(int row)
{
    if (row == current_)
        return;
    // Both the old and the new row change their look, so the whole viewport is repainted rather
    // than one section.
    current_ = row;
    viewport()->update();
}

void RowIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    // With `current_` at -1 no row matches and no triangle is drawn.
    if (logicalIndex == current_) {
        painter->setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect).center();
        QPainterPath path;
        path.moveTo(c.x() - 2.5, c.y() - 4);
        path.lineTo(c.x() + 2.5, c.y());
        path.lineTo(c.x() - 2.5, c.y() + 4);
        path.closeSubpath();
        painter->fillPath(path, palette().color(QPalette::ButtonText));
    }
    painter->restore();
}

} // namespace vesk
