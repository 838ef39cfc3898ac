// vesk-db as the README tells an administrator to use it: the by-hand steps
// are read from the README and run as written (only the placeholders are
// filled in), and the catalogue they make must take a login and a write.

#include "ServerSignIn.h"
#include "data/Connection.h"
#include "data/StoredProc.h"
#include "server/EmbeddedServer.h"
#include "server/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vesk;

namespace {

// The fenced blocks of the README's section "Preparing a catalogue by hand".
QStringList readmeBlocks()
{
    // An unreadable README or a missing section gives an empty list, which the caller's check for
    // two blocks turns into a test failure.
    QFile f(QStringLiteral(VESK_README));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    // The newlines on both sides make this match a whole heading line. The search for the next
    // heading starts one character later, so it can't find this one again; if there is none, -1
    // takes the text to the end.
    const qsizetype start = text.indexOf(u"\n## Preparing a catalogue by hand\n"_qs);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(u"\n## "_qs, start + 1);
    const QString section = text.mid(start, end < 0 ? -1 : end - start);
    QStringList blocks;
    // The lazy group stops at the nearest closing fence. An opening fence must have nothing after
    // its backticks: with a language tag there, the match would begin at that block's closing
    // fence instead.
    static const QRegularExpression fence(u"```\\n(.*?)```"_qs, QRegularExpression::DotMatchesEverythingOption);
    for (auto it = fence.globalMatch(section); it.hasNext();)
        blocks << it.next().captured(1);
    return blocks;
}

// What a shell run left behind; exitCode stays negative when the shell crashed, so it can't pass
// for success.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs shell lines in a folder where build/tools/vesk-db/vesk-db is the built tool.
Run runShell(const QString& folder, const QString& lines)
{
    // The link lets lines that call the tool by its path in the build tree run unchanged in a
    // temporary folder.
    QDir(folder).mkpath(u"build/tools/vesk-db"_qs);
    QFile::link(QStringLiteral(VESK_DB), folder + u"/build/tools/vesk-db/vesk-db"_qs);
    QProcess p;
    p.setWorkingDirectory(folder);
    // With -e the shell stops at the first failing line; otherwise a later line that succeeds
    // would hide the failure behind its own exit code.
    p.start(u"bash"_qs, {u"-e"_qs, u"-c"_qs, lines});
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The data source is the server's folder, not a host. The password stays empty because operators
// sign in separately, through signInOnServer.
QString connectionString(const QString& server, const QString& catalogue)
{
    return u"Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;Initial Catalog="_qs + catalogue
           + u";Data Source="_qs + server;
}

// The rows of a list procedure as "code=name" texts.
QStringList listOf(Connection& conn, const QString& procedure, const QVariantMap& values, const QString& code,
                   const QString& name)
{
    // The connection is set first, then the parameters are refreshed, and only then are values
    // assigned by name, the same order as in signInOnServer.
    StoredProc sp(u"sp"_qs, procedure);
    sp.setConnection(&conn);
    sp.refreshParameters();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sp.paramByName(it.key()) = it.value();
    sp.open();
    QStringList rows;
    for (sp.first(); !sp.eof(); sp.next())
        rows << sp.fieldByName(code).asString() + u'=' + sp.fieldByName(name).asString();
    return rows;
}

} // namespace

class VeskDbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theReadmeStepsMakeACatalogueALoginCanUse()
    {
        const QStringList blocks = readmeBlocks();
        QCOMPARE(blocks.size(), 2); // the steps, and the demo instead
        QTemporaryDir dir;
        const QString server = dir.path() + u"/server"_qs;
        // Each placeholder includes its closing bracket, so "<branch>" doesn't match inside
        // "<branch name>" and the order of replacement doesn't matter. Names with spaces reach the
        // tool as one argument only if the README's lines quote them.
        const QList<QPair<QString, QString>> fill = {
            {u"<server-folder>"_qs, server},
            {u"<catalogue>"_qs, u"Vesk"_qs},
            {u"<branch>"_qs, u"1"_qs},
            {u"<branch name>"_qs, u"Северный филиал"_qs},
            {u"<branch full name>"_qs, u"Северный филиал «Теплоэнерго»"_qs},
            {u"<role>"_qs, u"0"_qs},
            {u"<full name>"_qs, u"Новикова Н.Н."_qs},
            {u"<password>"_qs, u"Пароль 7"_qs},
        };
        auto filled = [&](QString lines) {
            for (const auto& [placeholder, value] : fill)
                lines.replace(placeholder, value);
            return lines;
        };
        const QString steps = filled(blocks[0]);
        // Any "<" left over fails here, so the README's steps can't use shell input redirection
        // either.
        QVERIFY2(!steps.contains(u'<'), qPrintable(u"a placeholder the test does not know: "_qs + steps));
        const Run run = runShell(dir.path(), steps);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The steps' whole standard output must be the new operator's code: toInt gives 0 for any
        // other text, and the next check rejects that.
        const int code = run.out.trimmed().toInt();
        QVERIFY2(code > 0, qPrintable(run.out));

