// Every report and printed form of the system, written from the demo
// catalogue made on 20 January 2027 (the fuel reports of branch 1 from
// 1 December 2026, the gas-meter readings among them, which the readings
// list prints alike, the temperatures of the month, the fleet's statistics,
// vehicle list and norm print, a waybill of each form), converted to PDF by
// LibreOffice in one run. A print fails where its PDF shows "###", where a
// text of its sheet is missing from the PDF, where it takes more pages than
// its form, or where a cell's text does not fit the room its sheet gives it
// (its merged range, or the empty cells a text runs on into), measured from
// the sheet's column widths and row heights and the cell's font.

#include "PrintedCells.h"
#include "RegisterFixture.h"
#include "excel/ExcelSettings.h"
#include "format/Clock.h"
#include "forms/FormHelpers.h"
#include "forms/FormRegistry.h"
#include "fuel/FuelReports.h"
#include "fuel/fmT.h"
#include "transport/fmTGsmPlans.h"
#include "ui/RadioGroup.h"
#include "waybills/WaybillPrint.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using vesk::testing::RegisterFixture;

namespace {

// The missing tool fails the run, it never skips the test in silence.
QString missingTool()
{
    if (QStandardPaths::findExecutable(u"soffice"_qs).isEmpty())
        return u"LibreOffice is not installed (scripts/setup-debian.sh installs libreoffice-calc-nogui)"_qs;
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        return u"pdftotext is not installed (scripts/setup-debian.sh installs poppler-utils)"_qs;
    QProcess p;
    p.start(u"/usr/bin/python3"_qs, {u"-c"_qs, u"import openpyxl"_qs});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return u"python3 with openpyxl is not installed (scripts/setup-debian.sh installs python3-openpyxl)"_qs;
    if (!printed::fontsPresent())
        return u"the Liberation fonts are not installed (scripts/setup-debian.sh installs fonts-liberation2)"_qs;
    return {};
}

// No whitespace and no hyphens: a text the PDF breaks over lines is still found.
QString squeezed(QString text)
{
    text.remove(QRegularExpression(u"[\\s\\x{00AD}-]+"_qs));
    return text;
}

} // namespace

class TestPrintsWhole : public QObject, RegisterFixture {
    Q_OBJECT

    vesk::TestClock clock_{QDateTime(QDate(2027, 1, 20), QTime(10, 0))};
    QTemporaryDir reports_;
    QTemporaryDir pdfs_;
    QStringList opened_;

    struct Print {
        QString name;
        int pages;    // the form's pages at most
        QString file; // the workbook written
        QStringList shows = {}; // texts the PDF shows besides its cells' (spaces aside)
    };
    std::vector<Print> prints_;
    QHash<QString, QJsonObject> layouts_; // workbook: its sheets as openpyxl reads them

    // A waybill of vehicle 1 on 3 January 2027 with every printed field set,
    // its trailer and five tasks; `set` overrides fields of troute.
    void waybill(int kind, const QString& set = QString())
    {
        exec(u"DELETE FROM troute WHERE code = 9000"_qs);
        catalogue_->exec(
            u"INSERT INTO troute (code, code_org, code_ts, data, code_vid_ts, code_type_ts, code_vid_deyat, gos_num, "
            "inv_num, code_driver, prava, code_fuel_type, code_fuel, vidano, ost_do, ost_posle, code_fuel_type2, "
            "code_fuel2, vidano2, ost_do2, ost_posle2, norma, spid_do, spid_posle, spid, km, viezdGraf, vozrGraf, "
            "viezdFakt, vozrFakt, special_work, dvig, pricep, pricepGosNum, pricepNum, Lin, Zak1, Prost, PlanRez, "
            "NeplanRez, ProstPoZak, Rem, Drug, Marsh1, Marsh2, Zak2, Noch, NolProb, Rab, Reys, zadanie, watermark) "
            "VALUES (9000, 1, 1, '2027-01-03 00:00:00', ?, 1, 1, 'А123ВС 14', '00001277', 1, '14 07 123456', 1, 1, "
            "40.5, 12.25, 20.75, 3, 6, 30, 7.5, 11, 15.5, 184230, 184355, 125, 37, '2027-01-03 08:05:00', "
            "'2027-01-03 17:00:00', '2027-01-03 08:15:00', '2027-01-03 17:20:00', 2.5, 6, 6, 'АН 1122 14', "
            "'00001303', 3, 5, 1, 2, 9, 4, 1, 7, 2, 1, 4, 1, 0, 6, 5, 'Объезд котельных', 0)"_qs,
            {kind});
        exec(u"DELETE FROM troute_task WHERE route = 9000"_qs);
        exec(u"INSERT INTO troute_task (route, n, code_marshrut, gr, km, ez, tn) VALUES "
             "(9000, 1, 1, 1, 4.5, 2, 3), (9000, 2, 3, 2, 27, 1, 4.5), (9000, 4, 2, 1, 3.2, 3, 6)"_qs);
        if (!set.isEmpty())
            exec(u"UPDATE troute SET "_qs + set + u" WHERE code = 9000"_qs);
        vesk::forms::reopen(SQL->spTRoute,
                            {{u"@code_ts", 1}, {u"@data_s", u"03.01.2027"_qs}, {u"@data_po", u"03.01.2027 23:59:00"_qs}});
    }

