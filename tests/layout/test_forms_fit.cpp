// Every form of the system shows its texts whole: each form and card the
// main window's commands open, in each of its layouts, over the demo
// catalogue, at the desktop's default font, on a 1366×768 screen and, with
// the display scaled to 125 %, on a 1600×1000 one.
//
// Running it:
//   test_forms_fit                          every row at 100 % (1366×768)
//   QT_SCALE_FACTOR=1.25 test_forms_fit     every row at 125 % (1600×1000 device pixels)
//   test_forms_fit fits:limits              one row by its tag ("fits:waybill:add:kind6")
//   test_forms_fit -datatags                the rows' tags
//   ctest -R forms_fit                      both runs, as the build runs them
// A row runs its command through the form registry as the menu does; every
// dialog it shows (and every card opened from it by the row's buttons) is
// checked while shown, and each fault names the dialog and the control:
//   fmPlans > BitBtn1 > fmPlan: label god1Label '1 полугодие' needs 87 px, has 85
// (the list, the button that opened the card, the card: the control).
// (tests/support/TextFits.h says what is measured.) The screen is the
// offscreen platform's, sized here; the font is the one Qt programs get on
// a desktop without settings of its own (the generic Unix theme's).

#include "AppStart.h"
#include "OperatorContext.h"
#include "SQL1.h"
#include "SignIn.h"
#include "TestCatalogue.h"
#include "TextFits.h"
#include "fmMain.h"
#include "fuel/fmCounters.h"
#include "format/Clock.h"
#include "forms/FormRegistry.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/LookupList.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vesk::testing;

namespace {

struct Screen {
    int width;
    int height;
};

// The screen of the run: 1366×768 at 100 %, 1600×1000 device pixels at 125 %.
Screen screenForScale(double scale) { return scale > 1.1 ? Screen{1600, 1000} : Screen{1366, 768}; }

} // namespace

class TestFormsFit : public QObject {
    Q_OBJECT

    // The demo's waybills run from 1 April 2027 to this day.
    vesk::TestClock clock_{QDateTime(QDate(2027, 6, 16), QTime(10, 0))};
    std::unique_ptr<TestCatalogue> catalogue_;
    std::unique_ptr<vesk::ui::ScriptedDialogs> seam_;
    QStringList faults_;
    QStringList chain_;    // the dialogs shown and the buttons clicked, outermost first
    QStringList clicks_;   // the buttons the row's outermost dialog clicks
    QSet<QString> walked_; // every dialog checked in this run

    static QString dialogName(const QDialog& d) { return d.objectName().isEmpty() ? d.windowTitle() : d.objectName(); }

    // The window's faults, each after the dialogs and buttons that led to it.
    void check(QWidget* window, const QStringList& path)
    {
        const QString prefix = path.isEmpty() ? QString() : path.join(u" > "_qs) + u" > "_qs;
        for (const QString& f : textFitFaults(window))
            faults_ << prefix + f;
    }

    // Every dialog is checked as it is shown; the outermost one then
    // clicks the row's buttons, whose cards are checked in turn; every
    // show ends cancelled, every box answered with its first button.
    void onShow(QDialog& d)
    {
        const QString name = dialogName(d);
        walked_ << name;
        QCoreApplication::processEvents();
        check(&d, chain_);
        chain_ << name;
        if (chain_.size() == 1) {
            const QStringList clicks = std::exchange(clicks_, {});
            for (const QString& button : clicks) {
                auto* b = d.findChild<QPushButton*>(button);
                if (!b) {
                    faults_ << name + u": no button "_qs + button;
                    continue;
                }
                if (!b->isEnabled()) {
                    faults_ << name + u": button "_qs + button + u" is off"_qs;
                    continue;
                }
                const qsizetype shown = seam_->shown.size(), boxes = seam_->messages.size();
                chain_ << button;
                b->click();
                chain_.removeLast();
                if (seam_->shown.size() == shown)
                    faults_ << name + u": "_qs + button + u" opened no card"_qs
                                   + (seam_->messages.size() > boxes ? u" but a box: "_qs + seam_->messages.back().text
                                                                     : QString());
            }
        }
        chain_.removeLast();
        d.reject();
    }

    static void selectVehicle(int code)
    {
        vesk::StoredProc& v = SQL->spTConsumption;
        for (int r = 0; r < v.recordCount(); ++r)
            if (v.value(r, v.fieldIndex(u"code")).toInt() == code)
                v.setCurrentRow(r);
    }

    // Boiler houses of branch 1 in Озёрный, each burning coal and gas, up
    // to the count (those added before are kept), and the overview reloaded.
    void addBoilerHouses(int count)
    {
        const int added = catalogue_->scalar(u"SELECT COUNT(*) FROM storage WHERE code >= 1000"_qs).toInt();
        if (added >= count)
            return;
        for (int i = added; i < count; ++i) {
            const int code = 1000 + i;
            catalogue_->exec(u"INSERT INTO storage (code, name, org, city, type, zone) VALUES (?, ?, 1, 2, 1, 0)"_qs,
                             {code, u"Котельная №%1"_qs.arg(i + 3)});
            for (int fuel : {1, 4})
                catalogue_->exec(u"INSERT INTO storage_fuel (storage, fuel, sort) VALUES (?, ?, ?)"_qs,
                                 {code, fuel, code});
        }
        fmMain->OrgClick();
        fmMain->waitForBackgroundLoad();
    }

