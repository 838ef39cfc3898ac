#include "ui/Application.h"

#include "format/Errors.h"
#include "ui/Dialogs.h"

namespace vesk::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The name only: Qt adds a display name, once one is set, to every
    // window's title (" — Vesk"), and the captions are the system's own.
    setApplicationName(u"Vesk"_qs);
    setErrorReporter(&reportError);
}

Application::~Application()
{
    if (errorReporter() == &reportError)
        setErrorReporter(nullptr);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCaught(std::current_exception());
    }
    // The handler ran and failed: the event is not passed on to anyone else.
    return true;
}

void reportException(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const vesk::Error*>(&error))
        showError(own->message());
    else
        showError(QString::fromLocal8Bit(error.what()));
}

void reportUnknownException()
{
    showError(u"Неизвестная ошибка"_qs);
}

void reportError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        reportException(e);
    } catch (...) {
        reportUnknownException();
    }
}

} // namespace vesk::ui
