#include "transport/RegisterCommon.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "grid/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FixedForm.h"
#include "ui/LookupList.h"
#include "forms/WriteRefusals.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vesk::transport {

// The label takes the first 58 pixels and the lookup the rest: x = 8 and width = 420 put the
// lookup at 66 with a width of 362.
ui::LookupList* branchLookup(QWidget* parent, int x, int y, int width)
{
    auto* label = new QLabel(u"Филиал"_qs, parent);
    label->setObjectName(u"Label1"_qs);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(x, y + 3, 55, 17);
    auto* org = new ui::LookupList(parent);
    org->setObjectName(u"org"_qs);
    org->setGeometry(x + 58, y, width - 58, 23);
    org->setDropDownCount(30);
    org->setListSource(&SQL->source(SQL->SpOrg), u"code"_qs, u"full_name"_qs);
    return org;
}

QLineEdit* countBox(QWidget* parent, int x, int y)
{
    auto* label = new QLabel(u"Кол-во: "_qs, parent);
    label->setObjectName(u"LEhowLabel"_qs);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(x, y + 3, 55, 17);
    auto* count = new QLineEdit(parent);
    count->setObjectName(u"LEhow"_qs);
    count->setReadOnly(true);
    // Keeps the box out of the tab order, since its text comes only from showCount.
    count->setFocusPolicy(Qt::NoFocus);
    count->setGeometry(x + 58, y, 60, 23);
    label->setBuddy(count);
    return count;
}

void setRegisterGrid(DataGrid* grid, bool searchAndFilter)
{
    GridOptions options = DataGrid::defaultOptions | GridOption::RowSelect | GridOption::AlwaysShowSelection
                          | GridOption::TitleSort | GridOption::MoveColumns;
    if (searchAndFilter)
        options |= GridOption::SearchPanel | GridOption::FilterRow;
    grid->setOptions(options);
    QFont titles = grid->font();
    titles.setBold(true);
    grid->setTitleFont(titles);
    grid->setTitleColor(QColor(0x80, 0, 0));
}

QVariant firstKey(const Dataset& list)
{
    // Reads row 0 directly, without moving the current row. A closed list gives Null as well.
    return list.isOpen() && !list.isEmpty() ? list.value(0, list.fieldIndex(u"code")) : QVariant();
}

ListButtons listButtons(QWidget* parent, int y, int width)
{
    auto button = [parent, y](const char* name, const QString& caption, int x, int w) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, 29);
        // In a Qt dialog an auto-default button reacts to Enter pressed in another control;
        // turning it off keeps Enter from starting an add or a delete.
        b->setAutoDefault(false);
        return b;
    };
    ListButtons l{};
    l.add = button("BitBtn1", u"Добавить"_qs, 8, 100);
    l.edit = button("BitBtn2", u"Редактировать"_qs, 112, 110);
    l.del = button("BitBtn3", u"Удалить"_qs, 226, 100);
    l.count = countBox(parent, 340, y + 3);
    // Placed from the right edge: a width of 719 puts it at 611 to 711, leaving the same margin of
    // 8 as on the left.
    l.exit = button("BExit", u"Выход"_qs, width - 108, 100);
    QFont big = l.exit->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    l.exit->setFont(big);
    return l;
}

QLabel* cardLabel(QWidget* parent, const QString& text, int x, int y, int width)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y + 3, width, 17);
    return label;
}

ui::LookupList* cardLookup(QWidget* parent, const char* name, const QString& label, DatasetModel* source,
                           const QString& listField, int rows, int x, int y, int labelWidth, int width)
{
    // An empty label makes no label widget, but labelWidth still shifts the lookup, so it stays
    // aligned with labelled ones.
    QLabel* caption = label.isEmpty() ? nullptr : cardLabel(parent, label, x, y, labelWidth);
    auto* lookup = new ui::LookupList(parent);
    lookup->setObjectName(QString::fromLatin1(name));
    lookup->setGeometry(x + labelWidth, y, width, 23);
    lookup->setDropDownCount(rows);
    lookup->setListSource(source, u"code"_qs, listField);
    if (caption)
        caption->setBuddy(lookup);
    return lookup;
}

bool confirmed(const QString& text, QWidget* parent)
{
    return ui::messageBox(text, u"Vesk"_qs, ui::BoxIcon::Question, QMessageBox::Yes | QMessageBox::No, parent)
           == QMessageBox::Yes;
}

void showCount(QLineEdit* LEhow, const Dataset& list)
{
    // A closed list counts as 0 and is not asked for its records.
    LEhow->setText(QString::number(list.isOpen() ? list.recordCount() : 0));
}

void openBranches(ui::LookupList* org)
{
    StoredProc& branches = SQL->SpOrg;
    branches.close();
    branches.refreshParameters();
    branches.paramByName(u"@org") = OperatorContext.PunktCode;
    branches.open();
    // Without a main frame there is no chosen branch, so the workstation's own code is used.
    org->setKeyValue(forms::hasMainFrame() ? forms::mainFrame().branchKey() : QVariant(OperatorContext.PunktCode));
}

bool checkOrg(const ui::LookupList* org, QWidget* parent)
{
    const QVariant key = org->keyValue();
    // toInt gives 0 for a key that is not a number, so such a key is refused like the head office.
    if (key.isNull() || key.toInt() == 0) {
        ui::showMessage(u"Необходимо выбрать филиал!"_qs, parent);
        return false;
    }
    return true;
}

bool hasCurrentRow(const Dataset& list) { return list.isOpen() && !list.isEmpty(); }

int currentCode(const Dataset& list)
{
    // The 0 fits requeryAt, which takes a key of 0 or less as no key.
    return hasCurrentRow(list) ? list.fieldByName(u"code").asInteger() : 0;
}

void requeryAt(StoredProc& list, int code, int fallbackRow)
{
    list.requery();
    // This return must stay ahead of the clamp below: with no rows the upper bound would be -1,
    // under the lower bound 0, which std::clamp does not allow.
    if (list.isEmpty())
        return;
    if (code > 0) {
        const int column = list.fieldIndex(u"code");
        // The key is looked for first, so returnToRow is called only for a key known to be in the
        // list; otherwise control falls through to the row number.
        for (int r = 0; r < list.recordCount(); ++r)
            if (list.value(r, column).toInt() == code) {
                returnToRow(list, {{"code", QVariant(code)}});
                return;
            }
    }
    // The row number may now lie past the end: if the last of 5 rows (index 4) was deleted, 4 is
    // clamped to 3, the new last row.
    list.setCurrentRow(std::clamp(fallbackRow, 0, list.recordCount() - 1));
}

void refreshTransportPage(int vehicle)
{
    StoredProc& page = SQL->spTConsumption;
    if (!page.isOpen())
        return;
    // Row and key are read before the requery, because the current row may be another one
    // afterwards.
    const int row = page.currentRow();
    const int code = vehicle > 0 ? vehicle : currentCode(page);
    requeryAt(page, code, row);
}

Refusal refusalOf(StoredProc& list, int code)
{
    if (!operatorWrites())
        return Refusal::Role;
    if (code <= 0)
        return Refusal::Own;
    requeryAt(list, code, list.currentRow());
    return currentCode(list) == code ? Refusal::Own : Refusal::Gone;
}

QString refusalText(Refusal cause, WriteKind kind, const QString& gone, const QString& own)
{
    return forms::refusalText(cause, kind == WriteKind::Delete, gone, own);
}

} // namespace vesk::transport
