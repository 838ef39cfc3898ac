#pragma once
// What the lists of the vehicle register share: the branch lookup opened for
// the workstation at the main window's branch, the branch guard, the count
// "Кол-во: ", the key of the current row, the return to a row after a
// write, and the transport page brought up to date after a vehicle changed.

#include "forms/FormFit.h"
#include "forms/WriteRefusals.h"

#include <QString>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vesk {
class DataGrid;
class Dataset;
class DatasetModel;
class StoredProc;
namespace ui {
class LookupList;
}
} // namespace vesk

namespace vesk::transport {

// The reading grid of a register: read-only, whole rows, row indicator,
// bold maroon titles, resizable and movable columns, title sorting on
// several columns; `searchAndFilter` adds the search panel and the filter row.
void setRegisterGrid(DataGrid* grid, bool searchAndFilter);

// The first row's key `code` of a list; Null when the list has no rows.
QVariant firstKey(const Dataset& list);

// The label "Филиал" (bold) and the branch lookup `org` over dsOrg (key
// code, list full_name, 30 rows), placed on the parent.
ui::LookupList* branchLookup(QWidget* parent, int x, int y, int width);

// The label "Кол-во: " (bold) and the read-only count `LEhow`.
QLineEdit* countBox(QWidget* parent, int x, int y);
void showCount(QLineEdit* LEhow, const Dataset& list);

// The bottom row of a register: `BitBtn1` "Добавить", `BitBtn2`
// "Редактировать", `BitBtn3` "Удалить", the count and, on the right, `BExit`
// "Выход" (bold, larger), placed on the parent at y across its width.
struct ListButtons {
    QPushButton* add;
    QPushButton* edit;
    QPushButton* del;
    QLineEdit* count;
    QPushButton* exit;
};
ListButtons listButtons(QWidget* parent, int y, int width);

// A labelled lookup of a card: the label at x, the lookup `name` beside it.
ui::LookupList* cardLookup(QWidget* parent, const char* name, const QString& label, DatasetModel* source,
                           const QString& listField, int rows, int x, int y, int labelWidth, int width);
// A label of a card.
QLabel* cardLabel(QWidget* parent, const QString& text, int x, int y, int width);

// The confirmation box with Yes and No; true for Yes.
bool confirmed(const QString& text, QWidget* parent);

// Opens the branches this workstation may see (SpOrg, @org = PunktCode)
// and sets the lookup to the main window's branch.
void openBranches(ui::LookupList* org);

// The branch guard of the register's lists: false, after "Необходимо выбрать
// филиал!", when the lookup holds no branch or the head office (key 0).
bool checkOrg(const ui::LookupList* org, QWidget* parent);

// The key `code` of the current row; 0 on a closed or empty list.
int currentCode(const Dataset& list);

// Whether a list has a current row to edit or delete.
bool hasCurrentRow(const Dataset& list);

// After a write: requeries the list and moves it to the row of that key
// (a key of 0 or less, or one no longer listed, leaves it on the row number
// it was on, or the last row).
void requeryAt(StoredProc& list, int code, int fallbackRow);

// After a vehicle was written: the transport page's vehicle list, when it is
// open, is run again and stands on that vehicle (0: on the row it was on).
void refreshTransportPage(int vehicle);

// Why the server refused a write of a register's row, asked after the
// refusal in the order the server judges: the signed-in operator is no
// longer of a writing role (`Role`); the row is no longer in its list, run
// again here and back on the row (`Gone`: removed on another workstation);
// else the register's own cause (`Own`: a duplicate, a row still in use).
using forms::fitGridColumns;
using forms::fitToFont;
using forms::Refusal;
using forms::operatorWrites;
// `code` is the row's key, 0 for an add (which cannot be gone).
Refusal refusalOf(StoredProc& list, int code);

// What the operator reads for a cause: the role's words; `gone` ("Эта
// модель удалена") with "на другом рабочем месте" and, for a change, that
// nothing was saved; else `own`.
enum class WriteKind { Save, Delete };
QString refusalText(Refusal cause, WriteKind kind, const QString& gone, const QString& own);

} // namespace vesk::transport
