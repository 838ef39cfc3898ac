// The settlements' temperatures "Температура нас. пунктов": the day's grid,
// a temperature typed into it reaching the server, "Добавить день" twice
// (whatever the time of day), "Загрузить" refusing honestly, the viewer, and
// the month's print read back with openpyxl, also with more fields than the
// template heads, and a print that fails leaving nothing behind.

#include "../xlsx/OpenpyxlProbe.h"
#include "EntryFixture.h"
#include "excel/ExcelSettings.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "format/Handlers.h"
#include "ui/Application.h"
#include "fuel/fmT.h"
#include "server/Procedure.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <cmath>

using vesk::testing::EntryFixture;

namespace {

const QDate kToday = QDate::currentDate();
const QDate kYesterday = kToday.addDays(-1);

QDateTime day(QDate d) { return QDateTime(d, QTime(0, 0)); }

// Branch 1's settlements: Верхний (1) and Озёрный (2).
int rowsOfDay(QDate d)
{
    return EntryFixture::scalar(u"SELECT COUNT(*) FROM temperature t JOIN city c ON c.code = t.city "
                                "WHERE c.org = 1 AND t.data = :d"_qs,
                                {{u"d"_qs, day(d)}})
        .toInt();
}

// The application's error box as the reporter of the error boundary, as in
// the program: its refusals reach the dialog seam.
struct ErrorBox {
    ErrorBox() { vesk::setErrorReporter(&vesk::ui::reportError); }
    ~ErrorBox() { vesk::setErrorReporter(nullptr); }
};

QVariant temperatureOf(int city, QDate d)
{
    return EntryFixture::scalar(u"SELECT value FROM temperature WHERE city = :c AND data = :d"_qs,
                                {{u"c"_qs, city}, {u"d"_qs, day(d)}});
}

// A month list of a test's own: the settlement and forty numbered fields.
void wideMonth(vesk::server::ProcedureContext& c)
{
    vesk::ResultSet rs;
    rs.addColumn(u"code"_qs, vesk::FieldType::Integer);
    rs.addColumn(u"name"_qs, vesk::FieldType::Text);
    for (int i = 1; i <= 40; ++i)
        rs.addColumn(u"f%1"_qs.arg(i), vesk::FieldType::Integer);
    rs.appendRow();
    rs.setInteger(0, 0, 1);
    rs.setText(0, 1, u"Верхний"_qs);
    for (int i = 1; i <= 40; ++i)
        rs.setInteger(0, 1 + i, i * 10);
    c.addResult(std::move(rs));
}

} // namespace

class TestTemperatures : public QObject {
    Q_OBJECT
    EntryFixture f;
    QTemporaryDir reports;
    QStringList opened;

    TfmT* form() { return fmT; }

