#pragma once
// A fully fetched, client-side cursor over one result set: moves both ways,
// sorts and filters locally, and tells its bound controls what changed.
//
// Cursor rules: after open or re-run the cursor stands on the first row;
// next() on the last row sets eof() and stays there, prior() on the first
// row sets bof(). afterScroll fires on every move to another row, and once
// after open/re-run of a non-empty list.

#include "data/Field.h"
#include "wire/ResultSet.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace vesk {

class Connection;

class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(const QString& name, QObject* parent = nullptr);
    ~Dataset() override;

    const QString& name() const { return name_; }
    Connection* connection() const { return connection_; }
    void setConnection(Connection* c) { connection_ = c; }
    int commandTimeout() const { return commandTimeout_; }
    void setCommandTimeout(int seconds) { commandTimeout_ = seconds; }

    bool isOpen() const { return open_; }
    // Fetches the rows and stands on the first; an open dataset stays as it is.
    // On failure the dataset stays closed.
    void open();
    void close();
    // Runs the open dataset again with its current parameters and moves to
    // the first row; the bound controls stay bound. Fails on a closed dataset.
    void requery();
    // Becomes open with rows fetched elsewhere (a worker thread).
    void adopt(ResultSet rows);

    // Cursor
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return isEmpty() ? 0 : current_ + 1; } // 1-based
    void setRecNo(int recNo);
    int currentRow() const { return isEmpty() ? -1 : current_; } // 0-based visible row
    void setCurrentRow(int row);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();

    // Fields of the current row. fieldByName throws "<name>: Field '<x>' not found".
    int fieldCount() const;
    QString fieldName(int column) const;
    int fieldIndex(QStringView name) const; // -1 when absent
    Field fieldByName(QStringView name) const;
    Field field(int column) const { return Field(this, column); }

    // Any visible row, for grids: row is 0-based over the sorted, filtered rows.
    QVariant value(int row, int column) const;
    int storageRow(int row) const { return view_.empty() && !viewActive_ ? row : view_[row]; }
    const ResultSet& rows() const { return rows_; }

    // Client-side sort: "field ASC" or "field DESC", several joined by ",".
    // Nulls are below every value. The cursor stays on the same record.
    QString sort() const { return sort_; }
    void setSort(const QString& order);

    // Client-side filter: a text "field=value [AND field=value ...]" and/or a
    // predicate over storage rows; filtered() switches both on and off.
    QString filterText() const { return filterText_; }
    void setFilterText(const QString& text);
    bool filtered() const { return filtered_; }
    void setFiltered(bool on);
    using RowPredicate = std::function<bool(const ResultSet&, int storageRow)>;
    void setRowFilter(RowPredicate predicate); // applied whether or not filtered() is on

    // Bound controls stop following the cursor until enableControls();
    // nesting counts. afterScroll still fires.
    void disableControls() { ++disabled_; }
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // Edits one value of a visible row in place, on the client only; the
    // owner posts it (editedValue signal) through its own write procedure.
    void setValue(int row, int column, const QVariant& value);

Q_SIGNALS:
    void afterScroll();
    void afterOpen();
    void afterClose();
    // The rows were replaced, sorted or filtered: bound views reset.
    void rowsReset();
    // The current row moved while controls are enabled (or they were enabled again).
    void currentRowChanged(int row);
    void valueEdited(int row, int column);

protected:
    // Subclasses fetch; Dataset takes the rows and positions.
    virtual ResultSet fetchRows() = 0;
    void takeRows(ResultSet rows);
    [[noreturn]] void throwClosed() const;

private:
    std::vector<std::pair<int, bool>> parseSort(const QString& order, bool strict) const;
    void rebuildView(int keepStorageRow);
    // The place of each visible row's text in the case-insensitive order of
    // the column's distinct texts, by storage row (Nulls left out).
    std::vector<int> textRanks(int col) const;
    // Rebuilds the visible rows after a change of sort or filter; keepRecord
    // leaves the cursor on its record where it stays visible.
    void refreshView(bool keepRecord);
    void moveTo(int row, bool forceScroll);
    void noteOpened();
    void applyFilterText();

    QString name_;
    Connection* connection_ = nullptr;
    int commandTimeout_ = 30;
    bool open_ = false;
    ResultSet rows_;
    std::vector<int> view_;   // visible row -> storage row, when viewActive_
    bool viewActive_ = false; // false: identity over all rows
    int current_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    QString sort_;
    std::vector<std::pair<int, bool>> sortKeys_; // column, descending
    QString filterText_;
    std::vector<std::pair<int, QString>> filterTerms_;
    bool filtered_ = false;
    RowPredicate rowFilter_;
    int disabled_ = 0;
    bool countedOpen_ = false;
};

} // namespace vesk
