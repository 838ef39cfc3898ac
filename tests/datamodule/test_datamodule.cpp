// The data module: its catalogue, the row return after a reopen and the
// data of the two pages' detail links (connected here as each page connects
// them to its master list).

#include "SQL1.h"
#include "TestCatalogue.h"
#include "format/DateTimeFormat.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk;

namespace {

// Builds the vehicle list in memory, one row for each pair, so a test can choose the kinds without
// touching the catalogue. An empty list still gives both columns, just no rows.
ResultSet vehicles(std::initializer_list<std::pair<int, QVariant>> rows)
{
    ResultSet rs;
    rs.addColumn(u"code"_qs, FieldType::Integer);
    rs.addColumn(u"code_vid_ts"_qs, FieldType::Integer);
    for (const auto& [code, kind] : rows) {
        rs.appendRow();
        rs.setInteger(rs.rowCount() - 1, 0, code);
        // Stored as a QVariant rather than through setInteger, because the kind may be null and
        // the null must reach the dataset as a null.
        rs.setValue(rs.rowCount() - 1, 1, kind);
    }
    return rs;
}

} // namespace

// The catalogue and the data module are created once and shared by the tests, so each test reopens
// or replaces the datasets it reads and clears the recorder it checks.
class DataModuleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TestCatalogue> catalogue;
    // Declared after the catalogue: members are destroyed in reverse order, so the module and its
    // connection go before the catalogue they point to.
    std::unique_ptr<TSQL> sql;
    // One entry for each scroll of the consumption list, written after the link handler has run;
    // tests read the last one.
    std::vector<bool> panels;
    // The same record for the vehicle list: whether the row just reached has print forms.
    std::vector<bool> choice;
    // Read once, so the period bounds of one run agree even if it passes midnight.
    QDate today = QDate::currentDate();

    // Opens the three detail sets before their master, so they already have their parameters when
    // opening spConsumption moves its cursor and the connected link runs.
    void openOverview()
    {
        for (StoredProc* d : {&sql->spComing, &sql->spExpense}) {
            d->close();
            d->refreshParameters();
            d->paramByName(u"@storage") = 0;
            d->paramByName(u"@fuel") = 0;
            d->paramByName(u"@data_s") = formatDateTime(u"dd/mm/yyyy", today.addMonths(-1));
            // The time is literal text in the format, so the period reaches the last minute of
            // today instead of ending at its midnight.
            d->paramByName(u"@data_po") = formatDateTime(u"dd/mm/yyyy 23:59:00", today);
            d->open();
        }
        sql->spCounters.close();
        sql->spCounters.refreshParameters();
        sql->spCounters.paramByName(u"@storage") = 0;
        sql->spCounters.paramByName(u"@data_s") = formatDateTime(u"dd/mm/yyyy", today.addMonths(-1));
        sql->spCounters.paramByName(u"@data_po") = formatDateTime(u"dd/mm/yyyy 23:59:00", today);
        sql->spCounters.open();
        sql->spConsumption.close();
        sql->spConsumption.refreshParameters();
        sql->spConsumption.paramByName(u"@org") = 1;
        // The master counts from the first of the current month, while the details above start one
        // month back: on 15 March that is 1 March against 15 February.
        sql->spConsumption.paramByName(u"@data_s") = formatDateTime(u"dd/mm/yyyy", QDate(today.year(), today.month(), 1));
        sql->spConsumption.paramByName(u"@data_po") = formatDateTime(u"dd/mm/yyyy 23:59:00", today);
        sql->spConsumption.paramByName(u"@user") = 2;
        sql->spConsumption.open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        catalogue = std::make_unique<testing::TestCatalogue>();
        sql = std::make_unique<TSQL>();
        sql->conn.setConnectionString(catalogue->connectionString());
        // The handler runs the module's own link first and records afterwards, so the entry
        // describes the row the cursor has reached and not the one it left.
        connect(&sql->spConsumption, &Dataset::afterScroll, this, [this] {
            sql->spConsumptionAfterScroll();
            panels.push_back(sql->overviewRowOnGas());
        });
        connect(&sql->spTConsumption, &Dataset::afterScroll, this, [this] {
            sql->spTConsumptionAfterScroll();
            choice.push_back(sql->vehicleHasPrintForms());
        });
    }

    void catalogueHasEveryDatasetWithItsOwnSettings()
    {
        // 163 procedure datasets (spSet_temperature, the temperature grid's write,
        // spTIspolnitel, the signatory of the norm print, spCounters_list, the
        // gas-meter list of the batch form, and spTRoutes, the waybill
        // journal's list, among them) and 4 queries.
        QCOMPARE(sql->datasets().size(), size_t(163 + 4));
        QCOMPARE(sql->spConsumption.commandTimeout(), 180);
        QCOMPARE(sql->sp_import_data.commandTimeout(), 30000);
        QCOMPARE(sql->spUp_temperatures.commandTimeout(), 300);
        QCOMPARE(sql->spRole.commandTimeout(), 30);
        QCOMPARE(sql->spTs_lkmbx.procedureName(), QStringLiteral("usp_ts_lkmbx"));
        QCOMPARE(sql->spTMarshrut14.procedureName(), QStringLiteral("usp_tMarshrutA;1"));
        // The lookup ignores letter case, and comparing addresses shows that it returns the member
        // itself.
        QVERIFY(sql->datasetByName(u"sporg") == &sql->SpOrg);
        // The filter text is preset while filtering is off; both halves are checked because
        // setting one must not imply the other.
        QVERIFY(!sql->spVrem_expense.filtered());
        QCOMPARE(sql->spVrem_expense.filterText(), QStringLiteral("code=1"));
        QCOMPARE(&sql->source(sql->SpOrg), &sql->source(sql->SpOrg)); // one data source per dataset
    }

    void rowReturn_data()
    {
        QTest::addColumn<int>("object");
        QTest::addColumn<int>("fuel");
        QTest::addColumn<int>("expectedObject"); // 0: the last row
        QTest::newRow("found") << 2 << 3 << 2;
        // Here the object code alone is not enough: the row must also carry fuel 2, which the test
        // reads back from code_fuel.
        QTest::newRow("second key decides") << 4 << 2 << 4;
        QTest::newRow("missing key ends on the last row") << 99 << 1 << 0;
    }
    void rowReturn()
    {
        QFETCH(int, object);
        QFETCH(int, fuel);
        QFETCH(int, expectedObject);
        openOverview();
        // Created after the opening, so the scrolls of openOverview() are not counted and the
        // limit of one applies to the return alone.
        QSignalSpy scrolled(&sql->spConsumption, &Dataset::afterScroll);
        sql->ScrollConsumption(object, fuel);
        QVERIFY(scrolled.count() <= 1); // the link runs once
        // An expected object of 0 reads as false and selects the branch for a key that is not in
        // the list.
        if (expectedObject) {
            QCOMPARE(sql->spConsumption.fieldByName(u"code").asInteger(), expectedObject);
            QCOMPARE(sql->spConsumption.fieldByName(u"code_fuel").asInteger(), fuel);
            // the details are those of the row the cursor stands on
            for (sql->spExpense.first(); !sql->spExpense.eof(); sql->spExpense.next())
                QCOMPARE(sql->spExpense.fieldByName(u"code_storage").asInteger(), expectedObject);
        } else {
            // Record numbers start at 1, so on the last row the number equals the record count.
            QCOMPARE(sql->spConsumption.recNo(), sql->spConsumption.recordCount());
            QVERIFY(sql->spConsumption.fieldByName(u"code").isNull()); // a total row: no details
            QCOMPARE(sql->spExpense.recordCount(), 0);
        }
    }

    void minusOneStaysOnTheFirstRow()
    {
        openOverview();
        // Code -1 leaves the cursor on record 1, unlike an unknown code such as 99, which ends on
        // the last row.
        sql->ScrollConsumption(-1, 1);
        QCOMPARE(sql->spConsumption.recNo(), 1);
    }

    void gasRowBringsTheMeterPanelToTheFront()
    {
        openOverview();
        // Drops what the opening recorded, so back() below belongs to the move being tested.
        panels.clear();
        sql->ScrollConsumption(3, 4); // the boiler house on natural gas
        QCOMPARE(panels.back(), true);
        QVERIFY(sql->spCounters.recordCount() > 0);
        sql->ScrollConsumption(1, 1);
        QCOMPARE(panels.back(), false);
    }

    void printFormChoiceFollowsTheVehicleKind_data()
    {
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<bool>("visible");
        QTest::newRow("car") << QVariant(1) << false;
        // Kinds 2 to 5 offer the choice; 1 and 6, the neighbours on either side, are listed
        // separately to fix both ends of the range.
        for (int k = 2; k <= 5; ++k)
            QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(k))) << QVariant(k) << true;
        QTest::newRow("bus") << QVariant(6) << false;
        QTest::newRow("null kind") << QVariant() << false;
    }
    void printFormChoiceFollowsTheVehicleKind()
    {
        QFETCH(QVariant, kind);
        QFETCH(bool, visible);
        sql->spTConsumption.close();
        choice.clear();
        // Vehicle 7 has kind 1 in every case, which gives the test a row without print forms to
        // return to.
        sql->spTConsumption.adopt(vehicles({{7, QVariant(1)}, {8, kind}}));
        sql->ScrollTConsumption(8);
        QCOMPARE(choice.back(), visible);
        // Going back must work the answer out again: for kind 3 the record reads true on vehicle 8
        // and then false here.
        sql->ScrollTConsumption(7);
        QCOMPARE(choice.back(), false);
    }

    void emptyVehicleListHidesTheChoice()
    {
        sql->spTConsumption.close();
        sql->spTConsumption.adopt(vehicles({}));
        // Asked directly and not through the recorder, since with no rows there may be no scroll
        // to record.
        QCOMPARE(sql->vehicleHasPrintForms(), false);
    }
};

QTEST_GUILESS_MAIN(DataModuleTest)
#include "test_datamodule.moc"
