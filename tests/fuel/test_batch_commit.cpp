// The two batch forms commit exactly what their rows show. Sequences of
// typing with refusals in them (a consumption over the stock, a fourth
// decimal, a lone "-" or ",", a value typed over a selection) are typed
// key by key on the focused edit, with real focus changes (Tab, Enter, a
// click on another row, "Применить" clicked or pressed without leaving the
// edit, "Отмена" and the same day opened again), and every message box is
// shown over the form and takes the focus while it is open, as the
// operator's does. After the commit every stored value is compared with the
// text its row showed, and "Итого" with their sum. The viewer opens both
// forms and sees what the operator sees, while the catalogue stays as it
// was. Client and server run on one fixed day.

#include "EntryFixture.h"
#include "ModalBoxes.h"
#include "TypingSteps.h"
#include "format/Clock.h"
#include "format/NumberFormat.h"
#include "fuel/fmCounters.h"
#include "fuel/fmExpense.h"
#include "ui/EntryControls.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cmath>
#include <map>

using vesk::testing::EntryFixture;
using vesk::testing::ModalBoxes;
using vesk::testing::clickInto;
using vesk::testing::round3;
using vesk::testing::shownNumber;
using vesk::testing::typingStep;

namespace {

const QDate kToday(2027, 1, 20);
const QDate kDay = kToday.addDays(-1); // the first day the forms offer
constexpr int kHeadOfficeOperator = 2, kViewer = 4;

QVariant storedOnTheDay(const char* table, const char* column, int storage, int fuel)
{
    return EntryFixture::scalar(u"SELECT %1 FROM %2 WHERE storage = :s AND fuel = :f AND data = :d"_qs.arg(
                                    QLatin1String(column), QLatin1String(table)),
                                {{u"s"_qs, storage}, {u"f"_qs, fuel}, {u"d"_qs, QDateTime(kDay, QTime(0, 0))}});
}

// Every row of the entries, the readings and both staging tables, to tell
// whether anything changed.
QStringList catalogueState(EntryFixture& f)
{
    QStringList out;
    for (const char* table : {"expense", "counter", "vrem_expense", "vrem_counter"})
        for (const QVariantList& row : f.catalogue->rows(u"SELECT * FROM %1 ORDER BY 1, 2, 3, 4"_qs.arg(QLatin1String(table)))) {
            QStringList values{QString::fromLatin1(table)};
            for (const QVariant& v : row)
                values << v.toString();
            out << values.join(u'|');
        }
    return out;
}

// A value cell the scripts name: a row (object and fuel) and a column.
struct Cell {
    int storage, fuel, column;
};

// One of the batch forms driven through a script of steps separated by ";":
//   click R   a mouse click into the value cell named R ("last": the last
//             value cell of the last row)
//   keys T    each character of T a key on the focused edit
//   over      the digits of the focused row's stock and a 0: only the last
//             key goes past the stock
//   tab, backtab, enter, bs, space   that key on the focused control
//   select    Home, then Shift+End
//   resort    the other order of the rows
//   apply     a click on "Применить"; press: "Применить" pressed while the
//             edit keeps the focus
//   cancel    a click on "Отмена"; the script goes on in the form opened
//             again by its command, on the same day
// The texts of every value cell are taken as the commit begins.
struct Script {
    QString command;
    std::map<QString, Cell> cells;
    const char* staging;                 // the staging table, to find a row's key
    vesk::forms::BatchRowView* (*box)(); // the form's rows
    int lastColumn = -1; // the last value column: "last" is its cell in the last row
    int stockColumn = -1;

    struct Shown {
        int storage, fuel;
        std::map<int, QString> texts; // by column
        QString name;
    };
    std::vector<Shown> shown{};
    bool committed = false;

    int keyOf(int storage, int fuel) const
    {
        return EntryFixture::scalar(u"SELECT indx FROM %1 WHERE code_operator = %2 AND storage = :s AND fuel = :f"_qs.arg(
                                        QLatin1String(staging))
                                        .arg(kHeadOfficeOperator),
                                    {{u"s"_qs, storage}, {u"f"_qs, fuel}})
            .toInt();
    }

