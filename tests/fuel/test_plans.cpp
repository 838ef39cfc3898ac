// The limits window and card over the demo catalogue: the month arithmetic,
// the add, edit and delete through the working rows, the split on the
// server, the total rows, the check of objects, the read-only card and the
// overview's limit columns.

#include "FuelFormsFixture.h"
#include "fuel/fmPlan.h"
#include "fuel/fmPlans.h"
#include "format/NumberFormat.h"
#include "grid/DataGrid.h"

#include <QTableView>
#include <cmath>

using vesk::testing::FuelFormsFixture;

namespace {
// Works the limits window and its card as the operator would, and compares grid, edits and tables.
// The tests queue handlers and then open the window: the first handler acts in the window, the
// second in the card opened by its click, and reads placed after that click see the window again.
// Twelve month values run through most of it, in season order from July to June, as listed here:
// index 0 is month 7 and index 6 is month 1. Edits and columns are numbered by calendar month, so
// the order has to be translated on the way in and out.
const int kSeasonMonths[12] = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
} // namespace

class TestPlans : public QObject {
    Q_OBJECT
    FuelFormsFixture f;

    // Finds a total row by its caption, since it has no object code. The first match is taken: of
    // the three fuel type totals of branch 1, that is the coal one.
    static void goToRegion(const QString& region)
    {
        vesk::StoredProc& l = SQL->spPlanned;
        for (int r = 0; r < l.recordCount(); ++r)
            if (l.value(r, l.fieldIndex(u"region")).toString() == region) {
                l.setCurrentRow(r);
                return;
            }
        QFAIL("no such row");
    }

    static void choose(vesk::ui::LookupList* l, int key)
    {
        // The entry is found by its key, then activated by its row, which is what the signal
        // carries.
        const int column = l->listSource()->fieldColumn(u"code");
        for (int row = 0; row < l->listSource()->rowCount(); ++row)
            if (l->listSource()->data(l->listSource()->index(row, column), Qt::EditRole).toInt() == key) {
                Q_EMIT l->activated(row);
                return;
            }
        QFAIL("no such entry");
    }

    // Types a month and leaves it, as the operator does.
    static void typeMonth(int m, const QString& text)
    {
        FuelFormsFixture::type(fmPlan->mes[m], text);
        // Moving the focus makes the month lose it, and the card's work on leaving an edit runs.
        // One such step turns an emptied month into 0.
        fmPlan->volume->setFocus();
    }

    // Gives the twelve months of one limit, July first, separated by blanks. Without such a limit
    // the result is an empty string, which the delete test relies on.
    QString limitOnServer(int storage, int fuel, int season = 1)
    {
        QStringList cols;
        for (int m : kSeasonMonths)
            cols << u"mes%1"_qs.arg(m);
        // The column list goes in first. It has no percent sign of its own, so the later arg calls
        // find just the three numbered places left.
        return f.scalar(u"SELECT %1 FROM planned WHERE season = %2 AND storage = %3 AND fuel = %4"_qs
                            .arg(cols.join(u" || ' ' || "_qs))
                            .arg(season)
                            .arg(storage)
                            .arg(fuel))
            .toString();
    }

    QString stagingOf(int user)
    {
        return f.scalar(u"SELECT group_concat(mes || '=' || value, ' ') FROM "
                        "(SELECT mes, value FROM vrem_planned WHERE code_operator = %1 ORDER BY mes)"_qs.arg(user))
            .toString();
    }

private Q_SLOTS:
    void initTestCase() { f.startCatalogue(); }
    void cleanupTestCase() { f.stopCatalogue(); }
    // Windows close before their data goes. Objects 4 and 7 lose their limits, and object 7, which
    // one test adds, goes last.
    void cleanup()
    {
        f.close();
        f.exec(u"DELETE FROM planned WHERE storage IN (4, 7)"_qs);
        f.exec(u"DELETE FROM storage WHERE code = 7"_qs);
    }

