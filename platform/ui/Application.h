#pragma once
// The application object with the program's error boundary: an exception that
// leaves an event handler is caught where the event loop delivered the event,
// shown in the standard error box, and the program goes on; nothing is undone.

#include <QApplication>
#include <exception>

namespace vesk::ui {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows what an exception says in the standard error box. The same report
// serves handlers run outside the event loop (a form's creation).
void reportException(const std::exception& error);
void reportUnknownException();

// Runs a handler under the boundary, for code that calls handlers directly.
template <typename F>
void guarded(F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        reportException(e);
    } catch (...) {
        reportUnknownException();
    }
}

} // namespace vesk::ui
