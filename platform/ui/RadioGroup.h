#pragma once
// A choice of items in columns whose chosen item is read by its index
// (-1: none chosen).

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace vesk::ui {

class RadioGroup : public QGroupBox {
public:
    RadioGroup(const QStringList& items, int columns, QWidget* parent = nullptr);
    int ItemIndex() const;
    void setItemIndex(int index);

private:
    QButtonGroup* buttons_;
};

} // namespace vesk::ui
