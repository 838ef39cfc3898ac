#pragma once
// The standard one-line input dialog: a caption, a prompt over one edit,
// OK and "Отмена". Shown through the dialog seam, so tests answer it as any
// other dialog (its object name is "InputQuery", the prompt's "Prompt", the
// edit's "Edit").

#include <QString>

class QWidget;

namespace vesk::ui {

// Shows the dialog with `value` in the edit; on OK stores the edited text in
// `value` and returns true; on cancel leaves `value` as it was. maxLength 0
// leaves the edit unlimited.
bool inputQuery(const QString& caption, const QString& prompt, QString& value, int maxLength = 0,
                QWidget* parent = nullptr);

} // namespace vesk::ui
