#pragma once
// What the lists of the vehicle register share: the branch lookup opened for
// the workstation at the main window's branch, the branch guard, the count
// "Кол-во: ", the key of the current row, the return to a row after a
// write, and the transport page brought up to date after a vehicle changed.

#include <QString>
#include <QVariant>

class QLabel;
class QLineEdit;
class QWidget;

namespace vesk {
class Dataset;
class StoredProc;
namespace ui {
class LookupList;
}
} // namespace vesk

namespace vesk::transport {

// The label "Филиал" (bold) and the branch lookup `org` over dsOrg (key
// code, list full_name, 30 rows), placed on the parent.
ui::LookupList* branchLookup(QWidget* parent, int x, int y, int width);

// The label "Кол-во: " (bold) and the read-only count `LEhow`.
QLineEdit* countBox(QWidget* parent, int x, int y);
void showCount(QLineEdit* LEhow, const Dataset& list);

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

} // namespace vesk::transport
