// The parameter file and the connection settings it leads to.

#include "ConnectionMode.h"
#include "ParamFile.h"
#include "format/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using vesk::ParameterFile;
using vesk::TextCipher;

namespace {

// Checks the parameter file in both directions and the connection settings derived from it. The
// file has nine lines ended by CRLF: the enciphered catalogue name, then mode, branch, role,
// operator and four more codes. The tests put raw bytes in a temporary folder, let a ParameterFile
// read or write a TOperatorContext, and compare the bytes or fields. The last tests turn a mode
// into a server account and join the context into a connection string.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The marker keeps a file that cannot be opened apart from an empty one, and a failed comparison
// then prints it.
QByteArray get(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A context filled with values the test files do not hold. A field set to 0 by the reading can be
// told from one it never touched.
TOperatorContext sentinel()
{
    TOperatorContext c;
    c.DbName = u"before"_qs;
    c.ConnMode = c.PunktCode = c.RoleCode = c.UserCode = 42;
    c.CityOutCode = c.StorageOutCode = c.CityInCode = c.StorageInCode = 42;
    return c;
}

} // namespace

class TestParamFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    const TextCipher cipher_;

    // Each call builds a new object, so a read after a write depends on the files alone and not on
    // anything remembered.
    ParameterFile file() const { return ParameterFile(dir_.path(), cipher_); }

private Q_SLOTS:
    // The folder is shared by all the tests, and a param.ini or working copy left by one would
    // change what the next one reads.
    void init()
    {
        QVERIFY(dir_.isValid());
        for (const QString& f : QDir(dir_.path()).entryList(QDir::Files))
            QFile::remove(dir_.filePath(f));
    }

    void emptyFirstLineConnectsToVeskAndIsWrittenBack()
    {
        put(file().path(), "\r\n2\r\n3\r\n0\r\n17\r\n0\r\n0\r\n0\r\n0\r\n");
        TOperatorContext c;
        file().read(c);
        QCOMPARE(c.DbName, u"Vesk"_qs);
        QCOMPARE(c.ConnMode, 2);
        QCOMPARE(c.UserCode, 17);
        file().write(c);
        QCOMPARE(get(file().path()).split('\r').first(), cipher_.encipher("Vesk"));
    }