    // Runs what writes a print and keeps the workbook it hands over.
    void make(const QString& name, int pages, const std::function<void()>& write, const QStringList& shows = {})
    {
        opened_.clear();
        write();
        QVERIFY2(opened_.size() == 1, qPrintable(name + u": no workbook"_qs));
        const QStringList messages = takeMessages();
        QVERIFY2(messages.isEmpty(), qPrintable(name + u": "_qs + messages.join(u"; ")));
        prints_.push_back({name, pages, opened_.first(), shows});
    }

    void period(QDate from, QDate to)
    {
        fmMain->data_s->setDate(from);
        fmMain->data_po->setDate(to);
    }

    void writeEveryPrint()
    {
        start(rlAdmin, 0, 1, 1);
        period(QDate(2026, 12, 1), QDate(2027, 1, 20));
        const struct {
            const char* name;
            int pages;
            QString (*report)();
        } fuel[] = {
            {"operational information", 1, fuelreports::Fuel_7Click},
            {"consumption", 1, fuelreports::Fuel_8Click},
            {"gas-meter readings", 2, fuelreports::Fuel_9Click}, // seven weeks of daily readings
            {"write-off act", 1, fuelreports::Fuel_10Click},
            {"form 4", 2, fuelreports::Fuel_11Click},
            {"corrections register", 1, fuelreports::Fuel_12Click},
            {"program work", 1, fuelreports::Fuel_29Click},
        };
        for (const auto& r : fuel)
            make(QString::fromLatin1(r.name), r.pages, [&] { r.report(); });
        make(u"temperatures"_qs, 1, [this] {
            script({[](QDialog& d) {
                fmT->data_s->setDate(QDate(2027, 1, 19));
                fmT->BPrintClick();
                d.reject();
            }});
            vesk::forms::registry().run(u"Fuel_5Click");
        });
        make(u"fleet statistics"_qs, 1, [] { vesk::forms::registry().run(u"TS_6Click"); });
        make(u"vehicle list"_qs, 1, [] { vesk::forms::registry().run(u"TS_7Click"); });
        make(u"norm print"_qs, 1, [this] {
            script({[](QDialog&) { fmTGsmPlans->BitBtn4->click(); }});
            fmMain->TS_4Click();
        });
        using namespace vesk::waybills;
        const struct {
            const char* name;
            int kind, choice, pages;
            const char* set;
            PrintVariant variant;
            QStringList shows;
        } waybills[] = {
            {"ListAuto", 1, Form4S, 1, "", PrintVariant::MainWindow, {u"«03»"_qs}},
            {"ListGruz", 3, Form4S, 2, "", PrintVariant::MainWindow, {u"«03»"_qs}},
            {"ListGruz, the journal's", 3, Form4S, 2, "", PrintVariant::Journal, {u"«03»"_qs}},
            {"ListGruzWatermark", 3, Form4S, 2, "watermark = 1", PrintVariant::MainWindow, {u"«03»"_qs}},
            {"ListGruz4p", 2, Form4P, 2, "", PrintVariant::MainWindow, {u"«03»"_qs}},
            {"ListTrakt", 7, Form4P, 2, "", PrintVariant::MainWindow, {u"«03»"_qs}},
            // The day in its quotes; the bus form's front is dated as a date is said.
            {"ListBus", 6, Form4S, 1, "", PrintVariant::MainWindow, {u"«03»января2027г."_qs}},
        };
        for (const auto& w : waybills)
            make(
                QString::fromLatin1(w.name), w.pages,
                [&] {
                    waybill(w.kind, QString::fromLatin1(w.set));
                    fmMain->RadioGroup1->setItemIndex(w.choice);
                    PrintWaybill(SQL->spTRoute, w.variant, w.choice, fmMain);
                },
                w.shows);
        stop();
    }

