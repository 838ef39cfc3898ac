/*
 * Asks for one line of text in a modal dialog laid out by fixed coordinates, and hands the answer
 * back through the caller's string.
 */
#include "ui/InputBox.h"

#include "ui/Dialogs.h"
#include "ui/FixedForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vesk::ui {

bool inputQuery(const QString& caption, const QString& prompt, QString& text, QWidget* parent)
{
    FixedForm box(parent, caption, 360, 110);
    box.setObjectName(u"InputBox"_qs);
    // place() reparents each control to the box, which therefore deletes them when it leaves
    // scope.
    auto* label = box.place(new QLabel(prompt), 10, 10, 340, 17);
    label->setObjectName(u"Prompt"_qs);
    auto* edit = box.place(new QLineEdit(text), 10, 30, 340, 23);
    edit->setObjectName(u"Edit"_qs);
    auto* ok = box.place(new QPushButton(u"OK"_qs), 180, 72, 80, 28);
    ok->setObjectName(u"OKButton"_qs);
    // Enter in the edit presses the default button, so it accepts the box.
    ok->setDefault(true);
    auto* cancel = box.place(new QPushButton(u"Отмена"_qs), 270, 72, 80, 28);
    cancel->setObjectName(u"CancelButton"_qs);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    edit->selectAll();
    edit->setFocus();
    if (showModal(box) != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}

} // namespace vesk::ui
