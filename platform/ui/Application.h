#pragma once
// The application object with the program's error boundary: an exception that
// leaves a handler is shown in the standard error box, and the program goes
// on; nothing is undone. Handlers catch their own exceptions where they run
// (format/Handlers.h says why); the application makes the error box their
// reporter, and its notify() is the last stop for anything that still
// reaches the event loop.

#include "format/Handlers.h"

#include <QApplication>
#include <exception>

namespace vesk::ui {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows what an exception says in the standard error box. The same report
// serves handlers run outside the event loop (a form's creation).
void reportException(const std::exception& error);
void reportUnknownException();
// The reporter of the handlers' boundary: the error box.
void reportError(std::exception_ptr error);

// Runs a handler under the boundary, for code that calls handlers directly.
using vesk::guarded;

} // namespace vesk::ui
