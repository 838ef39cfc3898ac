/*
 * Asks for one line of text in a modal dialog sized by its layout, with an optional limit on
 * length. The caller's string fills the edit and is written only after acceptance.
 */
#include "ui/InputQuery.h"

#include "ui/Dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk::ui {

bool inputQuery(const QString& caption, const QString& prompt, QString& value, int maxLength, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(u"InputQuery"_qs);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(prompt, &dialog);
    label->setObjectName(u"Prompt"_qs);
    auto* edit = new QLineEdit(value, &dialog);
    edit->setObjectName(u"Edit"_qs);
    // A limit also cuts a longer starting value: with 3, "12345" becomes "123".
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setMinimumWidth(300);
    edit->selectAll();
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(&dialog);
    // The roles decide whether the button box emits accepted or rejected.
    buttons->addButton(u"OK"_qs, QDialogButtonBox::AcceptRole)->setObjectName(u"OKButton"_qs);
    buttons->addButton(u"Отмена"_qs, QDialogButtonBox::RejectRole)->setObjectName(u"CancelButton"_qs);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // Taken after the layout is filled, since the hint depends on its widgets.
    dialog.setFixedSize(dialog.sizeHint());
    if (showModal(dialog) != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

} // namespace vesk::ui
