#pragma once
// The item model over a dataset that grids and lookup lists bind to. Rows are
// the dataset's visible (sorted, filtered) rows, columns its fields. The
// model survives close, open and re-run: it resets with the rows.
//
// CurrentRowLink keeps a selection model's current row and the dataset's
// cursor in step both ways.

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

namespace vesk {

class Dataset;

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return dataset_; }

    // Field column by name (case-insensitive); -1 when the dataset lacks it.
    int fieldColumn(QStringView name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the field's text (numbers by the general conversion, dates
    // "dd.mm.yyyy h:nn:ss"); EditRole: the value itself (null QVariant for Null).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setEditable(bool on) { editable_ = on; }

private:
    Dataset* dataset_;
    bool editable_ = false;
};

class CurrentRowLink : public QObject {
    Q_OBJECT
public:
    CurrentRowLink(Dataset* dataset, QItemSelectionModel* selection, QObject* parent = nullptr);

private:
    void fromDataset(int row);
    void fromView(const QModelIndex& current);

    QPointer<Dataset> dataset_;
    QPointer<QItemSelectionModel> selection_;
    bool syncing_ = false;
};

} // namespace vesk
