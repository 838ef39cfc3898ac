// A whole run: after the login the main window opens, closing it ends the
// message loop, and the parameter file is written at the end.

#include "AppStart.h"
#include "LoginFixture.h"
#include "SQL1.h"
#include "fmAuth.h"
#include "fmMain.h"
#include "os/InstanceGuard.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QTimer>

class TestMainWindowRun : public QObject {
    Q_OBJECT
    LoginFixture fx_;

private Q_SLOTS:
    void initTestCase() { fx_.setUp(); }

    void closingTheMainWindowEndsTheRunAndWritesTheParameterFile()
    {
        fx_.useLocalServer(fx_.serverFolder);
        fx_.writeParams(rlFuel, fx_.antonov);
        vesk::ui::ScriptedDialogs seam;
        QString caption;
        bool wasMainWindow = false;
        seam.onShow = [&](QDialog&) {
            QTest::keyClicks(fmAuth->pass, u"secret"_qs);
            QTest::keyClick(fmAuth->pass, Qt::Key_Return);
            // Runs once the message loop is up, with the main window shown.
            QTimer::singleShot(0, [&] {
                fmMain->waitForBackgroundLoad();
                caption = fmMain->windowTitle();
                wasMainWindow = fmMain->isVisible() && fmMain->isWindow();
                fmMain->Fuel_26Click(); // "Выход"
            });
        };
        vesk::os::InstanceGuard guard;
        QCOMPARE(RunProgram(guard), 0);
        QVERIFY(wasMainWindow);
        QCOMPARE(caption, u"Vesk. Версия от 31.08.2020г. (Речной филиал «Теплоэнерго»)"_qs);
        QVERIFY(seam.messages.empty());
        QCOMPARE(fx_.paramLine(4), QByteArray::number(rlFuel));
        QCOMPARE(fx_.paramLine(5), QByteArray::number(fx_.antonov));
        QVERIFY(!QFile::exists(QDir(fx_.startDir).filePath(u"param_copy.ini"_qs)));
        QVERIFY(fmMain == nullptr && SQL == nullptr && fmAuth == nullptr);
    }
};

VESK_FORMS_TEST_MAIN(TestMainWindowRun)

#include "test_mainwindow_run.moc"
