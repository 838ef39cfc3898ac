#pragma once
// The progress-bar cell painter: a frame, a bar filling the share of the
// value between minimum and maximum (never beyond the cell), and the
// percentage as text over it. No background fill: the cell's own background
// (row colour, selection) shows around and under the bar.

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace vesk {

struct ProgressBar {
    double value = 0;
    double minimum = 0;
    double maximum = 100;
    QColor barColor = QColor(0, 255, 0);
    QColor frameColor = QColor(0, 0, 0); // the overview passes the palette's 3D dark shadow
    QColor textColor = QColor(0, 0, 0);
    bool showText = true;
};

// The filled share, from 0 to 1; an empty or inverted range fills nothing.
double progressShare(const ProgressBar& bar);
// (value − minimum) × 100 / (maximum − minimum) rounded to a whole number, a
// half to the even neighbour, then "%": 150 of 100 is "150%", 2.5 is "2%".
QString progressText(const ProgressBar& bar);

void paintProgressBar(QPainter* painter, const QRect& cell, const ProgressBar& bar);

} // namespace vesk
