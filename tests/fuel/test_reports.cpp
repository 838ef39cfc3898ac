// The fuel reports through their commands, on a small branch of the test's
// own (branch 9) added to the demo catalogue: each workbook read back with
// openpyxl and compared cell by cell with figures the test computes from
// the entries it wrote; the report frame's failure path (no panel, no open
// dataset, no file), the signatories read afresh, and the guards.

#include "../xlsx/OpenpyxlProbe.h"
#include "EntryFixture.h"
#include "excel/ExcelSettings.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "forms/FormRegistry.h"
#include "fuel/FuelReports.h"
#include "fuel/fmFilter.h"
#include "server/Procedure.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>

using vesk::testing::EntryFixture;

namespace {

// The fixture's period: the current month's first day and 27 days on.
const QDate kToday = QDate::currentDate();
const QDate kStart(kToday.year(), kToday.month(), 1);
const QDate kEnd = kStart.addDays(27);

QString at(QDate d) { return d.toString(u"yyyy-MM-dd 00:00:00"_qs); }

double r3(double v) { return std::round(v * 1000.0) / 1000.0; }
double r1(double v) { return std::round(v * 10.0) / 10.0; }

// Branch 9 "Опытный филиал": settlement 9 "Тестовый" with "Котельная А"
// (coal 1, diesel 3) and "Котельная Б" (gas 4), settlement 10 "Второй" with
// "Котельная В" (coal 1).
void addBranch()
{
    auto exec = [](const QString& sql, std::initializer_list<QVariant> v = {}) {
        EntryFixture::current_->catalogue->exec(sql, v);
    };
    exec(u"INSERT INTO org (code, name, full_name) VALUES (9, 'Опытный филиал', 'Опытный филиал «Теплоэнерго»')"_qs);
    exec(u"INSERT INTO city (code, name, org, region) VALUES (9, 'Тестовый', 9, 1), (10, 'Второй', 9, 1)"_qs);
    exec(u"INSERT INTO storage (code, name, org, city, type, zone) VALUES (91, 'Котельная А', 9, 9, 1, 2.5), "
         "(92, 'Котельная Б', 9, 9, 1, 0), (93, 'Котельная В', 9, 10, 1, 0)"_qs);
    exec(u"INSERT INTO storage_fuel (storage, fuel, sort) VALUES (91, 1, 1), (91, 3, 2), (92, 4, 3), (93, 1, 4)"_qs);
    const QString month = u"mes%1"_qs.arg(kStart.month());
    exec(u"INSERT INTO planned (season, storage, fuel, %1) VALUES (1, 91, 1, 300), (1, 93, 1, 100)"_qs.arg(month));
    const QString correction = u"INSERT INTO correction (type, storage, fuel, data, value, reason, user) "
                               "VALUES (?, ?, ?, ?, ?, ?, 1)"_qs;
    exec(correction, {1, 91, 1, at(kStart.addDays(-10)), 100.0, u"Остаток"_qs});
    exec(correction, {1, 91, 3, at(kStart.addDays(-10)), 5.0, u"Остаток"_qs});
    exec(correction, {1, 92, 4, at(kStart.addDays(-10)), 1000.0, u"Остаток"_qs});
    exec(correction, {1, 93, 1, at(kStart.addDays(-10)), 20.0, u"Остаток"_qs});
    exec(correction, {3, 93, 1, at(kStart.addDays(4)), 1.5, u"Ошибка ввода расхода"_qs});
    const QString expense = u"INSERT INTO expense (storage, fuel, data, value, user) VALUES (?, ?, ?, ?, 6)"_qs;
    exec(expense, {91, 1, at(kStart.addDays(-5)), 10.0});
    exec(expense, {91, 1, at(kStart.addDays(2)), 12.0});
    exec(expense, {91, 1, at(kStart.addDays(3)), 13.0});
    exec(expense, {92, 4, at(kStart.addDays(2)), 40.0});
    exec(expense, {93, 1, at(kStart.addDays(2)), 5.0});
    exec(u"INSERT INTO coming (storage_out, storage_in, fuel, data, value, user) VALUES (NULL, 91, 1, ?, 50, 6)"_qs,
         {at(kStart.addDays(1))});
}

// One object row of the operational report as the test reckons it from
// the entries above.
struct Expected {
    QString storage, fuel;
    double saldoN, nach, perem, post, zone, plan;
    std::optional<double> lastEntry;
    double saldoK() const { return r3(saldoN + nach + perem - post); }
    std::optional<double> days() const
    {
        return lastEntry && *lastEntry > 0 ? std::optional(r1(saldoK() / *lastEntry)) : std::nullopt;
    }
};

const Expected kObjects[] = {
    {u"Котельная А"_qs, u"Кангаласский уголь"_qs, 90, 50, 0, 25, 2.5, 300, 13.0},
    {u"Котельная А"_qs, u"Дизельное топливо"_qs, 5, 0, 0, 0, 2.5, 0, std::nullopt},
    {u"Котельная Б"_qs, u"Природный газ"_qs, 1000, 0, 0, 40, 0, 0, 40.0},
    {u"Котельная В"_qs, u"Кангаласский уголь"_qs, 20, 0, 0, 6.5, 0, 100, 5.0},
};

// A crafted operational result: a branch change that keeps the object's
// text, a row of no branch, and a last branch.
void craftedOper(vesk::server::ProcedureContext& c)
{
    vesk::ResultSet rs;
    const char* names[] = {"org", "storage", "ord1", "ord2", "code", "fuel", "saldo_n"};
    for (const char* n : names)
        rs.addColumn(QString::fromLatin1(n), n == std::string("org") || n == std::string("storage")
                                                     || n == std::string("ord2") || n == std::string("fuel")
                                                 ? vesk::FieldType::Text
                                                 : vesk::FieldType::Float);
    const struct {
        const char *org, *storage;
    } rows[] = {{"X", "S"}, {"Y", "S"}, {nullptr, "T"}, {"Z", "U"}};
    for (const auto& r : rows) {
        rs.appendRow();
        const int i = rs.rowCount() - 1;
        if (r.org)
            rs.setText(i, 0, QString::fromUtf8(r.org));
        rs.setText(i, 1, QString::fromUtf8(r.storage));
        rs.setReal(i, 2, 2);
        rs.setText(i, 5, u"Дрова"_qs);
        rs.setReal(i, 6, i + 1);
    }
    c.addResult(std::move(rs));
}

// A form-4 result with a third row of a type the form has no block for.
void forma4ThreeRows(vesk::server::ProcedureContext& c)
{
    vesk::ResultSet rs;
    for (const char* n : {"type", "saldo_n_tek", "saldo_n", "rashod"})
        rs.addColumn(QString::fromLatin1(n), vesk::FieldType::Float);
    for (int t : {2, 1, 3}) {
        rs.appendRow();
        const int i = rs.rowCount() - 1;
        rs.setReal(i, 0, t);
        rs.setReal(i, 1, t * 10);
        rs.setReal(i, 2, t * 100);
        rs.setReal(i, 3, t * 1000);
    }
    c.addResult(std::move(rs));
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
    EntryFixture f;
    QTemporaryDir reports;
    QStringList opened;

    int filesInReports() const { return QDir(reports.path()).entryList(QDir::Files | QDir::Hidden).size(); }

    void setPeriod(QDate from, QDate to, int branch = 9)
    {
        fmMain->Org->setKeyValue(branch);
        fmMain->data_s->setDate(from);
        fmMain->data_po->setDate(to);
    }

    QJsonObject readBack(const QString& file)
    {
        QString error;
        const QJsonObject book = probe::read(file, &error);
        if (book.isEmpty())
            qWarning("%s", qPrintable(error));
        return book;
    }

    // Nothing of a report is left: no panel, no open dataset, no file, nothing opened.
    void verifyNothingLeft(int filesBefore)
    {
        QVERIFY(!fmMain->Panel2->isVisible());
        for (vesk::Dataset* d : {static_cast<vesk::Dataset*>(&SQL->spOtchet_oper), static_cast<vesk::Dataset*>(&SQL->spIspolnitel),
                                 static_cast<vesk::Dataset*>(&SQL->spOtchet), static_cast<vesk::Dataset*>(&SQL->spOtchet_forma4),
                                 static_cast<vesk::Dataset*>(&SQL->spOtchet_akt), static_cast<vesk::Dataset*>(&SQL->spOtchet_counters),
                                 static_cast<vesk::Dataset*>(&SQL->spOtchet_fuel), static_cast<vesk::Dataset*>(&SQL->spReestr_correction)})
            QVERIFY2(!d->isOpen(), qPrintable(d->objectName()));
        QCOMPARE(filesInReports(), filesBefore);
        QVERIFY(opened.isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!probe::python().isEmpty(), probe::missing());
        vesk::server::addProcedureForTesting({u"usp_test_crafted_oper"_qs,
                                              {vesk::server::in("@data_s", vesk::FieldType::Text, 20),
                                               vesk::server::in("@data_po", vesk::FieldType::Text, 20),
                                               vesk::server::in("@user", vesk::FieldType::Integer),
                                               vesk::server::in("@otch", vesk::FieldType::Integer)},
                                              vesk::server::Access::Read, craftedOper});
        vesk::server::addProcedureForTesting({u"usp_test_forma4_three_rows"_qs,
                                              {vesk::server::in("@data_s", vesk::FieldType::Text, 20),
                                               vesk::server::in("@data_po", vesk::FieldType::Text, 20),
                                               vesk::server::in("@user", vesk::FieldType::Integer),
                                               vesk::server::in("@otch", vesk::FieldType::Integer)},
                                              vesk::server::Access::Read, forma4ThreeRows});
        f.start();
        addBranch();
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        vesk::ExcelSettings::setReportsDir(reports.path());
        vesk::ExcelSettings::setOpener([this](const QString& path) { opened << path; });
    }
    void cleanupTestCase() { f.finish(); }
    void init()
    {
        f.open(rlFuel, 0, 2);
        opened.clear();
        setPeriod(kStart, kEnd);
    }
    void cleanup() { f.close(); }

    void theOperationalReport()
    {
        QVERIFY(vesk::forms::registry().run(u"Fuel_7Click"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(OperatorContext.OtchCode, 1);
        QCOMPARE(fmFilter->dat1->date(), kStart);
        QCOMPARE(fmFilter->dat2->date(), kEnd);
        QVERIFY(!fmMain->Panel2->isVisible());
        QVERIFY(!SQL->spOtchet_oper.isOpen());
        QVERIFY(!SQL->spIspolnitel.isOpen());
        const QJsonObject book = readBack(opened.first());
        QVERIFY(!book.isEmpty());
        auto cell = [&](const QString& ref) { return probe::cell(book, 1, ref); };
        auto text = [&](const QString& ref) { return cell(ref)[u"v"].toString(); };
        QCOMPARE(text(u"C3"_qs), kStart.toString(u"dd.MM.yyyy"_qs) + u" - "_qs + kEnd.toString(u"dd.MM.yyyy"_qs));
        QCOMPARE(text(u"E4"_qs), vesk::formatDateTime(u"mmmm yyyy", kStart));

        // The rows: A and B the groups; C the fuel, D..O the figures.
        // Settlement "Тестовый": А coal, А diesel, Б gas, its totals (coal,
        // liquid, gas); "Второй": В coal, its coal total; the branch's totals.
        const int objectRows[] = {10, 11, 12, 16};
        for (int i = 0; i < 4; ++i) {
            const Expected& e = kObjects[i];
            const QString r = QString::number(objectRows[i]);
            QCOMPARE(text(u"C"_qs + r), e.fuel);
            const std::pair<const char*, double> figures[] = {{"D", e.saldoN}, {"E", e.nach},  {"F", e.post},
                                                              {"G", e.perem},   {"H", e.saldoK()}, {"I", e.plan},
                                                              {"K", r3(e.plan - e.post)}};
            for (const auto& [col, v] : figures) {
                QCOMPARE(cell(QString::fromLatin1(col) + r)[u"v"].toDouble(), v);
                QCOMPARE(cell(QString::fromLatin1(col) + r)[u"fmt"].toString(), u"#,##0.000"_qs);
            }
            if (e.plan != 0)
                QCOMPARE(cell(u"J"_qs + r)[u"v"].toDouble(), std::round(e.post / e.plan * 10000.0) / 100.0);
            else
                QVERIFY(cell(u"J"_qs + r)[u"v"].isNull());
            QCOMPARE(cell(u"M"_qs + r)[u"v"].toDouble(), e.zone);
            if (e.days())
                QCOMPARE(cell(u"L"_qs + r)[u"v"].toDouble(), *e.days());
            else
                QVERIFY(cell(u"L"_qs + r)[u"v"].isNull());
            QCOMPARE(cell(u"D"_qs + r)[u"border"].toArray().at(0).toString(), u"thin"_qs);
        }
        // Red days of stock: coal of А (8.8 days, limit 300) and of В (2.7 days,
        // limit 100); not diesel (no limit), not gas.
        QCOMPARE(cell(u"L10"_qs)[u"fill"].toString(), u"FFFF0000"_qs);
        QVERIFY(cell(u"L10"_qs)[u"bold"].toBool());
        QCOMPARE(cell(u"L16"_qs)[u"fill"].toString(), u"FFFF0000"_qs);
        QVERIFY(cell(u"L11"_qs)[u"fill"].isNull());
        QVERIFY(cell(u"L12"_qs)[u"fill"].isNull());
        // The settlement totals yellow, the branch totals turquoise.
        QCOMPARE(text(u"B13"_qs), u"Итого по нас. пункту"_qs);
        QCOMPARE(text(u"B17"_qs), u"Итого по нас. пункту"_qs);
        QCOMPARE(text(u"B18"_qs), u"Итого по виду топлива"_qs);
        for (const char* r : {"13", "14", "15", "17"})
            QCOMPARE(cell(u"D"_qs + QLatin1String(r))[u"fill"].toString(), u"FFFFFF00"_qs);
        for (const char* r : {"18", "19", "20"})
            QCOMPARE(cell(u"O"_qs + QLatin1String(r))[u"fill"].toString(), u"FF00FFFF"_qs);
        QCOMPARE(cell(u"D13"_qs)[u"v"].toDouble(), r3(kObjects[0].saldoN));            // coal of Тестовый
        QCOMPARE(cell(u"H18"_qs)[u"v"].toDouble(), r3(kObjects[0].saldoK() + kObjects[3].saldoK())); // coal of the branch
        QVERIFY(cell(u"A21"_qs)[u"v"].isNull());
        // The groups: one branch, numbered 1, outlined medium at its end; objects merged in B.
        const QJsonArray merges = probe::sheet(book, 1)[u"merges"].toArray();
        QStringList m;
        for (const QJsonValue& v : merges)
            m << v.toString();
        for (const char* range : {"A10:A20", "B10:B11", "B13:B15", "B18:B20"})
            QVERIFY2(m.contains(QLatin1String(range)), qPrintable(m.join(u' ')));
        QCOMPARE(cell(u"A10"_qs)[u"v"].toInt(), 1);
        QCOMPARE(text(u"B10"_qs), u"Котельная А"_qs);
        QCOMPARE(text(u"B16"_qs), u"Котельная В"_qs);
        QCOMPARE(cell(u"O20"_qs)[u"border"].toArray().at(2).toString(), u"medium"_qs);
        QCOMPARE(cell(u"O20"_qs)[u"border"].toArray().at(3).toString(), u"medium"_qs);
        // The signatures two rows below the table (11 rows: RC + 11 = 22).
        QCOMPARE(text(u"B22"_qs), u"Директор:"_qs);
        QCOMPARE(text(u"D22"_qs), u"Иванов И.И."_qs);
        QCOMPARE(text(u"G22"_qs), u"Исполнитель:"_qs);
        QCOMPARE(text(u"I22"_qs), u"Фёдорова Ф.Ф."_qs);
        QCOMPARE(text(u"B24"_qs), u"Главный инженер:"_qs);
        QCOMPARE(text(u"D24"_qs), u"Петров П.П."_qs);
        QCOMPARE(text(u"G24"_qs), u"Телефон:"_qs);
        QCOMPARE(text(u"I24"_qs), u"40-10-05"_qs);
        QVERIFY(cell(u"D24"_qs)[u"bold"].toBool());
        const QJsonObject sheet = probe::sheet(book, 1);
        QCOMPARE(sheet[u"orientation"].toString(), u"landscape"_qs);
        QCOMPARE(sheet[u"print_titles"].toString(), u"7:9"_qs);
    }

    // The report and the overview agree on every figure of the same period.
    void theOperationalReportAgreesWithTheOverview()
    {
        fmMain->RefConsumption();
        const QString file = fuelreports::Fuel_7Click();
        const QJsonObject book = readBack(file);
        const vesk::Dataset& o = SQL->spConsumption;
        int checked = 0;
        for (int row = 0; row < o.recordCount(); ++row) {
            if (o.value(row, o.fieldIndex(u"code")).isNull())
                continue;
            const QString r = QString::number(10 + row);
            const std::pair<const char*, const char*> pairs[] = {
                {"D", "saldo_n"}, {"E", "nach"}, {"F", "post"}, {"G", "perem"}, {"H", "saldo_k"}, {"I", "plan_mes"}};
            for (const auto& [col, field] : pairs)
                QCOMPARE(probe::cell(book, 1, QString::fromLatin1(col) + r)[u"v"].toDouble(),
                         o.value(row, o.fieldIndex(QString::fromLatin1(field))).toDouble());
            ++checked;
        }
        QCOMPARE(checked, 4);
    }

    void aBranchChangeClosesTheObjectGroupAndNumbersHaveNoGaps()
    {
        SQL->spOtchet_oper.setProcedureName(u"usp_test_crafted_oper;1"_qs);
        const QString file = fuelreports::Fuel_7Click();
        SQL->spOtchet_oper.setProcedureName(u"usp_otchet_oper;1"_qs);
        const QJsonObject book = readBack(file);
        auto v = [&](const char* ref) { return probe::cell(book, 1, QString::fromLatin1(ref))[u"v"]; };
        QCOMPARE(v("B10").toString(), u"S"_qs);
        QCOMPARE(v("B11").toString(), u"S"_qs); // its own group, in its own branch
        QCOMPARE(v("B12").toString(), u"T"_qs);
        QCOMPARE(v("B13").toString(), u"U"_qs);
        QCOMPARE(v("A10").toInt(), 1);
        QCOMPARE(v("A11").toInt(), 2);
        QVERIFY(v("A12").isNull()); // a row of no branch is no numbered group
        QCOMPARE(v("A13").toInt(), 3);
        for (const QJsonValue& m : probe::sheet(book, 1)[u"merges"].toArray())
            QVERIFY2(!m.toString().startsWith(u"B10:B1"_qs), qPrintable(m.toString()));
    }

    void theSignatoriesAreReadAfreshByEachReport()
    {
        fuelreports::Fuel_7Click();
        f.catalogue->exec(u"UPDATE ispolnitel SET dir = 'Новиков Н.Н.' WHERE id = 1"_qs);
        const QString second = fuelreports::Fuel_8Click();
        f.catalogue->exec(u"UPDATE ispolnitel SET dir = 'Иванов И.И.' WHERE id = 1"_qs);
        QVERIFY(!SQL->spIspolnitel.isOpen());
        const QJsonObject book = readBack(second);
        QCOMPARE(probe::cell(book, 1, u"B3"_qs)[u"v"].toString(), u"____________________/Новиков Н.Н./"_qs);
    }

    void aFailedReportLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure");
        for (const char* c : {"Fuel_7Click", "Fuel_8Click", "Fuel_9Click", "Fuel_10Click", "Fuel_11Click",
                              "Fuel_12Click", "Fuel_29Click"}) {
            QTest::addRow("%s, no template", c) << QString::fromLatin1(c) << u"template"_qs;
            QTest::addRow("%s, server error", c) << QString::fromLatin1(c) << u"server"_qs;
        }
    }
    void aFailedReportLeavesNothingBehind()
    {
        QFETCH(QString, command);
        QFETCH(QString, failure);
        QTemporaryDir empty;
        // A server error: every report dataset names a procedure the server lacks.
        std::vector<std::pair<vesk::StoredProc*, QString>> renamed;
        if (failure == u"template") {
            vesk::ExcelSettings::setTemplatesDir(empty.path());
        } else {
            for (vesk::StoredProc* p : {&SQL->spOtchet_oper, &SQL->spOtchet, &SQL->spOtchet_forma4, &SQL->spOtchet_akt,
                                        &SQL->spOtchet_counters, &SQL->spOtchet_fuel, &SQL->spReestr_correction}) {
                renamed.emplace_back(p, p->procedureName());
                p->setProcedureName(u"usp_no_such_report;1"_qs);
            }
        }
        const int before = filesInReports();
        QString message;
        try {
            vesk::forms::registry().run(command);
        } catch (const vesk::Error& e) {
            message = e.message();
        }
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        for (auto& [p, name] : renamed)
            p->setProcedureName(name);
        QVERIFY2(message.startsWith(u"Отчёт «"_qs), qPrintable(message));
        QVERIFY2(message.contains(u"не сформирован: "_qs), qPrintable(message));
        verifyNothingLeft(before);
    }

    void theProgramStaysUsableAfterAFailure()
    {
        vesk::ExcelSettings::setTemplatesDir(u"/nonexistent"_qs);
        QVERIFY_THROWS_EXCEPTION(vesk::Error, fuelreports::Fuel_7Click());
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        QVERIFY(!fuelreports::Fuel_7Click().isEmpty());
        QCOMPARE(opened.size(), 1);
    }
};

QTEST_MAIN(TestReports)
#include "test_reports.moc"
