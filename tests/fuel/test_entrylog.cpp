// The entry log over the demo catalogue with entries of its own in March
// 2026 (the demo's entries are all later): the counts per operator, day and
// branch, the whole last day of the period, the branch and period filters,
// the title-click sort and an empty list.

#include "FuelFormsFixture.h"
#include "fuel/fmKol.h"
#include "forms/FormRegistry.h"
#include "grid/DataGrid.h"

using vesk::testing::FuelFormsFixture;

class TestEntryLog : public QObject {
    Q_OBJECT
    FuelFormsFixture f;

    // The rows of a list as "operator|dd.mm.yyyy|count|branch", in its order.
    static QString rowsOf(vesk::StoredProc& l)
    {
        QStringList rows;
        for (int r = 0; r < l.recordCount(); ++r) {
            const int row = r;
            rows << u"%1|%2|%3|%4"_qs.arg(l.value(row, l.fieldIndex(u"operator")).toString(),
                                          l.value(row, l.fieldIndex(u"data")).toDateTime().toString(u"dd.MM.yyyy"_qs),
                                          l.value(row, l.fieldIndex(u"kol_zapis")).toString(),
                                          l.value(row, l.fieldIndex(u"filial")).toString());
        }
        return rows.join(u'\n');
    }

    TfmMain* openMarch(int branch)
    {
        TfmMain* w = f.open(rlFuel, 0, 2);
        w->data_s->setDate(QDate(2026, 3, 1));
        w->data_po->setDate(QDate(2026, 3, 31));
        w->Org->setKeyValue(branch);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        f.startCatalogue();
        // Consumption: Топливникова (2) two entries on 31 March in the evening,
        // Северова (6) one that morning, one late on 15 March and one just after
        // midnight on the 16th, in the southern branch (object 5).
        const char* expense[][4] = {{"1", "2026-03-29", "2", "2026-03-31 18:30:00"},
                                    {"1", "2026-03-30", "2", "2026-03-31 18:31:00"},
                                    {"2", "2026-03-30", "6", "2026-03-31 09:00:00"},
                                    {"5", "2026-03-15", "6", "2026-03-15 23:30:00"},
                                    {"5", "2026-03-16", "6", "2026-03-16 00:10:00"}};
        for (const auto& e : expense)
            f.exec(u"INSERT INTO expense (storage, fuel, data, value, user, entered) VALUES "
                   "(%1, CASE %1 WHEN 2 THEN 2 ELSE 1 END, '%2 00:00:00', 5, %3, '%4')"_qs.arg(
                       QString::fromLatin1(e[0]), QString::fromLatin1(e[1]), QString::fromLatin1(e[2]),
                       QString::fromLatin1(e[3])));
        // Deliveries: three on 10 March by Топливникова; one in February.
        for (const char* at : {"2026-03-10 10:00:00", "2026-03-10 11:00:00", "2026-03-10 12:00:00",
                               "2026-02-28 12:00:00"})
            f.exec(u"INSERT INTO coming (storage_out, storage_in, fuel, data, value, user, entered) VALUES "
                   "(4, 1, 1, '2026-03-10 00:00:00', 10, 2, '%1')"_qs.arg(QString::fromLatin1(at)));
    }
    void cleanupTestCase() { f.stopCatalogue(); }
    void cleanup() { f.close(); }

    void opensOnTheMainWindowsPeriodWithItsLastDay()
    {
        TfmMain* w = openMarch(0);
        QString coming, expense, counts, shown;
        f.then([&](QDialog& d) {
            shown = d.windowTitle();
            coming = rowsOf(SQL->spKolCom);
            expense = rowsOf(SQL->spKolExp);
            counts = fmKol->LEhowCom->text() + u' ' + fmKol->LEhowExp->text() + u' ' + fmKol->LEhowCor->text();
        });
        vesk::forms::registry().run(u"Fuel_18Click");
        QCOMPARE(shown, u"Просмотр занесённых дней"_qs);
        QCOMPARE(coming, u"Топливникова Т.Т.|10.03.2026|3|Северный филиал"_qs);
        QCOMPARE(expense, u"Северова Н.Н.|15.03.2026|1|Южный филиал\n"
                          "Северова Н.Н.|16.03.2026|1|Южный филиал\n"
                          "Северова Н.Н.|31.03.2026|1|Северный филиал\n"
                          "Топливникова Т.Т.|31.03.2026|2|Северный филиал"_qs);
        // No correction was entered in March: an empty list counts 0.
        QCOMPARE(counts, u"1 4 0"_qs);
        QVERIFY(!SQL->spKolCom.isOpen() && !SQL->spKolExp.isOpen() && !SQL->spKolCor.isOpen()
                && !SQL->SpOrg.isOpen());
        // The administrator's item runs the same command.
        QCOMPARE(w->Adm_Fuel_19->objectName(), u"Adm_Fuel_19"_qs);
    }

    void filtersRequeryAllThreeLists()
    {
        TfmMain* w = openMarch(0);
        QString endOn15, southOnly, counts;
        f.then([&](QDialog&) {
            fmKol->data_po->setDate(QDate(2026, 3, 15));
            endOn15 = rowsOf(SQL->spKolExp) + u" / "_qs + fmKol->LEhowCom->text();
            fmKol->data_po->setDate(QDate(2026, 3, 31));
            fmKol->Org->setKeyValue(2);
            fmKol->OrgClick();
            southOnly = rowsOf(SQL->spKolExp);
            counts = fmKol->LEhowCom->text() + u' ' + fmKol->LEhowExp->text();
        });
        w->Fuel_18Click();
        // The entry late on the 15th counts in full; the one after midnight does not.
        QCOMPARE(endOn15, u"Северова Н.Н.|15.03.2026|1|Южный филиал / 1"_qs);
        QCOMPARE(southOnly, u"Северова Н.Н.|15.03.2026|1|Южный филиал\nСеверова Н.Н.|16.03.2026|1|Южный филиал"_qs);
        QCOMPARE(counts, u"0 2"_qs);
        // The main window's branch stays as it was.
        QCOMPARE(w->Org->keyValue().toInt(), 0);
    }

    void titleClickSortsAscendingThenDescending()
    {
        TfmMain* w = openMarch(0);
        QStringList orders;
        QString countAfter;
        f.then([&](QDialog&) {
            const int column = fmKol->Expense->columnOfField(u"kol_zapis");
            auto counts = [] {
                QStringList c;
                vesk::StoredProc& l = SQL->spKolExp;
                for (int r = 0; r < l.recordCount(); ++r)
                    c << l.value(r, l.fieldIndex(u"kol_zapis")).toString();
                return c.join(u',');
            };
            fmKol->ExpenseTitleClick(column);
            orders << counts();
            fmKol->ExpenseTitleClick(column);
            orders << counts();
            countAfter = fmKol->LEhowExp->text();
        });
        w->Fuel_18Click();
        QCOMPARE(orders, (QStringList{u"1,1,1,2"_qs, u"2,1,1,1"_qs}));
        QCOMPARE(countAfter, u"4"_qs);
    }
};

QTEST_MAIN(TestEntryLog)
#include "test_entrylog.moc"
