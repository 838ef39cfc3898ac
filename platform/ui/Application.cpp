#include "ui/Application.h"

#include "format/Errors.h"
#include "ui/Dialogs.h"

namespace vesk::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(u"Vesk"_qs);
    setApplicationDisplayName(u"Vesk"_qs);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportException(e);
    } catch (...) {
        reportUnknownException();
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

} // namespace vesk::ui
