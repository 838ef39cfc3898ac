/*
 * Presents a dataset to the grid as a table whose columns are the configured grid columns, not the
 * dataset's fields. `fields_` maps each column to a field index and is rebuilt by resolveFields
 * inside each model reset, before views read again. Reads go through that map straight to the
 * dataset; the source model serves to find the dataset and to report changes. Edits are written to
 * the dataset, and the views learn of them through the source's signals.
 */
#include "grid/GridModel.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "grid/CellText.h"
#include "grid/GridTitle.h"

namespace vesk {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Null without a source; the methods below test for it and answer with empty values.
Dataset* GridModel::dataset() const { return source_ ? source_->dataset() : nullptr; }

void GridModel::setSource(DatasetModel* source)
{
    beginResetModel();
    // Without this, a former source would go on resetting this model.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        // The source's reset is passed on in two halves: views must hear of it before the rows
        // change, and the fields are looked up again only once the new ones are in place.
        connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source_, &QAbstractItemModel::modelReset, this, [this] {
            resolveFields();
            endResetModel();
        });
        // Rows that come and go outside a reset are rare (the data layer
        // resets); follow them the simple way.
        connect(source_, &QAbstractItemModel::layoutChanged, this, [this] {
            // This signal arrives after the change, so both halves of the reset are issued
            // together here.
            beginResetModel();
            resolveFields();
            endResetModel();
        });
        connect(source_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    // The source counts in fields, this model in grid columns. With `fields_` {4,
                    // 2}, a change in field 2 is reported for column 1. A field shown in two
                    // columns is reported for both, and an unresolved column, at -1, lies outside
                    // any valid range.
                    for (int c = 0; c < int(fields_.size()); ++c) {
                        if (fields_[c] >= topLeft.column() && fields_[c] <= bottomRight.column())
                            Q_EMIT dataChanged(index(topLeft.row(), c), index(bottomRight.row(), c));
                    }
                });
    }
    // Before endResetModel, since views read the model as soon as that is called.
    resolveFields();
    endResetModel();
}

void GridModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    resolveFields();
    endResetModel();
}

void GridModel::resolveFields()
{
    // The name cache has to go together with the map, as both hold field positions that a reopened
    // dataset or a new source may change. `fields_` keeps one entry for each column, and -1 means
    // that no field was found or the dataset is closed.
    byName_.clear();
    fields_.assign(columns_.size(), -1);
    const Dataset* ds = dataset();
    if (!ds || !ds->isOpen())
        return;
    for (size_t c = 0; c < columns_.size(); ++c)
        fields_[c] = ds->fieldIndex(columns_[c].field);
}

int GridModel::fieldIndex(QStringView name) const
{
    const Dataset* ds = dataset();
    if (!ds || !ds->isOpen())
        return -1;
    // Names are cached in lower case, so spellings that differ only in case share one entry. A
    // failed lookup is kept as well, as -1, until resolveFields clears the cache. While the
    // dataset is closed nothing is stored.
    const QString key = name.toString().toLower();
    const auto it = byName_.constFind(key);
    if (it != byName_.constEnd())
        return *it;
    const int field = ds->fieldIndex(name);
    byName_.insert(key, field);
    return field;
}

QString GridModel::text(int row, int column) const
{
    const Dataset* ds = dataset();
    const int field = fieldOf(column);
    if (!ds || field < 0 || row < 0 || row >= ds->recordCount())
        return QString();
    // `row` is a position in the dataset's current order and is translated to the storage row that
    // the result set is read by.
    return cellText(ds->rows(), ds->storageRow(row), field, columns_[column].format);
}

QString GridModel::storageText(int storageRow, int column) const
{
    const Dataset* ds = dataset();
    const int field = fieldOf(column);
    // Takes a storage row as it is and does not check its range, unlike text; the caller must pass
    // an existing one.
    if (!ds || field < 0)
        return QString();
    return cellText(ds->rows(), storageRow, field, columns_[column].format);
}

QVariant GridModel::value(int row, int column) const
{
    const Dataset* ds = dataset();
    const int field = fieldOf(column);
    return ds && field >= 0 ? ds->value(row, field) : QVariant();
}

bool GridModel::isNumeric(int column) const
{
    const Dataset* ds = dataset();
    const int field = fieldOf(column);
    if (!ds || field < 0)
        return false;
    const FieldType t = ds->rows().column(field).type;
    return t == FieldType::Integer || t == FieldType::Float;
}

bool GridModel::isEditable(int column) const
{
    // The range test stands before the lookups in `columns_` and `fields_`. Both setData and flags
    // rely on this check, so a column that offers no editor refuses writes from code too.
    return editing_ && column >= 0 && column < int(columns_.size()) && !columns_[column].readOnly
           && fieldOf(column) >= 0;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    const Dataset* ds = dataset();
    // A valid parent gets 0, as cells of a table have no children.
    return parent.isValid() || !ds || !ds->isOpen() ? 0 : ds->recordCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Check box columns give no text, so the value is not written out beside the box.
        return columns_[index.column()].checkBox ? QVariant() : QVariant(text(index.row(), index.column()));
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::CheckStateRole: {
        if (!columns_[index.column()].checkBox)
            return {};
        const QVariant v = value(index.row(), index.column());
        // A Null shows as unchecked, the same as false; there is no third state.
        return v.isNull() ? Qt::Unchecked : (v.toBool() ? Qt::Checked : Qt::Unchecked);
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Dataset* ds = dataset();
    if (!ds || !index.isValid() || !isEditable(index.column()))
        return false;
    QVariant v = value;
    // The check state becomes a boolean, and only Checked counts as true.
    if (role == Qt::CheckStateRole)
        v = QVariant(value.toInt() == Qt::Checked);
    else if (role != Qt::EditRole)
        return false;
    // The dataset tells its models (and this one through the source) what changed.
    ds->setValue(index.row(), fieldOf(index.column()), v);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return {};
    // Only the lower part of a two-level title; the shared upper part is painted by the header
    // itself.
    if (role == Qt::DisplayRole)
        return splitTitle(columns_[section].title).lower;
    if (role == Qt::ToolTipRole && !columns_[section].hint.isEmpty())
        return columns_[section].hint;
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A check box column is checkable but not editable, so views open no text editor on it. An
    // invalid index has column -1, which isEditable turns down.
    if (isEditable(index.column()))
        f |= columns_[index.column()].checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

} // namespace vesk