        const QString file = server::catalogueFile(server, u"Vesk"_qs);
        // The mask drops the file type bits and leaves the permissions, which must let the owner
        // read and write and give nobody else access.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        // The login form's lists, its check, and a write in the operator's name.
        Connection conn;
        conn.setConnectionString(connectionString(server, u"Vesk"_qs));
        QCOMPARE(listOf(conn, u"usp_org;1"_qs, {{u"@org"_qs, 0}}, u"code"_qs, u"full_name"_qs),
                 (QStringList{u"0=Головное предприятие"_qs, u"1=Северный филиал «Теплоэнерго»"_qs}));
        // The code printed by the tool must be the one the login list shows for branch 1 and role
        // 0.
        QCOMPARE(listOf(conn, u"usp_users;1"_qs, {{u"@org"_qs, 1}, {u"@role"_qs, 0}}, u"kod"_qs, u"name"_qs),
                 QStringList{u"%1=Новикова Н.Н."_qs.arg(code)});
        // The wrong password differs only in the case of its first letter, so this also checks
        // that case counts, in Cyrillic too.
        QVERIFY(!testing::signInOnServer(conn, code, u"пароль 7"_qs));
        QVERIFY(testing::signInOnServer(conn, code, u"Пароль 7"_qs));
        // This write runs on the connection that has just signed in, so it must follow the
        // accepted password. Success here is a return value of 0, whereas the password check
        // reports it as 1.
        StoredProc renumber(u"spUp_Sort"_qs, u"usp_up_sort;1"_qs);
        renumber.setConnection(&conn);
        renumber.refreshParameters();
        renumber.paramByName(u"@org") = 1;
        renumber.paramByName(u"@sort") = 0;
        renumber.paramByName(u"@vid") = u"u"_qs;
        renumber.execProc();
        QCOMPARE(renumber.returnValue(), 0);

        // The demo, on a folder of its own.
        QTemporaryDir demoDir;
        const QString demoServer = demoDir.path() + u"/server"_qs;
        // The password filled in here is the one the demo's operator 1 signs in with below.
        QString demo = blocks[1];
        demo.replace(u"<server-folder>"_qs, demoServer).replace(u"<catalogue>"_qs, u"Vesk"_qs)
            .replace(u"<password>"_qs, u"demo"_qs);
        const Run demoRun = runShell(demoDir.path(), demo);
        QVERIFY2(demoRun.exitCode == 0, qPrintable(demoRun.err));
        Connection demoConn;
        demoConn.setConnectionString(connectionString(demoServer, u"Vesk"_qs));
        QCOMPARE(listOf(demoConn, u"usp_users;1"_qs, {{u"@org"_qs, 0}, {u"@role"_qs, 1}}, u"kod"_qs, u"name"_qs),
                 QStringList{u"1=Администратор А.А."_qs});
        QVERIFY(testing::signInOnServer(demoConn, 1, u"demo"_qs));
    }

