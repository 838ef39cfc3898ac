#pragma once
// Message boxes as the operator meets them, for the tests that type into
// forms: each box is shown modally over the form, in a loop of its own, and
// answered from the seam's queue; while it is open it has the activation and
// the focus, and once it is closed the form gets them back a moment later,
// as from the window manager. Also the number a shown text stands for.

#include "format/NumberFormat.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cmath>

namespace vesk::testing {

class ModalBoxes : public vesk::ui::ScriptedDialogs {
public:
    int focusTaken = 0; // the boxes that had the focus while open

    QMessageBox::StandardButton message(QWidget* parent, const vesk::ui::MessageRequest& request) override
    {
        const QMessageBox::StandardButton answer = ScriptedDialogs::message(parent, request);
        QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
        QMessageBox box(owner);
        box.setText(request.text);
        box.setStandardButtons(request.buttons);
        QTimer::singleShot(0, &box, [this, &box, answer] {
            QApplication::setActiveWindow(&box);
            focusTaken += box.isAncestorOf(QApplication::focusWidget());
            box.done(answer);
        });
        box.exec();
        if (owner)
            QTimer::singleShot(0, owner, [owner] { QApplication::setActiveWindow(owner); });
        return answer;
    }
};

// A number as a form shows it and commits it: a text that is no number
// (empty, "-", ",", "-,") is 0.
inline double shownNumber(const QString& text) { return vesk::parseFloat(text.trimmed()).value_or(0.0); }

inline double round3(double v) { return std::round(v * 1000) / 1000; }

} // namespace vesk::testing
