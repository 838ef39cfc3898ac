/*
 * Shows one branch's numbered rows and writes changes back a row at a time. A cell edit only puts
 * the row's key in pending_; the row is written when the cursor leaves it, another row is edited,
 * the list reloads or the dialog closes. The arrow buttons renumber the current row, send the
 * neighbours' shift along with it, then reload and return to the row. The list and the writing
 * procedures belong to the shared SQL object, so showFromMain opens the list before the dialog is
 * shown and closes it afterwards.
 */
#include "fmOrder.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "data/Variant.h"
#include "forms/FormHelpers.h"
#include "ui/Dialogs.h"

TfmOrder* fmOrder = nullptr;

namespace {

const QColor kLightGreen(0xC0, 0xDC, 0xC0);

// A null cell gives 0, so keys and sort numbers are defined for unfilled fields too.
int intOf(const QVariant& v) { return v.isNull() ? 0 : int(vesk::Variant(v).toInt64()); }

} // namespace

TfmOrder::TfmOrder(QWidget* parent) : FixedForm(parent, u"Порядок и отображение"_qs, 779, 672)
{
    setObjectName(u"fmOrder"_qs);

    Panel1 = place(new QWidget, 0, 0, 779, 41);
    Label1 = new QLabel(u"Филиал"_qs, Panel1);
    Label1->setGeometry(8, 12, 50, 17);
    org = new vesk::ui::LookupList(Panel1);
    org->setObjectName(u"org"_qs);
    org->setGeometry(62, 9, 420, 23);
    org->setDropDownCount(30);
    // The lookup's key is the code and its shown text the full name; orgKey therefore yields the
    // code.
    org->setListSource(&SQL->source(SQL->SpOrg), u"code"_qs, u"full_name"_qs);

    DBGridEh1 = place(new vesk::DataGrid, 0, 41, 779, 590);
    DBGridEh1->setObjectName(u"DBGridEh1"_qs);
    // Editing is switched on for the whole grid, and the readOnly columns below leave the check
    // box as the one editable cell.
    DBGridEh1->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::Editing);
    DBGridEh1->setColumns({
        {.field = u"sort"_qs, .title = u"№ п/п"_qs, .width = 50, .align = vesk::GridAlign::Center,
         .readOnly = true, .background = kLightGreen, .bold = true},
        {.field = u"city"_qs, .title = u"Нас. пункт"_qs, .width = 200, .readOnly = true},
        {.field = u"name"_qs, .title = u"Наименование"_qs, .width = 250, .readOnly = true},
        {.field = u"fuel"_qs, .title = u"Вид топлива"_qs, .width = 170, .readOnly = true},
        {.field = u"visible"_qs, .title = u"Видимый"_qs, .width = 80, .align = vesk::GridAlign::Center,
         .checkBox = true, .background = kLightGreen},
    });
    DBGridEh1->setDataSource(&SQL->source(SQL->spSort));

    Panel2 = place(new QWidget, 0, 631, 779, 41);
    SBUp = new QToolButton(Panel2);
    SBUp->setObjectName(u"SBUp"_qs);
    SBUp->setGeometry(8, 6, 30, 29);
    SBUp->setArrowType(Qt::UpArrow);
    SBUp->setToolTip(u"Переместить наверх"_qs);
    SBDown = new QToolButton(Panel2);
    SBDown->setObjectName(u"SBDown"_qs);
    SBDown->setGeometry(42, 6, 30, 29);
    SBDown->setArrowType(Qt::DownArrow);
    SBDown->setToolTip(u"Переместить вниз"_qs);
    BRefresh = new QPushButton(u"Обновить"_qs, Panel2);
    BRefresh->setObjectName(u"BRefresh"_qs);
    BRefresh->setGeometry(572, 7, 95, 28);
    BExit = new QPushButton(u"Закрыть"_qs, Panel2);
    BExit->setObjectName(u"BExit"_qs);
    BExit->setGeometry(676, 7, 95, 28);
    for (QPushButton* b : {BRefresh, BExit})
        b->setAutoDefault(false);

    connect(org, &vesk::ui::LookupList::click, this, &TfmOrder::orgClick);
    connect(SBUp, &QToolButton::clicked, this, &TfmOrder::SBUpClick);
    connect(SBDown, &QToolButton::clicked, this, &TfmOrder::SBDownClick);
    connect(BRefresh, &QPushButton::clicked, this, &TfmOrder::BRefreshClick);
    connect(BExit, &QPushButton::clicked, this, &TfmOrder::BExitClick);
    // The column is ignored because postPending writes the whole row, whichever cell was changed.
    connect(&SQL->spSort, &vesk::Dataset::valueEdited, this, [this](int row, int) { rowEdited(row); });
    connect(&SQL->spSort, &vesk::Dataset::afterScroll, this, &TfmOrder::cursorMoved);
}