    void windowListsTheSeasonWithColouredTotals()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QString count, regions, seasonName, otherCount;
        bool maximised = false;
        QColor typeTotal, branchTotal, plain;
        f.then([&](QDialog& d) {
            // Read before the resize further down, which gives the window another size.
            maximised = d.windowState() & Qt::WindowMaximized;
            seasonName = fmPlans->season->currentText();
            count = fmPlans->LEhow->text();
            vesk::StoredProc& l = SQL->spPlanned;
            QStringList r;
            // A limit row is noted by its object code and a total row by its caption, so one
            // string shows both the order and the place of the totals.
            for (int i = 0; i < l.recordCount(); ++i)
                r << (l.value(i, l.fieldIndex(u"code")).isNull() ? l.value(i, l.fieldIndex(u"region")).toString()
                                                                 : l.value(i, l.fieldIndex(u"code")).toString());
            regions = r.join(u'|');
            fmPlans->resize(1800, 600);
            // The cursor and the focus go to row 0, so its highlight does not fall on the rows
            // whose colour is sampled: 1, 2 and the last.
            SQL->spPlanned.setCurrentRow(0);
            fmPlans->DBG_Plans->view()->setFocus();
            QTableView* view = fmPlans->DBG_Plans->view();
            const QImage shot = view->viewport()->grab().toImage();
            auto pixel = [&](int row) {
                const QRect cell = view->visualRect(view->model()->index(row, 1));
                // Three pixels in from the left edge of the cell, at half height, to hit the
                // background and not the text.
                return shot.pixelColor(cell.left() + 3, cell.center().y());
            };
            // Rows: 1 | 2 | type total (coal) | 2 (diesel) | type total | 3 (gas) | type total | branch total
            plain = pixel(1);
            typeTotal = pixel(2);
            branchTotal = pixel(l.recordCount() - 1);
            // The key is set and the click handler then called by hand, which loads the other
            // season into the same grid.
            fmPlans->season->setKeyValue(2);
            fmPlans->seasonClick();
            otherCount = fmPlans->LEhow->text();
        });
        w->Fuel_15Click();
        QVERIFY(maximised);
        // A season starts in July. A run in March expects last year and this one, a run in July
        // this year and the next.
        const int firstYear = QDate::currentDate().month() >= 7 ? QDate::currentDate().year()
                                                                : QDate::currentDate().year() - 1;
        QCOMPARE(seasonName, u"%1-%2"_qs.arg(firstYear).arg(firstYear + 1));
        // The grid has 8 rows, but the count is of limits: three type totals and one branch total
        // are left out.
        QCOMPARE(count, u"4"_qs);
        QCOMPARE(otherCount, u"4"_qs);
        QCOMPARE(regions, u"1|2|Итого по виду топлива:|2|Итого по виду топлива:|3|Итого по виду топлива:|"
                          "Итого по филиалу:"_qs);
        QCOMPARE(typeTotal, QColor(153, 255, 255));
        QCOMPARE(branchTotal, QColor(0, 255, 255));
        QVERIFY(plain != typeTotal && plain != branchTotal);
        QVERIFY(!SQL->spPlanned.isOpen() && !SQL->spSeason.isOpen() && !SQL->SpOrg.isOpen());
    }

    void totalRowsSumTheirLimits()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        double coalJuly = 0, branchValue = 0, expectedCoal = 0, expectedBranch = 0;
        f.then([&](QDialog&) {
            vesk::StoredProc& l = SQL->spPlanned;
            for (int r = 0; r < l.recordCount(); ++r) {
                const QString region = l.value(r, l.fieldIndex(u"region")).toString();
                // Three rows have this caption. The test for 0 keeps the first one found, which is
                // coal, as long as its July is not 0.
                if (region == u"Итого по виду топлива:" && coalJuly == 0)
                    coalJuly = l.value(r, l.fieldIndex(u"mes7")).toDouble();
                if (region == u"Итого по филиалу:")
                    branchValue = l.value(r, l.fieldIndex(u"value")).toDouble();
            }
        });
        w->Fuel_15Click();
        // The same sum taken straight from the tables, so the procedure's total is checked against
        // a separate calculation.
        expectedCoal = f.scalar(u"SELECT SUM(pl.mes7) FROM planned pl JOIN fuel fu ON fu.code = pl.fuel "
                                "JOIN storage s ON s.code = pl.storage WHERE pl.season = 1 AND s.org = 1 "
                                "AND fu.fuel_type = 1"_qs)
                           .toDouble();
        // Builds pl.mes1 + pl.mes2 and so on to pl.mes12, because the value of the branch row
        // covers the whole year.
        QString all = u"pl.mes1"_qs;
        for (int m = 2; m <= 12; ++m)
            all += u" + pl.mes%1"_qs.arg(m);
        expectedBranch = f.scalar(u"SELECT SUM(%1) FROM planned pl JOIN storage s ON s.code = pl.storage "
                                  "WHERE pl.season = 1 AND s.org = 1"_qs.arg(all))
                             .toDouble();
        QCOMPARE(coalJuly, expectedCoal);
        QCOMPARE(branchValue, expectedBranch);
    }

    void monthArithmetic_data()
    {
        QTest::addColumn<QStringList>("months"); // July..June as typed
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("second");     // July..December
        QTest::addColumn<QString>("first");      // January..June
        const QString z = u"0"_qs;
        // The seventh entry is January, so 50 falls in the first half of the calendar year
        // although it comes later in the season.
        QTest::newRow("100 in July, 50 in January") << QStringList{u"100"_qs, z, z, z, z, z, u"50"_qs, z, z, z, z, z}
                                                    << u"150"_qs << u"100"_qs << u"50"_qs;
        // July to December is 12,5 + 0,25 = 12,75; June adds 1,125, which makes 13,875.
        QTest::newRow("decimal commas") << QStringList{u"12,5"_qs, u"0,25"_qs, z, z, z, z, z, z, z, z, z, u"1,125"_qs}
                                        << u"13,875"_qs << u"12,75"_qs << u"1,125"_qs;
        // September's 3 and June's 4 are the sole amounts. The blanks and commas must neither stop
        // the sum nor change it.
        QTest::newRow("empty, a lone comma count 0")
            << QStringList{QString(), u","_qs, u"3"_qs, z, z, z, u","_qs, QString(), z, z, z, u"4"_qs} << u"7"_qs
            << u"3"_qs << u"4"_qs;
    }

    void monthArithmetic()
    {
        QFETCH(QStringList, months);
        QFETCH(QString, total);
        QFETCH(QString, second);
        QFETCH(QString, first);
        // The card's arithmetic as the operator types, read straight from its edits.
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QString t, s, fi;
        f.then([&](QDialog&) { f.click(fmPlans->BitBtn1); });
        f.then([&](QDialog&) {
            for (int i = 0; i < 12; ++i) {
                // The month is typed but not left through typeMonth, and nothing is saved. The
                // sums have to follow the text itself.
                f.type(fmPlan->mes[kSeasonMonths[i]], months[i]);
            }
            t = fmPlan->volume->text();
            // god2 holds July to December and god1 January to June, so the half that comes first
            // in the season is in god2.
            s = fmPlan->god2->text();
            fi = fmPlan->god1->text();
        });
        w->Fuel_15Click();
        QCOMPARE(t, total);
        QCOMPARE(s, second);
        QCOMPARE(fi, first);
    }

    void addCommitsTheWorkingRowsAndLandsOnTheLimit()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QString caption, emptyLeft, count;
        bool cityShown = false, cityHiddenAfter = false;
        int current = 0;
        // The current row and the count are read after the click, when the card has closed and the
        // new limit should be in the list.
        f.then([&](QDialog&) {
            f.click(fmPlans->BitBtn1);
            current = SQL->spPlanned.fieldByName(u"code").asInteger();
            count = fmPlans->LEhow->text();
        });
        f.then([&](QDialog& d) {
            caption = d.windowTitle();
            cityShown = fmPlan->City->isVisible();
            QCOMPARE(QApplication::focusWidget(), fmPlan->City);
            QCOMPARE(fmPlan->City->keyValue().toInt(), 1);
            choose(fmPlan->Storage, 4); // the warehouse: coal, no limit yet
            // The test picks no fuel. The limit is saved under the one the card shows once the
            // object is chosen, and is looked for under fuel 1 below.
            QCOMPARE(fmPlan->fuel->keyValue().toInt(), 1);
            typeMonth(7, u"100"_qs);
            typeMonth(1, u"50,5"_qs);
            // Clears December and leaves it, to see that the card itself puts a 0 there.
            typeMonth(12, QString());
            emptyLeft = fmPlan->mes[12]->text();
            f.click(fmPlan->BOk);
        });
        w->Fuel_15Click();
        cityHiddenAfter = !fmPlan->City->isVisible();
        QCOMPARE(caption, u"Добавление лимитов"_qs);
        QVERIFY(cityShown && cityHiddenAfter);
        QCOMPARE(emptyLeft, u"0"_qs);
        // July is the first value and January the seventh, so 100 and 50,5 land at positions 1 and
        // 7.
        QCOMPARE(limitOnServer(4, 1), u"100.0 0.0 0.0 0.0 0.0 0.0 50.5 0.0 0.0 0.0 0.0 0.0"_qs);
        QCOMPARE(current, 4);
        QCOMPARE(count, u"5"_qs);
        QVERIFY(f.takeMessages().isEmpty());
        // The procedures behind the card must be closed again together with the window.
        QVERIFY(!SQL->spVrem_planned.isOpen() && !SQL->spStorage.isOpen() && !SQL->spCity.isOpen());
    }

    void duplicateAddIsRefusedAndTheCardShownAgain()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        const QString before = limitOnServer(1, 1);
        QString julyAgain;
        int row = -1;
        f.then([&](QDialog&) {
            f.click(fmPlans->BitBtn1);
            row = SQL->spPlanned.currentRow();
        });
        // What the card shows, controls included, before and after the refusal.
        auto shown = [] {
            QStringList s;
            for (QWidget* c : std::initializer_list<QWidget*>{fmPlan->City, fmPlan->Storage, fmPlan->fuel_type,
                                                              fmPlan->fuel, fmPlan->volume, fmPlan->BOk})
                s << u"%1 %2 %3"_qs.arg(c->objectName()).arg(c->isVisible()).arg(c->isEnabled());
            s << fmPlan->City->keyValue().toString() << fmPlan->Storage->keyValue().toString()
              << fmPlan->fuel->keyValue().toString() << QString::number(SQL->spCity.recordCount());
            return s;
        };
        QStringList first, again;
        f.then([&](QDialog&) {
            choose(fmPlan->Storage, 1);
            typeMonth(7, u"999"_qs);
            first = shown();
            f.click(fmPlan->BOk);
        });
        f.then([&](QDialog&) {
            julyAgain = fmPlan->mes[7]->text();
            again = shown();
        });
        w->Fuel_15Click();
        QCOMPARE(f.takeMessages(), QStringList{u"Невозможно добавить повторяющиеся данные"_qs});
        QVERIFY(first.contains(u"City 1 1"_qs));
        QCOMPARE(again, first);
        QVERIFY(!fmPlan->City->isVisible());
        QCOMPARE(julyAgain, u"999"_qs);
        QCOMPARE(limitOnServer(1, 1), before);
        QCOMPARE(row, 0);
    }

    void splitFillsTheMonthsFromTheServer()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QStringList months;
        QString total;
        f.then([&](QDialog&) { f.click(fmPlans->BitBtn1); });
        f.then([&](QDialog&) {
            choose(fmPlan->Storage, 4);
            // The year's amount is typed first, since the split takes it from this edit.
            f.type(fmPlan->volume, u"1000"_qs);
            f.click(fmPlan->SpeedButton1);
            for (int m : kSeasonMonths)
                months << fmPlan->mes[m]->text();
            total = fmPlan->volume->text();
            f.click(fmPlan->BOk);
        });
        w->Fuel_15Click();
        // Twelfths of 1000 to three decimals; the rest to the first of the largest, July.
        const double twelfth = std::round(1000.0 / 12 * 1000) / 1000;
        // 1000 / 12 gives 83.333, eleven of these make 916.663, and July takes the remaining
        // 83.337. The second rounding removes the binary noise of the subtraction.
        const double july = std::round((1000.0 - 11 * twelfth) * 1000) / 1000;
        QStringList expected{vesk::floatToStr(july)};
        for (int i = 1; i < 12; ++i)
            expected << vesk::floatToStr(twelfth);
        QCOMPARE(months, expected);
        // The months have to add up to the amount typed, so the rounding must lose nothing.
        QCOMPARE(total, u"1000"_qs);
        QCOMPARE(limitOnServer(4, 1).split(u' ').size(), 12);
        // Read apart from the card to show that the split was saved. Both sides come to
        // 83.337/83.333.
        QCOMPARE(f.scalar(u"SELECT ROUND(mes7, 3) || '/' || ROUND(mes8, 3) FROM planned WHERE storage = 4"_qs)
                     .toString(),
                 u"%1/%2"_qs.arg(july).arg(twelfth));
    }

    void splitKeepsTheProfileOfTheLimitEdited()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QString before = limitOnServer(2, 2);
        QString total;
        f.then([&](QDialog&) {
            FuelFormsFixture::goToLimit(2, 2);
            f.click(fmPlans->BitBtn2);
        });
        f.then([&](QDialog&) {
            total = fmPlan->volume->text();
            f.type(fmPlan->volume, vesk::floatToStr(2 * vesk::strToFloat(total)));
            f.click(fmPlan->SpeedButton1);
            f.click(fmPlan->BOk);
        });
        w->Fuel_15Click();
        QStringList doubled;
        for (const QString& v : before.split(u' '))
            doubled << QString::number(2 * v.toDouble(), 'f', 1);
        QCOMPARE(limitOnServer(2, 2), doubled.join(u' '));
        f.exec(u"UPDATE planned SET "_qs + [] {
            QStringList s;
            for (int m = 1; m <= 12; ++m)
                s << u"mes%1 = mes%1 / 2"_qs.arg(m);
            return s.join(u", "_qs);
        }() + u" WHERE season = 1 AND storage = 2 AND fuel = 2"_qs);
    }

    void editLoadsTheLimitAndReturnsToTheObject()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QString january, caption;
        bool storageOn = true, cityShown = true;
        int current = 0;
        f.then([&](QDialog&) {
            FuelFormsFixture::goToLimit(3, 4);
            emit fmPlans->DBG_Plans->doubleClicked();
            current = SQL->spPlanned.fieldByName(u"code").asInteger();
        });
        f.then([&](QDialog& d) {
            caption = d.windowTitle();
            january = fmPlan->mes[1]->text();
            storageOn = fmPlan->Storage->isEnabled();
            cityShown = fmPlan->City->isVisible();
            QCOMPARE(fmPlan->Storage->currentText(), u"Газовая котельная"_qs);
            typeMonth(1, u"77"_qs);
            f.click(fmPlan->BOk);
        });
        const QString januaryBefore =
            f.scalar(u"SELECT mes1 FROM planned WHERE season = 1 AND storage = 3 AND fuel = 4"_qs).toString();
        w->Fuel_15Click();
        QCOMPARE(caption, u"Редактирование лимитов"_qs);
        QCOMPARE(january, vesk::floatToStr(januaryBefore.toDouble()));
        QVERIFY(!storageOn && !cityShown);
        QVERIFY(fmPlan->Storage->isEnabled() && fmPlan->City->isEnabled());
        QCOMPARE(current, 3);
        QCOMPARE(f.scalar(u"SELECT mes1 FROM planned WHERE season = 1 AND storage = 3 AND fuel = 4"_qs).toDouble(),
                 77.0);
        f.exec(u"UPDATE planned SET mes1 = %1 WHERE season = 1 AND storage = 3 AND fuel = 4"_qs.arg(januaryBefore));
    }

    void totalRowsAreNeitherEditedNorDeleted_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<int>("button"); // 2 edit, 3 delete
        QTest::newRow("edit, type total") << u"Итого по виду топлива:"_qs << 2;
        QTest::newRow("edit, branch total") << u"Итого по филиалу:"_qs << 2;
        QTest::newRow("delete, type total") << u"Итого по виду топлива:"_qs << 3;
        QTest::newRow("delete, branch total") << u"Итого по филиалу:"_qs << 3;
    }

    void totalRowsAreNeitherEditedNorDeleted()
    {
        QFETCH(QString, region);
        QFETCH(int, button);
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        // Counted over all seasons and branches, so a delete that hit some other limit would show
        // as well.
        const int limits = f.scalar(u"SELECT COUNT(*) FROM planned"_qs).toInt();
        f.then([&](QDialog&) {
            goToRegion(region);
            // No answer is queued for the delete, as the refusal has to come before any question.
            f.click(button == 2 ? fmPlans->BitBtn2 : fmPlans->BitBtn3);
        });
        w->Fuel_15Click();
        QCOMPARE(f.takeMessages(), QStringList{u"Необходимо выбрать объект!"_qs});
        // The window is the one form shown, so the edit did not open the card.
        QCOMPARE(f.seam->shown, std::vector<QString>{u"fmPlans"_qs});
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM planned"_qs).toInt(), limits);
    }

    void deleteAsksAndRemovesTheLimit()
    {
        f.exec(u"INSERT INTO planned (season, storage, fuel, mes1) VALUES (1, 4, 1, 5)"_qs);
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        QString count;
        f.then([&](QDialog&) {
            FuelFormsFixture::goToLimit(4, 1);
            f.seam->answers.push_back(QMessageBox::No);
            f.click(fmPlans->BitBtn3);
            FuelFormsFixture::goToLimit(4, 1);
            f.seam->answers.push_back(QMessageBox::Yes);
            f.click(fmPlans->BitBtn3);
            count = fmPlans->LEhow->text();
        });
        w->Fuel_15Click();
        QCOMPARE(f.takeMessages(), QStringList(2, u"Вы действительно хотите удалить лимит по котельной: Склад угля?"_qs));
        QCOMPARE(count, u"4"_qs);
        QCOMPARE(limitOnServer(4, 1), QString());
    }

    void checkOfObjectsListsTheBoilerHousesWithoutALimit()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        f.then([&](QDialog&) { fmPlans->N1->trigger(); });
        w->Fuel_15Click();
        // Object 4 has no limit at this point and is still not named, so the check leaves it out.
        QCOMPARE(f.takeMessages(), QStringList{u"Все объекты добавлены"_qs});

        // Of kind 1, like the boiler houses, and without a limit, so the next check has to name
        // it.
        f.exec(u"INSERT INTO storage (code, name, org, city, type, fuel, ed) VALUES (7, 'Котельная №7', 1, 2, 1, 1, 1)"_qs);
        // Copies the limits of object 3 for all seasons, so they can be put back unchanged after
        // the check.
        f.exec(u"CREATE TABLE kept_limits AS SELECT * FROM planned WHERE storage = 3"_qs);
        f.exec(u"DELETE FROM planned WHERE storage = 3"_qs);
        f.then([&](QDialog&) {
            fmPlans->N1->trigger();
        });
        w->Fuel_15Click();
        // Both objects come in a single message, one to a line, and the last line ends with a line
        // break too.
        QCOMPARE(f.takeMessages(), QStringList{u"Не добавленные объекты: Газовая котельная Северный филиал\r\n"
                                               "Котельная №7 Северный филиал\r\n"_qs});
        f.exec(u"INSERT INTO planned SELECT * FROM kept_limits"_qs);
        // The table has to go, or creating it again in the same database would fail.
        f.exec(u"DROP TABLE kept_limits"_qs);
    }

    void readOnlyCardWritesNoWorkingRows_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("punkt");
        QTest::addColumn<int>("user");
        // Two ways to a read-only card: the viewer's role, and the fuel role when the second
        // argument is 1. The same fuel role with 0 edits freely in the other tests.
        QTest::newRow("fuel viewer") << int(rlFuelView) << 0 << 4;
        QTest::newRow("fuel operator of a branch") << int(rlFuel) << 1 << 6;
    }

    void readOnlyCardWritesNoWorkingRows()
    {
        QFETCH(int, role);
        QFETCH(int, punkt);
        QFETCH(int, user);
        f.exec(u"DELETE FROM vrem_planned"_qs);
        TfmMain* w = f.open(role, punkt, user);
        w->Org->setKeyValue(1);
        QString july;
        bool okOn = true, editable = true, buttonsOff = false;
        f.then([&](QDialog&) {
            buttonsOff = !fmPlans->BitBtn1->isEnabled() && !fmPlans->BitBtn2->isEnabled()
                         && !fmPlans->BitBtn3->isEnabled() && !fmPlans->BitBtn4->isEnabled();
            FuelFormsFixture::goToLimit(1, 1);
            emit fmPlans->DBG_Plans->doubleClicked();
        });
        f.then([&](QDialog&) {
            july = fmPlan->mes[7]->text();
            okOn = fmPlan->BOk->isEnabled();
            editable = !fmPlan->mes[7]->isReadOnly();
            f.click(fmPlan->SpeedButton1);
            fmPlan->mes[7]->setFocus();
            fmPlan->volume->setFocus();
        });
        w->Fuel_15Click();
        QVERIFY(buttonsOff);
        QCOMPARE(july, vesk::floatToStr(
                           f.scalar(u"SELECT mes7 FROM planned WHERE season = 1 AND storage = 1 AND fuel = 1"_qs)
                               .toDouble()));
        QVERIFY(!okOn && !editable);
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM vrem_planned"_qs).toInt(), 0);
    }

    void serverRefusesAViewersWorkingRowsAndLimits()
    {
        f.exec(u"DELETE FROM vrem_planned"_qs);
        // Calls the procedures without the card, as user 4, so the refusal has to come from the
        // server and not from disabled buttons.
        const int open = vesk::forms::execWrite(SQL->spOpen_planned,
                                                {{u"@code", 1}, {u"@fuel", 1}, {u"@season", 1}, {u"@user", 4}});
        const int commit = vesk::forms::execWrite(
            SQL->spUp_Planned, {{u"@storage", 1}, {u"@season", 1}, {u"@fuel", 1}, {u"@user", 4}, {u"@vid", u"d"_qs}});
        QCOMPARE(open, -1);
        QCOMPARE(commit, -1);
        QCOMPARE(f.scalar(u"SELECT COUNT(*) FROM vrem_planned"_qs).toInt(), 0);
        // The second call asked for a delete, so the limit still being there shows that nothing
        // was carried out.
        QVERIFY(!limitOnServer(1, 1).isEmpty());
    }

    void nameColumnKeepsAReadableWidth()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        int narrow = 0, wide = 0, wideClient = 0;
        f.then([&](QDialog& d) {
            // The window opens maximised; it goes back to the normal state first so that the sizes
            // below take effect.
            d.setWindowState(Qt::WindowNoState);
            d.resize(900, 500);
            narrow = fmPlans->DBG_Plans->columnWidth(2);
            d.resize(1900, 500);
            wideClient = fmPlans->DBG_Plans->clientWidth();
            wide = fmPlans->DBG_Plans->columnWidth(2);
        });
        w->Fuel_15Click();
        // At 900 the width left over, 900 - 1513, is below zero, so the minimum applies.
        QCOMPARE(narrow, TfmPlans::kNameMinWidth);
        // With room to spare the column takes the rest: a client width of 1890 gives 377.
        QCOMPARE(wide, wideClient - 1513);
    }

    void overviewShowsTheLimitEntered()
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->Org->setKeyValue(1);
        w->OrgClick();
        // The overview loads in the background, so the test waits for it before opening another
        // window.
        fmMain->waitForBackgroundLoad();
        // The limit goes into the current month, as the overview's month and day figures are
        // compared with it.
        const int month = QDate::currentDate().month();
        f.then([&](QDialog&) { f.click(fmPlans->BitBtn1); });
        f.then([&](QDialog&) {
            choose(fmPlan->Storage, 4);
            typeMonth(month, u"310"_qs);
            f.click(fmPlan->BOk);
        });
        w->Fuel_15Click();
        w->RefConsumption();
        // Without this wait the loop below could read the rows from before the new limit.
        fmMain->waitForBackgroundLoad();
        vesk::StoredProc& o = SQL->spConsumption;
        // Starts below zero, so a missing row fails the comparisons and is not taken for a limit
        // of 0.
        double planMes = -1, planDay = -1;
        for (int r = 0; r < o.recordCount(); ++r)
            if (o.value(r, o.fieldIndex(u"code")).toInt() == 4 && o.value(r, o.fieldIndex(u"code_fuel")).toInt() == 1) {
                planMes = o.value(r, o.fieldIndex(u"plan_mes")).toDouble();
                planDay = o.value(r, o.fieldIndex(u"plan_day")).toDouble();
            }
        QCOMPARE(planMes, 310.0);
        // The month's limit spread over its days, to three decimals: 310 gives 10 in a month of 31
        // days and 10.333 in one of 30.
        QCOMPARE(planDay, std::round(310.0 / QDate::currentDate().daysInMonth() * 1000) / 1000);
    }
};

// Creates the application object before the tests run, which the widgets and the focus checks
// need.
QTEST_MAIN(TestPlans)
#include "test_plans.moc"
