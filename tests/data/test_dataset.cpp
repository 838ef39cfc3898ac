// Stored-procedure datasets over the embedded server.

#include "ScopedTimeZone.h"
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
#include <numeric>
#include <random>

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
    // Values found by name whatever the case: each parameter's value read
    // back under a name of another case, one column per parameter; in the
    // second, a name longer than most and one that is not ASCII.
    addProcedureForTesting({u"usp_test_names"_qs,
                            {in("@First", FT::Integer), in("@code_marshrut14", FT::Integer), in("@c", FT::Integer)},
                            Access::Read, [](ProcedureContext& c) {
                                c.select(u"SELECT ?1 AS a, ?2 AS b, ?3 AS c"_qs,
                                         {c.raw("@FIRST"), c.raw("@CODE_MARSHRUT14"), c.raw("@C")});
                            }});
    const QString longName = u"@"_qs + QString(70, u'x') + u"Tail"_qs;
    addProcedureForTesting({u"usp_test_names2"_qs,
                            {in("@Qty", FT::Integer), {u"@Ёмкость"_qs, FT::Integer},
                             ParamDecl{longName, FT::Integer, ParamDirection::Input, 0}},
                            Access::Read, [longName](ProcedureContext& c) {
                                const QByteArray upper = longName.toUpper().toLatin1();
                                c.select(u"SELECT ?1 AS a, ?2 AS b"_qs, {c.raw("@qty"), c.raw(upper.constData())});
                            }});
    // Stored date-times as the database keeps them, one per row.
    addProcedureForTesting({u"usp_test_dates"_qs, {}, Access::Read, [](ProcedureContext& c) {
                                c.select(u"SELECT column1 AS n, column2 AS d FROM (VALUES "
                                         "(1, '2026-03-29 02:30:00'), (2, '2026-10-25 02:30:00'), "
                                         "(3, '1969-12-31 23:59:59.999'), (4, '2026-12-01'), "
                                         "(5, '2010-03-28 02:15:00'))"_qs,
                                         {}, {{u"d"_qs, FT::DateTime}});
                            }});
}

// A dataset over rows built by the test.
class PreparedDataset : public Dataset {
public:
    PreparedDataset() : Dataset(u"spPrepared"_qs) {}
    ResultSet served;

protected:
    ResultSet fetchRows() override { return served; }
};

