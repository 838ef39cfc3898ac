#pragma once
// The seam through which every modal show, message box and file dialog of the
// program passes. The program runs with the real one (Qt's dialogs); a test
// installs a ScriptedDialogs that records each box and answers each show
// without a display or a blocking loop.

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace vesk::ui {

enum class BoxIcon { None, Information, Warning, Error, Question };

struct MessageRequest {
    QString caption;
    QString text;
    BoxIcon icon = BoxIcon::None;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

struct FileRequest {
    enum Kind { Open, Save } kind = Open;
    QString caption;
    QString folder; // may end in the file name the dialog starts with
    QString filter;
    // A save dialog asks before it replaces a file; off for a caller that
    // asks itself about the file it actually writes.
    bool confirmOverwrite = true;
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // Shows the dialog modally and returns its result code.
    virtual int exec(QDialog& dialog) = 0;
    virtual QMessageBox::StandardButton message(QWidget* parent, const MessageRequest& request) = 0;
    // The chosen file; empty when the operator cancelled.
    virtual QString fileName(QWidget* parent, const FileRequest& request) = 0;
};

// The seam in force; setDialogs(nullptr) restores the real one.
DialogSeam& dialogs();
void setDialogs(DialogSeam* seam);

// A modal show. After requestTerminate() it returns Rejected at once, as a
// modal loop does when the application is asked to end.
int showModal(QDialog& dialog);

// The plain message: caption "Vesk", no icon, an OK button.
void showMessage(const QString& text, QWidget* parent = nullptr);
// A box with its own caption and icon ("Внимание", "Ошибка", ...).
QMessageBox::StandardButton messageBox(const QString& text, const QString& caption, BoxIcon icon,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QWidget* parent = nullptr);
// The application's standard error box: caption "Vesk", error icon, the text
// ended by "." when it does not end with one.
void showError(const QString& text);
QString errorBoxText(const QString& text);

QString openFileName(const FileRequest& request, QWidget* parent = nullptr);

// Asks the application to end: the modal shows still to come return at once.
void requestTerminate();
bool terminateRequested();
void clearTerminateRequest(); // for tests that start the program again

// The test seam: records every box and show; answers boxes from a queue
// (OK, or the first button, when the queue is empty) and shows through a
// handler that drives the shown dialog (it may accept or reject it).
class ScriptedDialogs : public DialogSeam {
public:
    ScriptedDialogs() { setDialogs(this); }
    ~ScriptedDialogs() override { setDialogs(nullptr); }

    std::vector<MessageRequest> messages;
    std::vector<QString> shown; // objectName or window title of each dialog shown
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> files;
    std::function<void(QDialog&)> onShow;

    int exec(QDialog& dialog) override;
    QMessageBox::StandardButton message(QWidget* parent, const MessageRequest& request) override;
    QString fileName(QWidget* parent, const FileRequest& request) override;

    QStringList texts() const;
};

} // namespace vesk::ui