    QLineEdit* editOf(const QString& name) const
    {
        if (name == u"last")
            return box()->edit(box()->keys().back(), lastColumn);
        const auto it = cells.find(name);
        if (it == cells.end())
            qFatal("no cell %s", qPrintable(name));
        return box()->edit(keyOf(it->second.storage, it->second.fuel), it->second.column);
    }

    void run(EntryFixture& f, const QString& script)
    {
        QStringList steps;
        for (const QString& s : script.split(u';', Qt::SkipEmptyParts))
            steps << s.trimmed();
        bool reopened = true;
        while (reopened && !committed) {
            reopened = false;
            f.run(command, [&](QDialog& d) {
                while (!steps.isEmpty()) {
                    const QString step = steps.takeFirst();
                    if (step == u"cancel") {
                        QTest::mouseClick(d.findChild<QPushButton*>(u"BCancel"_qs), Qt::LeftButton);
                        reopened = !d.isVisible();
                        return;
                    }
                    const bool commits = step == u"apply" || step == u"press"
                                         || (step == u"space"
                                             && QApplication::focusWidget() == d.findChild<QPushButton*>(u"BOk"_qs));
                    if (commits)
                        keep(f);
                    perform(d, step);
                    if (QTest::currentTestFailed())
                        return;
                    if (commits) {
                        committed = !d.isVisible();
                        return;
                    }
                }
                d.reject();
            });
        }
        QVERIFY2(committed, "the form was not committed");
    }

    void keep(EntryFixture& f)
    {
        std::map<int, std::pair<int, int>> pairs; // the staging rows' objects and fuels, by key
        for (const QVariantList& row : f.catalogue->rows(
                 u"SELECT indx, storage, fuel FROM %1 WHERE code_operator = %2"_qs.arg(QLatin1String(staging))
                     .arg(kHeadOfficeOperator)))
            pairs[row[0].toInt()] = {row[1].toInt(), row[2].toInt()};
        shown.clear();
        vesk::forms::BatchRowView* b = box();
        for (int key : b->keys()) {
            Shown s{pairs.at(key).first, pairs.at(key).second, {}, b->text(key, 1) + u" / "_qs + b->text(key, 2)};
            for (const auto& [name, cell] : cells)
                s.texts[cell.column] = b->text(key, cell.column);
            shown.push_back(s);
        }
    }

    void perform(QDialog& d, const QString& step)
    {
        QCoreApplication::processEvents();
        QWidget* focused = QApplication::focusWidget();
        const QString verb = step.section(u' ', 0, 0);
        const QString arg = step.section(u' ', 1);
        if (typingStep(step)) {
        } else if (verb == u"click") {
            clickInto(editOf(arg));
        } else if (verb == u"over") {
            // A value ten times the row's stock, typed key by key.
            QVERIFY2(focused, qPrintable(u"no focus for "_qs + step));
            const std::optional<vesk::forms::BatchRowView::Cell> cell = box()->cellOf(focused);
            QVERIFY(cell);
            const double stock = vesk::numberFromText(box()->text(cell->key, stockColumn));
            QVERIFY(stock >= 1);
            typingStep(u"keys "_qs + QString::number(qint64(std::floor(stock))) + u"0"_qs);
        } else if (verb == u"sum") {
            // "Итого" once the edit is left: the sum of what the rows show.
            double shownSum = 0;
            for (int key : box()->keys())
                shownSum += shownNumber(box()->text(key, lastColumn));
            QLineEdit* summa = d.findChild<QLineEdit*>(u"summa"_qs);
            QVERIFY(summa);
            QCOMPARE(round3(vesk::numberFromText(summa->text())), round3(shownSum));
        } else if (verb == u"resort") {
            QTest::mouseClick(d.findChild<QLabel*>(u"Panel5"_qs), Qt::LeftButton);
        } else if (verb == u"apply") {
            QTest::mouseClick(d.findChild<QPushButton*>(u"BOk"_qs), Qt::LeftButton);
        } else if (verb == u"press") {
            d.findChild<QPushButton*>(u"BOk"_qs)->click();
        } else {
            QFAIL(qPrintable(u"unknown step "_qs + step));
        }
    }
};

vesk::forms::BatchRowView* expenseRows() { return fmExpense->box; }
vesk::forms::BatchRowView* counterRows() { return fmCounters->box; }

// A form's rows as the operator sees them: every text of every line, in the
// order of the lines.
QStringList rowTexts(vesk::forms::BatchRowView* box, int columns)
{
    QStringList out;
    for (int key : box->keys()) {
        QStringList texts;
        for (int c = 0; c < columns; ++c)
            texts << box->text(key, c);
        out << texts.join(u'|');
    }
    return out;
}

} // namespace

