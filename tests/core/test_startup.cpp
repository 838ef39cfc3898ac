// The start-up: one copy at a time, the login, and the parameter file at the
// end of the run.

#include "AppStart.h"
#include "LoginFixture.h"
#include "SQL1.h"
#include "fmAuth.h"
#include "fmMain.h"
#include "os/InstanceGuard.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QProcess>
#include <QTimer>
#include <iostream>
#include <memory>
#include <string>

using vesk::ui::ScriptedDialogs;

namespace {

// The child's side: a first copy that holds the guard until its input closes.
int holdGuard()
{
    // The guard is a local of this function, so the child keeps its hold through the loop below
    // and lets go only on return.
    vesk::os::InstanceGuard guard;
    // The flush by std::endl matters: the parent waits on a pipe, and an unflushed word would
    // leave it waiting until its time limit.
    std::cout << (guard.acquire(QString::fromLatin1(kInstanceGuardName)) ? "held" : "refused") << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

} // namespace

// Each case scripts the operator through seam_, calls run(), then checks the recorded messages and
// forms, the global OperatorContext and the parameter file. The onShow handler must be set before
// run(), which returns only when the whole program run is over.
class TestStartup : public QObject {
    Q_OBJECT

    LoginFixture fx_;
    std::unique_ptr<ScriptedDialogs> seam_;

    int run()
    {
        vesk::os::InstanceGuard guard;
        return RunProgram(guard);
    }

private Q_SLOTS:
    void initTestCase() { fx_.setUp(); }

    void init()
    {
        // OperatorContext is global, so a LoginOk of 1 from an earlier case would spoil the check
        // for 0 after an abandoned login.
        OperatorContext = TOperatorContext{};
        fx_.useLocalServer(fx_.serverFolder);
        fx_.writeParams(rlFuel, fx_.antonov);
        QFile::remove(QDir(fx_.startDir).filePath(u"param_copy.ini"_qs));
        // The successful login case leaves the process in another directory, so every case has to
        // return to the start directory first.
        QVERIFY(QDir::setCurrent(fx_.startDir));
        seam_ = std::make_unique<ScriptedDialogs>();
    }

    void cleanup()
    {
        seam_.reset();
        vesk::ui::clearTerminateRequest();
    }

    void secondCopyIsRefusedUntilTheFirstHasEnded()
    {
        QProcess first;
        // The test program starts itself again, since the refusal must be seen between two real
        // processes; main() turns the switch into holdGuard().
        first.start(QCoreApplication::applicationFilePath(), {u"--hold-guard"_qs});
        QVERIFY(first.waitForStarted());
        QVERIFY(first.waitForReadyRead(10000));
        // Reading "held" before run() rules out a race in which this process would take the guard
        // first.
        QCOMPARE(first.readLine().trimmed(), QByteArray("held"));

        // A refused run returns 0 just like a normal one, so only the message box tells them
        // apart.
        QCOMPARE(run(), 0);
        QCOMPARE(seam_->messages.size(), size_t(1));
        QCOMPARE(seam_->messages[0].text, u"Программа уже запущена!"_qs);
        QCOMPARE(seam_->messages[0].caption, u"Внимание"_qs);
        QCOMPARE(seam_->messages[0].icon, vesk::ui::BoxIcon::None);
        QCOMPARE(seam_->messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Nothing was created or touched.
        QVERIFY(seam_->shown.empty());
        QVERIFY(!QFile::exists(QDir(fx_.startDir).filePath(u"param_copy.ini"_qs)));

        // Closing the pipe ends the child's getline loop; waiting for its exit ensures the guard
        // is free before the second run.
        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(10000));
        seam_->onShow = [](QDialog&) { fmAuth->exit->click(); };
        QCOMPARE(run(), 0);
        QCOMPARE(seam_->shown, std::vector<QString>({u"fmAuth"_qs}));
    }

    void successfulLoginWritesTheFileInTheStartDirectoryAndEnds()
    {
        const QString elsewhere = fx_.root.filePath(u"elsewhere"_qs);
        QDir().mkpath(elsewhere);
        seam_->onShow = [&](QDialog&) {
            QTest::keyClick(fmAuth->role, Qt::Key_Down);
            QTest::keyClick(fmAuth->role, Qt::Key_Down); // Транспорт
            QTest::keyClicks(fmAuth->pass, u"TRANS"_qs);
            QTest::keyClick(fmAuth->pass, Qt::Key_Return);
            // A file dialog later in the run may move the current directory.
            QDir::setCurrent(elsewhere);
            // Once the main window is up, the operator closes it.
            QTimer::singleShot(0, [] { fmMain->close(); });
        };
        QCOMPARE(run(), 0);
        QVERIFY(seam_->messages.empty());
        QCOMPARE(OperatorContext.LoginOk, quint8(1));
        QCOMPARE(OperatorContext.BuildDate, u"31.08.2020г."_qs);
        // init() wrote rlFuel and antonov, so finding the transport role and vasiliev here proves
        // that the login rewrote both lines.
        QCOMPARE(fx_.paramLine(4), QByteArray::number(rlTransport));
        QCOMPARE(fx_.paramLine(5), QByteArray::number(fx_.vasiliev));
        QCOMPARE(fx_.params().count("\r\n"), 9);
        // The working copy goes at the end of the run, from the start directory.
        QVERIFY(!QFile::exists(QDir(fx_.startDir).filePath(u"param_copy.ini"_qs)));
        QVERIFY(!QFile::exists(QDir(elsewhere).filePath(u"param.ini"_qs)));
        QVERIFY(SQL == nullptr && fmAuth == nullptr);
    }

    void leavingTheLoginEndsTheRunWithoutWriting()
    {
        const QByteArray before = fx_.params();
        seam_->onShow = [](QDialog& form) { form.reject(); }; // the close box
        QCOMPARE(run(), 0);
        QCOMPARE(OperatorContext.LoginOk, quint8(0));
        QCOMPARE(fx_.params(), before);
    }
};

int main(int argc, char** argv)
{
    // Handled before the application object exists, because the child needs only its standard
    // streams.
    if (argc >= 2 && std::string(argv[1]) == "--hold-guard")
        return holdGuard();
    // The platform is read when the application is constructed, so it must be set before that; a
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::ui::Application app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
