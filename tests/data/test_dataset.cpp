// Stored-procedure datasets over the embedded server.

#include "ServerSignIn.h"
#include "TestCatalogue.h"
#include "data/Connection.h"
#include "data/DatasetModel.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "format/Errors.h"
#include "server/Procedure.h"
#include "server/Statements.h"

#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

using namespace vesk;
using FT = FieldType;

namespace {

// Procedures of this test: a list with nulls, a refused write, a write that fails midway.
void registerTestProcedures()
{
    using namespace vesk::server;
    addProcedureForTesting({u"usp_test_list"_qs, {in("@from", FT::Integer), in("@data_s", FT::Text, 20)},
                            Access::Read, [](ProcedureContext& c) {
                                const qint64 from = c.integer("@from").value_or(0);
                                const QDateTime start = c.requireDateTime("@data_s");
                                c.select(u"SELECT column1 AS code, column2 AS name, column3 AS qty, "
                                         "? AS data_s FROM (VALUES (3, 'в', 1.5), (1, 'а', NULL), "
                                         "(2, NULL, 2.25), (4, 'б', 0.5)) WHERE column1 >= ?"_qs,
                                         {start, from},
                                         {{u"data_s"_qs, FT::DateTime}, {u"qty"_qs, FT::Float},
                                          {u"name"_qs, FT::Text}});
                            }});
    addProcedureForTesting({u"usp_test_write"_qs,
                            {in("@user", FT::Integer), in("@name", FT::Text, 50), in("@fail", FT::Integer)},
                            Access::Write, [](ProcedureContext& c) {
                                Statement st = c.sql(u"INSERT INTO region (name) VALUES (?)"_qs);
                                st.bind(1, c.text("@name"));
                                st.run();
                                if (c.integer("@fail").value_or(0))
                                    throw DatabaseError(u"the second step failed"_qs);
                                c.setReturn(int(c.db.lastInsertId()));
                            }});
}

const QString kRegionCount = u"SELECT COUNT(*) AS n FROM region"_qs;

} // namespace

class DatasetTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TestCatalogue> catalogue;
    Connection conn;

    void prepareList(StoredProc& sp, int from)
    {
        sp.setConnection(&conn);
        sp.refreshParameters();
        sp.paramByName(u"@from") = from;
        sp.paramByName(u"@data_s") = u"01.12.2026"_qs;
    }

    int regionCount() const { return catalogue->scalar(kRegionCount).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        registerTestProcedures();
        server::addStatementForTesting({kRegionCount, server::Access::Read, {}, {}});
        catalogue = std::make_unique<testing::TestCatalogue>();
        conn.setConnectionString(catalogue->connectionString());
    }

    void refreshReadsTheServersDeclaration()
    {
        StoredProc sp(u"spUsers"_qs, u"usp_users;1"_qs);
        sp.setConnection(&conn);
        sp.refreshParameters();
        QCOMPARE(sp.parameters().count(), 3);
        QCOMPARE(sp.parameters()[0].name(), QStringLiteral("@RETURN_VALUE"));
        QCOMPARE(sp.parameters()[1].name(), QStringLiteral("@org"));
        QCOMPARE(sp.parameters()[2].name(), QStringLiteral("@role"));
        // names are matched without regard to case
        sp.paramByName(u"@ORG") = 0;
        QCOMPARE(sp.parameters()[1].value().toInt(), 0);
        try {
            sp.paramByName(u"@branch");
            QFAIL("unknown parameter accepted");
        } catch (const DatabaseError& e) {
            QVERIFY(e.message().contains(QStringLiteral("@branch")));
        }
    }

    void listPatternAndRequeryKeepParameters()
    {
        StoredProc sp(u"spTest"_qs, u"usp_test_list;1"_qs);
        prepareList(sp, 2);
        sp.open();
        QCOMPARE(sp.recordCount(), 3);
        sp.last();
        QCOMPARE(sp.recNo(), 3);
        QSignalSpy scrolled(&sp, &Dataset::afterScroll);
        sp.requery();
        QCOMPARE(sp.recordCount(), 3); // same parameters
        QCOMPARE(sp.recNo(), 1);       // back on the first row
        QCOMPARE(scrolled.count(), 1);
        sp.paramByName(u"@from") = 4;
        sp.requery();
        QCOMPARE(sp.recordCount(), 1);
        QCOMPARE(sp.fieldByName(u"data_s").asDateTime(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        sp.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, sp.requery());
    }

    void nullRulesAndMissingField()
    {
        StoredProc sp(u"spTest"_qs, u"usp_test_list;1"_qs);
        prepareList(sp, 1);
        sp.open();
        sp.setSort(u"code ASC"_qs);
        sp.first();
        QCOMPARE(sp.fieldByName(u"code").asInteger(), 1);
        // a Null read as a number is 0, as text empty
        QVERIFY(sp.fieldByName(u"qty").isNull());
        QCOMPARE(sp.fieldByName(u"qty").asFloat(), 0.0);
        QCOMPARE(sp.fieldByName(u"qty").asString(), QString());
        // converting a Null variant fails with the standard conversion error
        try {
            sp.fieldByName(u"qty").value().toString();
            QFAIL("Null converted");
        } catch (const ConversionError& e) {
            QCOMPARE(e.message(), QStringLiteral("Could not convert variant of type (Null) into type (OleStr)"));
        }
        QVERIFY(sp.fieldByName(u"qty").value() == Variant());
        QVERIFY(!(sp.fieldByName(u"code").value() == Variant()));
        try {
            sp.fieldByName(u"kod");
            QFAIL("missing field found");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("spTest: Field 'kod' not found"));
        }
        // an empty list gives Null for every field
        sp.paramByName(u"@from") = 99;
        sp.requery();
        QVERIFY(sp.isEmpty());
        QVERIFY(sp.eof() && sp.bof());
        QVERIFY(sp.fieldByName(u"code").isNull());
    }

    void sortKeepsTheRecordAndPutsNullsFirst()
    {
        StoredProc sp(u"spTest"_qs, u"usp_test_list;1"_qs);
        prepareList(sp, 1);
        sp.open();
        // rows arrive as 3, 1, 2, 4; stand on code 2
        sp.setRecNo(3);
        QCOMPARE(sp.fieldByName(u"code").asInteger(), 2);
        sp.setSort(u"name ASC"_qs);
        QCOMPARE(sp.fieldByName(u"code").asInteger(), 2); // same record
        QCOMPARE(sp.recNo(), 1);                          // its Null name sorts first
        QStringList names;
        for (sp.first(); !sp.eof(); sp.next())
            names << sp.fieldByName(u"name").asString();
        QCOMPARE(names, QStringList({"", "а", "б", "в"}));
        sp.setSort(u"qty DESC, code ASC"_qs);
        sp.first();
        QCOMPARE(sp.fieldByName(u"code").asInteger(), 2);
        sp.last();
        QCOMPARE(sp.fieldByName(u"code").asInteger(), 1); // Null below every value
        QVERIFY_THROWS_EXCEPTION(DatabaseError, sp.setSort(u"nosuch ASC"_qs));
    }

    void filterTextAndRowFilter()
    {
        StoredProc sp(u"spTest"_qs, u"usp_test_list;1"_qs);
        prepareList(sp, 1);
        sp.setFilterText(u"code=1"_qs);
        sp.open();
        QCOMPARE(sp.recordCount(), 4); // the text stays switched off
        sp.setFiltered(true);
        QCOMPARE(sp.recordCount(), 1);
        QCOMPARE(sp.fieldByName(u"name").asString(), QStringLiteral("а"));
        sp.setFiltered(false);
        sp.setRowFilter([](const ResultSet& rows, int r) { return rows.real(r, 2) > 1; });
        QCOMPARE(sp.recordCount(), 2);
    }

    void afterScrollFiresOnEveryMove()
    {
        StoredProc sp(u"spTest"_qs, u"usp_test_list;1"_qs);
        prepareList(sp, 1);
        QSignalSpy scrolled(&sp, &Dataset::afterScroll);
        sp.open();
        QCOMPARE(scrolled.count(), 1); // the first row after open
        sp.next();
        sp.next();
        sp.prior();
        QCOMPARE(scrolled.count(), 4);
        sp.last();
        sp.next(); // at the end: no move
        QCOMPARE(scrolled.count(), 5);
        QVERIFY(sp.eof());
        // bound controls are suspended, the handler still runs
        DatasetModel model(&sp);
        QSignalSpy moved(&sp, &Dataset::currentRowChanged);
        sp.disableControls();
        sp.first();
        sp.next();
        QCOMPARE(moved.count(), 0);
        sp.enableControls();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(scrolled.count(), 7);
    }

    void writeRefusedForViewerAndFailedWriteLeavesNothing()
    {
        StoredProc sp(u"spWrite"_qs, u"usp_test_write;1"_qs);
        sp.setConnection(&conn);
        const int before = regionCount();
        QVERIFY(testing::signInOnServer(conn, 4)); // a fuel viewer of the demo data
        sp.refreshParameters();
        sp.paramByName(u"@user") = 4;
        sp.paramByName(u"@name") = u"Новый"_qs;
        sp.paramByName(u"@fail") = 0;
        sp.execProc();
        QCOMPARE(sp.returnValue(), -1);
        QCOMPARE(regionCount(), before);

        QVERIFY(testing::signInOnServer(conn, 2)); // a fuel operator
        sp.paramByName(u"@user") = 2;
        sp.paramByName(u"@fail") = 1;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, sp.execProc());
        QCOMPARE(regionCount(), before); // the first insert was rolled back

        sp.paramByName(u"@fail") = 0;
        sp.execProc();
        QVERIFY(sp.returnValue() > 0);
        QCOMPARE(regionCount(), before + 1);

        // The data layer's query over a statement of the system's set.
        Query q(u"q"_qs);
        q.setConnection(&conn);
        q.setSql(kRegionCount);
        q.open();
        QCOMPARE(q.fieldByName(u"n").asInteger(), before + 1);
    }

    void badTextIsRefusedByTheServer()
    {
        StoredProc sp(u"spTest"_qs, u"usp_test_list;1"_qs);
        sp.setConnection(&conn);
        sp.refreshParameters();
        sp.paramByName(u"@from") = u"два"_qs;
        sp.paramByName(u"@data_s") = u"01.12.2026"_qs;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, sp.open());
        QVERIFY(!sp.isOpen());
        sp.paramByName(u"@from") = 1;
        sp.paramByName(u"@data_s") = u"2026-12-01"_qs;
        try {
            sp.open();
            QFAIL("date in a foreign format accepted");
        } catch (const DatabaseError& e) {
            QVERIFY(e.message().contains(QStringLiteral("@data_s")));
        }
    }

    void workerThreadFill()
    {
        StoredProc sp(u"spTest"_qs, u"usp_test_list;1"_qs);
        prepareList(sp, 2);
        const StoredProc::FetchRequest request = sp.prepareFetch();
        QFuture<ResultSet> future = QtConcurrent::run([request] { return StoredProc::fetch(request); });
        ResultSet rows = future.result();
        QSignalSpy scrolled(&sp, &Dataset::afterScroll);
        sp.adopt(std::move(rows));
        QVERIFY(sp.isOpen());
        QCOMPARE(sp.recordCount(), 3);
        QCOMPARE(scrolled.count(), 1);
        sp.requery(); // the main thread's own connection takes over
        QCOMPARE(sp.recordCount(), 3);
    }

    void twoDatasetsOfOneProcedureKeepTheirOwnParameters()
    {
        StoredProc all(u"SpOrg"_qs, u"usp_org;1"_qs), one(u"spOrg_main"_qs, u"usp_org;1"_qs);
        all.setConnection(&conn);
        one.setConnection(&conn);
        all.refreshParameters();
        all.paramByName(u"@org") = 0;
        all.open();
        one.refreshParameters();
        one.paramByName(u"@org") = 2;
        one.open();
        QCOMPARE(all.recordCount(), 4);
        QCOMPARE(one.recordCount(), 1);
        QCOMPARE(one.fieldByName(u"code").asInteger(), 2);
    }

    void modelFollowsTheCursorBothWays()
    {
        StoredProc sp(u"SpOrg"_qs, u"usp_org;1"_qs);
        sp.setConnection(&conn);
        sp.refreshParameters();
        sp.paramByName(u"@org") = 0;
        DatasetModel model(&sp);
        QItemSelectionModel selection(&model);
        CurrentRowLink link(&sp, &selection);
        sp.open();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(selection.currentIndex().row(), 0);
        sp.setRecNo(3);
        QCOMPARE(selection.currentIndex().row(), 2);
        QSignalSpy scrolled(&sp, &Dataset::afterScroll);
        selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(sp.recNo(), 2);
        QCOMPARE(scrolled.count(), 1);
        sp.requery(); // a re-run keeps the binding
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(selection.currentIndex().row(), 0);
        QCOMPARE(model.data(model.index(1, model.fieldColumn(u"name"))).toString(),
                 QStringLiteral("Северный филиал"));
    }
};

QTEST_GUILESS_MAIN(DatasetTest)
#include "test_dataset.moc"
