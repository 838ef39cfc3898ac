/*
 * Keeps a fetched result set in memory and moves a cursor over a view of it: a list of storage row
 * numbers that passed the filters, in sort order. New rows come in through takeRows, which matches
 * the sort and filter to the new columns, rebuilds the view and then tells the listeners. A change
 * of sort or filter rebuilds the view alone, without a new fetch. Callers count rows in the view,
 * and these numbers are translated to storage rows before the data is touched.
 */
#include "data/Dataset.h"

#include "data/Connection.h"
#include "data/Variant.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "format/NumberFormat.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <optional>

namespace vesk {

Dataset::Dataset(const QString& name, QObject* parent) : QObject(parent), name_(name)
{
    setObjectName(name);
}

Dataset::~Dataset()
{
    // A dataset destroyed while open still gives back its place in the connection's count.
    if (countedOpen_ && connection_)
        connection_->datasetClosed();
}

void Dataset::open()
{
    if (open_)
        return;
    ResultSet fetched = fetchRows(); // throws: the dataset stays closed
    noteOpened();
    takeRows(std::move(fetched));
}

void Dataset::close()
{
    if (!open_)
        return;
    // The state is emptied before the signals, so listeners already find a closed dataset without
    // rows. The connection is told last, as this may end its session. The sort and filter texts
    // stay and apply again at the next opening.
    open_ = false;
    rows_ = ResultSet();
    view_.clear();
    viewActive_ = false;
    current_ = 0;
    eof_ = bof_ = true;
    Q_EMIT rowsReset();
    Q_EMIT afterClose();
    if (countedOpen_) {
        countedOpen_ = false;
        if (connection_)
            connection_->datasetClosed();
    }
}

void Dataset::requery()
{
    if (!open_)
        throwClosed();
    takeRows(fetchRows()); // throws: the previous rows stay
}

// Takes rows obtained elsewhere, whether the dataset is closed or already open. It counts as open
// on the connection just as after a fetch.
void Dataset::adopt(ResultSet rows)
{
    noteOpened();
    takeRows(std::move(rows));
}

void Dataset::noteOpened()
{
    // The flag keeps one dataset from being counted twice, for instance when rows are adopted
    // while it is open.
    if (!countedOpen_) {
        countedOpen_ = true;
        if (connection_)
            connection_->datasetOpened();
    }
}

void Dataset::throwClosed() const
{
    throw DatabaseError(u"%1: Cannot perform this operation on a closed dataset"_qs.arg(name_));
}

void Dataset::takeRows(ResultSet rows)
{
    rows_ = std::move(rows);
    // Must be set before the filter is read, since applyFilterText makes no terms for a closed
    // dataset.
    open_ = true;
    // Sort keys and filter terms name fields; a new result set may place them
    // elsewhere, or lack one (that key is then left out).
    sortKeys_ = parseSort(sort_, false);
    applyFilterText();
    rebuildView(-1);
    current_ = 0;
    bof_ = true;
    eof_ = recordCount() == 0;
    Q_EMIT rowsReset();
    // Disabled controls hold back currentRowChanged but not afterScroll, so whatever hangs on the
    // latter still follows the cursor.
    if (!controlsDisabled())
        Q_EMIT currentRowChanged(currentRow());
    Q_EMIT afterOpen();
    if (recordCount() > 0)
        Q_EMIT afterScroll();
}

int Dataset::recordCount() const
{
    return viewActive_ ? int(view_.size()) : rows_.rowCount();
}

// Clamps the row to the view and reports the move. With forceScroll it reports even when the
// cursor stays put. The bof_ and eof_ flags are left to the callers, which set them before the
// signals go out.
void Dataset::moveTo(int row, bool forceScroll)
{
    const int n = recordCount();
    if (n == 0)
        return;
    row = std::clamp(row, 0, n - 1);
    const bool moved = row != current_;
    current_ = row;
    if ((moved || forceScroll) && !controlsDisabled())
        Q_EMIT currentRowChanged(current_);
    if (moved || forceScroll)
        Q_EMIT afterScroll();
}

// Record numbers count from 1, rows from 0.
void Dataset::setRecNo(int recNo) { setCurrentRow(recNo - 1); }

void Dataset::setCurrentRow(int row)
{
    if (recordCount() == 0)
        return;
    bof_ = eof_ = false;
    moveTo(row, false);
}

void Dataset::first()
{
    if (!open_)
        throwClosed();
    bof_ = true;
    eof_ = recordCount() == 0;
    moveTo(0, true);
}

void Dataset::last()
{
    if (!open_)
        throwClosed();
    eof_ = true;
    bof_ = recordCount() == 0;
    moveTo(recordCount() - 1, true);
}

void Dataset::next()
{
    if (!open_)
        throwClosed();
    bof_ = false;
    // The cursor stays on the last row and only eof_ is raised, so a loop until eof_ handles that
    // row too. With 3 rows the first two calls move to rows 1 and 2, and the third ends the loop.
    if (current_ + 1 >= recordCount()) {
        eof_ = true;
        return;
    }
    eof_ = false;
    moveTo(current_ + 1, false);
}

void Dataset::prior()
{
    if (!open_)
        throwClosed();
    eof_ = false;
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    bof_ = false;
    moveTo(current_ - 1, false);
}

int Dataset::fieldCount() const { return rows_.columnCount(); }

QString Dataset::fieldName(int column) const { return rows_.column(column).name; }

int Dataset::fieldIndex(QStringView name) const { return rows_.columnIndex(name); }

Field Dataset::fieldByName(QStringView name) const
{
    const int col = rows_.columnIndex(name);
    if (col < 0)
        throw DatabaseError(u"%1: Field '%2' not found"_qs.arg(name_, name));
    return Field(this, col);
}

// A row or column out of range gives an empty value instead of an error, which also covers an
// empty dataset.
QVariant Dataset::value(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return {};
    return rows_.value(storageRow(row), column);
}

// Reads "[Name] DESC, Code" as the column of Name descending, then the column of Code ascending.
// With strict, an unknown field of an open dataset throws; otherwise its key is left out.
std::vector<std::pair<int, bool>> Dataset::parseSort(const QString& order, bool strict) const
{
    std::vector<std::pair<int, bool>> keys;
    for (const QString& part : order.split(u',', Qt::SkipEmptyParts)) {
        QStringList words = part.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool descending = false;
        // The last of several words is taken as the direction, so a field name with spaces needs
        // ASC or DESC after it, even in brackets.
        if (words.size() >= 2) {
            const QString dir = words.takeLast();
            if (dir.compare(u"DESC", Qt::CaseInsensitive) == 0)
                descending = true;
            else if (dir.compare(u"ASC", Qt::CaseInsensitive) != 0)
                throw DatabaseError(u"%1: invalid sort order '%2'"_qs.arg(name_, part.trimmed()));
        }
        QString field = words.join(u' ');
        if (field.startsWith(u'[') && field.endsWith(u']'))
            field = field.mid(1, field.size() - 2);
        const int col = rows_.columnIndex(field);
        if (col < 0 && open_ && strict)
            throw DatabaseError(u"%1: Field '%2' not found"_qs.arg(name_, field));
        if (col >= 0)
            keys.emplace_back(col, descending);
    }
    return keys;
}

void Dataset::setSort(const QString& order)
{
    // Parsed before anything is stored, so an invalid order throws and leaves the old sort in
    // force. On a closed dataset the text is kept and turned into keys when rows arrive.
    sortKeys_ = parseSort(order, true);
    sort_ = order;
    refreshView(true);
}

void Dataset::refreshView(bool keepRecord)
{
    if (!open_)
        return;
    // The record is remembered by its storage row, because its place in the view may change. It
    // must be read before the rebuild, while the old view still stands.
    const int before = recordCount() ? storageRow(current_) : -1;
    rebuildView(keepRecord ? before : -1);
    Q_EMIT rowsReset();
    if (!controlsDisabled())
        Q_EMIT currentRowChanged(currentRow());
    // The details follow only when the cursor stands on another record now.
    if (recordCount() && storageRow(current_) != before)
        Q_EMIT afterScroll();
}

void Dataset::setFilterText(const QString& text)
{
    filterText_ = text;
    applyFilterText();
    if (filtered_)
        refreshView(false);
}

// Turns "a = 1 AND b = 'x'" into two terms, column a with 1 and column b with x, the quotes
// removed. An unknown field is kept with a negative column, which lets no row pass, so a mistaken
// name shows an empty list and not the full one.
void Dataset::applyFilterText()
{
    filterTerms_.clear();
    if (filterText_.trimmed().isEmpty() || !open_)
        return;
    for (const QString& term : filterText_.split(u" AND "_qs, Qt::SkipEmptyParts, Qt::CaseInsensitive)) {
        const qsizetype eq = term.indexOf(u'=');
        if (eq <= 0)
            throw DatabaseError(u"%1: invalid filter '%2'"_qs.arg(name_, filterText_));
        const QString field = term.left(eq).trimmed();
        QString value = term.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
            value = value.mid(1, value.size() - 2);
        filterTerms_.emplace_back(rows_.columnIndex(field), value);
    }
}

// Switches the text filter only; a predicate set by setRowFilter works whether this is on or off.
void Dataset::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    filtered_ = on;
    applyFilterText();
    refreshView(false);
}

