#pragma once
// A list box over one field of a data module's dataset (the lists of the
// limits import's dialogs): row i is the dataset's visible row i; a click
// moves the dataset's cursor to it.

#include "data/DatasetModel.h"

#include <QListView>

class DatasetListBox : public QListView {
    Q_OBJECT
public:
    DatasetListBox(vesk::DatasetModel* source, const QString& field, QWidget* parent = nullptr);

    // The dataset row of the current entry, -1 when none.
    int currentRow() const;
    // Makes the entry whose shown text is `text` current (the first such); false when none is.
    bool selectText(const QString& text);
    QString currentText() const;
    QString field() const { return field_; }

private:
    void bindColumn();
    vesk::DatasetModel* source_;
    QString field_;
};
