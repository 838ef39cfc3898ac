// The batch daily consumption "Расход" driven as the operator drives it:
// the rows built from the staging rows in the two orders, typing with the
// stock check, the write-back and the totals, the commit and the overview
// after it, rows of any key, and the viewer's rows, read without staging.

#include "EntryFixture.h"
#include "format/NumberFormat.h"
#include "fuel/fmExpense.h"
#include "ui/EntryControls.h"

#include <QApplication>
#include <algorithm>

using vesk::testing::EntryFixture;

namespace {

const QDate kYesterday = QDate::currentDate().addDays(-1);

// Demo branch 1 has six overview rows; boiler house 2's coal 2 has no entry
// for yesterday, the gas boiler house 3 burns natural gas.
struct Pair {
    int storage, fuel;
    QString name, fuelName;
    int fuelType;
};
const Pair kPairs[] = {{1, 1, u"Котельная №1"_qs, u"Кангаласский уголь"_qs, 1},
                       {2, 2, u"Котельная №2"_qs, u"Нерюнгринский уголь"_qs, 1},
                       {2, 3, u"Котельная №2"_qs, u"Дизельное топливо"_qs, 2},
                       {3, 4, u"Газовая котельная"_qs, u"Природный газ"_qs, 3},
                       {4, 1, u"Склад угля"_qs, u"Кангаласский уголь"_qs, 1},
                       {4, 2, u"Склад угля"_qs, u"Нерюнгринский уголь"_qs, 1}};

int indxOf(int storage, int fuel)
{
    return EntryFixture::scalar(u"SELECT indx FROM vrem_expense WHERE code_operator = 6 AND storage = :s AND fuel = :f"_qs,
                                {{u"s"_qs, storage}, {u"f"_qs, fuel}})
        .toInt();
}

double yesterdaysEntries()
{
    double sum = 0;
    for (const Pair& p : kPairs)
        sum += EntryFixture::scalar(u"SELECT value FROM expense WHERE storage = :s AND fuel = :f AND data = :d"_qs,
                                    {{u"s"_qs, p.storage}, {u"f"_qs, p.fuel}, {u"d"_qs, QDateTime(kYesterday, QTime(0, 0))}})
                   .toDouble();
    return sum;
}

QLineEdit* editOf(QDialog& d, int storage, int fuel)
{
    QLineEdit* edit = static_cast<TfmExpense&>(d).box->edit(indxOf(storage, fuel), TfmExpense::kValue);
    // The edit carries the name of its staging row, as the write-back reads it.
    return edit && edit->objectName() == u"mes"_qs + QString::number(indxOf(storage, fuel)) ? edit : nullptr;
}

// A column's texts from top to bottom, as the rows show them.
QStringList column(TfmExpense* form, int panel)
{
    std::vector<std::pair<int, QString>> byTop;
    for (int key : form->box->keys()) {
        QLineEdit* edit = form->box->edit(key, TfmExpense::kValue);
        byTop.push_back({edit->y(), form->box->text(key, panel)});
    }
    std::sort(byTop.begin(), byTop.end());
    QStringList out;
    for (const auto& [top, text] : byTop)
        out << text;
    return out;
}

} // namespace

class TestExpense : public QObject {
    Q_OBJECT
    EntryFixture f;

private Q_SLOTS:
    void initTestCase() { f.start(); }
    void cleanupTestCase() { f.finish(); }
    void init() { f.open(rlFuel, 1, 6); }
    void cleanup() { f.close(); }

