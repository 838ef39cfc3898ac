#pragma once
// The configuration a form writes for a grid: one GridColumn a column, in the
// order the columns stand, plus the grid's options. Written as a table with
// designated initializers, only the settings that differ from the defaults:
//
//   grid->setColumns({
//       {.field = u"tip"_qs, .title = u"Тип"_qs, .width = 40, .align = GridAlign::Center,
//        .hint = u"К - Котельная\nС - Склад\nП - Продажа"_qs},
//       {.field = u"plan_mes"_qs, .title = u"Лимит|за месяц"_qs, .width = 65},
//       {.field = u"visible"_qs, .title = u"Видимый"_qs, .width = 70, .checkBox = true},
//   });

#include <QColor>
#include <QFlags>
#include <QString>

namespace vesk {

enum class GridAlign : quint8 {
    Auto,   // as the field: numbers right, everything else left
    Left,
    Center,
    Right,
};

struct GridColumn {
    QString field = {};     // the dataset's field (case-insensitive); a missing one shows empty
    QString title = {};     // "Upper|Lower": a shared upper cell over neighbours with the same upper text
    int width = 64;         // pixels; with FitToWidth, the column's share of the client width
    GridAlign align = GridAlign::Auto;
    QString format = {};    // display format: a date pattern ("dd/MM/yyyy") or a number pattern ("0.00")
    QString hint = {};      // the title's hint; "\n" breaks lines
    bool readOnly = false;  // the cell takes no editing even when the grid allows it
    bool checkBox = false;  // shown as a centred check box, toggled in place when editable
    QColor background = {}; // the column's own background (invalid: the grid's)
    bool bold = false;      // cell text in bold
    bool ellipsis = true;   // a title that does not fit ends in "…" (else it is clipped)
};

enum class GridOption : quint32 {
    RowSelect = 0x001,           // whole rows are selected; else the current cell only
    AlwaysShowSelection = 0x002, // the selection keeps the highlight colour without focus
    Indicator = 0x004,           // the row indicator column on the left
    Editing = 0x008,             // cells of columns that are not read-only take editing
    TitleSort = 0x010,           // a title click sorts on the client (Ctrl+click adds a key)
    FilterRow = 0x020,           // the filter row under the titles
    SearchPanel = 0x040,         // the search box above the grid, filtering while typing
    FitToWidth = 0x080,          // columns fill the client width, each keeping its share
    MoveColumns = 0x100,         // the operator drags titles to reorder columns
    ResizeColumns = 0x200,       // the operator drags title borders to resize columns
};
Q_DECLARE_FLAGS(GridOptions, GridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(GridOptions)

// A key of the grid's client-side sort, shown as a marker on its column's title.
struct SortKey {
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
    friend bool operator==(const SortKey&, const SortKey&) = default;
};

} // namespace vesk
