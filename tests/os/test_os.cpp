// OS services: the single-instance guard across processes, the code page, and
// the two settings files that say how the database is reached.

#include "format/Errors.h"
#include "os/CodePage.h"
#include "os/InstanceGuard.h"
#include "os/MachineSettings.h"
#include "os/WorkstationSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace vesk::os;

namespace {

// Checks services tied to the operating system, with real processes where one is not enough. The
// test program doubles as its own child: started with --hold-guard it takes the lock, prints the
// outcome and waits, while the parent tries for the same lock. The other tests write small
// settings files, load them back and compare values and permissions. They share a temporary home
// folder and environment variables set before the first test, so a test that changes a variable
// must put it back for those that follow.
const QString kGuard = u"Programm Name"_qs;

// The child's side: holds the guard until its standard input closes.
int holdGuard(const QString& name)
{
    // Lives until the function returns, so the lock stays held for as long as the loop below
    // waits.
    InstanceGuard guard;
    // std::endl flushes; without it the word could sit in the pipe's buffer while the parent waits
    // for it.
    std::cout << (guard.acquire(name) ? "held" : "refused") << std::endl;
    std::string line;
    // Ends at end of input, which the parent causes by closing its write channel.
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// Used as a mask: an empty result means neither group nor others may read or write. Execute bits
// are not looked at.
QFile::Permissions othersBits()
{
    return QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
}

} // namespace

class TestOs : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

    // Waits for the word "held" and not just for the process to start, so that the caller's own
    // attempt meets a lock already taken.
    void startHolder(QProcess& child)
    {
        child.start(QCoreApplication::applicationFilePath(), {u"--hold-guard"_qs, kGuard});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("held"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        // Set before any child starts, since a QProcess inherits the parent's environment; both
        // sides then work in the temporary home and not in the user's real folders.
        qputenv("XDG_RUNTIME_DIR", home_.filePath(u"run"_qs).toUtf8());
        qputenv("VESK_INSTANCE_DIR", home_.filePath(u"locks"_qs).toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath(u"config"_qs).toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath(u"data"_qs).toUtf8());
        QDir().mkpath(home_.filePath(u"run"_qs));
    }

    void secondInstanceRefusedUntilTheFirstEnds_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::newRow("first copy ends") << false;
        QTest::newRow("first copy crashes") << true;
    }
    void secondInstanceRefusedUntilTheFirstEnds()
    {
        QFETCH(bool, crash);
        QProcess first;
        startHolder(first);

        InstanceGuard second;
        // A refused guard must stay usable: the same object is asked again once the holder is
        // gone.
        QVERIFY(!second.acquire(kGuard));

        if (crash) {
            first.kill(); // SIGKILL: no chance to clean up
        } else {
            first.closeWriteChannel();
        }
        // The process has to be gone before the next attempt, or the lock might still be held.
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(second.acquire(kGuard));

        // And now it is this process that keeps a new copy out.
        QProcess third;
        third.start(QCoreApplication::applicationFilePath(), {u"--hold-guard"_qs, kGuard});
        QVERIFY(third.waitForStarted());
        QVERIFY(third.waitForReadyRead(10000));
        QCOMPARE(third.readLine().trimmed(), QByteArray("refused"));
        // The child waits for end of input even after a refusal, so it too needs its channel
        // closed.
        third.closeWriteChannel();
        QVERIFY(third.waitForFinished(10000));
    }

    void secondStartIsRefusedWithOrWithoutARuntimeFolder_data()
    {
        QTest::addColumn<bool>("firstHasOne");
        QTest::newRow("first from the desktop, second from a shell") << true;
        QTest::newRow("first from a shell, second from the desktop") << false;
    }
    void secondStartIsRefusedWithOrWithoutARuntimeFolder()
    {
        QFETCH(bool, firstHasOne);
        const QByteArray runtime = home_.filePath(u"run"_qs).toUtf8();
        // A child keeps the environment it was started with, so switching the variable after
        // startHolder changes it for this process alone.
        const auto runtimeFolder = [&](bool set) {
            if (set)
                qputenv("XDG_RUNTIME_DIR", runtime);
            else
                qunsetenv("XDG_RUNTIME_DIR");
        };
        runtimeFolder(firstHasOne);
        QProcess first;
        startHolder(first);
        runtimeFolder(!firstHasOne);
        InstanceGuard second;
        const bool taken = second.acquire(kGuard);
        // Restored before the checks, because a failing QVERIFY leaves the function at once and
        // later tests would run without the variable.
        runtimeFolder(true);
        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(!taken);
    }

