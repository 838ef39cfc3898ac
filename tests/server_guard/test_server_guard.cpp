// The embedded server's guard: who may write, which statements a client may
// send, the sign-in across reconnects and worker sessions, batches that are
// one transaction, and the catalogue file itself (its mode, the demo's
// hashes, damaged, empty and missing files, and its failures told to the
// operator in Russian).

#include "ServerSignIn.h"
#include "TestCatalogue.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "format/Errors.h"
#include "server/Catalogue.h"
#include "server/EmbeddedServer.h"
#include "server/Procedure.h"
#include "server/Statements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QtConcurrent>

#include <any>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace vesk;
using FT = FieldType;

namespace {

// The cases that send statements as text share this wording. The branch stays a parameter here,
// because the same update with the number written into the text counts as a different statement
// and is turned down.
const QString kStamp = u"UPDATE org SET data_in = GETDATE() WHERE code = :code"_qs;

// What is added here joins the server's own sets for the rest of the run, so it is done once in
// initTestCase and not before each case. The sweep over all the system's writes walks the same
// sets and has to pass these entries over by name.
void registerTestObjects()
{
    using namespace vesk::server;
    // Declared as reading, but writes: the server must not let it through unguarded.
    addProcedureForTesting({u"usp_test_sneaky"_qs, {}, Access::Read, [](ProcedureContext& c) {
                                c.sql(u"INSERT INTO region (name) VALUES ('sneaky')"_qs).run();
                            }});
    // One step of a batch: adds a region; @fail makes it fail after the insert.
    addProcedureForTesting({u"usp_test_add_region"_qs,
                            {in("@user", FT::Integer), in("@name", FT::Text, 50), in("@fail", FT::Integer)},
                            Access::Write, [](ProcedureContext& c) {
                                // The insert runs before the check of @fail, so at the throw a row
                                // has already been written. An unchanged region count afterwards
                                // therefore shows that the row was taken back, not that it was
                                // never added.
                                Statement st = c.sql(u"INSERT INTO region (name) VALUES (?)"_qs);
                                st.bind(1, c.text("@name"));
                                st.run();
                                // A Null @fail counts as 0, so the step succeeds.
                                if (c.integer("@fail").value_or(0))
                                    throw DatabaseError(u"the step failed"_qs);
                            }});
    // Counts its runs in what the batch keeps: returns 1 for a run that finds nothing kept.
    addProcedureForTesting({u"usp_test_kept_runs"_qs, {in("@user", FT::Integer)}, Access::Write,
                            [](ProcedureContext& c) {
                                // This is a reference into what the batch holds, and the
                                // assignment below stores through it. With a copy each run would
                                // find nothing and return 1; with the reference three runs in one
                                // batch return 1, 2 and 3.
                                std::any& kept = c.kept(u"runs"_qs);
                                const int runs = kept.has_value() ? std::any_cast<int>(kept) + 1 : 1;
                                kept = runs;
                                c.setReturn(runs);
                            }});
    // The text of this insert differs from the one in usp_test_sneaky, so a row left by either can
    // be told apart by its name.
    addStatementForTesting({u"INSERT INTO region (name) VALUES ('by a reading statement')"_qs, Access::Read, {}, {}});
    // The third value names the parameter that must hold the signed-in operator. The condition on
    // :user is true for every operator number; it is there to give the parameter a place in the
    // text, as a statement is accepted only with exactly its own parameters.
    addStatementForTesting(
        {u"UPDATE region SET name = :name WHERE code = 1 AND :user IS NOT NULL"_qs, Access::Write, u"user"_qs, {}});
}

// What the guarded writes of the cases below could change, as one text.
QString snapshot(const testing::TestCatalogue& c)
{
    // In SQLite joining anything with NULL gives NULL, and group_concat over no rows is NULL. The
    // staging table can be empty, so its part falls back to '-'; without that the whole text would
    // be lost and two snapshots would compare equal whatever had changed. The storage_fuel, org,
    // region and ispolnitel parts have no such fallback and rely on the catalogue having rows
    // there. A new guarded write needs its table added here, or the "nothing changed" checks will
    // not see it.
    return c.scalar(u"SELECT (SELECT group_concat(storage || '/' || fuel || '=' || sort || ':' || visible, ' ') "
                    "FROM storage_fuel) || '|' || (SELECT group_concat(code || '=' || IFNULL(data_in, '-'), ' ') "
                    "FROM org) || '|' || (SELECT IFNULL(dir, '-') || IFNULL(por1, '-') FROM ispolnitel) || '|' || "
                    "(SELECT group_concat(code || '=' || name, ' ') FROM region) || '|' || "
                    "IFNULL((SELECT group_concat(code_operator || '/' || mes || '=' || value, ' ') FROM vrem_tGsmPlan), '-')"_qs)
        .toString();
}

// Reads through the catalogue helper and not through the connection under test, so it sees what
// was really committed.
int regionCount(const testing::TestCatalogue& c) { return c.scalar(u"SELECT COUNT(*) FROM region"_qs).toInt(); }

// Runs a writing procedure of the system with the given values (by name).
int callWrite(Connection& conn, const QString& procedure, const QVariantMap& values)
{
    // The order matters: the parameters are fetched through the connection, so that is set first,
    // and paramByName can find a name only once they have been fetched. A parameter missing from
    // the values keeps what the refresh gave it, which lets the sweep call procedures with @user
    // alone.
    StoredProc sp(u"sp"_qs, procedure);
    sp.setConnection(&conn);
    sp.refreshParameters();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sp.paramByName(it.key()) = it.value();
    sp.execProc();
    // The cases read 0 as done and -1 as refused by the guard. A refusal comes back as this value
    // and not as an exception, unlike a refused statement sent as text.
    return sp.returnValue();
}

// The rest of the row is the same for every caller, so two cases that use it differ only in who is
// named. @user is a QVariant to let the cases pass text and Null as well as numbers.
QVariantMap sortRowBy(const QVariant& user)
{
    // Sort 9 and visible 0 have to differ from what the demo holds for this branch, storage and
    // fuel, because an accepted call must show up as a changed snapshot.
    return {{u"@org"_qs, 1}, {u"@storage"_qs, 1}, {u"@fuel"_qs, 1}, {u"@sort"_qs, 9}, {u"@visible"_qs, 0},
            {u"@user"_qs, user}};
}

// Works on Linux, where this directory has one link for each open descriptor. The System filter is
// needed for links to sockets, pipes and the like, which Files alone would drop. Only the
// difference between two counts means anything, as the test program holds descriptors of its own.
int openFileDescriptors() { return int(QDir(u"/proc/self/fd"_qs).entryList(QDir::Files | QDir::System).size()); }

// A failure of the catalogue file, provoked on a small catalogue "f.db" of
// its own in the folder `dir`.
using Provoke = std::function<void(const QString& dir, const QString& file)>;
} // namespace
Q_DECLARE_METATYPE(Provoke)
namespace {

// What the provoked failure says; empty when nothing failed.
QString failureOf(const QString& dir, const Provoke& provoke)
{
    const QString file = dir + u"/f.db"_qs;
    {
        server::Database db(file, true);
        db.execScript(u"CREATE TABLE t (x TEXT)"_qs);
    }
    try {
        provoke(dir, file);
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}

// chattr +i: a file even root may not write (root writes past the mode bits).
bool setImmutable(const QString& path, bool on)
{
    return QProcess::execute(u"chattr"_qs, {on ? u"+i"_qs : u"-i"_qs, path}) == 0;
}

int modeOf(const QString& path)
{
    // Just the nine permission bits are kept, so the result compares directly with an octal
    // constant such as 0600. A file that cannot be examined gives -1, which equals no mode and so
    // fails the comparison.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

class ServerGuardTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TestCatalogue> catalogue;

private Q_SLOTS:
    void initTestCase() { registerTestObjects(); }
    // Qt Test calls this before each row of a data-driven case too, so a write accepted in one row
    // cannot be seen by the next.
    void init() { catalogue = std::make_unique<testing::TestCatalogue>(); }
    // Runs after a failed case as well. The connections are locals of the cases and are gone by
    // now, so nothing still uses the file.
    void cleanup() { catalogue.reset(); }

    // ---- who may write --------------------------------------------------

    void writesNeedASignedInWriter_data()
    {
        QTest::addColumn<int>("signedIn"); // the operator signed in (password "demo"); 0: nobody
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<bool>("allowed");

        // These three sets carry no @user, so the server has only the connection's sign-in to go
        // by when it decides about them.
        const QVariantMap moveUp{{u"@org"_qs, 1}, {u"@sort"_qs, 2}, {u"@vid"_qs, u"v"_qs}};
        const QVariantMap import{{u"@org"_qs, 1}};
        const QVariantMap settings{{u"@dir"_qs, u"Новиков Н.Н."_qs}, {u"@por1"_qs, u"city"_qs}};
        QTest::newRow("nobody, a write with @user") << 0 << "usp_up_sort_row;1" << sortRowBy(6) << false;
        QTest::newRow("nobody, usp_up_sort") << 0 << "usp_up_sort;1" << moveUp << false;
        QTest::newRow("nobody, usp_import_data") << 0 << "usp_import_data;1" << import << false;
        QTest::newRow("nobody, usp_up_ispolnitel") << 0 << "usp_up_ispolnitel;1" << settings << false;
        // The operator and the values of this row are the base for the @user rows below: each
        // changes only what @user holds, so the refusal can come from nothing else.
        QTest::newRow("fuel operator as itself") << 6 << "usp_up_sort_row;1" << sortRowBy(6) << true;
        // Text that reads as the number 6 names operator 6. Text that is no number, further down,
        // is refused with -1 like a wrong operator and raises no conversion error.
        QTest::newRow("@user as text") << 6 << "usp_up_sort_row;1" << sortRowBy(u"6"_qs) << true;
        QTest::newRow("@user Null") << 6 << "usp_up_sort_row;1" << sortRowBy(QVariant()) << false;
        QTest::newRow("@user negative") << 6 << "usp_up_sort_row;1" << sortRowBy(-6) << false;
        QTest::newRow("@user unknown") << 6 << "usp_up_sort_row;1" << sortRowBy(99) << false;
        // Operator 2 exists and may write when signed in himself, as the batch cases show. The
        // refusal here is about the mismatch between the name in the call and the sign-in.
        QTest::newRow("@user another operator") << 6 << "usp_up_sort_row;1" << sortRowBy(2) << false;
        QTest::newRow("@user not a number") << 6 << "usp_up_sort_row;1" << sortRowBy(u"шесть"_qs) << false;
        QTest::newRow("fuel viewer as itself") << 4 << "usp_up_sort_row;1" << sortRowBy(4) << false;
        // A viewer is refused by his role even where the call names no operator at all.
        QTest::newRow("fuel viewer, usp_up_sort") << 4 << "usp_up_sort;1" << moveUp << false;
        QTest::newRow("transport viewer, usp_up_sort") << 5 << "usp_up_sort;1" << moveUp << false;
        QTest::newRow("fuel viewer, usp_import_data") << 4 << "usp_import_data;1" << import << false;
        QTest::newRow("transport viewer, usp_up_ispolnitel") << 5 << "usp_up_ispolnitel;1" << settings << false;
        QTest::newRow("branch operator, usp_up_sort") << 6 << "usp_up_sort;1" << moveUp << true;
        QTest::newRow("administrator, usp_import_data") << 1 << "usp_import_data;1" << import << true;
        QTest::newRow("administrator, usp_up_ispolnitel") << 1 << "usp_up_ispolnitel;1" << settings << true;
    }
    void writesNeedASignedInWriter()
    {
        QFETCH(int, signedIn);
        QFETCH(QString, procedure);
        QFETCH(QVariantMap, values);
        QFETCH(bool, allowed);
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        // With 0 the step is left out, so the connection reaches the write without ever having
        // signed in.
        if (signedIn)
            QVERIFY(testing::signInOnServer(conn, signedIn));
        const QString before = snapshot(*catalogue);
        const int rv = callWrite(conn, procedure, values);
        if (allowed) {
            QCOMPARE(rv, 0);
            // The return value alone would also be 0 for a call that matched no row, so an allowed
            // write must be seen in the data.
            QVERIFY(snapshot(*catalogue) != before);
        } else {
            QCOMPARE(rv, -1);
            QCOMPARE(snapshot(*catalogue), before);
        }
    }

    // Every write of the system, each procedure and each statement that
    // writes, sent by each viewer in his own name, is refused and changes
    // nothing, whatever its other values.
    void everyWriteOfTheSystemIsRefusedToTheViewers()
    {
        // Puts every row of every table into one text, where the snapshot above covers a few
        // columns. It can therefore notice a change in any subsystem. SQLite's own tables are left
        // out.
        auto everything = [&] {
            QString all;
            for (const QVariantList& t : catalogue->rows(
                     u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"_qs))
                for (const QVariantList& row : catalogue->rows(u"SELECT * FROM \"%1\""_qs.arg(t[0].toString()))) {
                    // Each value and each row gets an end mark, so that values cannot run
                    // together: "ab", "c" and "a", "bc" would otherwise give the same text.
                    for (const QVariant& v : row)
                        all += v.toString() + u'\x1f';
                    all += u'\n';
                }
            return all;
        };
        const QString before = everything();
        QSet<QString> refused;
        // Operator 4 is the fuel viewer and 5 the transport viewer, so each write is tried both
        // from its own subsystem and from the other.
        for (int viewer : {4, 5}) {
            Connection conn;
            conn.setConnectionString(catalogue->connectionString());
            QVERIFY(testing::signInOnServer(conn, viewer));
            // The list is the server's own, so a procedure added later is swept without a change
            // here, provided it is declared as writing.
            for (const server::Procedure& p : server::procedures().all()) {
                if (p.access != server::Access::Write || p.name.startsWith(u"usp_test_"))
                    continue;
                QVariantMap values;
                // Only @user is filled in, and correctly, which rules out a mismatch of operators
                // as the reason for the refusal. The name is compared without regard to case
                // because declarations may spell it differently. A procedure without @user is
                // called with no values at all.
                for (const ParamDecl& d : p.params)
                    if (d.name.compare(u"@user", Qt::CaseInsensitive) == 0)
                        values.insert(d.name, viewer);
                // The answer has to be -1 even though the other parameters were never given, so
                // the guard must decide before the procedure looks at its values.
                QVERIFY2(callWrite(conn, p.name, values) == -1, qPrintable(p.name));
                refused << p.name;
            }
            for (const server::ClientStatement& st : server::clientStatements().all()) {
                if (st.access != server::Access::Write || st.text.contains(u"by a reading statement"))
                    continue;
                Query q(u"qUpdate"_qs);
                q.setConnection(&conn);
                q.setSql(st.text);
                // A statement that names no operator parameter is sent without one, and then the
                // viewer's role has to be enough to refuse it.
                if (!st.operatorParam.isEmpty())
                    q.paramByName(st.operatorParam) = viewer;
                try {
                    q.execSql();
                    QFAIL(qPrintable(u"accepted: "_qs + st.text));
                } catch (const DatabaseError& e) {
                    // The text is checked because other errors are DatabaseErrors too. A complaint
                    // about an unset parameter, for one, would mean that the guard had not been
                    // the one to stop the statement.
                    QVERIFY2(e.message().contains(u"refused the write"), qPrintable(e.message()));
                }
                // Collects the names for the check after the loops, without which a sweep that
                // found an empty list would pass.
                refused << st.text;
            }
        }
        // The sweep reaches every subsystem's writes.
        for (const char* write : {"usp_up_sort_row", "usp_insert_coming", "usp_insert_expense", "usp_save_expense",
                                  "usp_insert_correction", "usp_up_counter", "usp_save_excel", "usp_up_transport",
                                  "usp_up_tRoute"})
            QVERIFY2(refused.contains(QString::fromLatin1(write)), write);
        // Compared once, after both viewers have tried everything.
        QCOMPARE(everything(), before);
    }

    // The connection never signs in, yet the list of roles opens in full.
    void readsNeedNoSignIn()
    {
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        StoredProc roles(u"spRole"_qs, u"usp_role;1"_qs);
        roles.setConnection(&conn);
        roles.open();
        QCOMPARE(roles.recordCount(), 5);
    }

    void aFailedCheckSignsOutAndAChangedOperatorLosesTheRight()
    {
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        QVERIFY(testing::signInOnServer(conn, 6));
        QCOMPARE(callWrite(conn, u"usp_up_sort_row;1"_qs, sortRowBy(6)), 0);
        // The failed attempt names the same operator who is already signed in, and it still ends
        // his sign-in: the identical write that returned 0 a moment ago now returns -1.
        QVERIFY(!testing::signInOnServer(conn, 6, u"wrong"_qs));
        QCOMPARE(callWrite(conn, u"usp_up_sort_row;1"_qs, sortRowBy(6)), -1);

        // The server reads the role at each write, not at the sign-in.
        QVERIFY(testing::signInOnServer(conn, 6));
        // The role is changed in the catalogue behind the connection's back. The connection stays
        // signed in as operator 6, and the next write is refused without a new sign-in.
        catalogue->exec(u"UPDATE users SET role = 3 WHERE kod = 6"_qs);
        QCOMPARE(callWrite(conn, u"usp_up_sort_row;1"_qs, sortRowBy(6)), -1);
        // The role moves off 3 in the same update, so this refusal is not the one just tested but
        // comes with the account being inactive.
        catalogue->exec(u"UPDATE users SET role = 0, active = 0 WHERE kod = 6"_qs);
        QCOMPARE(callWrite(conn, u"usp_up_sort_row;1"_qs, sortRowBy(6)), -1);
    }

    // ---- the sign-in of a connection -----------------------------------

    void theSignInSurvivesAReconnectOfItsConnectionOnly()
    {
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        QVERIFY(testing::signInOnServer(conn, 6));
        // The connection closes with its last open dataset and reopens for the next.
        StoredProc roles(u"spRole"_qs, u"usp_role;1"_qs);
        // No other dataset is open on the connection, so closing this one closes the connection
        // too, which the check two lines on confirms. The write after it opens a new session, and
        // the sign-in has to be carried over to that.
        roles.setConnection(&conn);
        roles.open();
        roles.close();
        QVERIFY(!conn.connected());
        QCOMPARE(callWrite(conn, u"usp_up_sort_row;1"_qs, sortRowBy(6)), 0);
        // The same again with an explicit close and open in place of the automatic ones.
        conn.close();
        conn.open();
        QCOMPARE(callWrite(conn, u"usp_up_sort_row;1"_qs, sortRowBy(6)), 0);

        // Another connection to the same catalogue has signed nobody in.
        Connection other;
        other.setConnectionString(catalogue->connectionString());
        QCOMPARE(callWrite(other, u"usp_up_sort_row;1"_qs, sortRowBy(6)), -1);
        // A connection set up anew (another server or catalogue, or the login's reconnect) starts signed out.
        conn.setConnectionString(catalogue->connectionString());
        // The string is the very same one as before. Setting it is what drops the sign-in, whether
        // or not it changes.
        QCOMPARE(callWrite(conn, u"usp_up_sort_row;1"_qs, sortRowBy(6)), -1);
    }

    void aWorkerSessionWritesOnlyForTheSignedInOperator()
    {
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        StoredProc import(u"sp_import_data"_qs, u"usp_import_data;1"_qs);
        import.setConnection(&conn);
        import.refreshParameters();
        import.paramByName(u"@org") = 1;
        // The request is prepared on the calling thread at each call and so carries the sign-in as
        // it stands at that moment; one request prepared once and reused would still be signed out
        // after signInOnServer. The worker gets its own copy of the request and touches neither
        // the connection nor the procedure object. Waiting for the result keeps the case in step.
        auto runOnWorker = [&] {
            const StoredProc::FetchRequest request = import.prepareFetch();
            return QtConcurrent::run([request] {
                       int rv = 0;
                       StoredProc::fetch(request, &rv);
                       return rv;
                   })
                .result();
        };
        const QVariant before = catalogue->scalar(u"SELECT data_in FROM org WHERE code = 1"_qs);
        // Nobody has signed in yet. The refusal reaches the caller through the return value that
        // fetch writes, and the stamp of the branch stays as it was.
        QCOMPARE(runOnWorker(), -1);
        QCOMPARE(catalogue->scalar(u"SELECT data_in FROM org WHERE code = 1"_qs), before);
        QVERIFY(testing::signInOnServer(conn, 1));
        conn.close(); // the worker's request takes the sign-in of a closed connection too
        QCOMPARE(runOnWorker(), 0);
        QVERIFY(catalogue->scalar(u"SELECT data_in FROM org WHERE code = 1"_qs) != before);
    }

    void aTicketOpensNoOtherCatalogue()
    {
        // A second catalogue made the same way, so it too has an operator 6 with the same
        // password. Nothing but the ticket's origin can make the difference.
        testing::TestCatalogue second;
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        QVERIFY(testing::signInOnServer(conn, 6));
        const QByteArray ticket = conn.signInTicket();
        QVERIFY(!ticket.isEmpty());

        Connection elsewhere;
        elsewhere.setConnectionString(second.connectionString());
        // Resuming gives no verdict that is checked here; whether the ticket was taken shows at
        // the next write.
        elsewhere.session().resumeSignIn(ticket);
        QCOMPARE(callWrite(elsewhere, u"usp_up_sort_row;1"_qs, sortRowBy(6)), -1);
        // A made-up ticket that no sign-in ever handed out.
        elsewhere.session().resumeSignIn(QByteArray(32, 'x'));
        QCOMPARE(callWrite(elsewhere, u"usp_up_sort_row;1"_qs, sortRowBy(6)), -1);
        // The same catalogue takes it (a worker's session does this).
        Connection same;
        same.setConnectionString(catalogue->connectionString());
        // The control for the two refusals above: the same ticket and the same write succeed, so
        // the ticket itself was good.
        same.session().resumeSignIn(ticket);
        QCOMPARE(callWrite(same, u"usp_up_sort_row;1"_qs, sortRowBy(6)), 0);
    }

    void aProcedureDeclaredReadingThatWritesFailsAndLeavesNothing()
    {
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        const int before = regionCount(*catalogue);
        StoredProc sp(u"sp"_qs, u"usp_test_sneaky;1"_qs);
        sp.setConnection(&conn);
        // Being declared as reading, the procedure is not asked for a signed-in writer, and nobody
        // is signed in here. Its insert has to be stopped while it runs, and that is an error
        // naming the procedure, not a return of -1.
        try {
            sp.execProc();
            QFAIL("a reading procedure wrote");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(u"usp_test_sneaky"_qs), qPrintable(e.message()));
        }
        QCOMPARE(regionCount(*catalogue), before);
    }

    // ---- calls run together -----------------------------------------------

    void proceduresRunTogetherAllOrNothing_data()
    {
        // The signed-in operator is 2 throughout. The second call names secondUser as its
        // operator, and "added" is how many regions remain once both calls are over.
        QTest::addColumn<int>("secondUser");
        QTest::addColumn<int>("secondFails");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("firstReturn");
        QTest::addColumn<int>("secondReturn");
        QTest::newRow("both succeed") << 2 << 0 << 2 << 0 << 0;
        // The two return values of this row are not compared, because the batch throws.
        QTest::newRow("the second fails") << 2 << 1 << 0 << 0 << 0;
        // The first call returns 0 and its region is gone all the same: 0 only says that this step
        // went through, and the refusal of the second undoes the whole batch. A refusal does this
        // without an exception.
        QTest::newRow("the second is refused") << 6 << 0 << 0 << 0 << -1;
    }
    void proceduresRunTogetherAllOrNothing()
    {
        QFETCH(int, secondUser);
        QFETCH(int, secondFails);
        QFETCH(int, added);
        QFETCH(int, firstReturn);
        QFETCH(int, secondReturn);
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        QVERIFY(testing::signInOnServer(conn, 2));
        StoredProc first(u"first"_qs, u"usp_test_add_region;1"_qs), second(u"second"_qs, u"usp_test_add_region;1"_qs);
        for (StoredProc* sp : {&first, &second}) {
            sp->setConnection(&conn);
            sp->refreshParameters();
            sp->paramByName(u"@user") = 2;
            // The regions are named "first" and "second", after the procedure objects.
            sp->paramByName(u"@name") = sp->name();
            sp->paramByName(u"@fail") = 0;
        }
        // Set after the loop, which gives both calls the same good values.
        second.paramByName(u"@user") = secondUser;
        second.paramByName(u"@fail") = secondFails;
        const int before = regionCount(*catalogue);
        if (secondFails)
            QVERIFY_THROWS_EXCEPTION(DatabaseError, StoredProc::execTogether({&first, &second}));
        else
            StoredProc::execTogether({&first, &second});
        QCOMPARE(regionCount(*catalogue), before + added);
        if (!secondFails) {
            QCOMPARE(first.returnValue(), firstReturn);
            QCOMPARE(second.returnValue(), secondReturn);
        }
    }

    // One procedure over several sets of values, as the limits import sends
    // its rows: the same rule as procedures run together.
    void oneProcedureOverManyValuesAllOrNothing_data() { proceduresRunTogetherAllOrNothing_data(); }
    void oneProcedureOverManyValuesAllOrNothing()
    {
        QFETCH(int, secondUser);
        QFETCH(int, secondFails);
        QFETCH(int, added);
        QFETCH(int, secondReturn);
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        QVERIFY(testing::signInOnServer(conn, 2));
        StoredProc sp(u"sp"_qs, u"usp_test_add_region;1"_qs);
        sp.setConnection(&conn);
        sp.refreshParameters();
        // Each entry is a full set of values in the order of the procedure's parameters, taken
        // from the object after it was filled in. Later changes to the object do not alter the
        // sets already stored.
        std::vector<std::vector<QVariant>> runs;
        for (int i = 0; i < 3; ++i) {
            // The middle run is the odd one. That leaves a run before it, which must be undone,
            // and a run after it, which must not happen.
            sp.paramByName(u"@user") = i == 1 ? secondUser : 2;
            sp.paramByName(u"@name") = u"run %1"_qs.arg(i);
            sp.paramByName(u"@fail") = i == 1 ? secondFails : 0;
            runs.push_back(sp.parameters().values());
        }
        const int before = regionCount(*catalogue);
        if (secondFails) {
            QVERIFY_THROWS_EXCEPTION(DatabaseError, sp.execBatch(runs));
        } else {
            // Refused: the runs up to the refused one answer, the third is not run.
            const std::vector<int> expected = secondReturn == -1 ? std::vector<int>{0, -1} : std::vector<int>{0, 0, 0};
            // With secondUser 6 the answer is {0, -1}: shorter than the three runs given, so a
            // caller must not index it by run without looking at its size.
            QCOMPARE(sp.execBatch(runs), expected);
        }
        // All three or none: a refused or failed middle run takes run 0 back with it.
        QCOMPARE(regionCount(*catalogue), before + (added ? 3 : 0));
        // The loop left "run 2" in the object. Had the batch worked by filling in the object's own
        // parameters, a batch stopped at the middle run would have left "run 1".
        QCOMPARE(sp.paramByName(u"@name").value().toString(), u"run 2"_qs); // the parameters kept their values
    }

    // What a batch keeps lasts while it runs one procedure: another procedure
    // in between, a new batch and a single call each start anew.
    void aBatchKeepsReadsWhileItRunsOneProcedure()
    {
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        QVERIFY(testing::signInOnServer(conn, 2));
        StoredProc kept(u"kept"_qs, u"usp_test_kept_runs;1"_qs), region(u"region"_qs, u"usp_test_add_region;1"_qs);
        for (StoredProc* sp : {&kept, &region}) {
            sp->setConnection(&conn);
            sp->refreshParameters();
            sp->paramByName(u"@user") = 2;
        }
        region.paramByName(u"@name") = u"between"_qs;
        region.paramByName(u"@fail") = 0;
        // Three identical sets; the procedure's answer depends only on what the batch keeps and
        // not on the values.
        const std::vector<std::vector<QVariant>> three(3, kept.parameters().values());
        QCOMPARE(kept.execBatch(three), (std::vector<int>{1, 2, 3}));
        // The second batch counts from 1 again. Going on with 4, 5, 6 would mean that stale reads
        // live on after the first batch.
        QCOMPARE(kept.execBatch(three), (std::vector<int>{1, 2, 3}));
        StoredProc kept2(u"kept2"_qs, u"usp_test_kept_runs;1"_qs);
        kept2.setConnection(&conn);
        kept2.refreshParameters();
        kept2.paramByName(u"@user") = 2;
        // The four calls count as follows: kept returns 1, kept2 returns 2, region drops what was
        // kept, and kept returns 1 again. It is the procedure that matters and not the object, as
        // kept2 is a different object and still finds the first one's count. The object kept runs
        // twice and shows the answer of its last run.
        StoredProc::execTogether({&kept, &kept2, &region, &kept});
        QCOMPARE(kept2.returnValue(), 2);
        QCOMPARE(kept.returnValue(), 1); // after the other procedure
        // A call on its own also starts with nothing kept, even right after a batch of the same
        // procedure.
        kept.execProc();
        QCOMPARE(kept.returnValue(), 1);
    }

    // ---- statements sent as text -----------------------------------------

    void statementsComeOnlyFromTheSystemsSet_data()
    {
        QTest::addColumn<int>("signedIn");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("error"); // a part of the message; empty: accepted
        QTest::addColumn<bool>("changes");

        const QVariantMap branch1{{u"code"_qs, 1}};
        const QString notInSet = u"only the system's own statements"_qs;
        QTest::newRow("the load stamp") << 1 << kStamp << branch1 << "" << true;
        // Line breaks, tabs and extra spaces make no difference to whether a statement belongs to
        // the set.
        QTest::newRow("the load stamp laid out otherwise")
            << 1 << u"UPDATE org\n   SET data_in = GETDATE()\tWHERE code = :code "_qs << branch1 << "" << true;
        // Accepted from a connection with no sign-in, as it changes nothing.
        QTest::newRow("arithabort, a setting this server needs not") << 0 << "set arithabort on" << QVariantMap()
                                                                     << "" << false;
        QTest::newRow("another update") << 1 << "UPDATE org SET data_in = NULL WHERE code = :code" << branch1
                                        << notInSet << false;
        // It would do the same as the accepted stamp for branch 1, but the comparison is by text.
        QTest::newRow("a stamp with a value in the text")
            << 1 << "UPDATE org SET data_in = GETDATE() WHERE code = 1" << QVariantMap() << notInSet << false;
        // Begins with a text that is in the set; the whole has to match, so the addition makes it
        // a stranger.
        QTest::newRow("a stamp with a second statement")
            << 1 << "UPDATE org SET data_in = GETDATE() WHERE code = :code; DELETE FROM users" << branch1 << notInSet
            << false;
        QTest::newRow("a read of the operators") << 1 << "SELECT kod, pass_hash FROM users" << QVariantMap()
                                                 << notInSet << false;
        QTest::newRow("the stamp by nobody") << 0 << kStamp << branch1 << "refused the write" << false;
        QTest::newRow("the stamp by a viewer") << 4 << kStamp << branch1 << "refused the write" << false;
        // This one is in the set, and being declared as reading it needs no sign-in. It is stopped
        // later than the rows above, hence the different message.
        QTest::newRow("a statement declared reading that writes")
            << 0 << "INSERT INTO region (name) VALUES ('by a reading statement')" << QVariantMap()
            << "declared as reading" << false;
        // Together with the next row this differs only in :user. The signed-in operator is 2, so 6
        // is refused and 2 goes through.
        QTest::newRow("an operator parameter naming another operator")
            << 2 << "UPDATE region SET name = :name WHERE code = 1 AND :user IS NOT NULL"
            << QVariantMap{{u"name"_qs, u"x"_qs}, {u"user"_qs, 6}} << "refused the write" << false;
        QTest::newRow("an operator parameter naming the operator")
            << 2 << "UPDATE region SET name = :name WHERE code = 1 AND :user IS NOT NULL"
            << QVariantMap{{u"name"_qs, u"x"_qs}, {u"user"_qs, 2}} << "" << true;
        // Here the operator parameter also picks the row, so the rule about naming oneself keeps
        // each operator to his own staging rows.
        const QString staging = u"UPDATE vrem_tGsmPlan SET value = :value WHERE code_operator = :user AND mes = :key"_qs;
        QTest::newRow("own staging row") << 3 << staging
                                         << QVariantMap{{u"value"_qs, 4.5}, {u"user"_qs, 3}, {u"key"_qs, 1}} << ""
                                         << true;
        QTest::newRow("another operator's staging row")
            << 3 << staging << QVariantMap{{u"value"_qs, 4.5}, {u"user"_qs, 7}, {u"key"_qs, 1}} << "refused the write"
            << false;
        // The name matches the sign-in this time, and the viewer's role refuses him.
        QTest::newRow("a viewer's own staging row")
            << 5 << staging << QVariantMap{{u"value"_qs, 4.5}, {u"user"_qs, 5}, {u"key"_qs, 1}} << "refused the write"
            << false;
    }
    void statementsComeOnlyFromTheSystemsSet()
    {
        QFETCH(int, signedIn);
        QFETCH(QString, sql);
        QFETCH(QVariantMap, values);
        QFETCH(QString, error);
        QFETCH(bool, changes);
        // Each operator tried above gets a row for month 1 with value 1, so an update to 4.5 that
        // got through would show. Without these rows the refused updates would have nothing to
        // change and would prove nothing. They must be in place before the snapshot is taken.
        catalogue->exec(u"INSERT INTO vrem_tGsmPlan (code_operator, mes, value) VALUES (3, 1, 1), (5, 1, 1), (7, 1, 1)"_qs);
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        if (signedIn)
            QVERIFY(testing::signInOnServer(conn, signedIn));
        const QString before = snapshot(*catalogue);
        Query q(u"qUpdate"_qs);
        q.setConnection(&conn);
        q.setSql(sql);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.paramByName(it.key()) = it.value();
        // An empty "error" means that the statement must go through, so each branch checks the
        // other's mistake: the first fails on a statement wrongly accepted, the second on one
        // wrongly refused or refused for another reason.
        try {
            q.execSql();
            QVERIFY2(error.isEmpty(), "accepted");
        } catch (const DatabaseError& e) {
            QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
        }
        QCOMPARE(snapshot(*catalogue) != before, changes);
    }

    void aStatementTakesExactlyItsParameters()
    {
        Connection conn;
        conn.setConnectionString(catalogue->connectionString());
        QVERIFY(testing::signInOnServer(conn, 1));
        const QString before = snapshot(*catalogue);
        // Goes to the session directly, below Query, to send sets of values that do not fit the
        // text: first none where :code is needed, then :code with a :name that the text lacks.
        // Operator 1 may run this statement, so only the values are at fault.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, conn.session().runStatement(kStamp, {}, 30));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 conn.session().runStatement(kStamp, {{u"code"_qs, 1}, {u"name"_qs, u"x"_qs}}, 30));
        QCOMPARE(snapshot(*catalogue), before);
    }

    // ---- the catalogue file ----------------------------------------------

    void theCatalogueFileIsOwnerOnly()
    {
        // Under this mask a file created in the ordinary way would come out as 0644 (0666 without
        // 022), so a result of 0600 must be the server's own doing. The mask belongs to the whole
        // process and is put back straight after.
        const mode_t old = ::umask(022);
        QTemporaryDir dir;
        server::createCatalogue(dir.path(), u"Own"_qs);
        ::umask(old);
        const QString file = server::catalogueFile(dir.path(), u"Own"_qs);
        QCOMPARE(modeOf(file), 0600);
        // The journal files SQLite makes beside it take its mode.
        server::Database db(file, false);
        db.run(u"INSERT INTO region (name) VALUES ('x')"_qs, {});
        for (const QString& side : {file + u"-wal"_qs, file + u"-shm"_qs})
            if (QFileInfo::exists(side))
                QCOMPARE(modeOf(side), 0600);

        // One made readable to others before is tightened when it is prepared again.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        // Running it over a catalogue that already has content is allowed and keeps the file.
        server::createCatalogue(dir.path(), u"Own"_qs);
        QCOMPARE(modeOf(file), 0600);
    }

    void everyDemoOperatorHasASaltOfItsOwn()
    {
        QTemporaryDir dir;
        server::createCatalogue(dir.path(), u"Demo"_qs);
        QVERIFY(server::loadDemo(dir.path(), u"Demo"_qs, u"demo"_qs));
        server::Database db(server::catalogueFile(dir.path(), u"Demo"_qs), false);
        // All the demo's operators share one password, so without separate salts the hashes would
        // all be equal. Seven different texts, each of which verifies against "demo", show that
        // the salts differ and that the check reads them.
        server::Statement st = db.prepare(u"SELECT pass_hash FROM users"_qs);
        QStringList hashes;
        while (st.step())
            hashes << st.text(0);
        QCOMPARE(hashes.size(), 7);
        QCOMPARE(QSet<QString>(hashes.begin(), hashes.end()).size(), hashes.size());
        for (const QString& h : hashes)
            QVERIFY(server::verifyPassword(h, u"demo"_qs));
    }

    void aDamagedCatalogueLeaksNoHandle()
    {
        QTemporaryDir dir;
        QFile file(server::catalogueFile(dir.path(), u"Damaged"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Long enough for a database file, but without SQLite's header. SQLite opens such a file
        // and finds the damage only when it first reads, so a handle already exists when the error
        // comes up and has to be closed on that path.
        file.write(QByteArray(8192, 'x'));
        file.close();
        const int before = openFileDescriptors();
        // A handle lost at each try would leave 300 more at the end, far too many to be mistaken
        // for anything else. The message is checked on the first try only, since the rest are the
        // same.
        for (int i = 0; i < 300; ++i) {
            try {
                server::openEmbeddedSession(dir.path(), u"Damaged"_qs);
                QFAIL("a damaged catalogue opened");
            } catch (const DatabaseError& e) {
                if (i == 0)
                    QVERIFY2(e.message().contains(file.fileName()), qPrintable(e.message()));
            }
        }
        QCOMPARE(openFileDescriptors(), before);
    }

    // The failures of the catalogue file itself, provoked for real, reach the
    // operator in Russian naming the file and what to do, SQLite's text after.
    void theCataloguesOwnFailuresAreToldInRussian_data()
    {
        QTest::addColumn<Provoke>("provoke");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("named"); // the file the message names, in the folder
        QTest::newRow("disk full") << Provoke([](const QString&, const QString& file) {
            server::Database db(file, false);
            db.execScript(u"PRAGMA max_page_count = 3"_qs);
            for (int i = 0; i < 100; ++i)
                db.run(u"INSERT INTO t VALUES (?)"_qs, {QString(u'x').repeated(2000)});
        }) << u"диск заполнен"_qs << u"database or disk is full"_qs << u"f.db"_qs;
        QTest::newRow("busy: a write held by another connection")
            << Provoke([](const QString&, const QString& file) {
                   server::Database other(file, false);
                   other.execScript(u"BEGIN IMMEDIATE; INSERT INTO t VALUES ('other')"_qs);
                   server::Database db(file, false);
                   db.execScript(u"PRAGMA busy_timeout = 50"_qs);
                   db.run(u"INSERT INTO t VALUES ('mine')"_qs, {});
               })
            << u"занят другой программой"_qs << u"database is locked"_qs << u"f.db"_qs;
        QTest::newRow("locked: a table read while it is dropped")
            << Provoke([](const QString&, const QString& file) {
                   server::Database db(file, false);
                   db.run(u"INSERT INTO t VALUES ('a'), ('b')"_qs, {});
                   server::Statement reading = db.prepare(u"SELECT x FROM t"_qs);
                   QVERIFY(reading.step());
                   db.execScript(u"DROP TABLE t"_qs);
               })
            << u"занят другой программой"_qs << u"database table is locked"_qs << u"f.db"_qs;
        QTest::newRow("cannot open: the folder is gone") << Provoke([](const QString& dir, const QString&) {
            server::Database db(dir + u"/gone/f.db"_qs, false);
        }) << u"Не удаётся открыть файл каталога"_qs << u"unable to open database file"_qs << u"gone/f.db"_qs;
        QTest::newRow("read-only: an immutable file") << Provoke([](const QString&, const QString& file) {
            QVERIFY(setImmutable(file, true));
            const auto release = qScopeGuard([&] { setImmutable(file, false); });
            server::Database db(file, false);
            db.run(u"INSERT INTO t VALUES ('x')"_qs, {});
        }) << u"открыт только для чтения"_qs << u"attempt to write a readonly database"_qs << u"f.db"_qs;
        QTest::newRow("I/O error: the file size limit") << Provoke([](const QString&, const QString& file) {
            // Writes past RLIMIT_FSIZE fail with EFBIG (SIGXFSZ ignored), a write error to SQLite.
            rlimit old{};
            QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit tight = old;
            tight.rlim_cur = 1024;
            const auto restore = qScopeGuard([&] {
                ::setrlimit(RLIMIT_FSIZE, &old);
                std::signal(SIGXFSZ, handler);
            });
            server::Database db(file, false);
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &tight) == 0);
            db.run(u"INSERT INTO t VALUES (?)"_qs, {QString(u'x').repeated(3000)});
        }) << u"Ошибка чтения или записи файла каталога"_qs << u"disk I/O error"_qs << u"f.db"_qs;
    }
    void theCataloguesOwnFailuresAreToldInRussian()
    {
        QFETCH(Provoke, provoke);
        QFETCH(QString, russian);
        QFETCH(QString, sqlite);
        QFETCH(QString, named);
        QTemporaryDir dir;
        if (QByteArray(QTest::currentDataTag()).startsWith("read-only")) {
            QFile probe(dir.filePath(u"probe"_qs));
            QVERIFY(probe.open(QIODevice::WriteOnly));
            probe.close();
            if (!setImmutable(probe.fileName(), true))
                QSKIP("chattr +i is not available (no ext4-like file system or no CAP_LINUX_IMMUTABLE)");
            setImmutable(probe.fileName(), false);
        }
        const QString message = failureOf(dir.path(), provoke);
        if (QTest::currentTestFailed())
            return;
        const QStringList lines = message.split(u'\n');
        QVERIFY2(lines.size() == 2, qPrintable(message));
        QVERIFY2(lines[0].contains(russian), qPrintable(message));
        QVERIFY2(lines[0].contains(u"«%1/%2»"_qs.arg(dir.path(), named)), qPrintable(message));
        QVERIFY2(lines[1].contains(sqlite), qPrintable(message));
    }

    // The client gets the server's words as they are: a write to a catalogue
    // file that may not be written, through a signed-in connection.
    void theClientGetsTheOperatorsWords()
    {
        testing::TestCatalogue own;
        Connection conn;
        conn.setConnectionString(own.connectionString());
        QVERIFY(testing::signInOnServer(conn, 1));
        conn.close();
        if (!setImmutable(own.file(), true))
            QSKIP("chattr +i is not available (no ext4-like file system or no CAP_LINUX_IMMUTABLE)");
        const auto release = qScopeGuard([&] { setImmutable(own.file(), false); });
        Query q(u"qUpdate"_qs);
        q.setConnection(&conn);
        q.setSql(kStamp);
        q.paramByName(u"code"_qs) = 1;
        try {
            q.execSql();
            QFAIL("an immutable catalogue was written");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().startsWith(u"Каталог «%1» открыт только для чтения"_qs.arg(own.file())),
                     qPrintable(e.message()));
        }
    }

    // Any other failure is the system's own and keeps SQLite's text alone.
    void otherFailuresKeepSqlitesText()
    {
        QTemporaryDir dir;
        const QString message = failureOf(dir.path(), [](const QString&, const QString& file) {
            server::Database db(file, false);
            db.run(u"INSERT INTO nowhere VALUES (1)"_qs, {});
        });
        QCOMPARE(message, u"no such table: nowhere"_qs);
    }

    // What the login meets of the catalogue file is told in Russian, naming
    // the file or the name and what to do; the English line follows.
    void whatTheLoginMeetsIsToldInRussian_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("file"); // "", "empty" or "foreign" (an SQLite file of another program)
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        QTest::newRow("missing") << u"Missing"_qs << QString() << u"Каталог «Missing» не найден: нет файла «%1»"_qs
                                 << u"does not exist"_qs;
        QTest::newRow("empty") << u"Empty"_qs << u"empty"_qs << u"Файл каталога «%1» пуст (0 байт)"_qs
                               << u"is empty (0 bytes)"_qs;
        QTest::newRow("another program's file")
            << u"Foreign"_qs << u"foreign"_qs << u"Файл «%1» не является каталогом этой системы"_qs
            << u"holds no catalogue of this system"_qs;
        QTest::newRow("a name that is no name") << u"../x"_qs << QString()
                                                << u"Имя каталога «../x» недопустимо"_qs << u"the name is not valid"_qs;
    }
    void whatTheLoginMeetsIsToldInRussian()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, file);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(catalogue + u".sqlite"_qs);
        if (file == u"empty") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (file == u"foreign") {
            server::Database db(path, true);
            db.execScript(u"CREATE TABLE t (x TEXT)"_qs);
        }
        try {
            server::openEmbeddedSession(dir.path(), catalogue);
            QFAIL("the catalogue opened");
        } catch (const DatabaseError& e) {
            const QStringList lines = e.message().split(u'\n');
            QVERIFY2(lines.size() == 2, qPrintable(e.message()));
            QVERIFY2(lines[0].startsWith(russian.contains(u"%1") ? russian.arg(path) : russian), qPrintable(lines[0]));
            QVERIFY2(lines[1].contains(english), qPrintable(lines[1]));
        }
    }

    void aMissingOrEmptyCatalogueIsReportedAndNotMade()
    {
        QTemporaryDir dir;
        const QString missing = server::catalogueFile(dir.path(), u"Missing"_qs);
        const QString empty = server::catalogueFile(dir.path(), u"Empty"_qs);
        // Opening for writing and closing at once leaves a file of 0 bytes. SQLite itself takes
        // that for a new database without tables, so the server has to notice the size on its own.
        QFile f(empty);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Gives the message of the DatabaseError, or an empty text if the call went through, so
        // that one expression can check each of the many calls below. Any other exception is let
        // out and fails the case.
        auto message = [](const std::function<void()>& open) -> QString {
            try {
                open();
            } catch (const DatabaseError& e) {
                return e.message();
            }
            return {};
        };
        // The user has to learn which file was looked for and what to run to make it, so both the
        // path and the command must be in the text.
        const QString missingText = message([&] { server::openEmbeddedSession(dir.path(), u"Missing"_qs); });
        QVERIFY2(missingText.contains(missing) && missingText.contains(u"does not exist"_qs)
                     && missingText.contains(u"vesk-db create"_qs),
                 qPrintable(missingText));
        const QString emptyText = message([&] { server::openEmbeddedSession(dir.path(), u"Empty"_qs); });
        QVERIFY2(emptyText.contains(empty) && emptyText.contains(u"empty (0 bytes)"_qs)
                     && emptyText.contains(u"vesk-db create"_qs),
                 qPrintable(emptyText));
        // Nor do the catalogue tools make one on the way.
        for (const QString& name : {u"Missing"_qs, u"Empty"_qs}) {
            QVERIFY(!message([&] { server::addOperator(dir.path(), name, 0, 0, u"Новиков Н.Н."_qs, u"pw"_qs); })
                         .isEmpty());
            QVERIFY(!message([&] { server::addBranch(dir.path(), name, 1, u"Ф"_qs, u"Филиал"_qs); }).isEmpty());
            QVERIFY(!message([&] { server::loadDemo(dir.path(), name, u"demo"_qs); }).isEmpty());
        }
        // Creating does not write into an existing empty file either; it reports it and leaves it
        // alone.
        QVERIFY(!message([&] { server::createCatalogue(dir.path(), u"Empty"_qs); }).isEmpty());
        // Checked last, after every call that might have made the one file or filled the other.
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(QFileInfo(empty).size(), 0);
    }
};

QTEST_GUILESS_MAIN(ServerGuardTest)
#include "test_server_guard.moc"
