#pragma once
// The input box: a caption, a prompt over one line edit, OK and Cancel. It
// is shown through the dialog seam like every modal dialog, so a test drives
// it as an operator would: its object name is "InputBox", its edit "Edit".

#include <QString>

class QWidget;

namespace vesk::ui {

// Shows the box with `text` in its edit; true and the edited text in `text`
// when the operator pressed OK, false (text unchanged) on Cancel.
bool inputQuery(const QString& caption, const QString& prompt, QString& text, QWidget* parent = nullptr);

} // namespace vesk::ui
