// The fleet's printed forms over the demo catalogue made on 15 January
// 2028, each workbook read back with openpyxl: the statistics of a period
// (totals worked out here from the waybills, the end day included, every
// branch at the head office), the vehicle list (its title, the branch
// guard, the insurance running on from the demo's day), the norm print of
// the season holding today (title, rows, notes and signatures placed from
// the row count, the checker from the catalogue's setting), a print
// without rows, and a failed print that leaves no workbook and no open
// dataset.

#include "../xlsx/OpenpyxlProbe.h"
#include "RegisterFixture.h"
#include "excel/ExcelSettings.h"
#include "format/Clock.h"
#include "format/Errors.h"
#include "forms/FormRegistry.h"
#include "transport/FleetPrints.h"
#include "transport/fmTGsmPlans.h"
#include "ui/LookupList.h"

#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>

using vesk::testing::RegisterFixture;

class TestFleetPrints : public QObject, RegisterFixture {
    Q_OBJECT

    // Set before the demo is made: its waybills run from 1 November 2027 to
    // today, its norms are of 2027 and 2028, its insurance runs to 30 April 2028.
    vesk::TestClock clock_{QDateTime(QDate(2028, 1, 15), QTime(12, 0))};

    QTemporaryDir reports_;
    // Paths the prints asked to open. The test's opener records them instead of starting a
    // program, so an empty list means no workbook was presented.
    QStringList opened_;

    QJsonObject lastBook()
    {
        // Without this guard last() would be called on an empty list. The empty object lets the
        // cell comparisons report the failure instead.
        if (opened_.isEmpty())
            return {};
        QString error;
        const QJsonObject book = probe::read(opened_.last(), &error);
        if (!error.isEmpty())
            qWarning() << error;
        return book;
    }
    // Value of a cell on sheet 1. A blank cell is expected as an explicit JSON null: isNull() is
    // false for a missing key, so the two cases are not the same.
    static QJsonValue v(const QJsonObject& book, const QString& ref) { return probe::cell(book, 1, ref)[u"v"_qs]; }
    // A cell holding a number yields an empty string here, so numeric cells are read through v().
    static QString text(const QJsonObject& book, const QString& ref) { return v(book, ref).toString(); }
    // Hidden files are included so that a leftover with a dot name would also show up when
    // listings are compared.
    QStringList files() const { return QDir(reports_.path()).entryList(QDir::Files | QDir::Hidden); }
    // Sets the period on the main window's date fields, where the statistics take it from. Call it
    // after start(), which creates the window.
    void period(QDate from, QDate to)
    {
        fmMain->data_s->setDate(from);
        fmMain->data_po->setDate(to);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (probe::python().isEmpty())
            QFAIL(probe::missing());
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        vesk::ExcelSettings::setReportsDir(reports_.path());
        vesk::ExcelSettings::setOpener([this](const QString& path) { opened_ << path; });
    }
    void init() { opened_.clear(); }
    void cleanup() { stop(); }

    void theStatisticsOfAPeriod()
    {
        start(rlAdmin, 0, 1, 1);
        period(QDate(2027, 12, 1), QDate(2027, 12, 28));
        vesk::forms::registry().run(u"TS_6Click");
        QVERIFY(takeMessages().isEmpty());
        QCOMPARE(opened_.size(), 1);
        QVERIFY(!SQL->spOtchet_stat.isOpen());
        QCOMPARE(SQL->spOtchet_stat.paramByName(u"@data_po").value().toString(), u"28.12.2027 23:59:59"_qs);
        const QJsonObject book = lastBook();
        QCOMPARE(text(book, u"A1"_qs), u"Статистика работы транспорта"_qs);
        QCOMPARE(text(book, u"A2"_qs), u"с 01.12.2027 по 28.12.2027"_qs);
        // Seven vehicles of the first branch (the trailer has no waybills of its own).
        QCOMPARE(v(book, u"A11"_qs).toInt(), 7);
        QVERIFY(v(book, u"A12"_qs).isNull());
        // The УАЗ comes first; its waybills of the period summed here, the
        // end day included: it has one on the 28th.
        QCOMPARE(text(book, u"B5"_qs), u"Северный филиал"_qs);
        QCOMPARE(text(book, u"E5"_qs), u"УАЗ-3909"_qs);
        QCOMPARE(text(book, u"F5"_qs), u"А123ВС 14"_qs);
        const QString sums = u"FROM troute WHERE code_ts = 1 AND data >= '2027-12-01' AND data <= '2027-12-28 00:00:00'"_qs;
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM troute WHERE code_ts = 1 AND data = '2027-12-28 00:00:00'"_qs).toInt(), 1);
        QCOMPARE(v(book, u"J5"_qs).toInt(), scalar(u"SELECT COUNT(*) "_qs + sums).toInt());
        QVERIFY(v(book, u"J5"_qs).toInt() > 0);
        QCOMPARE(v(book, u"L5"_qs).toDouble(), scalar(u"SELECT ROUND(SUM(spid), 1) "_qs + sums).toDouble());
        const double burnt = scalar(u"SELECT ROUND(SUM(ost_do + vidano - ost_posle), 3) "_qs + sums).toDouble();
        const double byNorm = scalar(u"SELECT ROUND(SUM(spid * norma / 100), 3) "_qs + sums).toDouble();
        QCOMPARE(v(book, u"N5"_qs).toDouble(), burnt);
        QCOMPARE(v(book, u"O5"_qs).toDouble(), byNorm);
        QVERIFY(std::abs(v(book, u"P5"_qs).toDouble() - (byNorm - burnt)) < 0.0015);
        QCOMPARE(probe::cell(book, 1, u"U5"_qs)[u"border"_qs].toArray().at(0).toString(), u"thin"_qs);
    }