void Dataset::setRowFilter(RowPredicate predicate)
{
    rowFilter_ = std::move(predicate);
    refreshView(true);
}

// Gives each row of the view the place of its text among the distinct texts, ignoring case. For
// "b", "A", "a" the text ids are 0, 1, 2, the folded classes 0, 1, 1 and the final ranks 1, 0, 0.
// The view must already be filled; null rows keep 0, and the sort has to test for null itself.
std::vector<int> Dataset::textRanks(int col) const
{
    // The rows' texts as they stand first (a list repeats few texts), so that
    // only the distinct ones are folded.
    std::vector<int> rank(size_t(rows_.rowCount()), 0);
    QHash<QString, int> idOf;
    std::vector<QString> texts;
    for (int r : view_) {
        if (rows_.isNull(r, col))
            continue;
        const QString& text = rows_.text(r, col);
        auto it = idOf.constFind(text);
        if (it == idOf.constEnd()) {
            it = idOf.insert(text, int(texts.size()));
            texts.push_back(text);
        }
        // For now this holds the number of the text; the last loop replaces it with the sorted
        // place.
        rank[size_t(r)] = it.value();
    }
    // Texts that differ only in case share one folded value and one place.
    QHash<QString, int> classOf;
    std::vector<QString> folded;
    std::vector<int> classOfText(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        QString f = texts[i].toCaseFolded();
        auto it = classOf.constFind(f);
        if (it == classOf.constEnd()) {
            it = classOf.insert(f, int(folded.size()));
            folded.push_back(std::move(f));
        }
        classOfText[i] = it.value();
    }
    std::vector<int> order(folded.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return folded[size_t(a)].compare(folded[size_t(b)], Qt::CaseSensitive) < 0; });
    // Inverts the order: from which value stands at a place to which place a value has.
    std::vector<int> placeOf(folded.size());
    for (size_t i = 0; i < order.size(); ++i)
        placeOf[size_t(order[i])] = int(i);
    for (int r : view_)
        if (!rows_.isNull(r, col))
            rank[size_t(r)] = placeOf[size_t(classOfText[size_t(rank[size_t(r)])])];
    return rank;
}

