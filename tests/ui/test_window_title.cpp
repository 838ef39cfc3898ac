// The titles the window system shows. Qt's X11 platform names a window with
// its title followed by " — " and the application's display name, when one
// was set; the program's captions must reach the window manager exactly as
// the system gives them. So this program runs on a real X server of its own
// (Xvfb) with the xcb platform, and reads the names off the X windows.

#include "ui/Application.h"
#include "ui/FixedForm.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An Xvfb started for this program and ended with it.
class XServer {
public:
    XServer()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                     static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(ready[1]);
        // Xvfb writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~XServer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A property of an X window, as the window manager reads it.
QByteArray windowProperty(const QWidget& window, const char* name)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return "<no X connection>";
    xcb_connection_t* c = x11->connection();
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    if (!atom)
        return "<no atom>";
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window.winId()), atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    free(atom);
    if (!reply)
        return "<no property>";
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

QString shownTitle(QWidget& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return u"<not shown>"_qs;
    QCoreApplication::processEvents();
    return QString::fromUtf8(windowProperty(window, "_NET_WM_NAME"));
}

} // namespace

class TestWindowTitle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), u"xcb"_qs); }

    void formCaptionIsTheSystems()
    {
        vesk::ui::FixedForm form(nullptr, u"Авторизация"_qs, 363, 170);
        QCOMPARE(shownTitle(form), u"Авторизация"_qs);
    }

    void mainWindowAndBoxCaptionsAreTheSystems()
    {
        QMainWindow main;
        main.setWindowTitle(u"Учёт котельного топлива"_qs);
        QCOMPARE(shownTitle(main), u"Учёт котельного топлива"_qs);
        QMessageBox box(QMessageBox::NoIcon, u"Внимание"_qs, u"Программа уже запущена!"_qs, QMessageBox::Ok);
        QCOMPARE(shownTitle(box), u"Внимание"_qs);
    }
};

int main(int argc, char** argv)
{
    XServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start (the Debian package xvfb is needed)\n");
        return 1;
    }
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    vesk::ui::Application app(argc, argv);
    TestWindowTitle test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_title.moc"