class TestBatchCommit : public QObject {
    Q_OBJECT
    // Set before the demo is made: its entries lie around this day.
    vesk::TestClock clock{QDateTime(kToday, QTime(10, 0))};
    EntryFixture f;

    // The head office's operator (or viewer) on the northern branch, message
    // boxes shown over the form.
    void openOnBranch(int role, int user)
    {
        f.open(role, 0, user);
        f.seam.reset();
        f.seam = std::make_unique<ModalBoxes>();
        fmMain->Org->setKeyValue(1);
    }

    // What each row showed against what the day now holds; the rows that differ.
    static QStringList differences(const Script& s, const std::function<QStringList(const Script::Shown&)>& compare)
    {
        QStringList out;
        for (const Script::Shown& row : s.shown)
            for (const QString& d : compare(row))
                out << row.name + u": "_qs + d;
        return out;
    }

private Q_SLOTS:
    // Each case on a catalogue of its own, with a second gas boiler house in
    // the branch, on a gas fuel of its own, without readings.
    void init()
    {
        f.start();
        EntryFixture::exec(u"INSERT INTO fuel (code, name, fuel_type) VALUES (60, 'Сжиженный газ', 3)"_qs);
        EntryFixture::exec(u"INSERT INTO storage (code, name, org, city, type) VALUES (70, 'Газовая котельная №2', 1, 2, 1)"_qs);
        EntryFixture::exec(u"INSERT INTO storage_fuel (storage, fuel, sort) VALUES (70, 60, 9)"_qs);
    }
    void cleanup()
    {
        f.close();
        f.finish();
    }

    // ---- The batch consumption -----------------------------------------------------------