TfmOrder::~TfmOrder() = default;

vesk::StoredProc& TfmOrder::rowWriter() { return SQL->spUp_Sort_row; }

void TfmOrder::showFromMain(const QVariant& branchKey, const std::function<void()>& afterClose)
{
    vesk::StoredProc& branches = SQL->SpOrg;
    // Another form may have left the branch list open: it keeps its rows.
    if (!branches.isOpen())
        vesk::forms::reopen(branches, {{u"@org", OperatorContext.PunktCode}});
    // Set before the list is opened, because orgKey reads the branch back from this lookup for
    // @org.
    org->setKeyValue(branchKey);
    // A key left over from an earlier showing must go before the reopening, which could move the
    // cursor and write it through cursorMoved.
    pending_.reset();
    vesk::forms::reopen(SQL->spSort, {{u"@org", orgKey()}});
    vesk::ui::showModal(*this);
    pending_.reset();
    SQL->spSort.close();
    if (afterClose)
        afterClose();
}

QVariant TfmOrder::orgKey() const { return org->keyValue(); }

// Rows are recognised by storage and fuel, since an index stops pointing at the same row once a
// reload changes the order.
TfmOrder::RowKey TfmOrder::keyOf(int row) const
{
    const vesk::StoredProc& list = SQL->spSort;
    return {intOf(list.value(row, list.fieldIndex(u"code_storage"))),
            intOf(list.value(row, list.fieldIndex(u"code_fuel")))};
}

void TfmOrder::rowEdited(int row)
{
    // With {5, 2} pending, an edit on {5, 3} writes {5, 2} and leaves {5, 3} pending; a second
    // edit on {5, 3} writes nothing yet.
    const RowKey key = keyOf(row);
    // An edit on another row than the one still pending: the pending one
    // is written first, as a cursor leaving it would.
    if (pending_ && *pending_ != key)
        postPending();
    pending_ = key;
}

void TfmOrder::cursorMoved()
{
    vesk::StoredProc& list = SQL->spSort;
    // Emptiness is tested first so keyOf is not asked for a current row that does not exist.
    // postPending then finds no match and just drops the key.
    if (pending_ && (list.isEmpty() || keyOf(list.currentRow()) != *pending_))
        postPending();
}

void TfmOrder::postPending(vesk::StoredProc* moveFirst)
{
    if (!pending_)
        return;
    const RowKey key = *pending_;
    // Taken before the call: after a failure the dialog can still be closed.
    pending_.reset();
    vesk::StoredProc& list = SQL->spSort;
    int row = -1;
    // The cursor may already stand on another row, so the edited one is searched for by key; the
    // loop ends at the first match.
    for (int r = 0; r < list.recordCount() && row < 0; ++r)
        if (keyOf(r) == key)
            row = r;
    // If the row has left the list, nothing runs, not even moveFirst.
    if (row < 0)
        return;
    const vesk::Variant visible(list.value(row, list.fieldIndex(u"visible")));
    vesk::StoredProc& writer = rowWriter();
    writer.refreshParameters();
    writer.paramByName(u"@org") = orgKey();
    writer.paramByName(u"@storage") = key.storage;
    writer.paramByName(u"@fuel") = key.fuel;
    writer.paramByName(u"@sort") = intOf(list.value(row, list.fieldIndex(u"sort")));
    // A null check mark is written as 0; the null test comes before the conversion.
    writer.paramByName(u"@visible") = !visible.isNull() && visible.toBool() ? 1 : 0;
    writer.paramByName(u"@user") = OperatorContext.UserCode;
    if (moveFirst) {
        // The neighbours' shift and the moved row's new number are one
        // transaction: no failure between them leaves two rows of one number.
        vesk::StoredProc::execTogether({moveFirst, &writer});
    } else {
        writer.execProc();
    }
    // A refusal arrives as a return value, so it is checked after either path. With a move, a
    // refusal of either call gives this one message.
    if (writer.returnValue() == rvRefused || (moveFirst && moveFirst->returnValue() == rvRefused))
        vesk::ui::showMessage(u"Изменения не сохранены: роль пользователя не позволяет их вносить."_qs, this);
}

