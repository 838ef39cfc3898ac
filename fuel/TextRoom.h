#pragma once
// Room for the texts of a fixed-layout form in the fonts it is shown in.
// A control keeps its designed size where its text fits and grows by what
// the font needs where it does not; the controls after it move by as much,
// and the form grows with them (measured from the font, never a guess).

#include "grid/DataGrid.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace fuel {

// The width a label needs for its text whole.
inline int neededWidth(const QLabel* label)
{
    QString text = label->text();
    while (text.endsWith(u' '))
        text.chop(1);
    if (label->buddy())
        text.remove(u'&');
    return QFontMetrics(label->font()).horizontalAdvance(text) + 2 * label->margin() + 1;
}

// The width a push button needs for its caption whole: the text and the
// style's margins round it.
inline int neededWidth(const QAbstractButton* button)
{
    QString text = button->text();
    text.remove(u'&');
    return QFontMetrics(button->font()).horizontalAdvance(text) + 12;
}

// Lays a row out again from the left: each control widens to the width
// paired with it when that is larger (0 keeps it), and each moves right by
// what the controls before it grew. The pixels the row grew by.
inline int fitRow(std::initializer_list<std::pair<QWidget*, int>> row)
{
    int shift = 0;
    for (const auto& [control, needed] : row) {
        const int grow = std::max(0, needed - control->width());
        control->setGeometry(control->x() + shift, control->y(), control->width() + grow, control->height());
        shift += grow;
    }
    return shift;
}

// Widens the columns of a grid of pixel widths to their titles (in the
// grid's title font); the pixels the shown columns grew by.
inline int widenToTitles(vesk::DataGrid& grid)
{
    int grown = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int designed = grid.columnWidth(c);
        const int fit = grid.fitWidth(c);
        if (fit > designed) {
            grid.setColumnWidth(c, fit);
            if (grid.isColumnVisible(c))
                grown += fit - designed;
        }
    }
    return grown;
}

} // namespace fuel