    void rowsComeInNameOrderAndInFuelTypeOrder()
    {
        f.run(u"Fuel_2Click"_qs, [&](QDialog& d) {
            auto* form = static_cast<TfmExpense*>(&d);
            QCOMPARE(form->data->currentText(), kYesterday.toString(u"dd.MM.yyyy"_qs));
            QCOMPARE(form->box->count(), 6);
            QStringList names;
            for (const Pair& p : kPairs)
                names << p.name;
            std::sort(names.begin(), names.end());
            QCOMPARE(column(form, 1), names);
            // Row n at 21 x (n - 1), whatever its key.
            QList<int> tops;
            for (int key : form->box->keys())
                tops << form->box->edit(key, TfmExpense::kValue)->y();
            std::sort(tops.begin(), tops.end());
            QCOMPARE(tops, (QList<int>{0, 21, 42, 63, 84, 105}));
            // Enter in a row moves to the next row of the list.
            const std::vector<int> keys = form->box->keys();
            auto* first = form->box->edit(keys[0], TfmExpense::kValue);
            first->setFocus();
            QTest::keyClick(first, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), form->box->edit(keys[1], TfmExpense::kValue));

            QTest::mouseClick(form->Panel5, Qt::LeftButton);
            QCOMPARE(form->box->count(), 6);
            QCOMPARE(form->box->widget()->findChildren<QLineEdit*>().size(), 6); // the old rows are gone
            QList<int> types;
            for (const QString& fuelName : column(form, 2))
                for (const Pair& p : kPairs)
                    if (p.fuelName == fuelName) {
                        types << p.fuelType;
                        break;
                    }
            QCOMPARE(types, (QList<int>{1, 1, 1, 1, 2, 3}));
            QCOMPARE(form->Panel5->palette().color(QPalette::Window), QColor(166, 202, 240));
            d.reject();
        });
        QVERIFY(!SQL->spDay.isOpen());
        QCOMPARE(fmExpense->box->count(), 0);
    }

    void typedValuesAreCheckedWrittenBackAndTotalled()
    {
        f.run(u"Fuel_2Click"_qs, [&](QDialog& d) {
            auto* form = static_cast<TfmExpense*>(&d);
            const double before = yesterdaysEntries();
            QCOMPARE(form->summa->text(), vesk::floatToStr(before));
            const QString stockTotal = form->EBalance->text();
            QLineEdit* coal = editOf(d, 2, 2);
            QLineEdit* gas = editOf(d, 3, 4);
            QVERIFY(coal && gas);
            coal->setFocus();
            QCOMPARE(coal->text(), QString()); // the placeholder "0" is cleared on entry
            QTest::keyClicks(coal, u"5,5"_qs);
            gas->setFocus();
            QCOMPARE(EntryFixture::scalar(u"SELECT value FROM vrem_expense WHERE code_operator = 6 AND indx = :i"_qs,
                                          {{u"i"_qs, indxOf(2, 2)}})
                         .toDouble(),
                     5.5);
            QCOMPARE(form->summa->text(), vesk::floatToStr(before + 5.5));
            QCOMPARE(form->EBalance->text(), stockTotal);
            // Gas is not compared with the stock, and its stock cell keeps the stock.
            auto stockOf = [&](int storage, int fuel) { return form->box->text(indxOf(storage, fuel), TfmExpense::kStock); };
            const QString gasStock = stockOf(3, 4);
            gas->clear(); // typed over a value with all its decimals, a digit is refused
            QTest::keyClicks(gas, u"99999"_qs);
            QCOMPARE(gas->text(), u"99999"_qs);
            QVERIFY(f.messages().isEmpty());
            QCOMPARE(stockOf(3, 4), gasStock);
            // Any other row is: the stock takes the place of a value above it.
            const double stock = vesk::numberFromText(stockOf(2, 2));
            coal->setFocus();
            coal->selectAll();
            // A whole number above the stock: only its last key goes past the stock.
            QTest::keyClicks(coal, vesk::floatToStr(std::floor(stock) + 1));
            QCOMPARE(f.messages().value(0), u"Расход не может превышать остаток!"_qs);
            QCOMPARE(coal->text(), stockOf(2, 2));
            // An edit left empty writes 0.
            coal->clear();
            gas->setFocus();
            QCOMPARE(coal->text(), u"0"_qs);
            QCOMPARE(EntryFixture::scalar(u"SELECT value FROM vrem_expense WHERE code_operator = 6 AND indx = :i"_qs,
                                          {{u"i"_qs, indxOf(2, 2)}})
                         .toDouble(),
                     0.0);
            d.reject();
        });
    }

    void theCommitWritesTheDayAndTheOverviewShowsIt()
    {
        // What an earlier case typed and left with "Отмена" would come back
        // on reopening the same day, as it does for the operator.
        EntryFixture::exec(u"DELETE FROM vrem_expense WHERE code_operator = 6"_qs);
        EntryFixture::exec(u"DELETE FROM expense WHERE storage = 2 AND fuel = 2 AND data = :d"_qs,
                           {{u"d"_qs, QDateTime(kYesterday, QTime(0, 0))}});
        fmMain->RefConsumption();
        const double stock = EntryFixture::overviewFigure(2, 2, "saldo_k");
        const QDateTime day(kYesterday, QTime(0, 0));
        auto entry = [&](int storage, int fuel, const char* column) {
            return EntryFixture::scalar(u"SELECT %1 FROM expense WHERE storage = :s AND fuel = :f AND data = :d"_qs.arg(
                                            QLatin1String(column)),
                                        {{u"s"_qs, storage}, {u"f"_qs, fuel}, {u"d"_qs, day}});
        };
        EntryFixture::exec(u"UPDATE expense SET user = 2, entered = '2001-01-01 00:00:00' WHERE data = :d"_qs,
                           {{u"d"_qs, day}});
        const double kept = entry(3, 4, "value").toDouble(); // the gas boiler house's, from its meter
        QVERIFY(kept > 0);
        QVERIFY(entry(1, 1, "value").toDouble() != 3);
        f.run(u"Fuel_2Click"_qs, [&](QDialog& d) {
            auto* form = static_cast<TfmExpense*>(&d);
            QLineEdit* changed = editOf(d, 1, 1);
            changed->setFocus();
            changed->selectAll();
            QTest::keyClicks(changed, u"3"_qs);
            QLineEdit* coal = editOf(d, 2, 2);
            coal->setFocus();
            QTest::keyClicks(coal, u"7"_qs);
            QTest::mouseClick(form->BOk, Qt::LeftButton); // leaving the edit writes it back first
        });
        QCOMPARE(entry(2, 2, "value").toDouble(), 7.0); // added
        QCOMPARE(entry(1, 1, "value").toDouble(), 3.0); // changed, and now the operator's
        QCOMPARE(entry(1, 1, "user").toInt(), 6);
        QCOMPARE(entry(3, 4, "value").toDouble(), kept); // left as it was: still its writer's and its meter's
        QCOMPARE(entry(3, 4, "user").toInt(), 2);
        QCOMPARE(entry(3, 4, "counter").toInt(), 1);
        QCOMPARE(EntryFixture::scalar(u"SELECT COUNT(*) FROM vrem_expense WHERE code_operator = 6"_qs).toInt(), 0);
        QCOMPARE(fmExpense->box->count(), 0);
        QVERIFY(fmExpense->box->widget()->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(EntryFixture::overviewFigure(2, 2, "saldo_k"), stock - 7);
    }

    void rowsOfAnyKeyAreBuiltAndWrittenBack()
    {
        f.run(u"Fuel_2Click"_qs, [&](QDialog& d) {
            auto* form = static_cast<TfmExpense*>(&d);
            form->FreePanels();
            EntryFixture::exec(u"UPDATE vrem_expense SET indx = indx + 5000 WHERE code_operator = 6"_qs);
            form->RefPanels(0);
            QCOMPARE(form->box->count(), 6);
            const int key = indxOf(2, 2);
            QVERIFY(key > 5000);
            QLineEdit* coal = editOf(d, 2, 2);
            QVERIFY(coal);
            coal->setFocus();
            coal->selectAll();
            QTest::keyClicks(coal, u"2"_qs);
            editOf(d, 1, 1)->setFocus();
            QCOMPARE(EntryFixture::scalar(u"SELECT value FROM vrem_expense WHERE code_operator = 6 AND indx = :i"_qs,
                                          {{u"i"_qs, key}})
                         .toDouble(),
                     2.0);
            d.reject();
        });
    }

    void theViewerSeesTheRowsAndGetsNoStagingRows()
    {
        f.close();
        f.open(rlFuelView, 0, 4);
        QVERIFY(!fmExpense->BOk->isEnabled());
        fmMain->Org->setKeyValue(1);
        f.run(u"Fuel_2Click"_qs, [](QDialog& d) {
            vesk::forms::BatchRowView* box = static_cast<TfmExpense&>(d).box;
            QCOMPARE(box->count(), 6);
            for (int key : box->keys())
                QVERIFY(box->edit(key, TfmExpense::kValue)->isReadOnly());
            d.reject();
        });
        QCOMPARE(f.messages(), QStringList());
        QCOMPARE(EntryFixture::scalar(u"SELECT COUNT(*) FROM vrem_expense WHERE code_operator = 4"_qs).toInt(), 0);
    }
};

QTEST_MAIN(TestExpense)
#include "test_expense.moc"