void TfmOrder::editCurrentSort(int sort, vesk::StoredProc* moveFirst)
{
    vesk::StoredProc& list = SQL->spSort;
    // Another row's pending edit is written on its own first (rowEdited).
    list.setValue(list.currentRow(), list.fieldIndex(u"sort"), sort);
    // This relies on setValue raising valueEdited: rowEdited then makes the current row pending,
    // and without that nothing would be written. An unsaved check mark on the same row goes out
    // with the new number.
    postPending(moveFirst);
}

void TfmOrder::reload()
{
    // Must precede the reopening, which replaces the rows the pending values are read from.
    postPending();
    vesk::forms::reopen(SQL->spSort, {{u"@org", orgKey()}});
}

void TfmOrder::orgClick() { reload(); }

vesk::StoredProc& TfmOrder::prepareMove(int sort, const QString& vid)
{
    // The returned procedure is the shared one, so it has to run before the next prepareMove
    // overwrites its parameters.
    vesk::StoredProc& move = SQL->spUp_Sort;
    move.refreshParameters();
    move.paramByName(u"@org") = orgKey();
    move.paramByName(u"@sort") = sort;
    move.paramByName(u"@vid") = vid;
    return move;
}

void TfmOrder::SBUpClick() { moveCurrentRow(-1); }

void TfmOrder::SBDownClick() { moveCurrentRow(+1); }

void TfmOrder::moveCurrentRow(int step)
{
    vesk::StoredProc& list = SQL->spSort;
    if (OperatorContext.PunktCode == 0 || list.isEmpty())
        return;
    // The key is read before the move so that the row can be found again after the reload.
    const int storage = list.fieldByName(u"code_storage").asInteger();
    const int fuel = list.fieldByName(u"code_fuel").asInteger();
    const int sort = list.fieldByName(u"sort").asInteger();
    moveCurrent(storage, fuel, [&] {
        // Moving 5 up sends the move "v" for 5 and gives the row 4; moving it down sends "d" and
        // gives 6. From 0 or 1, up writes 1 with no move of neighbours.
        if (step < 0 && (sort == 0 || sort == 1))
            editCurrentSort(1); // the first row (or one not yet numbered) becomes the first
        else // no lower bound: the last row can be moved down
            editCurrentSort(sort + step, &prepareMove(sort, step < 0 ? u"v"_qs : u"d"_qs));
    });
}

void TfmOrder::moveCurrent(int storage, int fuel, const std::function<void()>& move)
{
    try {
        move();
    } catch (...) {
        // The server kept its order: the list shows it again, not the
        // number the row was given here, and the failure is reported.
        try {
            // If the write itself failed, postPending had already emptied pending_, so this reload
            // does not repeat it. An error raised here is dropped in favour of the first one,
            // rethrown below.
            reload();
            SQL->ScrollOrder(storage, fuel);
        } catch (...) {
        }
        throw;
    }
    reload();
    SQL->ScrollOrder(storage, fuel);
}

void TfmOrder::BRefreshClick()
{
    // The pending row carries its old sort number, so it is written before the renumbering. Left
    // until reload, it would put that old number over the new one.
    postPending();
    vesk::StoredProc& renumber = prepareMove(0, u"u"_qs);
    renumber.execProc();
    if (renumber.returnValue() == rvRefused)
        vesk::ui::showMessage(u"Изменения не сохранены: роль пользователя не позволяет их вносить."_qs, this);
    reload();
}

void TfmOrder::BExitClick() { close(); }

void TfmOrder::FormClose()
{
    // The check box edited last is written whatever rows the list has; the
    // cursor need not move for it.
    postPending();
}

void TfmOrder::done(int result)
{
    // If this write throws, the dialog stays open; pending_ is empty by then, so the next attempt
    // to close has nothing to write.
    FormClose();
    FixedForm::done(result);
}
