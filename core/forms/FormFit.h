#pragma once
// The registers and cards keep their pixel layout where the texts fit it. Where a caption, a value or a list entry needs more
// room than its control has at the font in use, `fitToFont` widens that
// control by what the font needs and moves what lies right of it in the same
// frame (on every row of the frame) by as much, widening the controls that
// span the place or end at it and then the frame and the form around it; order
// and grouping stay as they are.

#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

namespace vesk {
class DataGrid;
}

namespace vesk::forms {

// The width a control needs for its text at its own font: a label's or
// button's caption with the style's margins, an edit's value, a list's
// widest entry, a date edit's value; `sample` is a value the control will
// hold, measured besides what it holds now. 0 for a control with no text of
// its own.
int textRoom(const QWidget* control, const QString& sample = QString());

// Fits the children of `form` (and of its frames and panels, inside out) as
// described above; `samples` gives values some controls will hold. A form of
// fixed size keeps a fixed size, grown by what was added. It only ever
// widens, so it may run again once the lists are filled. It also runs
// again whenever the form is shown, before it is placed on the screen.
void fitToFont(QWidget* form, const QHash<const QWidget*, QString>& samples = {});

// Widens the grid's columns to show their titles whole (and the dates of
// `dateFields` whole; a column of width 0 stays so), then the grid (or the
// splitter or panel holding it) and `form` by what the columns need beyond
// the grid's room, as far as the screen allows. Runs before the controls
// right of or under the grid are placed from the form's width.
void fitGridColumns(QWidget* form, DataGrid* grid, const QStringList& dateFields);

} // namespace vesk::forms
