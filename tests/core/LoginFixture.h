#pragma once
// A workstation for the login and start-up tests: the demo catalogue on the
// embedded server, with a branch (3) whose operators the tests know, the
// user's folders in a temporary home, and a start directory that is not the
// program's folder.

#include "OperatorContext.h"
#include "os/WorkstationSettings.h"
#include "server/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

struct LoginFixture {
    QTemporaryDir root;
    QString serverFolder;
    QString startDir;
    static constexpr int kBranch = 3;
    int antonov = 0;  // fuel role, "secret"
    int borisov = 0;  // fuel role, "trail " (with the trailing space)
    int dlinny = 0;   // administrator, an 11-character password
    int vasiliev = 0; // transport role, "TRANS"

    void setUp()
    {
        QVERIFY(root.isValid());
        qputenv("XDG_CONFIG_HOME", root.filePath(u"config"_qs).toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath(u"data"_qs).toUtf8());
        qputenv("XDG_RUNTIME_DIR", root.filePath(u"run"_qs).toUtf8());
        qputenv("VESK_INSTANCE_DIR", root.filePath(u"run"_qs).toUtf8());
        qputenv("VESK_MACHINE_SETTINGS", root.filePath(u"machine.conf"_qs).toUtf8());
        QDir().mkpath(root.filePath(u"run"_qs));
        serverFolder = root.filePath(u"server"_qs);
        QDir().mkpath(serverFolder);
        vesk::server::createCatalogue(serverFolder, u"Vesk"_qs);
        vesk::server::loadDemo(serverFolder, u"Vesk"_qs, u"demo"_qs);
        antonov = vesk::server::addOperator(serverFolder, u"Vesk"_qs, kBranch, rlFuel, u"Антонов А.А."_qs, u"secret"_qs);
        borisov = vesk::server::addOperator(serverFolder, u"Vesk"_qs, kBranch, rlFuel, u"Борисов Б.Б."_qs, u"trail "_qs);
        dlinny = vesk::server::addOperator(serverFolder, u"Vesk"_qs, kBranch, rlAdmin, u"Длинный Д.Д."_qs,
                                           u"12345678901"_qs);
        vasiliev = vesk::server::addOperator(serverFolder, u"Vesk"_qs, kBranch, rlTransport, u"Васильев В.В."_qs,
                                             u"TRANS"_qs);
        startDir = root.filePath(u"start"_qs);
        QDir().mkpath(startDir);
        QVERIFY(QDir::setCurrent(startDir));
    }

    // The workstation reaches the test catalogue in mode 2.
    void useLocalServer(const QString& folder, const QString& password = QString())
    {
        vesk::os::WorkstationSettings s;
        s.local = {folder, u"sa"_qs, password};
        s.save();
    }

    void writeParams(int role, int user, int mode = 2, int branch = kBranch)
    {
        writeParamText("\r\n" + QByteArray::number(mode) + "\r\n" + QByteArray::number(branch) + "\r\n"
                       + QByteArray::number(role) + "\r\n" + QByteArray::number(user)
                       + "\r\n0\r\n0\r\n0\r\n0\r\n");
    }

    void writeParamText(const QByteArray& text)
    {
        QFile f(QDir(startDir).filePath(u"param.ini"_qs));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QByteArray params(const QString& name = u"param.ini"_qs) const
    {
        QFile f(QDir(startDir).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Line n (1-based) of param.ini.
    QByteArray paramLine(int n) const { return params().split('\n').value(n - 1).trimmed(); }
};

// Every test program of the forms runs on the offscreen platform.
#define VESK_FORMS_TEST_MAIN(Test)                                      \
    int main(int argc, char** argv)                                     \
    {                                                                   \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))             \
            qputenv("QT_QPA_PLATFORM", "offscreen");                    \
        vesk::ui::Application app(argc, argv);                          \
        Test test;                                                      \
        return QTest::qExec(&test, argc, argv);                         \
    }
