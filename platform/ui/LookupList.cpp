/*
 * Keeps the held key, the row shown and the dataset's cursor in step. Setting a key and an
 * operator's choice both go through choose(), which moves row and cursor; a change in the model
 * goes through resync(), which looks up the held key's row again and leaves the cursor alone.
 */
#include "ui/LookupList.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace vesk::ui {

LookupList::LookupList(QWidget* parent) : GuardedHandlers(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &LookupList::chosenByOperator);
}

void LookupList::setListSource(DatasetModel* source, const QString& keyField, const QString& listField)
{
    // A list given another source stops following the one it had.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    keyField_ = keyField;
    listField_ = listField;
    {
        // setModel may select a row by itself; blocked, that selection reaches no listener.
        const QSignalBlocker block(this);
        setModel(source);
    }
    // After QComboBox's own handlers, so the choice is settled last.
    connect(source, &QAbstractItemModel::modelReset, this, &LookupList::resync);
    connect(source, &QAbstractItemModel::rowsInserted, this, &LookupList::resync);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &LookupList::resync);
    resync();
}

void LookupList::resync()
{
    if (!source_)
        return;
    keyColumn_ = source_->fieldColumn(keyField_);
    const int shown = source_->fieldColumn(listField_);
    const QSignalBlocker block(this);
    if (shown >= 0)
        setModelColumn(shown);
    // A missing key gives -1 and clears the choice, but key_ stays, so a later reset that brings
    // the key back selects it again.
    setCurrentIndex(rowOf(key_));
}

int LookupList::rowOf(const QVariant& key) const
{
    if (!source_ || keyColumn_ < 0 || key.isNull())
        return -1;
    // With duplicate keys the first row wins.
    for (int row = 0; row < source_->rowCount(); ++row)
        if (source_->data(source_->index(row, keyColumn_), Qt::EditRole) == key)
            return row;
    return -1;
}

void LookupList::choose(int row)
{
    {
        const QSignalBlocker block(this);
        setCurrentIndex(row);
    }
    if (row >= 0 && source_ && source_->dataset())
        source_->dataset()->setCurrentRow(row);
}

void LookupList::setKeyValue(const QVariant& key)
{
    if (source_)
        keyColumn_ = source_->fieldColumn(keyField_);
    key_ = key;
    choose(rowOf(key));
}

void LookupList::chosenByOperator(int row)
{
    if (!source_ || row < 0 || keyColumn_ < 0)
        return;
    key_ = source_->data(source_->index(row, keyColumn_), Qt::EditRole);
    // Row and cursor are settled before click(), so its handlers read the new state.
    choose(row);
    Q_EMIT click();
}

void LookupList::keyPressEvent(QKeyEvent* event)
{
    // Key events start out accepted; clearing the flag first lets acceptance mean that a keyDown
    // handler took the key.
    event->ignore();
    Q_EMIT keyDown(event);
    if (event->isAccepted())
        return;
    event->accept();
    QComboBox::keyPressEvent(event);
}

} // namespace vesk::ui