    // Types into the grid's temperature cell of a row, as the operator does.
    void typeInto(int row, const QString& text)
    {
        QTableView* view = fmT->DBGridEh1->view();
        const QModelIndex cell = view->model()->index(row, fmT->DBGridEh1->columnOfField(u"value"));
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase()
    {
        vesk::server::addProcedureForTesting(
            {u"usp_test_wide_month"_qs,
             {vesk::server::in("@data", vesk::FieldType::Text, 20), vesk::server::in("@org", vesk::FieldType::Integer)},
             vesk::server::Access::Read, wideMonth});
        f.start();
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        vesk::ExcelSettings::setReportsDir(reports.path());
        vesk::ExcelSettings::setOpener([this](const QString& path) { opened << path; });
    }
    void cleanupTestCase() { f.finish(); }
    void init()
    {
        f.open(rlFuel, 1, 6);
        opened.clear();
    }
    void cleanup() { f.close(); }

    void theDaysGridAndATemperatureTypedIntoIt()
    {
        f.run(u"Fuel_5Click"_qs, [&](QDialog& d) {
            QCOMPARE(d.windowTitle(), u"Температура нас. пунктов"_qs);
            QCOMPARE(form()->org->keyValue().toInt(), 1);
            QCOMPARE(form()->data_s->date(), kToday);
            QCOMPARE(SQL->spTemperatures.recordCount(), 0); // today's rows are not added yet
            form()->data_s->setDate(kYesterday);
            vesk::StoredProc& list = SQL->spTemperatures;
            QCOMPARE(list.recordCount(), 2);
            QCOMPARE(list.value(0, list.fieldIndex(u"name")).toString(), u"Верхний"_qs);
            QCOMPARE(list.value(0, list.fieldIndex(u"value")).toDouble(), temperatureOf(1, kYesterday).toDouble());
            typeInto(0, u"-12,5"_qs);
            QTRY_COMPARE(temperatureOf(1, kYesterday).toDouble(), -12.5); // committed on the delegate's next turn
            // A cell emptied holds no temperature.
            typeInto(1, QString());
            QTRY_VERIFY(temperatureOf(2, kYesterday).isNull());
            d.reject();
        });
        QVERIFY(!SQL->spTemperatures.isOpen() && !SQL->SpOrg.isOpen());
    }

    // The day steps through the calendar from the keyboard: the month back
    // from January is December of the year before, and the rows follow.
    void theDayStepsBackAcrossAYearFromTheKeyboard()
    {
        f.run(u"Fuel_5Click"_qs, [&](QDialog& d) {
            form()->data_s->setDate(QDate(2027, 1, 3));
            form()->data_s->setFocus();
            form()->data_s->setSelectedSection(QDateTimeEdit::MonthSection);
            QTest::keyClick(form()->data_s, Qt::Key_Down);
            QCOMPARE(form()->data_s->date(), QDate(2026, 12, 3));
            QCOMPARE(SQL->spTemperatures.paramByName(u"@data").value().toString(), u"03.12.2026"_qs);
            QTest::keyClick(form()->data_s, Qt::Key_Up);
            QCOMPARE(form()->data_s->date(), QDate(2027, 1, 3));
            d.reject();
        });
    }

    void aNonNumberIsReportedOnceWhicheverWayItLeaves_data()
    {
        QTest::addColumn<int>("key"); // 0: a click on the other row's cell
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("up") << int(Qt::Key_Up);
        QTest::newRow("click") << 0;
    }
    void aNonNumberIsReportedOnceWhicheverWayItLeaves()
    {
        QFETCH(int, key);
        const ErrorBox box;
        f.run(u"Fuel_5Click"_qs, [&](QDialog& d) {
            form()->data_s->setDate(kYesterday);
            const QVariant kept = temperatureOf(2, kYesterday);
            QTableView* view = fmT->DBGridEh1->view();
            const int column = fmT->DBGridEh1->columnOfField(u"value");
            const QModelIndex cell = view->model()->index(1, column);
            view->setCurrentIndex(cell);
            view->edit(cell);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, u"warm"_qs);
            if (key != 0) {
                QTest::keyClick(editor, Qt::Key(key));
            } else {
                const QModelIndex other = view->model()->index(0, column);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(other).center());
            }
            QTest::qWait(50); // a second report would come on the event loop's next turns
            QVERIFY2(f.messages().size() == 1, qPrintable(f.messages().join(u" | ")));
            QVERIFY2(f.messages().first().contains(u"warm"_qs), qPrintable(f.messages().first()));
            QCOMPARE(temperatureOf(2, kYesterday), kept);
            // The editor stays on its cell with what was typed.
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->text(), u"warm"_qs);
            QCOMPARE(view->currentIndex(), cell);
            d.reject();
        });
        QCOMPARE(f.messages().size(), 1);
    }

    void addingADayTwiceIsRefusedWhateverTheTimeOfDay()
    {
        const QDate d = kToday.addDays(3);
        f.run(u"Fuel_5Click"_qs, [&](QDialog& dialog) {
            form()->data_s->setDateTime(QDateTime(d, QTime(10, 15)));
            form()->BitBtn1->click();
            QVERIFY(f.messages().isEmpty());
            QCOMPARE(SQL->spTemperatures.recordCount(), 2);
            QVERIFY(temperatureOf(1, d).isNull());
            form()->data_s->setDateTime(QDateTime(d, QTime(16, 40)));
            form()->BitBtn1->click();
            QCOMPARE(f.messages(), QStringList{u"Температура на этот день уже имеется."_qs});
            QCOMPARE(SQL->spTemperatures.recordCount(), 2);
            dialog.reject();
        });
        QCOMPARE(rowsOfDay(d), 2);
    }

    void theLoadRefusesHonestly()
    {
        f.run(u"Fuel_5Click"_qs, [&](QDialog& dialog) {
            // Every temperature of the day is there: nothing to load.
            form()->data_s->setDate(kToday.addDays(-2));
            form()->BitBtn2->click();
            QCOMPARE(f.messages(), QStringList{u"Температура на этот день уже имеется."_qs});
            // Missing ones: no weather source, and no word of a load.
            f.seam->messages.clear();
            form()->data_s->setDate(kToday);
            form()->BitBtn2->click();
            QCOMPARE(f.messages(),
                     QStringList{u"Температура не загружена: сервер не подключён к источнику данных о погоде."_qs});
            QCOMPARE(rowsOfDay(kToday), 0);
            dialog.reject();
        });
        f.close();
        f.open(rlFuel, 0, 2);
        f.run(u"Fuel_5Click"_qs, [&](QDialog& dialog) {
            form()->BitBtn2->click();
            QCOMPARE(f.messages(), QStringList{u"Загрузка температуры доступна только на филиалах."_qs});
            dialog.reject();
        });
    }

    void theViewerChangesNothing()
    {
        f.close();
        f.open(rlFuelView, 0, 4);
        QVERIFY(!fmT->BitBtn1->isEnabled() && !fmT->BitBtn2->isEnabled());
        const double kept = temperatureOf(1, kToday.addDays(-3)).toDouble();
        fmMain->Org->setKeyValue(1);
        f.run(u"Fuel_5Click"_qs, [&](QDialog& dialog) {
            QVERIFY(!form()->DBGridEh1->options().testFlag(vesk::GridOption::Editing));
            form()->data_s->setDate(kToday.addDays(-3));
            const QTableView* view = form()->DBGridEh1->view();
            QVERIFY(!(view->model()->flags(view->model()->index(0, 2)) & Qt::ItemIsEditable));
            // The server refuses his writes whatever the client lets through.
            const QVariant code = SQL->spTemperatures.value(0, SQL->spTemperatures.fieldIndex(u"code"));
            QCOMPARE(vesk::forms::execWrite(SQL->spSet_temperature, {{u"@code", code}, {u"@value", 5.0}, {u"@user", 4}}),
                     -1);
            QCOMPARE(vesk::forms::execWrite(SQL->spUp_temperatures, {{u"@org", 1},
                                                                     {u"@data", u"01.01.2000 10:00"_qs},
                                                                     {u"@vid", u"i"_qs},
                                                                     {u"@user", 4}}),
                     -1);
            dialog.reject();
        });
        QCOMPARE(temperatureOf(1, kToday.addDays(-3)).toDouble(), kept);
        QCOMPARE(EntryFixture::scalar(u"SELECT COUNT(*) FROM temperature WHERE data = '2000-01-01 00:00:00'"_qs).toInt(), 0);
    }

    void theMonthsPrint()
    {
        QVERIFY2(!probe::python().isEmpty(), probe::missing());
        const QDate month(kYesterday.year(), kYesterday.month(), 1);
        QString file;
        f.run(u"Fuel_5Click"_qs, [&](QDialog& dialog) {
            form()->data_s->setDate(kYesterday);
            file = form()->BPrintClick();
            dialog.reject();
        });
        QCOMPARE(opened, QStringList{file});
        QVERIFY(!SQL->spOtchet_temperatures.isOpen());
        QString error;
        const QJsonObject book = probe::read(file, &error);
        QVERIFY2(!book.isEmpty(), qPrintable(error));
        auto cell = [&](const QString& ref) { return probe::cell(book, 1, ref); };
        QCOMPARE(cell(u"A1"_qs)[u"v"].toString(), u"Температура наружного воздуха по населённым пунктам"_qs);
        QCOMPARE(cell(u"A3"_qs)[u"v"].toString(), u"Северный филиал"_qs);
        QCOMPARE(cell(u"C5"_qs)[u"v"].toString(), vesk::formatDateTime(u"mmmm", kYesterday));
        // One row per settlement of the branch, by name; each day under its head, the average last.
        const char* const columns[] = {"C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                       "S", "T", "U", "V", "W", "X", "Y", "Z", "AA", "AB", "AC", "AD", "AE", "AF", "AG"};
        const std::pair<int, QString> cities[] = {{1, u"Верхний"_qs}, {2, u"Озёрный"_qs}};
        for (int k = 0; k < 2; ++k) {
            const QString r = QString::number(8 + k);
            QCOMPARE(cell(u"A"_qs + r)[u"v"].toInt(), k + 1);
            QCOMPARE(cell(u"B"_qs + r)[u"v"].toString(), cities[k].second);
            double sum = 0;
            int known = 0;
            for (int d = 1; d <= 31; ++d) {
                const QVariant expected =
                    d <= month.daysInMonth() ? temperatureOf(cities[k].first, month.addDays(d - 1)) : QVariant();
                const QJsonValue shown = cell(QString::fromLatin1(columns[d - 1]) + r)[u"v"];
                if (expected.isNull()) {
                    QVERIFY2(shown.isNull(), qPrintable(u"day %1"_qs.arg(d)));
                } else {
                    QCOMPARE(shown.toDouble(), expected.toDouble());
                    sum += expected.toDouble();
                    ++known;
                }
            }
            if (known == 0)
                QVERIFY(cell(u"AH"_qs + r)[u"v"].isNull());
            else
                QCOMPARE(cell(u"AH"_qs + r)[u"v"].toDouble(), std::round(sum / known * 10) / 10);
            for (const char* ref : {"A", "B", "Q", "AH"})
                QCOMPARE(cell(QString::fromLatin1(ref) + r)[u"border"].toArray().at(0).toString(), u"thin"_qs);
        }
        QVERIFY(cell(u"A10"_qs)[u"v"].isNull());
        QVERIFY(cell(u"A10"_qs)[u"border"].toArray().at(0).toString() != u"thin"_qs);
        const QJsonObject sheet = book[u"sheets"].toArray().at(0).toObject();
        QCOMPARE(sheet[u"orientation"].toString(), u"landscape"_qs);
        QCOMPARE(sheet[u"print_titles"].toString(), u"6:7"_qs);
    }

    void aResultWiderThanTheTemplateIsPrintedWhole()
    {
        QVERIFY2(!probe::python().isEmpty(), probe::missing());
        SQL->spOtchet_temperatures.setProcedureName(u"usp_test_wide_month;1"_qs);
        QString file;
        f.run(u"Fuel_5Click"_qs, [&](QDialog& dialog) {
            file = form()->BPrintClick();
            dialog.reject();
        });
        SQL->spOtchet_temperatures.setProcedureName(u"usp_otchet_temperatures;1"_qs);
        const QJsonObject book = probe::read(file);
        auto cell = [&](const QString& ref) { return probe::cell(book, 1, ref); };
        QCOMPARE(cell(u"B8"_qs)[u"v"].toString(), u"Верхний"_qs);
        // f1 in C ... f40 in AP: past the template's last head AH, with heads of their own.
        QCOMPARE(cell(u"C8"_qs)[u"v"].toInt(), 10);
        QCOMPARE(cell(u"AH8"_qs)[u"v"].toInt(), 320);
        QCOMPARE(cell(u"AI7"_qs)[u"v"].toString(), u"f33"_qs);
        QCOMPARE(cell(u"AP8"_qs)[u"v"].toInt(), 400);
        QCOMPARE(cell(u"AP7"_qs)[u"v"].toString(), u"f40"_qs);
        QCOMPARE(cell(u"AP8"_qs)[u"border"].toArray().at(0).toString(), u"thin"_qs);
        QVERIFY(cell(u"AQ8"_qs)[u"v"].isNull());
    }

    void aFailedPrintLeavesNothingBehind()
    {
        QTemporaryDir empty;
        vesk::ExcelSettings::setTemplatesDir(empty.path()); // no template there
        const int before = QDir(reports.path()).entryList(QDir::Files | QDir::Hidden).size();
        f.run(u"Fuel_5Click"_qs, [&](QDialog& dialog) {
            QVERIFY_THROWS_EXCEPTION(vesk::Error, form()->BPrintClick());
            dialog.reject();
        });
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        QVERIFY(!SQL->spOtchet_temperatures.isOpen());
        QVERIFY(opened.isEmpty());
        QCOMPARE(QDir(reports.path()).entryList(QDir::Files | QDir::Hidden).size(), before);
    }

    void thePrintAsksForABranch()
    {
        f.close();
        f.open(rlFuel, 0, 2);
        fmMain->Org->setKeyValue(0);
        f.run(u"Fuel_5Click"_qs, [&](QDialog& dialog) {
            QCOMPARE(form()->BPrintClick(), QString());
            form()->BitBtn1->click();
            dialog.reject();
        });
        QCOMPARE(f.messages(), (QStringList{u"Необходимо выбрать филиал!"_qs, u"Выберите филиал"_qs}));
        QVERIFY(opened.isEmpty());
    }
};

QTEST_MAIN(TestTemperatures)
#include "test_temperatures.moc"
