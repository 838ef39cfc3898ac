/*
 * Paints a progress bar in a cell from one range used twice: progressShare clamps the value for
 * the bar's width, while progressText does not, so 150 of 100 fills the bar and reads "150%".
 */
#include "grid/ProgressBar.h"

#include <QPainter>
#include <algorithm>
#include <cfenv>
#include <cmath>

namespace vesk {

double progressShare(const ProgressBar& bar)
{
    const double range = bar.maximum - bar.minimum;
    // Written as a negation so that a NaN range fills nothing too.
    if (!(range > 0))
        return 0;
    return std::clamp((bar.value - bar.minimum) / range, 0.0, 1.0);
}

QString progressText(const ProgressBar& bar)
{
    const double range = bar.maximum - bar.minimum;
    const double percent = range > 0 ? (bar.value - bar.minimum) * 100.0 / range : 0.0;
    // nearbyint rounds in the current mode, which is to nearest, ties to even.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(percent);
    std::fesetround(saved);
    return QString::number(qint64(rounded)) + u'%';
}

void paintProgressBar(QPainter* painter, const QRect& cell, const ProgressBar& bar)
{
    // One pixel of the cell's background stays around the frame.
    const QRect frame = cell.adjusted(1, 1, -2, -2);
    if (frame.width() < 2 || frame.height() < 2)
        return;
    painter->save();
    // drawRect with a one-pixel pen reaches one pixel past the right and bottom of frame, so only
    // the left and top move in: a cell 100 wide leaves 96 to fill, 48 at half.
    const QRect inside = frame.adjusted(1, 1, 0, 0);
    const int filled = int(std::lround(progressShare(bar) * inside.width()));
    if (filled > 0)
        painter->fillRect(QRect(inside.left(), inside.top(), filled, inside.height()), bar.barColor);
    painter->setPen(bar.frameColor);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    if (bar.showText) {
        painter->setPen(bar.textColor);
        painter->drawText(frame, Qt::AlignCenter, progressText(bar));
    }
    painter->restore();
}

} // namespace vesk
