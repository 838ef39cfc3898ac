#pragma once
// The base of the program's forms: a fixed-size dialog whose controls sit at
// fixed positions and sizes (in pixels of the form's client area), centred on
// the screen when shown, with the form's own font. Its handlers run under the
// error boundary (format/Handlers.h): connect() in a form wires them so.

#include "format/Handlers.h"

#include <QDialog>
#include <QFont>

class QLineEdit;

namespace vesk::ui {

class FixedForm : public GuardedHandlers<QDialog> {
    Q_OBJECT
public:
    FixedForm(QWidget* parent, const QString& caption, int width, int height);

    // Places a control of the form at x, y with the given size.
    template <typename W>
    W* place(W* control, int x, int y, int width, int height)
    {
        control->setParent(this);
        control->setGeometry(x, y, width, height);
        return control;
    }

protected:
    void showEvent(QShowEvent* event) override;
};

// A font of the given pixel size; bold when asked.
QFont pixelFont(int pixels, bool bold);

// An edit that shows each typed character as the given one ("*").
void setPasswordCharacter(QLineEdit* edit, QChar shown);

} // namespace vesk::ui