    // A catalogue made by hand takes a limit in the heating season holding
    // today and a norm in today's norm season: the server made both seasons.
    void aCatalogueMadeByHandTakesALimitAndANormForToday()
    {
        QTemporaryDir dir;
        const QString server = dir.path() + u"/server"_qs;
        const QString tool = u"build/tools/vesk-db/vesk-db"_qs;
        const Run made = runShell(dir.path(),
            u"%1 create server Vesk && %1 add-branch server Vesk 1 'Северный' 'Северный филиал' && "
             "echo pw | %1 add-operator server Vesk 1 0 'Топливная Т.Т.' && "
             "echo pw | %1 add-operator server Vesk 1 2 'Гаражный Г.Г.'"_qs.arg(tool));
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        const QStringList codes = made.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(codes.size(), 2);
        const int fuelOperator = codes[0].toInt(), transportOperator = codes[1].toInt();
        {
            // What a limit and a norm refer to, as the reference forms would enter it.
            server::Database db(server::catalogueFile(server, u"Vesk"_qs), false);
            db.run(u"INSERT INTO city (code, name, org) VALUES (1, 'Верхний', 1)"_qs, {});
            db.run(u"INSERT INTO fuel (code, name, fuel_type) VALUES (1, 'Уголь', 1)"_qs, {});
            db.run(u"INSERT INTO storage (code, name, org, city, type) VALUES (1, 'Котельная', 1, 1, 1)"_qs, {});
            db.run(u"INSERT INTO tmodel (code, name, code_vid_ts, code_type_ts, code_vid_deyat, code_fuel_type, "
                   "code_fuel, norma) VALUES (1, 'ВАЗ-21214', 1, 1, 1, 1, 1, 11.1)"_qs, {});
            db.run(u"INSERT INTO transport (code, code_org, code_city, code_vid_ts, code_model, code_type_ts, "
                   "code_vid_deyat, god, gos_num, code_fuel_type, code_fuel, norma) "
                   "VALUES (1, 1, 1, 1, 1, 1, 1, 2020, 'М555ОР 14', 1, 1, 11.1)"_qs, {});
        }
        const QDate today = QDate::currentDate();
        const auto call = [](Connection& conn, const QString& procedure, const QVariantMap& values) {
            StoredProc sp(u"sp"_qs, procedure);
            sp.setConnection(&conn);
            sp.refreshParameters();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                sp.paramByName(it.key()) = it.value();
            sp.execProc();
            return sp.returnValue();
        };

        Connection fuel;
        fuel.setConnectionString(connectionString(server, u"Vesk"_qs));
        QVERIFY(testing::signInOnServer(fuel, fuelOperator, u"pw"_qs));
        const int first = today.month() >= 7 ? today.year() : today.year() - 1;
        const QStringList heating = listOf(fuel, u"usp_season;1"_qs, {}, u"code"_qs, u"name"_qs);
        QVERIFY2(!heating.isEmpty() && heating.first().endsWith(u"=%1-%2"_qs.arg(first).arg(first + 1)),
                 qPrintable(heating.join(u' ')));
        const int season = heating.first().section(u'=', 0, 0).toInt();
        QCOMPARE(call(fuel, u"usp_open_planned;1"_qs, {{u"@code"_qs, 0}, {u"@fuel"_qs, 0}, {u"@season"_qs, 0},
                                                       {u"@user"_qs, fuelOperator}}), 0);
        QCOMPARE(call(fuel, u"usp_raz_planned;1"_qs, {{u"@code"_qs, 1}, {u"@value"_qs, 1200.0},
                                                      {u"@user"_qs, fuelOperator}}), 0);
        QCOMPARE(call(fuel, u"usp_up_planned;1"_qs, {{u"@storage"_qs, 1}, {u"@fuel"_qs, 1}, {u"@season"_qs, season},
                                                     {u"@user"_qs, fuelOperator}, {u"@vid"_qs, u"i"_qs}}), 1);
        QCOMPARE(listOf(fuel, u"usp_planned;1"_qs, {{u"@season"_qs, season}, {u"@org"_qs, 1}}, u"name"_qs, u"value"_qs)
                     .first(),
                 u"Котельная=1200"_qs);

        Connection transport;
        transport.setConnectionString(connectionString(server, u"Vesk"_qs));
        QVERIFY(testing::signInOnServer(transport, transportOperator, u"pw"_qs));
        const QStringList norms = listOf(transport, u"usp_tSeason;1"_qs, {}, u"code"_qs, u"name"_qs);
        QVERIFY2(!norms.isEmpty() && norms.first() == u"%1=%1"_qs.arg(today.year()), qPrintable(norms.join(u' ')));
        QCOMPARE(call(transport, u"usp_open_tGsmPlan;1"_qs, {{u"@code"_qs, 0}, {u"@fuel"_qs, 0}, {u"@season"_qs, 0},
                                                             {u"@user"_qs, transportOperator}}), 0);
        QCOMPARE(call(transport, u"usp_raz_tGsmPlan;1"_qs, {{u"@value"_qs, 11.1}, {u"@user"_qs, transportOperator}}), 0);
        const int norm = call(transport, u"usp_up_tGsmPlan;1"_qs,
                              {{u"@season"_qs, today.year()}, {u"@code"_qs, 0}, {u"@code_ts"_qs, 1},
                               {u"@code_vid_ts"_qs, 1}, {u"@fuel_type"_qs, 1}, {u"@fuel"_qs, 1},
                               {u"@inv_num"_qs, u"Отсутствует"_qs}, {u"@norma"_qs, 11.1},
                               {u"@gos_num"_qs, u"М555ОР 14"_qs}, {u"@rab"_qs, 0}, {u"@god_vip"_qs, 2020},
                               {u"@srok"_qs, 0}, {u"@massa"_qs, u"1850"_qs}, {u"@RabOb"_qs, 0},
                               {u"@volume"_qs, 11.1}, {u"@user"_qs, transportOperator}, {u"@punkt"_qs, 1},
                               {u"@vid"_qs, u"i"_qs}});
        QVERIFY2(norm > 0, qPrintable(QString::number(norm)));
        StoredProc lookup(u"spNorm"_qs, u"usp_tGet_norma_gsm;1"_qs);
        lookup.setConnection(&transport);
        lookup.refreshParameters();
        lookup.paramByName(u"@code_ts"_qs) = 1;
        lookup.paramByName(u"@code_fuel"_qs) = 1;
        lookup.paramByName(u"@data"_qs) = QDateTime(today, QTime(0, 0));
        lookup.open();
        QVERIFY2(!lookup.eof(), "no norm for today");
        QVERIFY(lookup.fieldByName(u"value"_qs).asFloat() >= 11.1);
    }