    void theStatisticsAtTheHeadOfficeCoverEveryBranch()
    {
        start(rlAdmin, 0, 1, 0);
        period(QDate(2027, 12, 1), QDate(2027, 12, 31));
        vesk::forms::registry().run(u"TS_6Click");
        QVERIFY(takeMessages().isEmpty());
        const QJsonObject book = lastBook();
        const int vehicles = scalar(u"SELECT COUNT(*) FROM transport WHERE code_vid_ts <> 8"_qs).toInt();
        QCOMPARE(v(book, u"A"_qs + QString::number(4 + vehicles)).toInt(), vehicles);
        QStringList branches;
        for (int r = 5; r < 5 + vehicles; ++r)
            if (!branches.contains(text(book, u"B"_qs + QString::number(r))))
                branches << text(book, u"B"_qs + QString::number(r));
        QCOMPARE(branches, (QStringList{u"Речной филиал"_qs, u"Северный филиал"_qs, u"Южный филиал"_qs}));
    }

    void theVehicleList()
    {
        start(rlAdmin, 0, 1, 1);
        vesk::forms::registry().run(u"TS_7Click");
        QVERIFY(takeMessages().isEmpty());
        QVERIFY(!SQL->spOtchet_ts.isOpen());
        const QJsonObject book = lastBook();
        QCOMPARE(text(book, u"A1"_qs), u"Список ТС Северный филиала ГУП \"Tavrel\""_qs);
        const int vehicles = scalar(u"SELECT COUNT(*) FROM transport WHERE code_org = 1"_qs).toInt();
        QCOMPARE(v(book, u"A"_qs + QString::number(4 + vehicles)).toInt(), vehicles);
        QVERIFY(v(book, u"A"_qs + QString::number(5 + vehicles)).isNull());
        // The first row, the УАЗ: every column to W filled.
        QCOMPARE(text(book, u"B5"_qs), u"Северный район"_qs);
        QCOMPARE(text(book, u"F5"_qs), u"УАЗ-3909"_qs);
        QCOMPARE(text(book, u"I5"_qs), u"00001241"_qs);
        QCOMPARE(text(book, u"S5"_qs), u"14 ОК 700137 от 01.06.2012"_qs);
        QCOMPARE(text(book, u"U5"_qs), u"ХХХ 0004100097 до 30.04.2028"_qs);
        QCOMPARE(v(book, u"V5"_qs).toDouble(), 420000.0 - 60000.0);
        QCOMPARE(text(book, u"W5"_qs), u"Лукин Дмитрий Андреевич"_qs);
        QCOMPARE(probe::cell(book, 1, u"W5"_qs)[u"border"_qs].toArray().at(3).toString(), u"thin"_qs);
        QCOMPARE(probe::sheet(book, 1)[u"orientation"_qs].toString(), u"landscape"_qs);
    }

    void theVehicleListNeedsABranch()
    {
        start(rlAdmin, 0, 1, 0);
        // The folder may already hold workbooks of earlier tests, so the listing is compared with
        // this one rather than with an empty list.
        const QStringList before = files();
        vesk::forms::registry().run(u"TS_7Click");
        QCOMPARE(takeMessages(), QStringList{u"Необходимо выбрать филиал!"_qs});
        QVERIFY(opened_.isEmpty());
        QCOMPARE(files(), before);
        QVERIFY(!SQL->spOtchet_ts.isOpen());
    }

