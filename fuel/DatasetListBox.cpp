/*
 * Shows one column of a dataset model as a list and finds or reports entries by the model's row
 * numbers, looking the column up again after every model reset.
 */
#include "fuel/DatasetListBox.h"

#include "data/Dataset.h"

DatasetListBox::DatasetListBox(vesk::DatasetModel* source, const QString& field, QWidget* parent)
    : QListView(parent), source_(source), field_(field)
{
    setModel(source);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    bindColumn();
    connect(source, &QAbstractItemModel::modelReset, this, &DatasetListBox::bindColumn);
}

// A negative column, as for an unknown field, is raised to 0, so the list then shows the model's
// first column.
void DatasetListBox::bindColumn() { setModelColumn(qMax(0, source_->fieldColumn(field_))); }

int DatasetListBox::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

QString DatasetListBox::currentText() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.data(Qt::DisplayRole).toString() : QString();
}

bool DatasetListBox::selectText(const QString& text)
{
    const int column = source_->fieldColumn(field_);
    // A negative column ends the loop before its first pass and gives false; the comparison is
    // exact and case-sensitive.
    for (int r = 0; column >= 0 && r < source_->rowCount(); ++r)
        if (source_->index(r, column).data(Qt::DisplayRole).toString() == text) {
            setCurrentIndex(source_->index(r, column));
            return true;
        }
    return false;
}