    void lockIsInOneFolderPerUser()
    {
        // Where a real start puts it: nothing is made here, the path is only read.
        const QByteArray own = qgetenv("VESK_INSTANCE_DIR");
        // The override would decide the path, so it is lifted while the default is read and
        // restored before the comparisons.
        qunsetenv("VESK_INSTANCE_DIR");
        const QString expected = u"/tmp/vesk-%1/Programm Name.lock"_qs.arg(::getuid());
        QStringList paths;
        qputenv("XDG_RUNTIME_DIR", home_.filePath(u"run"_qs).toUtf8());
        paths << InstanceGuard::lockPath(kGuard);
        qunsetenv("XDG_RUNTIME_DIR");
        paths << InstanceGuard::lockPath(kGuard);
        qputenv("TMPDIR", home_.filePath(u"tmp"_qs).toUtf8());
        paths << InstanceGuard::lockPath(kGuard);
        qunsetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", home_.filePath(u"run"_qs).toUtf8());
        qputenv("VESK_INSTANCE_DIR", own);
        // Three equal paths show that neither XDG_RUNTIME_DIR, set or unset, nor TMPDIR moves the
        // lock. Otherwise two starts with different environments could lock different files.
        QCOMPARE(paths, QStringList({expected, expected, expected}));
        // With the override back, the lock lies directly in that folder. The slash becomes an
        // underscore, so a/b names one file and not a subfolder.
        QCOMPARE(InstanceGuard::lockPath(u"a/b"_qs), QString::fromUtf8(own) + u"/a_b.lock"_qs);
    }