    void shortFileReadsMissingLinesAsZeroAndIsWrittenWhole()
    {
        const QByteArray name = cipher_.encipher("Fuel2");
        // Three of the nine lines. The other six must turn the sentinel's 42 into 0.
        put(file().path(), name + "\r\n1\r\n7\r\n");
        TOperatorContext c = sentinel();
        file().read(c);
        QCOMPARE(c.DbName, u"Fuel2"_qs);
        QCOMPARE(c.ConnMode, 1);
        QCOMPARE(c.PunktCode, 7);
        for (qint32 v : {c.RoleCode, c.UserCode, c.CityOutCode, c.StorageOutCode, c.CityInCode, c.StorageInCode})
            QCOMPARE(v, 0);
        file().write(c);
        QCOMPARE(get(file().path()), name + "\r\n1\r\n7\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    }

    void integersAreReadAndWrittenInPlainDecimal_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("negative") << QByteArray("-3") << -3 << QByteArray("-3");
        QTest::newRow("leading zeros") << QByteArray("007") << 7 << QByteArray("7");
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647 << QByteArray("2147483647");
        // This row brings its own line end, which the test checks for so as not to add a second
        // one.
        QTest::newRow("LF only") << QByteArray("12\n") << 12 << QByteArray("12");
    }
    void integersAreReadAndWrittenInPlainDecimal()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, value);
        QFETCH(QByteArray, written);
        put(file().path(), "\r\n0\r\n0\r\n0\r\n" + line + (line.endsWith('\n') ? "" : "\r\n"));
        TOperatorContext c;
        file().read(c);
        QCOMPARE(c.UserCode, value);
        file().write(c);
        // Splitting at LF keeps the CR on each piece, so this also shows that a file read with a
        // bare LF is written back with CRLF.
        QCOMPARE(get(file().path()).split('\n').at(4), written + '\r');
    }

    void lineThatIsNotANumberStopsTheReading_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("word") << QByteArray("abc");
        // A line that is absent counts as 0, but one holding only a space is an error.
        QTest::newRow("blank") << QByteArray(" ");
        // Surrounding spaces are not trimmed away.
        QTest::newRow("padded") << QByteArray(" 5");
        QTest::newRow("fraction") << QByteArray("5,0");
        // One more than 2147483647, the largest value accepted.
        QTest::newRow("beyond 32 bits") << QByteArray("2147483648");
    }
    void lineThatIsNotANumberStopsTheReading()
    {
        QFETCH(QByteArray, line);
        // The bad line is the fourth, after a good mode and branch, so a reader that stored fields
        // as it went would already have changed ConnMode to 2.
        put(file().path(), "\r\n2\r\n3\r\n" + line + "\r\n5\r\n");
        TOperatorContext c = sentinel();
        try {
            file().read(c);
            QFAIL("read a line that is not a number");
        } catch (const vesk::ConversionError& e) {
            QVERIFY2(e.message().contains(u"строка 4"_qs), qPrintable(e.message()));
            // The message quotes the offending text as well as its line number.
            QVERIFY2(e.message().contains(QString::fromLatin1(line)), qPrintable(e.message()));
        }
        QCOMPARE(c.DbName, u"before"_qs); // nothing half-read
        QCOMPARE(c.ConnMode, 42);
    }

    void longBadLineIsQuotedCut()
    {
        // A file that is not a parameter file at all: a line of 100 000 bytes.
        const QByteArray line = "12" + QByteArray(100000, 'z');
        put(file().path(), "\r\n2\r\n" + line + "\r\n");
        TOperatorContext c = sentinel();
        try {
            file().read(c);
            QFAIL("read a line that is not a number");
        } catch (const vesk::ConversionError& e) {
            QVERIFY2(e.message().contains(u"строка 3"_qs), qPrintable(e.message().left(300)));
            QVERIFY2(e.message().contains(u"\"12zzzzzzzz"_qs), qPrintable(e.message().left(300)));
            // The message may include the path of the working copy, whose length varies with the
            // temporary folder, so the limit is counted from there.
            QVERIFY2(e.message().size() < file().workingCopyPath().size() + 120, qPrintable(e.message().left(300)));
        }
        // A catalogue name that cannot be written back (a byte that enciphers
        // to a line break) is quoted cut too.
        c.DbName = u"Vesk"_qs + QChar(0x05) + QString(u'x').repeated(500);
        try {
            file().write(c);
            QFAIL("wrote a name with a line break");
        } catch (const vesk::Error& e) {
            // The control character appears as a space in the quotation, and the run of 500
            // letters is cut.
            QVERIFY2(e.message().size() < 120 && e.message().contains(u"\"Vesk xxx"_qs), qPrintable(e.message()));
        }
    }

    // init() has removed both files, so there is no working copy to fall back on.
    void missingFileStopsTheReading()
    {
        TOperatorContext c;
        QVERIFY_THROWS_EXCEPTION(vesk::Error, file().read(c));
    }

    // The two files differ in the branch, 1 in the copy and 2 in param.ini. Reading takes the 2
    // and also overwrites the copy with the bytes of param.ini.
    void readingTakesParamIniOverAnOlderWorkingCopy()
    {
        put(file().workingCopyPath(), "\r\n0\r\n1\r\n");
        put(file().path(), "\r\n0\r\n2\r\n");
        TOperatorContext c;
        file().read(c);
        QCOMPARE(c.PunktCode, 2);
        QCOMPARE(get(file().workingCopyPath()), get(file().path()));
    }

    void writeReplacesParamIniAndKeepsTheWorkingCopyUntilExit()
    {
        put(file().path(), "old");
        TOperatorContext c;
        c.DbName = u"Vesk"_qs;
        c.RoleCode = 2;
        c.UserCode = 9;
        file().write(c);
        // Codes that were not set are written as 0, and the default cipher turns the name into
        // "[pjx".
        const QByteArray expected = cipher_.encipher("Vesk") + "\r\n0\r\n0\r\n2\r\n9\r\n0\r\n0\r\n0\r\n0\r\n";
        QCOMPARE(get(file().path()), expected);
        QCOMPARE(get(file().workingCopyPath()), expected);
        // Nothing half-written is left beside them.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({u"param.ini"_qs, u"param_copy.ini"_qs}));
        // Removes the copy alone. The written param.ini stays for the next start.
        file().removeWorkingCopy();
        QVERIFY(!QFile::exists(file().workingCopyPath()));
        QCOMPARE(get(file().path()), expected);
    }

    // In a text of odd length the fold leaves a middle byte without a partner, and it must be
    // neither lost nor doubled. The names have one, three and seven letters.
    void catalogueNameOfOddLengthSurvives_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("one") << u"V"_qs;
        QTest::newRow("three") << u"Gas"_qs;
        QTest::newRow("Cyrillic") << u"Топливо"_qs;
    }
    void catalogueNameOfOddLengthSurvives()
    {
        QFETCH(QString, name);
        TOperatorContext c;
        c.DbName = name;
        file().write(c);
        TOperatorContext back;
        file().read(back);
        QCOMPARE(back.DbName, name);
    }

    void connectionModesTakeTheirOwnSettings_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("0 central") << 0 << u"central-host"_qs << u"sa"_qs << u"c-pass"_qs;
        // No password is stored for the machine account, and the result is an empty text, not an
        // error.
        QTest::newRow("1 machine") << 1 << u"srv\\SQLEXPRESS"_qs << u"оператор"_qs << QString();
        // The spaces inside and after the password must survive.
        QTest::newRow("2 local") << 2 << u"/var/lib/vesk"_qs << u"local-user"_qs << u"l pass "_qs;
        // An unknown mode yields an empty account.
        QTest::newRow("other") << 3 << QString() << QString() << QString();
    }
    void connectionModesTakeTheirOwnSettings()
    {
        QFETCH(int, mode);
        QFETCH(QString, server);
        QFETCH(QString, login);
        QFETCH(QString, password);
        vesk::os::WorkstationSettings workstation;
        workstation.central = {u"central-host"_qs, u"sa"_qs, u"c-pass"_qs};
        workstation.local = {u"/var/lib/vesk"_qs, u"local-user"_qs, u"l pass "_qs};
        // The machine file holds the cipher's bytes; "password" is absent.
        const QString machinePath = dir_.filePath(u"machine.conf"_qs);
        // Values are enciphered first and then encoded for the settings file. The login bytes are
        // "оператор" in Windows-1251. Only mode 1 goes through the cipher; the central and local
        // accounts are given in plain text and come back unchanged.
        put(machinePath, "ip=" + vesk::os::MachineSettings::encodeValue(cipher_.encipher("srv\\SQLEXPRESS"))
                             + "\nlogin="
                             + vesk::os::MachineSettings::encodeValue(
                                 cipher_.encipher("\xEE\xEF\xE5\xF0\xE0\xF2\xEE\xF0")) + "\n");
        const auto machine = vesk::os::MachineSettings::load(machinePath);
        const auto account = vesk::serverAccount(mode, workstation, machine, cipher_);
        QCOMPARE(account.server, server);
        QCOMPARE(account.login, login);
        QCOMPARE(account.password, password);
    }

    // The order and spelling of the parts are fixed. DbName becomes the Initial Catalog and
    // DbServer the Data Source.
    void connectionStringJoinsTheContext()
    {
        TOperatorContext c;
        c.DbPassword = u"p;w"_qs;
        c.DbLogin = u"sa"_qs;
        c.DbName = u"Vesk"_qs;
        c.DbServer = u"/srv/vesk"_qs;
        QCOMPARE(vesk::connectionString(c),
                 u"Provider=SQLOLEDB.1;Password=p;w;Persist Security Info=True;User ID=sa;"
                 "Initial Catalog=Vesk;Data Source=/srv/vesk"_qs);
    }

    void connectionFailureTextNeverShowsThePassword()
    {
        TOperatorContext c;
        c.DbPassword = u"S3cr3t"_qs;
        c.DbLogin = u"sa"_qs;
        c.DbServer = u"db"_qs;
        // The password occurs twice, inside the connection string and by itself at the end. Both
        // must go, while the server's own words around them stay.
        const QString text = vesk::connectionFailureText(
            u"Login failed (" + vesk::connectionString(c) + u"), password S3cr3t", c);
        QVERIFY(text.startsWith(u"Не удалось подключиться к серверу!\rLogin failed ("_qs));
        QVERIFY(!text.contains(u"S3cr3t"_qs));
    }
};

QTEST_GUILESS_MAIN(TestParamFile)
#include "test_paramfile.moc"
