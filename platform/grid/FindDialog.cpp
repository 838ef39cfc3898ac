/*
 * Turns the boxes of a search window into one call of the grid's find and shows the outcome as a
 * status line. It stores no search position, so a repeated search goes on from wherever the grid's
 * current cell then is.
 */
#include "grid/FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

FindDialog::FindDialog(DataGrid* grid) : QDialog(grid), grid_(grid)
{
    setWindowTitle(u"Поиск"_qs);
    setModal(false);
    text_ = new QLineEdit(this);
    caseSensitive_ = new QCheckBox(u"С учётом регистра"_qs, this);
    wholeCell_ = new QCheckBox(u"Ячейка целиком"_qs, this);
    currentColumn_ = new QCheckBox(u"Только в текущем столбце"_qs, this);
    backward_ = new QCheckBox(u"Искать назад"_qs, this);
    status_ = new QLabel(this);

    auto* form = new QFormLayout;
    form->addRow(u"Найти:"_qs, text_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* next = buttons->addButton(u"Найти далее"_qs, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(u"Закрыть"_qs, QDialogButtonBox::RejectRole);
    // As the default button it also answers Enter in the text box, so a search needs no mouse.
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // An old "not found" message goes as soon as the text differs. Changing a check box leaves it
    // until the next search.
    connect(text_, &QLineEdit::textChanged, status_, &QLabel::clear);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(caseSensitive_);
    layout->addWidget(wholeCell_);
    layout->addWidget(currentColumn_);
    layout->addWidget(backward_);
    layout->addWidget(status_);
    layout->addWidget(buttons);
}

void FindDialog::setText(const QString& text)
{
    // Selecting the text lets the first key typed replace it.
    text_->setText(text);
    text_->selectAll();
}

QString FindDialog::text() const { return text_->text(); }

FindFlags FindDialog::flags() const
{
    // Checking case and backward gives 0x1 | 0x8 = 0x9.
    FindFlags f;
    if (caseSensitive_->isChecked())
        f |= FindFlag::CaseSensitive;
    if (wholeCell_->isChecked())
        f |= FindFlag::WholeCell;
    if (currentColumn_->isChecked())
        f |= FindFlag::CurrentColumnOnly;
    if (backward_->isChecked())
        f |= FindFlag::Backward;
    return f;
}

bool FindDialog::findNext()
{
    // Empty text returns false before the grid is asked, and the status line stays as it was.
    if (text_->text().isEmpty())
        return false;
    const bool found = grid_->find(text_->text(), flags());
    status_->setText(found ? QString() : u"Текст не найден."_qs);
    return found;
}

QString FindDialog::status() const { return status_->text(); }

} // namespace vesk