    // The round trip covers the 256 byte values, including any the code page gives no character,
    // so stored text can be read and written back without loss.
    void codePageKeepsEveryByte()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(toSingleByte(fromSingleByte(all)), all);
        QCOMPARE(toSingleByte(u"АяЁё№"), QByteArray("\xC0\xFF\xA8\xB8\xB9"));
        // A character outside the code page becomes one question mark: five characters in, five
        // bytes out.
        QCOMPARE(toSingleByte(u"Vesk中"), QByteArray("Vesk?"));
    }

    void workstationDefaultsWithoutAFile()
    {
        const auto s = WorkstationSettings::load(home_.filePath(u"none.conf"_qs));
        QCOMPARE(s.central.server, QString()); // no central server until one is set
        QCOMPARE(s.central.login, u"sa"_qs);
        QCOMPARE(s.central.password, QString());
        // Follows XDG_DATA_HOME as set in initTestCase, just as the default path below follows
        // XDG_CONFIG_HOME.
        QCOMPARE(s.local.server, home_.filePath(u"data/Vesk/server"_qs));
        QCOMPARE(s.local.login, u"sa"_qs);
        QCOMPARE(WorkstationSettings::defaultPath(), home_.filePath(u"config/Vesk/workstation.conf"_qs));
    }

    void workstationFileIsPrivateAndKeepsPasswordsAsTyped()
    {
        const QString path = home_.filePath(u"config/Vesk/workstation.conf"_qs);
        // The file must be absent, or loadOrCreate would have nothing to create and the permission
        // check would prove little.
        QFile::remove(path);
        WorkstationSettings::loadOrCreate(path);
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFile::permissions(path) & othersBits(), QFile::Permissions());

        WorkstationSettings s;
        // Values picked to upset a plain key=value file: a backslash, Cyrillic letters, blanks at
        // both ends, and the characters = ; and #.
        s.central = {u"db-host\\SQLEXPRESS"_qs, u"оператор"_qs, u" a=b;#c "_qs};
        s.reports = {u"/srv/отчёты"_qs, u"libreoffice --calc"_qs};
        s.save(path);
        // Checked again because save writes the file anew or over the old one, and either way it
        // must stay private.
        QCOMPARE(QFile::permissions(path) & othersBits(), QFile::Permissions());
        const auto back = WorkstationSettings::load(path);
        QCOMPARE(back.central.server, s.central.server);
        QCOMPARE(back.central.login, s.central.login);
        QCOMPARE(back.central.password, s.central.password);
        QCOMPARE(back.local.server, s.local.server);
        QCOMPARE(back.reports.folder, s.reports.folder);
        QCOMPARE(back.reports.program, s.reports.program);
    }

    // Loading has a side effect here: it takes the read right away from group and others, yet
    // still returns the password.
    void workstationFileOpenToOthersIsNarrowedWhenItHoldsAPassword()
    {
        const QString path = home_.filePath(u"wide.conf"_qs);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[local]\nserver=/srv/vesk\npassword=secret\n");
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        const auto s = WorkstationSettings::load(path);
        QCOMPARE(s.local.password, u"secret"_qs);
        // The file has no central section, so that login falls back to its default.
        QCOMPARE(s.central.login, u"sa"_qs);
        QCOMPARE(QFile::permissions(path) & othersBits(), QFile::Permissions());
    }

    void machineValuesAreStoredBytesAndAbsentOnesEmpty()
    {
        const QString path = home_.filePath(u"machine.conf"_qs);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Eight bytes with a control character, an equals sign and a line break; written raw, the
        // break would split the entry in two.
        const QByteArray login("\x01%=\r\n\xF0 x", 8);
        f.write("# installed by the administrator\nip=" + MachineSettings::encodeValue("srv\\SQLEXPRESS")
                + "\nlogin=" + MachineSettings::encodeValue(login) + "\n");
        f.close();
        const auto s = MachineSettings::load(path);
        QCOMPARE(s.value(u"ip"), QByteArray("srv\\SQLEXPRESS"));
        QCOMPARE(s.value(u"login"), login);
        QCOMPARE(s.value(u"password"), QByteArray());
        // No addend line gives an empty optional, which differs from a bad one: that throws, as
        // the next test shows.
        QVERIFY(!s.cipherAddend());
        QCOMPARE(MachineSettings::load(home_.filePath(u"absent.conf"_qs)).value(u"ip"), QByteArray());
    }

    void machineAddendIsAByte_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("addend"); // -1: refused
        QTest::newRow("0") << QByteArray("0") << 0;
        QTest::newRow("255") << QByteArray("255") << 255;
        QTest::newRow("blanks around") << QByteArray(" 17 ") << 17;
        // First value past the range: 0 to 255 is accepted, and nothing is wrapped or clipped to
        // fit.
        QTest::newRow("256") << QByteArray("256") << -1;
        QTest::newRow("negative") << QByteArray("-1") << -1;
        QTest::newRow("not a number") << QByteArray("five") << -1;
        QTest::newRow("empty") << QByteArray("") << -1;
    }
    void machineAddendIsAByte()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, addend);
        const QString path = home_.filePath(u"addend.conf"_qs);
        QFile f(path);
        // The rows share one path, so the old text is cut off before the new is written.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("addend=" + text + "\n");
        f.close();
        // Loading stands outside the try block: a bad addend must not stop the file from loading,
        // and is refused when cipherAddend is asked for it.
        const auto s = MachineSettings::load(path);
        if (addend < 0) {
            try {
                s.cipherAddend();
                QFAIL("accepted");
            } catch (const vesk::ConversionError& e) {
                // The message has to name the file, so that the reader knows which one to correct.
                QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            }
        } else {
            QCOMPARE(s.cipherAddend().value(), addend);
        }
    }
};

// Written out in place of QTEST_MAIN because the child role must branch off before Qt Test sees
// the arguments; otherwise the child would run the tests itself.
int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--hold-guard")
        return holdGuard(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestOs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_os.moc"