// Filters first, then sorts, then sets the cursor. The argument is the storage row to stay on, or
// -1 for the first row. It emits nothing, so the callers send the signals once the view is
// complete.
void Dataset::rebuildView(int keepStorageRow)
{
    const bool useText = filtered_ && !filterTerms_.empty();
    const bool any = useText || rowFilter_ || !sortKeys_.empty();
    viewActive_ = any;
    view_.clear();
    // With neither filter nor sort the view stays empty and unused, and view rows are the same as
    // storage rows.
    if (!any) {
        current_ = keepStorageRow >= 0 ? keepStorageRow : 0;
        return;
    }
    // What each term wants, read once: a number for a number field, a wall
    // clock for a date field (compared without building a date-time per row).
    struct Wanted {
        int col;
        Variant value;
        std::optional<qint64> wallClock;
    };
    std::vector<Wanted> wanted;
    if (useText) {
        for (const auto& [col, text] : filterTerms_) {
            Wanted w{col, Variant(QVariant(text)), std::nullopt};
            // For a field that is not text, the wanted text is tried as a number first, then as a
            // date if the field is a date. If neither reads, it is compared as text.
            if (col >= 0 && rows_.column(col).type != FieldType::Text) {
                if (const auto number = parseFloat(text))
                    w.value = Variant(QVariant(*number));
                else if (rows_.column(col).type == FieldType::DateTime)
                    if (const auto date = parseDateTime(text))
                        w.wallClock = toWallClock(*date);
            }
            wanted.push_back(std::move(w));
        }
    }
    const int n = rows_.rowCount();
    view_.reserve(n);
    for (int r = 0; r < n; ++r) {
        bool pass = true;
        for (const Wanted& w : wanted) {
            // A null never equals a wanted value, so such a row fails the term.
            if (w.col < 0 || rows_.isNull(r, w.col)) {
                pass = false;
                break;
            }
            const bool equal = w.wallClock ? rows_.integer(r, w.col) == *w.wallClock
                                   : Variant(rows_.value(r, w.col)) == w.value;
            if (!equal) {
                pass = false;
                break;
            }
        }
        // The predicate sees only rows that passed the text filter, and gets storage row numbers.
        if (pass && rowFilter_)
            pass = rowFilter_(rows_, r);
        if (pass)
            view_.push_back(r);
    }
    if (!sortKeys_.empty()) {
        // Texts compare without regard to case. Rather than fold both texts
        // again in each of the sort's n log n comparisons, each text key is
        // turned into a rank once: the rows' texts are folded (per character,
        // keeping the length, so folded texts compared as they stand give the
        // case-insensitive order), their distinct values sorted, and each row
        // gets the place of its value. The sort then compares whole numbers.
        struct Key {
            int col;
            bool descending;
            std::vector<int> rank; // by storage row, for a text key
        };
        std::vector<Key> keys;
        for (const auto& [col, descending] : sortKeys_) {
            if (col < 0)
                continue;
            Key key{col, descending, {}};
            if (rows_.column(col).type == FieldType::Text)
                key.rank = textRanks(col);
            keys.push_back(std::move(key));
        }
        // Rows equal in all keys stay in the order they were fetched, because the view was filled
        // in storage order and the sort is stable.
        std::stable_sort(view_.begin(), view_.end(), [this, &keys](int a, int b) {
            for (const Key& key : keys) {
                int c;
                // No rank means the field is not text: textRanks returns one entry per stored row,
                // and without rows nothing is compared.
                if (key.rank.empty()) {
                    c = rows_.compare(a, b, key.col);
                } else {
                    const bool na = rows_.isNull(a, key.col), nb = rows_.isNull(b, key.col);
                    const int x = key.rank[size_t(a)], y = key.rank[size_t(b)];
                    // A null comes before any text and two nulls are equal, so nulls stand first
                    // in ascending order and last in descending order.
                    c = na || nb ? (na == nb ? 0 : (na ? -1 : 1)) : (x < y ? -1 : (y < x ? 1 : 0));
                }
                if (c != 0)
                    return key.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // The first row is the fallback when the record to keep no longer passes the filter.
    current_ = 0;
    if (keepStorageRow >= 0) {
        const auto it = std::find(view_.begin(), view_.end(), keepStorageRow);
        if (it != view_.end())
            current_ = int(it - view_.begin());
    }
}

// Calls may be nested: only the one that brings the count to 0 sends the signal, once for all the
// moves made meanwhile. A surplus call does nothing.
void Dataset::enableControls()
{
    if (disabled_ > 0 && --disabled_ == 0)
        Q_EMIT currentRowChanged(currentRow());
}

// Changes the row in memory and announces it; a listener of valueEdited has to carry it further.
// The view is not rebuilt, so the row keeps its place even if its new value would sort or filter
// differently. A position out of range is ignored without a signal.
void Dataset::setValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return;
    const int r = storageRow(row);
    QVariant v = value;
    // Typed text is converted to the column's kind, so that later comparisons meet numbers. A null
    // skips the conversion and so does not turn into a number.
    switch (rows_.column(column).type) {
    case FieldType::Integer:
    case FieldType::Boolean:
        if (!v.isNull())
            v = QVariant(Variant(v).toInt64());
        break;
    case FieldType::Float:
        if (!v.isNull())
            v = QVariant(Variant(v).toDouble());
        break;
    default:
        break;
    }
    rows_.setValue(r, column, v);
    Q_EMIT valueEdited(row, column);
}

} // namespace vesk
