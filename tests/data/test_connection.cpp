// The connection: its string, its reconnection, and failures that never show a password.

#include "TestCatalogue.h"
#include "data/Connection.h"
#include "data/OdbcSession.h"
#include "data/StoredProc.h"
#include "format/Errors.h"

#include <QTest>

using namespace vesk;

// The cases follow a connection string from parsing, through the ODBC text built from it, to
// opening and failing. The first three need no server, as they call the static functions of
// Connection and OdbcSession directly; the last two go through a live Connection object.
class ConnectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesTheConnectionString()
    {
        // A piece that is no known key belongs to the value before it: "w=1" is joined back to "p"
        // with its semicolon, giving the password "p;w=1".
        const ConnectionSettings s = Connection::parse(
            u"Provider=SQLOLEDB.1;Password=p;w=1;Persist Security Info=True;User ID=sa;Initial Catalog=Vesk;"
            "Data Source=srv\\SQLEXPRESS"_qs);
        QCOMPARE(s.password, QStringLiteral("p;w=1"));
        QCOMPARE(s.login, QStringLiteral("sa"));
        QCOMPARE(s.catalogue, QStringLiteral("Vesk"));
        QCOMPARE(s.server, QStringLiteral("srv\\SQLEXPRESS"));
        // The general ODBC text leaves the password out; credentialAttributes() supplies the
        // credentials separately.
        QVERIFY(!OdbcSession::odbcConnectionText(s).contains(QStringLiteral("p;w=1")));
    }

    void credentialsCannotAddAttributes()
    {
        ConnectionSettings s;
        s.login = u"sa"_qs;
        s.password = u"p;w}=1;Trusted_Connection=yes"_qs;
        // Inside braces a closing brace is doubled, so "p;w}=1" becomes "p;w}}=1" and the value
        // ends only at the last single brace. Trusted_Connection therefore stays part of the
        // password.
        QCOMPARE(OdbcSession::credentialAttributes(s), u"UID={sa};PWD={p;w}}=1;Trusted_Connection=yes};"_qs);
        QCOMPARE(OdbcSession::braceQuoted(QString()), u"{}"_qs);
    }

    // Server and catalogue names are refused, not quoted, when they hold a semicolon or a brace.
    void odbcTextTakesNoNameThatAddsAttributes_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain names") << "srv\\SQLEXPRESS" << "Vesk" << true;
        QTest::newRow("host and port") << "10.0.0.5,1433" << "Vesk_2" << true;
        QTest::newRow("catalogue adding an attribute") << "srv" << "Vesk;Trusted_Connection=yes" << false;
        QTest::newRow("server adding a driver") << "srv;DRIVER={Other}" << "Vesk" << false;
        QTest::newRow("catalogue with an opening brace") << "srv" << "Ve{sk" << false;
        QTest::newRow("server with a closing brace") << "s}rv" << "Vesk" << false;
    }
    void odbcTextTakesNoNameThatAddsAttributes()
    {
        QFETCH(QString, server);
        QFETCH(QString, catalogue);
        QFETCH(bool, accepted);
        ConnectionSettings s;
        s.server = server;
        s.catalogue = catalogue;
        // Both outcomes share this body: a refused row that returns normally fails on the first
        // check, and an accepted row that throws fails in the handler.
        try {
            const QString text = OdbcSession::odbcConnectionText(s);
            QVERIFY2(accepted, qPrintable(text));
            // The || binds tighter than the ?:, so a server with a port or an instance expects 5
            // semicolons and a bare host 6. Both accepted rows take the 5; an attribute slipped in
            // through a name would raise the count.
            QCOMPARE(text.count(u';'), server.contains(u',') || server.contains(u'\\') ? 5 : 6); // the driver's own attributes only
        } catch (const DatabaseError& e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"\";\", \"{\" or \"}\""_qs), qPrintable(e.message()));
        }
    }

    void reconnectsAfterTheLastDatasetClosed()
    {
        testing::TestCatalogue catalogue;
        Connection conn;
        conn.setConnectionString(catalogue.connectionString());
        StoredProc a(u"spRole"_qs, u"usp_role;1"_qs), b(u"spVer"_qs, u"usp_ver;1"_qs);
        a.setConnection(&conn);
        b.setConnection(&conn);
        a.open();
        b.open();
        QVERIFY(conn.connected());
        // The connection is shared, so it must outlive the first close while b is still open;
        // closing b, the last one, drops it.
        a.close();
        QVERIFY(conn.connected());
        b.close();
        QVERIFY(!conn.connected());
        a.open(); // the next open reconnects
        QVERIFY(conn.connected());
        // Counting the rows shows that the reopened dataset really fetched again, not merely that
        // the connection came up.
        QCOMPARE(a.recordCount(), 5);
    }

    void failuresDoNotShowThePassword_data()
    {
        // Each row makes open() fail for a different cause, since any of those error paths could
        // quote the connection string.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("missing catalogue") << "/nonexistent-vesk-folder" << "Vesk";
        QTest::newRow("name with a path") << "/tmp" << "../etc/passwd";
        QTest::newRow("no server set") << "" << "Vesk";
        QTest::newRow("refused host") << "127.0.0.1,1" << "Vesk";
    }
    void failuresDoNotShowThePassword()
    {
        QFETCH(QString, server);
        QFETCH(QString, catalogue);
        Connection conn;
        // A short limit keeps an unanswered connection attempt from holding up the run.
        conn.setConnectionTimeout(2);
        conn.setConnectionString(u"Provider=SQLOLEDB.1;Password=Secret-42;Persist Security Info=True;User ID=sa;"
                                 "Initial Catalog="_qs
                                 + catalogue + u";Data Source="_qs + server);
        try {
            conn.open();
            QFAIL("connected");
        } catch (const DatabaseError& e) {
            // An empty message would pass the password check below without proving anything.
            QVERIFY(!e.message().isEmpty());
            QVERIFY2(!e.message().contains(QStringLiteral("Secret-42")), qPrintable(e.message()));
        }
        QVERIFY(!conn.connected());
    }
};

QTEST_GUILESS_MAIN(ConnectionTest)
#include "test_connection.moc"