    static bool selectOverviewRow(const QString& fuel)
    {
        vesk::StoredProc& o = SQL->spConsumption;
        for (int r = 0; r < o.recordCount(); ++r)
            if (o.value(r, o.fieldIndex(u"fuel")).toString() == fuel) {
                o.setCurrentRow(r);
                QCoreApplication::processEvents();
                return true;
            }
        return false;
    }

    void selectBranch(int branch)
    {
        if (fmMain->Org->keyValue().toInt() == branch)
            return;
        fmMain->Org->setKeyValue(branch);
        fmMain->OrgClick();
        fmMain->waitForBackgroundLoad();
    }

private Q_SLOTS:
    void initTestCase()
    {
        catalogue_ = std::make_unique<TestCatalogue>();
        SQL = new TSQL;
        SQL->conn.setConnectionString(catalogue_->connectionString());
        OperatorContext = TOperatorContext{};
        OperatorContext.LoginOk = 1;
        OperatorContext.RoleCode = rlAdmin;
        OperatorContext.PunktCode = 0;
        OperatorContext.UserCode = 1;
        OperatorContext.BuildDate = kBuildDate;
        QVERIFY(signInOnServer(1));
        seam_ = std::make_unique<vesk::ui::ScriptedDialogs>();
        seam_->onShow = [this](QDialog& d) { onShow(d); };
        createForms();
        fmMain->showMaximized();
        fmMain->waitForBackgroundLoad();
        selectBranch(1);
    }

    void cleanupTestCase()
    {
        destroyForms();
        seam_.reset();
        delete SQL;
        SQL = nullptr;
        catalogue_.reset();
    }