    // Each row holds shell lines that must fail, a fragment of the expected error text, and
    // whether a catalogue file should exist afterwards. It is true where the lines create the
    // catalogue before the failing command.
    void failuresSayWhatIsWrongAndMakeNothing_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("catalogueMade");
        const QString tool = u"build/tools/vesk-db/vesk-db"_qs;
        // The password goes in through standard input. A pipeline's exit code is that of its last
        // command, so the tool's failure is the one seen.
        QTest::newRow("an operator for a missing catalogue")
            << u"echo pw | %1 add-operator server Vesk 0 1 'Новиков Н.Н.'"_qs.arg(tool)
            << "there is no file" << false;
        QTest::newRow("a branch for a missing catalogue")
            << u"%1 add-branch server Vesk 1 'Ф' 'Филиал'"_qs.arg(tool) << "there is no file" << false;
        // The two numbers after the catalogue are the branch and the role: "5 0" fails on branch
        // 5, and "0 7" in the last row fails on role 7.
        QTest::newRow("an operator of a branch not added")
            << u"%1 create server Vesk && echo pw | %1 add-operator server Vesk 5 0 'Новиков Н.Н.'"_qs.arg(tool)
            << "Branch 5 does not exist; add it with vesk-db add-branch." << true;
        QTest::newRow("a branch numbered as the head office")
            << u"%1 create server Vesk && %1 add-branch server Vesk 0 'Ф' 'Филиал'"_qs.arg(tool)
            << "0 is the head office" << true;
        // The message must name the branch already stored, Ф, not the Г that the second call asked
        // for.
        QTest::newRow("a branch added twice")
            << u"%1 create server Vesk && %1 add-branch server Vesk 1 'Ф' 'Филиал' && %1 add-branch server Vesk 1 'Г' 'Г'"_qs.arg(tool)
            << "Branch 1 already exists: Ф." << true;
        QTest::newRow("an operator of a role that does not exist")
            << u"%1 create server Vesk && echo pw | %1 add-operator server Vesk 0 7 'Новиков Н.Н.'"_qs.arg(tool)
            << "Role 7 is none of 0 to 4." << true;
    }
    void failuresSayWhatIsWrongAndMakeNothing()
    {
        QFETCH(QString, lines);
        QFETCH(QString, message);
        QFETCH(bool, catalogueMade);
        QTemporaryDir dir;
        // The server folder exists beforehand, so the rows without a catalogue lack only its file.
        QDir(dir.path()).mkpath(u"server"_qs);
        const Run run = runShell(dir.path(), lines);
        // A crash would also satisfy this line, since runShell reports it as -1; the message check
        // below is what ties the failure to its cause.
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(QFileInfo::exists(dir.path() + u"/server/Vesk.sqlite"_qs), catalogueMade);
    }
};

// The tests need no windows, so this main runs without a GUI application. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(VeskDbTest)
#include "test_vesk_db.moc"
