/*
 * Lays radio buttons out row by row, each with its list position as its button group id.
 */
#include "ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace vesk::ui {

RadioGroup::RadioGroup(const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this))
{
    setFlat(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        buttons_->addButton(b, i);
        // With 3 columns, item 4 goes to row 1, column 1; columns must not be 0.
        grid->addWidget(b, i / columns, i % columns);
    }
}

int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    // An index without a button changes nothing.
    if (QAbstractButton* b = buttons_->button(index))
        b->setChecked(true);
}

} // namespace vesk::ui
