/*
 * Presents a dataset's visible rows to Qt views and keeps a view's current row in step with the
 * dataset's cursor. The model holds no rows: reads go to the dataset by visible row and column,
 * and edits go back through it, so it is the dataset's signals that make the views refresh. The
 * link carries row moves both ways, and both directions share one flag that stops a move from
 * echoing back.
 */
#include "data/DatasetModel.h"

#include "data/Dataset.h"
#include "data/Variant.h"

namespace vesk {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent), dataset_(dataset)
{
    connect(dataset_, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(dataset_, &Dataset::valueEdited, this, [this](int row, int col) {
        const QModelIndex i = index(row, col);
        Q_EMIT dataChanged(i, i);
    });
}

int DatasetModel::fieldColumn(QStringView name) const { return dataset_->fieldIndex(name); }

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gives 0 here and in columnCount().
    return parent.isValid() ? 0 : dataset_->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : dataset_->fieldCount();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::EditRole)
        return dataset_->value(index.row(), index.column());
    if (role == Qt::DisplayRole) {
        const QVariant v = dataset_->value(index.row(), index.column());
        if (v.isNull())
            return QString();
        return Variant(v).toString();
    }
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < dataset_->fieldCount() ? QVariant(dataset_->fieldName(section)) : QVariant();
    return section + 1;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !editable_)
        return false;
    // dataChanged is not emitted here: it follows from the dataset's valueEdited, so edits made
    // directly on the dataset reach the views by the same path.
    dataset_->setValue(index.row(), index.column(), value);
    return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

CurrentRowLink::CurrentRowLink(Dataset* dataset, QItemSelectionModel* selection, QObject* parent)
    : QObject(parent), dataset_(dataset), selection_(selection)
{
    connect(dataset, &Dataset::currentRowChanged, this, &CurrentRowLink::fromDataset);
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { fromView(current); });
    // A reset drops the view's current index: put it back on the cursor.
    connect(selection->model(), &QAbstractItemModel::modelReset, this,
            [this] { fromDataset(dataset_ ? dataset_->currentRow() : -1); });
    fromDataset(dataset->currentRow());
}

void CurrentRowLink::fromDataset(int row)
{
    if (syncing_ || !selection_)
        return;
    // setCurrentIndex() emits currentChanged at once, which calls fromView(); the flag makes that
    // nested call return.
    syncing_ = true;
    const QAbstractItemModel* model = selection_->model();
    if (row < 0 || row >= model->rowCount()) {
        selection_->clearCurrentIndex();
    } else {
        // Keeps the view's column across a row move. With no current index the column is -1 and
        // becomes 0; column 7 in a model of 5 columns becomes 4.
        const int col = std::max(0, selection_->currentIndex().column());
        const QModelIndex target = model->index(row, std::min(col, std::max(0, model->columnCount() - 1)));
        if (target != selection_->currentIndex())
            selection_->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    syncing_ = false;
}

void CurrentRowLink::fromView(const QModelIndex& current)
{
    // An invalid index, as after clearCurrentIndex(), leaves the cursor where it is.
    if (syncing_ || !dataset_ || !current.isValid())
        return;
    if (current.row() == dataset_->currentRow())
        return;
    syncing_ = true;
    dataset_->setCurrentRow(current.row());
    syncing_ = false;
}

} // namespace vesk