    QString pdfOf(const Print& p) const
    {
        return QDir(pdfs_.path()).filePath(QFileInfo(p.file).completeBaseName() + u".pdf"_qs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = missingTool();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        vesk::ExcelSettings::setTemplatesDir(QStringLiteral(VESK_TEMPLATES_DIR));
        vesk::ExcelSettings::setReportsDir(reports_.path());
        vesk::ExcelSettings::setOpener([this](const QString& path) { opened_ << path; });
        writeEveryPrint();
        QVERIFY(!QTest::currentTestFailed());

        QStringList files;
        for (const Print& p : prints_)
            files << p.file;
        // One run of LibreOffice for every workbook, in a profile of its own.
        QProcess soffice;
        soffice.setProcessChannelMode(QProcess::MergedChannels);
        soffice.start(u"soffice"_qs, QStringList{u"-env:UserInstallation=file://"_qs + pdfs_.path() + u"/profile"_qs,
                                                 u"--headless"_qs, u"--norestore"_qs, u"--convert-to"_qs, u"pdf"_qs,
                                                 u"--outdir"_qs, pdfs_.path()} + files);
        QVERIFY2(soffice.waitForFinished(180000) && soffice.exitCode() == 0, soffice.readAll().constData());

        QProcess layout;
        layout.start(u"/usr/bin/python3"_qs, QStringList{u"-c"_qs, QString::fromUtf8(printed::layoutScript())} + files);
        QVERIFY(layout.waitForFinished(120000));
        QVERIFY2(layout.exitCode() == 0, layout.readAllStandardError().constData());
        for (const QJsonValue book : QJsonDocument::fromJson(layout.readAllStandardOutput()).array())
            layouts_.insert(book[u"path"].toString(), book.toObject());
        QCOMPARE(layouts_.size(), files.size());
    }

    void everyPrintIsWhole_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < prints_.size(); ++i)
            QTest::newRow(qPrintable(prints_[i].name)) << int(i);
    }
    void everyPrintIsWhole()
    {
        QFETCH(int, index);
        const Print& p = prints_.at(size_t(index));
        // The text in the PDF's order of blocks, and in lines as the page shows them.
        const auto textOf = [&](const QStringList& options) {
            QProcess pdftotext;
            pdftotext.start(u"pdftotext"_qs, options + QStringList{u"-enc"_qs, u"UTF-8"_qs, pdfOf(p), u"-"_qs});
            return pdftotext.waitForFinished(60000) && pdftotext.exitCode() == 0
                       ? QString::fromUtf8(pdftotext.readAllStandardOutput())
                       : QString();
        };
        const QString text = textOf({});
        QVERIFY2(!text.isEmpty(), qPrintable(u"no PDF of "_qs + p.file));
        const QString whole = squeezed(text);
        const QString lines = squeezed(textOf({u"-layout"_qs}));

        QStringList faults;
        if (text.contains(u"###"))
            faults << u"the PDF shows ###"_qs;
        const int pages = int(text.count(u'\f'));
        if (pages > p.pages)
            faults << u"%1 pages, the form has %2"_qs.arg(pages).arg(p.pages);
        for (const QString& shown : p.shows)
            if (!lines.contains(squeezed(shown)))
                faults << u"the PDF does not show «"_qs + shown + u'»';
        const QJsonArray sheets = layouts_.value(p.file)[u"sheets"].toArray();
        for (const QJsonValue s : sheets) {
            const QJsonObject sheet = s.toObject();
            const printed::SheetRoom room(sheet);
            for (const QJsonValue c : sheet[u"cells"].toArray()) {
                const QJsonObject cell = c.toObject();
                const QString where = sheet[u"name"].toString() + u'!' + cell[u"ref"].toString();
                if (!room.inArea(cell[u"row"].toInt(), cell[u"col"].toInt()))
                    continue;
                // A wrapped text may come out of the PDF word by word (a word broken
                // after its hyphen in two), among its neighbours' words.
                const QString value = cell[u"v"].toString();
                const QStringList parts = cell[u"wrap"].toBool() ? value.split(QRegularExpression(u"\\s+|(?<=-)"_qs), Qt::SkipEmptyParts) : QStringList{value};
                // (pdftotext breaks a rotated text into pieces: its room is measured below.)
                if (cell[u"v"].isString() && cell[u"t"].toString() == u"s" && cell[u"rotate"].toInt() == 0)
                    for (const QString& part : parts)
                        if (!whole.contains(squeezed(part))) {
                            faults << where + u": «"_qs + value + u"» is not in the PDF"_qs;
                            break;
                        }
                const QString misfit = room.misfit(cell);
                if (!misfit.isEmpty())
                    faults << where + u": "_qs + misfit;
            }
        }
        // Each on a line of its own: the failure message would cut a long list.
        for (const QString& fault : faults)
            qWarning("%s: %s", qPrintable(QFileInfo(p.file).completeBaseName().section(u' ', 0, 0)), qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, the first: "_qs.arg(faults.size()) + faults.value(0)));
    }
};

QTEST_MAIN(TestPrintsWhole)
#include "test_prints_whole.moc"