// Milliseconds of a wall clock counted from 1970-01-01 00:00, worked out here
// from the calendar, not by the code under test.
qint64 wallClockFigure(int y, int m, int d, int h, int min, int s, int ms)
{
    return QDate(1970, 1, 1).daysTo(QDate(y, m, d)) * 86400000LL + ((h * 60 + min) * 60 + s) * 1000LL + ms;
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

    // A list's parameters are found by name without regard to case, the
    // first of two namesakes, names of any length and names that are not
    // ASCII; a list refreshed with the same names or with others finds what
    // it holds now.
    void parametersAreFoundByNameWhateverTheCase()
    {
        const QString longName = u"@"_qs + QString(70, u'x') + u"Tail"_qs;
        const auto decl = [](const QString& name) { return ParamDecl{name, FT::Integer, ParamDirection::Input, 0}; };
        ParameterList list;
        const auto placeOf = [&list](const QString& name) {
            const Parameter* p = list.find(name);
            return p ? int(p - &list[0]) : -1;
        };
        const std::pair<QString, int> found[] = {
            {u"@qty"_qs, 1},        {u"@QTY"_qs, 1},           {u"@Code_Marshrut14"_qs, 2}, {u"@Dup"_qs, 3},
            {u"@qty2"_qs, -1},      {u"@Qt"_qs, -1},           {u"@code_marshrut1"_qs, -1}, {QString(), -1},
            {u"@Ёмкость"_qs, -1},   {longName.toLower(), -1},
        };
        // Short ASCII names, then the same with a long one after them.
        for (const bool withLong : {false, true}) {
            std::vector<ParamDecl> decls = {decl(u"@RETURN_VALUE"_qs), decl(u"@Qty"_qs), decl(u"@code_marshrut14"_qs),
                                            decl(u"@dup"_qs), decl(u"@DUP"_qs)};
            if (withLong)
                decls.push_back(decl(longName));
            list.assign(decls);
            for (const auto& [name, place] : found)
                QVERIFY2(placeOf(name) == (name == longName.toLower() && withLong ? 5 : place), qPrintable(name));
            list.add(decl(u"@Extra"_qs));
            QCOMPARE(placeOf(u"@EXTRA"_qs), int(decls.size()));
        }

        // The same names again, then the same names in another order.
        list.assign({decl(u"@a"_qs), decl(u"@b"_qs)});
        list.assign({decl(u"@a"_qs), decl(u"@b"_qs)});
        QCOMPARE(placeOf(u"@B"_qs), 1);
        list.assign({decl(u"@b"_qs), decl(u"@a"_qs)});
        QCOMPARE(placeOf(u"@A"_qs), 1);
        QCOMPARE(placeOf(u"@qty"_qs), -1);

        // A name that is not ASCII: found without regard to case, as the others.
        list.assign({decl(u"@Qty"_qs), decl(u"@Ёмкость"_qs)});
        QCOMPARE(placeOf(u"@ЁМКОСТЬ"_qs), 1);
        QCOMPARE(placeOf(u"@QTY"_qs), 0);
        QCOMPARE(placeOf(u"@Emkost"_qs), -1);
        // The Kelvin sign folds to "k": an ASCII name finds it too.
        list.assign({decl(u"@Qty"_qs), decl(u"@\u212Aey"_qs)});
        QCOMPARE(placeOf(u"@key"_qs), 1);
        list.clear();
        QCOMPARE(placeOf(u"@Qty"_qs), -1);
    }

    // The server takes each value to the parameter of its name, whether the
    // caller sends the server's declaration or a list of its own in another
    // order and case, and its procedures read them under any case.
    void serverMatchesParametersByName()
    {
        StoredProc sp(u"spNames"_qs, u"usp_test_names;1"_qs);
        sp.setConnection(&conn);
        sp.refreshParameters();
        sp.paramByName(u"@first") = 1;
        sp.paramByName(u"@Code_Marshrut14") = 14;
        sp.paramByName(u"@C") = 70;
        sp.open();
        QCOMPARE(sp.fieldByName(u"a").asInteger(), 1);
        QCOMPARE(sp.fieldByName(u"b").asInteger(), 14);
        QCOMPARE(sp.fieldByName(u"c").asInteger(), 70);

        const auto param = [](const QString& name) { return ParamDecl{name, FT::Integer, ParamDirection::Input, 0}; };
        const CallResult own = conn.session().callProcedure(
            u"usp_test_names"_qs, {param(u"@C"_qs), param(u"@CODE_MARSHRUT14"_qs), param(u"@first"_qs)},
            {QVariant(7), QVariant(2), QVariant(3)}, 30);
        QCOMPARE(own.resultSets.size(), size_t(1));
        QCOMPARE(own.resultSets[0].value(0, 0).toInt(), 3);
        QCOMPARE(own.resultSets[0].value(0, 1).toInt(), 2);
        QCOMPARE(own.resultSets[0].value(0, 2).toInt(), 7);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, conn.session().callProcedure(u"usp_test_names"_qs,
                                                                               {param(u"@firs"_qs)}, {QVariant(1)}, 30));

        StoredProc other(u"spNames2"_qs, u"usp_test_names2;1"_qs);
        other.setConnection(&conn);
        other.refreshParameters();
        other.paramByName(u"@QTY") = 5;
        other.paramByName(u"@ёМКОСТЬ") = 6;
        const QString longName = u"@"_qs + QString(70, u'x') + u"Tail"_qs;
        other.paramByName(longName.toLower()) = 75;
        other.open();
        QCOMPARE(other.fieldByName(u"a").asInteger(), 5);
        QCOMPARE(other.fieldByName(u"b").asInteger(), 75);
        QCOMPARE(other.parameters()[2].value().toInt(), 6);
    }

    // Date-times bind as the database keeps them: "yyyy-MM-dd HH:mm:ss",
    // milliseconds only when there are some, years of four digits.
    void dateTimesAreStoredAsText()
    {
        const std::pair<QDateTime, QString> cases[] = {
            {QDateTime(QDate(2026, 12, 27), QTime(8, 5, 9)), u"2026-12-27 08:05:09"_qs},
            {QDateTime(QDate(2026, 1, 2), QTime(0, 0)), u"2026-01-02 00:00:00"_qs},
            {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), u"9999-12-31 23:59:59.999"_qs},
            {QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 7)), u"1969-12-31 23:59:59.007"_qs},
            {QDateTime(QDate(2010, 3, 28), QTime(12, 0, 0, 120)), u"2010-03-28 12:00:00.120"_qs},
            {QDateTime(QDate(1, 1, 1), QTime(1, 2, 3)), u"0001-01-01 01:02:03"_qs},
        };
        for (const auto& [value, text] : cases) {
            QCOMPARE(server::toStoredDateTime(value), text);
            QCOMPARE(server::fromStoredDateTime(text), std::optional<QDateTime>(value));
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
        // converting a Null variant fails: the operator's line, then the standard conversion text
        try {
            sp.fieldByName(u"qty").value().toString();
            QFAIL("Null converted");
        } catch (const ConversionError& e) {
            QCOMPARE(e.message(), u"Значение не задано, а здесь ожидается текст. Заполните поле или выберите значение "
                                  "из списка и повторите.\nCould not convert variant of type (Null) into type (OleStr)"_qs);
        }
        try {
            Variant(u"7x"_qs).toInt();
            QFAIL("7x converted");
        } catch (const ConversionError& e) {
            QCOMPARE(e.message(), u"«7x» не является целым числом. Введите целое число цифрами, без запятой и "
                                  "пробелов.\n'7x' is not a valid integer value"_qs);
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

    // Texts sort without regard to case, in the order of Qt's case-insensitive
    // comparison (the oracle here), over scripts where folding is not plain
    // lower case: Cyrillic, Greek final sigma, title-case digraphs, the sharp
    // s, characters beyond the basic plane, a private-use character.
    void textSortFollowsTheCaseInsensitiveOrder()
    {
        const QStringList words = {u"а"_qs, u"А"_qs, u"Б"_qs, u"ё"_qs, u"Ё"_qs, u"Straße"_qs, u"STRASSE"_qs,
                                   u"strasse"_qs, u"ǅ"_qs, u"ǆ"_qs, u"Ǆ"_qs, u"ς"_qs, u"Σ"_qs, u"σ"_qs,
                                   QString::fromUcs4(U"\U00010400"), QString::fromUcs4(U"\U00010428"),
                                   QString(QChar(0xE000)), u"z"_qs, u"Z"_qs, QString(u""_qs), u"Котельная №1"_qs,
                                   u"КОТЕЛЬНАЯ №1"_qs, u"котельная №10"_qs, u"Котельная №2"_qs};
        PreparedDataset ds;
        ResultSet& rs = ds.served;
        rs.addColumn(u"a"_qs, FT::Text);
        rs.addColumn(u"b"_qs, FT::Text);
        rs.addColumn(u"n"_qs, FT::Integer);
        std::mt19937 random(11);
        const int count = 3000;
        for (int r = 0; r < count; ++r) {
            rs.appendRow();
            if (random() % 10) // a Null now and then
                rs.setText(r, 0, words[int(random() % words.size())]);
            if (random() % 10)
                rs.setText(r, 1, words[int(random() % words.size())] + words[int(random() % words.size())]);
            rs.setInteger(r, 2, r);
        }
        ds.open();
        ds.setSort(u"a ASC, b DESC"_qs);
        std::vector<int> expected(count);
        std::iota(expected.begin(), expected.end(), 0);
        const auto textOrder = [&](int x, int y, int col) {
            const bool nx = rs.isNull(x, col), ny = rs.isNull(y, col);
            if (nx || ny)
                return nx == ny ? 0 : (nx ? -1 : 1);
            return rs.text(x, col).compare(rs.text(y, col), Qt::CaseInsensitive);
        };
        std::stable_sort(expected.begin(), expected.end(), [&](int x, int y) {
            if (const int c = textOrder(x, y, 0))
                return c < 0;
            return textOrder(x, y, 1) > 0;
        });
        QCOMPARE(ds.recordCount(), count);
        for (int r = 0; r < count; ++r)
            QCOMPARE(ds.value(r, 2).toInt(), expected[size_t(r)]);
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

    // A stored date-time is the workstation's wall clock: it reads as written
    // whatever the time zone, also an hour that summer time skips (2:30 on the
    // last Sunday of March in Berlin; 2:15 on 28.03.2010 in Moscow) or repeats.
    void datesReadSortAndFilterByTheirWallClockInEveryZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("TZ unset") << QByteArray();
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
        QTest::newRow("Moscow") << QByteArray("Europe/Moscow");
    }
    void datesReadSortAndFilterByTheirWallClockInEveryZone()
    {
        QFETCH(QByteArray, zone);
        const testing::ScopedTimeZone inZone(zone);
        StoredProc sp(u"spDates"_qs, u"usp_test_dates;1"_qs);
        sp.setConnection(&conn);
        sp.refreshParameters();
        sp.open();
        const int d = sp.fieldIndex(u"d");
        const qint64 expected[] = {wallClockFigure(2026, 3, 29, 2, 30, 0, 0), wallClockFigure(2026, 10, 25, 2, 30, 0, 0),
                                   -1, wallClockFigure(2026, 12, 1, 0, 0, 0, 0),
                                   wallClockFigure(2010, 3, 28, 2, 15, 0, 0)};
        QCOMPARE(sp.recordCount(), 5);
        for (int r = 0; r < 5; ++r)
            QCOMPARE(sp.rows().integer(r, d), expected[r]);
        // As text (the column turned to text shows what a grid shows).
        ResultSet asText = sp.rows();
        asText.retype(d, FT::Text);
        QCOMPARE(asText.text(0, d), u"29.03.2026 2:30:00"_qs);
        QCOMPARE(asText.text(2, d), u"31.12.1969 23:59:59"_qs);
        QCOMPARE(asText.text(3, d), u"01.12.2026"_qs);
        // Sorting and the filter text compare the wall clocks; the filter reads
        // its date as the operator writes it (it once kept no row, or only
        // the rows at a skipped hour).
        sp.setSort(u"d DESC"_qs);
        sp.first();
        QCOMPARE(sp.fieldByName(u"n").asInteger(), 4);
        sp.setFilterText(u"d=01.12.2026"_qs);
        sp.setFiltered(true);
        QCOMPARE(sp.recordCount(), 1);
        QCOMPARE(sp.fieldByName(u"n").asInteger(), 4);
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
