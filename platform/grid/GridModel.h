#pragma once
// The grid's own columns over a data source: column i of this model is the
// i-th GridColumn, found in the dataset by field name. Rows are the dataset's
// visible rows (sorted, filtered through its index, never copied). Field
// positions are looked up again on every reset, so a re-run that returns the
// fields in another order, or without one of them, keeps the grid's columns;
// a missing field shows empty.

#include "data/DatasetModel.h"
#include "grid/GridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <vector>

namespace vesk {

class Dataset;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setSource(DatasetModel* source);
    DatasetModel* source() const { return source_; }
    Dataset* dataset() const;

    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    const GridColumn& column(int column) const { return columns_[column]; }

    // The dataset's field index behind a grid column; -1 when the dataset
    // lacks it (or is closed).
    int fieldOf(int column) const { return column >= 0 && column < int(fields_.size()) ? fields_[column] : -1; }
    // Any field of the rows by name, for the drawing hooks; -1 when absent.
    int fieldIndex(QStringView name) const;

    // The shown text of a visible row's cell, and of a storage row's.
    QString text(int row, int column) const;
    QString storageText(int storageRow, int column) const;
    QVariant value(int row, int column) const;
    bool isNumeric(int column) const;
    bool isEditable(int column) const;
    void setEditing(bool on) { editing_ = on; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void resolveFields();

    QPointer<DatasetModel> source_;
    std::vector<GridColumn> columns_;
    std::vector<int> fields_;
    mutable QHash<QString, int> byName_; // lower-case name -> field index, per reset
    bool editing_ = false;
};

} // namespace vesk