    void theNormPrint()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) { fmTGsmPlans->BitBtn4->click(); }});
        fmMain->TS_4Click();
        QVERIFY(takeMessages().isEmpty());
        QVERIFY(!SQL->spOtchet_tGsmPlan.isOpen());
        const QJsonObject book = lastBook();
        QCOMPARE(text(book, u"P2"_qs), u"Директор Северный филиала ГУП \"Tavrel\""_qs);
        QCOMPARE(text(book, u"A7"_qs),
                 u"по перечню автотранспортных средств Северный филиала ГУП \"Tavrel\" на 2028 год"_qs);
        // Five norms: rows 13 to 17, the notes from B19 to B24, the signatures in 26 and 28.
        QCOMPARE(v(book, u"A17"_qs).toInt(), 5);
        QVERIFY(v(book, u"A18"_qs).isNull());
        QCOMPARE(text(book, u"D13"_qs), u"УАЗ-3909"_qs);
        QCOMPARE(text(book, u"E13"_qs), u"А123ВС 14"_qs);
        QCOMPARE(v(book, u"J13"_qs).toDouble(), 15.5);
        QCOMPARE(v(book, u"M13"_qs).toDouble(), scalar(u"SELECT value FROM tgsm_plan WHERE code_ts = 1 AND season = 2028"_qs).toDouble());
        QCOMPARE(v(book, u"N13"_qs).toDouble(), scalar(u"SELECT mes1 FROM tgsm_plan WHERE code_ts = 1 AND season = 2028"_qs).toDouble());
        QCOMPARE(v(book, u"Q13"_qs).toDouble(), scalar(u"SELECT mes5 FROM tgsm_plan WHERE code_ts = 1 AND season = 2028"_qs).toDouble());
        QCOMPARE(probe::cell(book, 1, u"R17"_qs)[u"border"_qs].toArray().at(2).toString(), u"thin"_qs);
        QVERIFY(text(book, u"B19"_qs).startsWith(u"Прогрев в период"_qs));
        QVERIFY(text(book, u"B24"_qs).startsWith(u"При сезонной распутице"_qs));
        QVERIFY(v(book, u"B25"_qs).isNull());
        QCOMPARE(text(book, u"B26"_qs), u"Исполнитель"_qs);
        QCOMPARE(text(book, u"D26"_qs), QString(18, u'_'));
        QCOMPARE(text(book, u"B28"_qs), u"Проверил вед. спец. транспортного отдела"_qs);
        QCOMPARE(text(book, u"E28"_qs), u"Корнилов А.В."_qs);
        QVERIFY(probe::cell(book, 1, u"B26"_qs)[u"bold"_qs].toBool());
        QVERIFY(probe::cell(book, 1, u"E28"_qs)[u"bold"_qs].toBool());
    }

    void aNormPrintWithoutNormsWritesItsHeadings()
    {
        start(rlAdmin, 0, 1, 1);
        exec(u"UPDATE tispolnitel SET proveril = 'Другов Д.Д.'"_qs);
        script({[this](QDialog&) {
            fmTGsmPlans->season->setKeyValue(2029);
            emit fmTGsmPlans->season->click();
            fmTGsmPlans->BitBtn4->click();
        }});
        fmMain->TS_4Click();
        QCOMPARE(takeMessages(), QStringList{u"Нет данных для печати."_qs});
        const QJsonObject book = lastBook();
        QCOMPARE(text(book, u"A7"_qs),
                 u"по перечню автотранспортных средств Северный филиала ГУП \"Tavrel\" на 2029 год"_qs);
        QVERIFY(v(book, u"A13"_qs).isNull());
        QVERIFY(text(book, u"B14"_qs).startsWith(u"Прогрев в период"_qs));
        QCOMPARE(text(book, u"E23"_qs), u"Другов Д.Д."_qs);
        QCOMPARE(text(book, u"D9"_qs), u"Марка, модель"_qs);
    }

    void aFailedPrintLeavesNoWorkbookAndNoOpenList()
    {
        start(rlAdmin, 0, 1, 1);
        QTemporaryDir empty;
        // A folder without templates makes the print fail.
        vesk::ExcelSettings::setTemplatesDir(empty.path());
        const QStringList before = files();
        bool failed = false;
        try {
            // Called directly instead of through the registry, so that the exception arrives in
            // this test.
            vesk::transport::printVehicleList(fmMain);
        } catch (const vesk::Error&) {
            failed = true;
        }
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // later tests without templates. That is also why the catch block just sets a flag.
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        QVERIFY(failed);
        QVERIFY(opened_.isEmpty());
        QCOMPARE(files(), before);
        QVERIFY(!SQL->spOtchet_ts.isOpen());
    }
};

QTEST_MAIN(TestFleetPrints)
#include "test_fleet_prints.moc"