    void consumptionCommitsWhatItsRowsShow_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("refusals");
        // coal2: boiler house 2's coal, with a stock to keep within; coal1:
        // boiler house 1's; gas: the gas boiler house (no stock check).
        QTest::newRow("over the stock, a smaller value, Tab") << u"click coal2; over; keys 6; tab; sum; apply"_qs << 1;
        QTest::newRow("over the stock, Применить pressed in the edit") << u"click coal2; over; press"_qs << 1;
        QTest::newRow("over the stock, Применить clicked") << u"click coal2; over; apply"_qs << 1;
        QTest::newRow("over the stock, backspace, Применить pressed") << u"click coal2; over; bs; press"_qs << 1;
        QTest::newRow("over the stock, a click on another row and typing there")
            << u"click coal2; over; click coal1; select; bs; keys 3; press"_qs << 1;
        QTest::newRow("over the stock in two rows")
            << u"click coal2; over; enter; sum; click coal1; select; bs; over; tab; sum; apply"_qs << 2;
        QTest::newRow("over the stock, a smaller value, the other order")
            << u"click coal2; over; keys 7; resort; apply"_qs << 1;
        QTest::newRow("over the stock, a smaller value, Отмена, the same day again")
            << u"click coal2; over; keys 8; tab; cancel; click coal1; select; bs; keys 1; apply"_qs << 1;
        QTest::newRow("over the stock, Отмена in the edit, the same day again")
            << u"click coal2; over; cancel; apply"_qs << 1;
        QTest::newRow("a fourth decimal") << u"click coal2; keys 1,2345; tab; apply"_qs << 0;
        QTest::newRow("a lone comma, Применить pressed in the edit") << u"click coal2; keys ,; press"_qs << 0;
        QTest::newRow("a lone comma over a selection, Tab") << u"click coal1; select; bs; keys ,; tab; apply"_qs << 0;
        QTest::newRow("a minus, a click on another row") << u"click coal1; select; bs; keys -; click gas; apply"_qs << 0;
        QTest::newRow("typed over a selection, Tab to Применить, Space")
            << u"click coal1; select; keys 4,5; click gas; select; keys 99999; click last; sum; select; keys 2; tab; sum; space"_qs << 0;
    }
    void consumptionCommitsWhatItsRowsShow()
    {
        QFETCH(QString, script);
        QFETCH(int, refusals);
        openOnBranch(rlFuel, kHeadOfficeOperator);
        Script s{.command = u"Fuel_2Click"_qs,
                 .cells = {{u"coal1"_qs, {1, 1, TfmExpense::kValue}},
                           {u"coal2"_qs, {2, 2, TfmExpense::kValue}},
                           {u"gas"_qs, {3, 4, TfmExpense::kValue}}},
                 .staging = "vrem_expense",
                 .box = expenseRows,
                 .lastColumn = TfmExpense::kValue,
                 .stockColumn = TfmExpense::kStock};
        s.run(f, script);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f.messages(), QStringList(refusals, u"Расход не может превышать остаток!"_qs));
        QCOMPARE(static_cast<ModalBoxes&>(*f.seam).focusTaken, refusals);
        double total = 0;
        const QStringList wrong = differences(s, [&](const Script::Shown& row) {
            const QString text = row.texts.at(TfmExpense::kValue);
            const double value = storedOnTheDay("expense", "value", row.storage, row.fuel).toDouble(); // none: 0
            total += shownNumber(text);
            return value == shownNumber(text) ? QStringList()
                                              : QStringList{u"showed «%1», stored %2"_qs.arg(text).arg(value)};
        });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_qs)));
        QCOMPARE(round3(vesk::numberFromText(fmExpense->summa->text())), round3(total));
    }

    // ---- The batch gas-meter readings ---------------------------------------------------

    void readingsCommitWhatTheirRowsShow_data()
    {
        QTest::addColumn<QString>("script");
        // gas.*: the gas boiler house's reading, temperature and pressure;
        // second.*: the second gas boiler house's, without readings.
        QTest::newRow("a lone minus, Tab") << u"click gas.temp; select; bs; keys -; tab; apply"_qs;
        QTest::newRow("minus and comma, Применить pressed in the edit") << u"click gas.pres; select; bs; keys -,; press"_qs;
        QTest::newRow("a lone comma, a click on another row")
            << u"click second.mes; keys ,; click gas.temp; select; bs; keys -4,5; press"_qs;
        QTest::newRow("a fourth decimal, Enter across the row")
            << u"click second.mes; keys 1,2345; enter; keys 2,7; enter; keys 1,05; enter; apply"_qs;
        QTest::newRow("typed over a selection, Tab to Применить, Space")
            << u"click gas.temp; select; keys 3; tab; select; keys 0,5; backtab; backtab; keys 9; click last; select; "
               "keys 7; tab; space"_qs;
        QTest::newRow("Отмена, the same day again")
            << u"click gas.temp; select; bs; keys 12; tab; cancel; click gas.pres; select; bs; keys -3; press"_qs;
        QTest::newRow("Отмена in the edit, the same day again") << u"click gas.temp; select; bs; keys -; cancel; apply"_qs;
    }
    void readingsCommitWhatTheirRowsShow()
    {
        QFETCH(QString, script);
        openOnBranch(rlFuel, kHeadOfficeOperator);
        fmMain->data_s->setDate(kToday.addDays(-20));
        fmMain->waitForBackgroundLoad();
        std::map<QString, Cell> cells;
        for (auto [name, storage, fuel] : {std::tuple{"gas", 3, 4}, std::tuple{"second", 70, 60}})
            for (auto [suffix, column] : {std::pair{".mes", TfmCounters::kValue},
                                          {".temp", TfmCounters::kTemperature},
                                          {".pres", TfmCounters::kPressure}})
                cells[QString::fromLatin1(name) + QLatin1String(suffix)] = {storage, fuel, column};
        Script s{.command = u"Fuel_4Click"_qs, .cells = cells, .staging = "vrem_counter", .box = counterRows,
                 .lastColumn = TfmCounters::kPressure};
        s.run(f, script);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f.messages(), QStringList());
        const QStringList wrong = differences(s, [](const Script::Shown& row) {
            QStringList out;
            const bool reading = !storedOnTheDay("counter", "value", row.storage, row.fuel).isNull();
            for (auto [column, field] : {std::pair{TfmCounters::kValue, "value"},
                                         {TfmCounters::kTemperature, "t"},
                                         {TfmCounters::kPressure, "pressure"}}) {
                const QString text = row.texts.at(column);
                // A row left at a reading of 0 adds no reading.
                if (!reading && column != TfmCounters::kValue)
                    continue;
                const double value = storedOnTheDay("counter", field, row.storage, row.fuel).toDouble();
                if (value != shownNumber(text))
                    out << u"%1 showed «%2», stored %3"_qs.arg(QLatin1String(field), text).arg(value);
            }
            return out;
        });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_qs)));
    }

    // ---- The viewer ---------------------------------------------------------------------

    void theViewerSeesTheOperatorsRowsAndChangesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("columns");
        QTest::newRow("consumption") << u"Fuel_2Click"_qs << int(TfmExpense::kValue) + 1;
        QTest::newRow("readings") << u"Fuel_4Click"_qs << int(TfmCounters::kPrevious) + 1;
    }
    void theViewerSeesTheOperatorsRowsAndChangesNothing()
    {
        QFETCH(QString, command);
        QFETCH(int, columns);
        const bool expense = command == u"Fuel_2Click"_qs;
        auto box = [&] { return expense ? fmExpense->box : fmCounters->box; };
        auto totals = [&] { return expense ? QStringList{fmExpense->EBalance->text(), fmExpense->summa->text()} : QStringList(); };
        // The operator's rows of the day, in both orders; his staging rows stay behind him.
        openOnBranch(rlFuel, kHeadOfficeOperator);
        QStringList operatorRows, operatorSorted, operatorTotals;
        f.run(command, [&](QDialog& d) {
            operatorRows = rowTexts(box(), columns);
            operatorTotals = totals();
            if (expense) {
                QTest::mouseClick(fmExpense->Panel5, Qt::LeftButton);
                operatorSorted = rowTexts(box(), columns);
            }
            d.reject();
        });
        QVERIFY(operatorRows.size() >= 2);
        f.close();
        const QStringList before = catalogueState(f);

        openOnBranch(rlFuelView, kViewer);
        bool shown = false;
        f.run(command, [&](QDialog& d) {
            shown = true;
            auto* apply = d.findChild<QPushButton*>(u"BOk"_qs);
            QVERIFY(!apply->isEnabled());
            QCOMPARE(rowTexts(box(), columns), operatorRows);
            QCOMPARE(totals(), operatorTotals);
            // Typing, leaving, the other order, another day and the day again change nothing.
            const int first = box()->keys().front();
            QLineEdit* edit = box()->edit(first, expense ? int(TfmExpense::kValue) : int(TfmCounters::kValue));
            QTest::mouseClick(edit, Qt::LeftButton);
            for (QChar ch : u"12,5"_qs)
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(rowTexts(box(), columns), operatorRows);
            if (expense) {
                QTest::mouseClick(fmExpense->Panel5, Qt::LeftButton);
                QCOMPARE(rowTexts(box(), columns), operatorSorted);
            }
            auto* day = d.findChild<vesk::ui::LookupList*>(u"data"_qs);
            QVERIFY(EntryFixture::choose(day, kDay.addDays(-3).toString(u"dd.MM.yyyy"_qs)));
            QCOMPARE(box()->count(), operatorRows.size());
            QVERIFY(EntryFixture::choose(day, kDay.toString(u"dd.MM.yyyy"_qs)));
            QCOMPARE(rowTexts(box(), columns), operatorRows);
            // "Применить" is off; its handler run all the same is refused by the server, and says so.
            QVERIFY(!apply->isEnabled());
            if (expense)
                fmExpense->BOkClick();
            else
                fmCounters->BOkClick();
            QVERIFY(d.isVisible());
            d.reject();
        });
        QVERIFY(shown);
        QCOMPARE(f.messages(), QStringList{expense ? u"Сервер не принял расход за этот день: данные не сохранены."_qs
                                                   : u"Сервер не принял показания счетчиков за этот день: данные не сохранены."_qs});
        // The server still refuses to stage rows for him.
        vesk::StoredProc& open = expense ? SQL->spOpen_expense : SQL->spOpen_counter;
        QCOMPARE(vesk::forms::execWrite(open, {{u"@org"_qs, 1},
                                               {u"@data"_qs, kDay.toString(u"dd.MM.yyyy"_qs)},
                                               {u"@user"_qs, kViewer}}),
                 -1);
        QCOMPARE(catalogueState(f), before);
    }
};

QTEST_MAIN(TestBatchCommit)
#include "test_batch_commit.moc"