    void fits_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("clicks"); // buttons of the opened form, clicked in order
        QTest::addColumn<int>("branch");
        QTest::addColumn<int>("vehicle"); // the transport page's current vehicle, 0 for any
        QTest::addColumn<QString>("fuel"); // the overview's current row: the first of this fuel, empty for any
        QTest::addColumn<int>("objects"); // boiler houses branch 1 has at least besides the demo's (kept after)
        const QStringList none;
        const QStringList cards{u"BitBtn1"_qs, u"BitBtn2"_qs}; // "Добавить", "Редактировать"
        struct Row {
            const char* tag;
            const char16_t* command;
            QStringList clicks;
            QString fuel = {};
        };
        const std::vector<Row> rows = {
            // The fuel subsystem: entry cards, batch forms, reference lists with their cards.
            {"coming", u"Fuel_1Click", none},
            {"coming:add", u"BComAddClick", none},
            {"coming:edit", u"BComEdClick", none},
            {"expense", u"Fuel_2Click", none},
            {"expense:add", u"BExpAddClick", none},
            {"expense:edit", u"BExpEdClick", none},
            {"correction", u"Fuel_3Click", none},
            {"correction:opening", u"DBGrid1DblClick_saldo_n", none},
            {"counters", u"Fuel_4Click", none},
            {"counter:add", u"BCountersAddClick", none},
            {"counter:edit", u"BCountersEdClick", none, u"Природный газ"_qs},
            {"counters:list", u"call:countersList", cards},
            {"temperatures", u"Fuel_5Click", none},
            {"limits", u"Fuel_15Click", cards},
            {"objects", u"Fuel_17Click", cards},
            {"fuels", u"Fuel_19Click", cards},
            {"masters", u"Fuel_20Click", cards},
            {"organizations", u"Fuel_27Click", none},
            {"entrylog", u"Fuel_18Click", none},
            {"chart:row", u"DBGrid1DblClick_name", none},
            // Forms no command opens on its own: the report period and the
            // limits import's steps (which need a workbook), shown as they are.
            {"period", u"form:fmFilter", none},
            {"date", u"form:fmDate", none},
            {"import:sheets", u"form:fmListExcel", none},
            {"import:limits", u"form:fmPlanExcel", none},
            {"import:check", u"form:fmChekExcel", none},
            // The core's dialogs.
            {"order", u"Fuel_28Click", none},
            {"settings", u"Fuel_21Click", none},
            {"loading", u"Fuel_13Click", none},
            {"loadingpanel", u"form:fmLoading", none},
            {"about", u"Fuel_25Click", none},
            // The transport subsystem's registers with their cards.
            {"vehicles", u"TS_2Click", cards},
            {"worth", u"TS_3Click", cards},
            {"norms", u"TS_4Click", cards},
            {"models", u"TS_10Click", cards},
            {"routes", u"TS_11Click", cards},
            {"drivers", u"TS_12Click", cards},
            {"matlica", u"TS_13Click", cards},
            {"journal", u"TS_1Click", cards},
        };
        for (const Row& r : rows)
            QTest::newRow(r.tag) << QString::fromUtf16(r.command) << r.clicks << 1 << 0 << r.fuel << 0;
        // The waybill card in each vehicle kind's layout, added and edited:
        // the first vehicle of the kind, on its branch, and the first with a
        // waybill in the page's month.
        const auto waybillRows = [&](const char* tag, const char16_t* command, const QString& where) {
            for (const QVariantList& v : catalogue_->rows(
                     u"SELECT t.code_vid_ts, t.code, t.code_org FROM transport t WHERE t.code_vid_ts <> 8 AND t.code = "
                     "(SELECT MIN(u.code) FROM transport u WHERE u.code_vid_ts = t.code_vid_ts "_qs
                     + where + u") ORDER BY t.code_vid_ts"_qs)) {
                const QByteArray name = tag + QByteArray::number(v[0].toInt());
                QTest::newRow(name.constData()) << QString::fromUtf16(command) << none << v[2].toInt() << v[1].toInt()
                                                << QString() << 0;
            }
        };
        waybillRows("waybill:add:kind", u"BRouteAddClick", QString());
        waybillRows("waybill:edit:kind", u"BRouteEditClick",
                    u"AND EXISTS (SELECT 1 FROM troute r WHERE r.code_ts = u.code AND r.data >= '2027-06-01')"_qs);
        // The batch forms and the overview over a branch of many more
        // objects than their boxes show at once.
        QTest::newRow("expense:many") << u"Fuel_2Click"_qs << none << 1 << 0 << QString() << 60;
        QTest::newRow("counters:many") << u"Fuel_4Click"_qs << none << 1 << 0 << QString() << 60;
        QTest::newRow("objects:many") << u"Fuel_17Click"_qs << cards << 1 << 0 << QString() << 60;
    }

    // Each dialog the row opens, and each card its buttons open, has every
    // text whole, every control inside its parent and apart from its
    // neighbours, and fits the screen.
    void fits()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, clicks);
        QFETCH(int, branch);
        QFETCH(int, vehicle);
        QFETCH(QString, fuel);
        QFETCH(int, objects);
        if (objects > 0)
            addBoilerHouses(objects);
        selectBranch(branch);
        if (vehicle)
            selectVehicle(vehicle);
        if (!fuel.isEmpty())
            QVERIFY2(selectOverviewRow(fuel), qPrintable(u"no overview row of "_qs + fuel));
        faults_.clear();
        chain_.clear();
        seam_->messages.clear();
        clicks_ = clicks;
        const qsizetype before = seam_->shown.size();
        try {
            if (command == u"call:countersList") {
                // The readings' list layout of the batch form, with its cards.
                fmCounters->showList(branch, QDate(2027, 6, 1), QDate(2027, 6, 16));
            } else if (command.startsWith(u"form:")) {
                auto* form = qobject_cast<QDialog*>(vesk::forms::registry().find(command.mid(5)));
                QVERIFY2(form, qPrintable(command));
                vesk::ui::showModal(*form);
            } else {
                QVERIFY(vesk::forms::registry().run(command));
            }
        } catch (const std::exception& e) {
            QFAIL(qPrintable(command + u" failed: "_qs + QString::fromUtf8(e.what())));
        }
        QVERIFY2(seam_->shown.size() > before,
                 qPrintable(command + u" showed no dialog; boxes: "_qs + seam_->texts().join(u" | "_qs)));
        QVERIFY2(faults_.isEmpty(), qPrintable(u"\n"_qs + faults_.join(u'\n')));
    }

    // The main window on each of its pages.
    void mainWindowFits_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("fuel") << 0;
        QTest::newRow("transport") << 1;
    }
    void mainWindowFits()
    {
        QFETCH(int, page);
        selectBranch(0);
        fmMain->PageControl1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const QStringList faults = textFitFaults(fmMain);
        fmMain->PageControl1->setCurrentIndex(0);
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_qs + faults.join(u'\n')));
    }

    // Every form the registry creates was among the dialogs walked above
    // (run with every row: a run of one row skips this).
    void everyFormIsWalked()
    {
        if (walked_.isEmpty())
            QSKIP("run with the rows of fits");
        QStringList missed;
        for (const vesk::forms::FormEntry& e : vesk::forms::registry().forms())
            if (e.name != u"fmMain" && !walked_.contains(e.name))
                missed << e.name;
        QVERIFY2(missed.isEmpty(), qPrintable(u"never shown: "_qs + missed.join(u", "_qs)));
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform with the run's screen.
    QTemporaryDir configDir;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        const Screen screen = screenForScale(qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_qs).toDouble());
        const QString path = configDir.filePath(u"screen.json"_qs);
        QFile config(path);
        if (!config.open(QIODevice::WriteOnly))
            qFatal("cannot write the offscreen screen's configuration");
        config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         .arg(screen.width)
                         .arg(screen.height)
                         .toUtf8());
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    }
    vesk::ui::Application app(argc, argv);
    // The generic Unix theme's font, which a desktop without settings of
    // its own gives every Qt program (the offscreen platform has none).
    if (QGuiApplication::platformName() == u"offscreen")
        QApplication::setFont(QFont(u"Sans Serif"_qs, 9));
    TestFormsFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_forms_fit.moc"
