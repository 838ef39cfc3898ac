#pragma once
// The staging-table pattern of the forms that edit many values on one
// screen (the batch daily consumption, the batch gas-meter readings, the
// monthly limits and the fuel-use norms). The server keeps the working rows
// in a staging table, one set per operator (code_operator); an open
// procedure fills them, a list procedure returns them, the form writes each
// value back as soon as its edit is left (VremUpdate) and a save procedure
// commits them. Each value edit is named by a prefix and the row key
// ("mes" + indx).
//
// The statements are fixed: a form names one of the members below, never a
// table or a column of its own.

#include <QString>
#include <QStringView>
#include <map>
#include <optional>
#include <vector>

class QLineEdit;
class QObject;

namespace vesk::forms {

class BatchRowView;

// A member of the family: its table, its row key, the columns the value
// edits write (by the edit name's prefix) and the columns its totals sum.
struct StagingTable {
    QString table;
    QString rowKey;
    std::vector<std::pair<QString, QString>> edits; // prefix, column
    std::vector<QString> totals;
};

const StagingTable& vremExpense();   // indx; "mes": value; totals balance, value
const StagingTable& vremCounter();   // indx; "mes": value, "temp": t, "pres": pressure
const StagingTable& vremPlanned();   // mes; "mes": value
const StagingTable& vremTGsmPlan();  // mes; "mes": value

// The row key an edit carries in its name after the prefix ("mes12": 12);
// none when the name is not the prefix followed by digits.
std::optional<int> stagingKeyOf(const QObject* edit, QStringView prefix);

// Writes one edit's value into the operator's staging row: the column of the
// edit's prefix, the row of the key in its name. The text is read with the
// decimal comma; an empty text, a lone "-" or a lone "," is 0. Nothing is
// sent for an edit whose name is none of the member's.
void VremUpdate(const StagingTable& staging, const QLineEdit* edit);
// The same for the value of a row key and an edit prefix, as text.
void VremUpdate(const StagingTable& staging, QStringView prefix, int key, QStringView text);
// The number a value text stands for in the staging rows: read with the
// decimal comma; an empty text, a lone "-" or "," (no number) is 0.
double stagedNumber(QStringView text);

// The sums of the member's total columns over the operator's rows, in the
// order of `totals` (0 when he has none).
std::vector<double> VremTotals(const StagingTable& staging);

// What a batch form's rows (BatchRowView) show, kept in the operator's
// staging rows. The form writes a value back when its edit is left (write);
// before anything takes the staging rows as a whole (the commit, a rebuild
// of the rows, the close) it writes every value whose row shows another
// number than the one last written or read (writeShown). So the staging rows
// hold what the rows show, whatever came between: a refusal and its message
// box, an edit that kept the focus while "Применить" was pressed, a focus
// that left for another window and came back.
class StagedRows {
public:
    StagedRows(const StagingTable& staging, const BatchRowView& box);

    // The rows were just built from the staging rows: what each value cell
    // shows is what its row holds.
    void rowsBuilt();
    // Writes the value of one cell, whatever was written before.
    void write(int key, int column);
    // Writes every value that the rows show and the staging rows do not
    // hold; the number of values written.
    int writeShown();
    // The sum of one value column as last written or read, in the order of
    // the row keys: what the staging rows hold of it while every value is
    // written back (no call to the server).
    double heldSum(int column) const;

private:
    const StagingTable& staging_;
    const BatchRowView& box_;
    std::map<std::pair<int, int>, double> held_; // by row key and column
};

// The same for a card's value edits of one prefix (the twelve months of a
// limit or a norm): each edit is the row of its key. The card writes a month
// back when its edit is left (write); before anything takes the staging rows
// as a whole (the commit, the server's split of a total) it writes every
// month whose edit shows another number than its row holds (writeShown).
class StagedEdits {
public:
    StagedEdits(const StagingTable& staging, QStringView prefix);

    // An edit and the row key it shows.
    void add(int key, QLineEdit* edit);
    // Fills the edit of a key from its staging row's value, rounded to
    // `decimals` (the edit's typing rule, so that no edit empties a value it
    // could not hold); the row is taken to hold the value as the server gave it.
    void show(int key, double value, int decimals = 3);
    // Writes the value of one edit, whatever was written before.
    void write(int key);
    void write(const QLineEdit* edit);
    // Writes every value that the edits show and the staging rows do not
    // hold; the number of values written.
    int writeShown();
    // Forgets what the rows hold (they were refilled): writeShown writes all.
    void forget() { held_.clear(); }

private:
    const StagingTable& staging_;
    QString prefix_;
    std::map<int, QLineEdit*> edits_;
    std::map<int, double> held_; // by row key
};

} // namespace vesk::forms
