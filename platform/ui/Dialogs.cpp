#include "ui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace vesk::ui {

namespace {

class RealDialogs : public DialogSeam {
public:
    int exec(QDialog& dialog) override { return dialog.exec(); }

    QMessageBox::StandardButton message(QWidget* parent, const MessageRequest& r) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(r.caption);
        box.setText(r.text);
        box.setStandardButtons(r.buttons);
        switch (r.icon) {
        case BoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
        case BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case BoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
        }
        // The window the box stands over gets the activation back once it
        // is closed, also where no window manager hands it back: else its
        // keys would reach its focused edit while Tab and the edit's leaving
        // stay without effect.
        QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
        const int answer = box.exec();
        if (owner && owner->isVisible() && !owner->isActiveWindow())
            owner->activateWindow();
        return QMessageBox::StandardButton(answer);
    }

    QString fileName(QWidget* parent, const FileRequest& r) override
    {
        return r.kind == FileRequest::Open ? QFileDialog::getOpenFileName(parent, r.caption, r.folder, r.filter)
                                           : QFileDialog::getSaveFileName(parent, r.caption, r.folder, r.filter, nullptr,
                                                                          r.confirmOverwrite
                                                                              ? QFileDialog::Options()
                                                                              : QFileDialog::DontConfirmOverwrite);
    }
};

RealDialogs realDialogs;
// Never null: setDialogs turns null into the real seam, so the functions below use it unchecked.
// It doesn't own its target, which must outlive its time here.
DialogSeam* current = &realDialogs;
bool terminating = false;

} // namespace

DialogSeam& dialogs()
{
    return *current;
}

// Seams do not stack: passing null goes back to the real one, not to the one installed before.
void setDialogs(DialogSeam* seam)
{
    current = seam ? seam : &realDialogs;
}

int showModal(QDialog& dialog)
{
    // Checked before the seam, so a scripted run records nothing in `shown` for a refused dialog.
    if (terminating)
        return QDialog::Rejected;
    return current->exec(dialog);
}

void showMessage(const QString& text, QWidget* parent)
{
    messageBox(text, u"Vesk"_qs, BoxIcon::None, QMessageBox::Ok, parent);
}

QMessageBox::StandardButton messageBox(const QString& text, const QString& caption, BoxIcon icon,
                                       QMessageBox::StandardButtons buttons, QWidget* parent)
{
    return current->message(parent, MessageRequest{caption, text, icon, buttons});
}

// Looks at the last character only: "Failed" becomes "Failed.", "Failed!" becomes "Failed!.", and
// an empty text becomes ".".
QString errorBoxText(const QString& text)
{
    return text.endsWith(u'.') ? text : text + u'.';
}

void showError(const QString& text)
{
    messageBox(errorBoxText(text), u"Vesk"_qs, BoxIcon::Error);
}

QString openFileName(const FileRequest& request, QWidget* parent)
{
    return current->fileName(parent, request);
}

void requestTerminate()
{
    // Only the shows still to come: the program asks before its first one
    // (a failed connection at login), and the main window ends the loop itself.
    terminating = true;
}

bool terminateRequested()
{
    return terminating;
}

void clearTerminateRequest()
{
    terminating = false;
}

int ScriptedDialogs::exec(QDialog& dialog)
{
    shown.push_back(dialog.objectName().isEmpty() ? dialog.windowTitle() : dialog.objectName());
    // Set before the handler runs, so a dialog it neither accepts nor rejects counts as cancelled,
    // whatever an earlier show left behind.
    dialog.setResult(QDialog::Rejected);
    // Shown for real on the offscreen platform, so show handlers and focus
    // run as they do for the operator; the handler stands in for the loop.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    if (onShow)
        onShow(dialog);
    dialog.hide();
    return dialog.result();
}

QMessageBox::StandardButton ScriptedDialogs::message(QWidget*, const MessageRequest& request)
{
    messages.push_back(request);
    // A queued answer is returned as it stands, without checking that the box offers that button.
    if (!answers.empty()) {
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Picks the lowest set bit: Yes (0x4000) with No (0x10000) gives Yes. The loop ends when the
    // unsigned shift drops the top bit and leaves 0.
    for (quint32 bit = 1; bit; bit <<= 1)
        if (quint32(request.buttons.toInt()) & bit)
            return QMessageBox::StandardButton(bit);
    return QMessageBox::Ok;
}

QString ScriptedDialogs::fileName(QWidget*, const FileRequest&)
{
    // An empty queue acts as a cancel. Open and save requests draw on the same queue, in call
    // order.
    if (files.empty())
        return {};
    QString f = files.front();
    files.pop_front();
    return f;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList list;
    for (const MessageRequest& m : messages)
        list << m.text;
    return list;
}

} // namespace vesk::ui
