#pragma once
// A lookup list: a drop-down bound to a dataset's item model, keyed by one
// field and showing another. Setting the key chooses the row with that key
// and moves the dataset's cursor there; a key the list lacks leaves it without
// a choice. When the operator chooses an entry the key follows, the cursor
// moves, and click() is emitted; nothing else emits it. The choice survives a
// re-run of the list when its key is still there.

#include <QComboBox>
#include <QPointer>
#include <QVariant>

#include "data/DatasetModel.h"
#include "format/Handlers.h"

namespace vesk::ui {

class LookupList : public GuardedHandlers<QComboBox> {
    Q_OBJECT
public:
    explicit LookupList(QWidget* parent = nullptr);

    void setListSource(DatasetModel* source, const QString& keyField, const QString& listField);
    DatasetModel* listSource() const { return source_; }

    // The chosen key; a null QVariant when nothing is chosen.
    QVariant keyValue() const { return hasChoice() ? key_ : QVariant(); }
    void setKeyValue(const QVariant& key);
    // The key last set or chosen, also when the list lacks it and the lookup
    // shows no choice (a remembered code no longer in the list).
    QVariant heldKey() const { return key_; }
    bool hasChoice() const { return currentIndex() >= 0; }

    int dropDownCount() const { return maxVisibleItems(); }
    void setDropDownCount(int rows) { setMaxVisibleItems(rows); }

Q_SIGNALS:
    void click();
    // Every key press, before the list handles it; set accepted to take it.
    void keyDown(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void resync();
    int rowOf(const QVariant& key) const;
    void choose(int row);
    void chosenByOperator(int row);

    QPointer<DatasetModel> source_;
    QString keyField_;
    QString listField_;
    int keyColumn_ = -1;
    QVariant key_;
};

} // namespace vesk::ui
