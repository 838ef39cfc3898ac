// The main window over the demo catalogue: what each role gets, the branch
// and period reloads, the saved sort and fuel filter, the new-version
// notice, the overview's colours and the column widths, and how the two
// pages look.

#include "OperatorContext.h"
#include "SQL1.h"
#include "ServerSignIn.h"
#include "TestCatalogue.h"
#include "AppStart.h"
#include "fmMain.h"
#include "format/DateTimeFormat.h"
#include "forms/FormRegistry.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QImage>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <memory>

using vesk::ui::ScriptedDialogs;

namespace {

const QColor kLightRed(255, 128, 128);
const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kSettlementTotal(153, 255, 255);
const QColor kFuelTypeTotal(0, 255, 255);

const QString kNotChosen = u"Не выбрано"_qs;
const QDate kToday = QDate::currentDate();

QVariant null() { return QVariant(); }
QVariant at(QDate d, QTime t = QTime(0, 0)) { return QDateTime(d, t); }

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<vesk::testing::TestCatalogue> catalogue_;
    std::unique_ptr<ScriptedDialogs> seam_;

    // The fixture's own statements go through the server's API.
    void exec(const QString& statement) { catalogue_->exec(statement); }

    void setSettings(const QString& por1, const QString& por2, const QString& por3, const QString& fuel1,
                     const QString& fuel2)
    {
        catalogue_->exec(u"UPDATE ispolnitel SET por1 = ?, por2 = ?, por3 = ?, fuel1 = ?, fuel2 = ? WHERE id = 1"_qs,
                         {por1, por2, por3, fuel1, fuel2});
    }

    // Signs in as the login leaves it, opens the main window and waits for the
    // background load.
    TfmMain* open(int role, int punkt, int user)
    {
        OperatorContext = TOperatorContext{};
        OperatorContext.LoginOk = 1;
        OperatorContext.RoleCode = role;
        OperatorContext.PunktCode = punkt;
        OperatorContext.UserCode = user;
        OperatorContext.BuildDate = kBuildDate;
        // Operator 0 is nobody on the server: the check fails and signs the connection out.
        if (!vesk::testing::signInOnServer(SQL->conn, user) && user > 0)
            qFatal("operator %d not signed in", user);
        SQL->spRole.close();
        SQL->spRole.open();
        for (int r = 0; r < SQL->spRole.recordCount(); ++r)
            if (SQL->spRole.value(r, SQL->spRole.fieldIndex(u"kod")).toInt() == role)
                SQL->spRole.setCurrentRow(r);
        SQL->spUsers.close();
        SQL->spUsers.refreshParameters();
        SQL->spUsers.paramByName(u"@org") = punkt;
        SQL->spUsers.paramByName(u"@role") = role;
        SQL->spUsers.open();
        createForms();
        fmMain->resize(1500, 900);
        fmMain->show();
        fmMain->waitForBackgroundLoad();
        return fmMain;
    }

    // Visible overview rows as (code, code_fuel).
    static QList<QPair<int, int>> overviewKeys()
    {
        vesk::Dataset& d = SQL->spConsumption;
        QList<QPair<int, int>> keys;
        for (int r = 0; r < d.recordCount(); ++r)
            keys.append({d.value(r, d.fieldIndex(u"code")).toInt(), d.value(r, d.fieldIndex(u"code_fuel")).toInt()});
        return keys;
    }

    static QColor pixelOfRow(const QImage& shot, int row, int column)
    {
        QTableView* view = fmMain->DBGrid1->view();
        const QRect cell = view->visualRect(view->model()->index(row, column));
        const QPoint p = view->viewport()->mapTo(fmMain, QPoint(cell.left() + 2, cell.center().y()));
        return shot.pixelColor(p);
    }

private Q_SLOTS:
    void initTestCase()
    {
        catalogue_ = std::make_unique<vesk::testing::TestCatalogue>();
        SQL = new TSQL;
        SQL->conn.setConnectionString(catalogue_->connectionString());
    }

    void cleanupTestCase()
    {
        delete SQL;
        SQL = nullptr;
    }

    void init()
    {
        seam_ = std::make_unique<ScriptedDialogs>();
        setSettings(u"default"_qs, u"default"_qs, u"default"_qs, kNotChosen, kNotChosen);
        exec(u"UPDATE version SET data = '31.08.2020г.' WHERE id = 1"_qs);
    }

    void cleanup()
    {
        destroyForms();
        seam_.reset();
        // The next window starts from lists as the login leaves them.
        for (vesk::Dataset* d : SQL->datasets()) {
            d->close();
            d->setRowFilter(nullptr);
            d->setSort(QString());
        }
    }

    void roleDecidesPagesMenuAndSwitches_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("punkt");
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("tabs");   // shown page tabs: F fuel, T transport, N navigation
        QTest::addColumn<QString>("page");   // active page
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("pTransport");
        QTest::addColumn<QString>("off");    // the window's commands switched off or hidden
        QTest::addColumn<bool>("settings");  // the settings dialog may save
        QTest::addColumn<QString>("loaded"); // O overview, V vehicles

        const QString fuelBranchOff = u"Fuel_13 Fuel_18/hidden Fuel_19 Fuel_29/hidden"_qs;
        QTest::newRow("fuel, head office") << 0 << 0 << 2 << "" << "TS_Fuel" << "M_Fuel" << false << "" << false << "O";
        QTest::newRow("fuel, branch") << 0 << 1 << 6 << "" << "TS_Fuel" << "M_Fuel" << false << fuelBranchOff << true
                                      << "O";
        QTest::newRow("administrator, head office") << 1 << 0 << 1 << "FT" << "TS_Fuel" << "M_Admin" << false << ""
                                                    << false << "OV";
        QTest::newRow("administrator, head office, operator 0")
            << 1 << 0 << 0 << "FT" << "TS_Fuel" << "M_Admin" << false << "" << true << "OV";
        QTest::newRow("administrator, branch") << 1 << 1 << 1 << "FT" << "TS_Fuel" << "M_Admin" << false
                                               << fuelBranchOff + u" TS_8"_qs << true << "OV";
        QTest::newRow("transport, head office") << 2 << 0 << 3 << "" << "TS_Transport" << "M_Transport" << true << ""
                                                << false << "V";
        QTest::newRow("transport, branch") << 2 << 1 << 7 << "" << "TS_Transport" << "M_Transport" << true << "TS_8"
                                           << false << "V";
        QTest::newRow("fuel viewer") << 3 << 0 << 4 << "" << "TS_Fuel" << "M_Fuel" << false
                                     << fuelBranchOff + u" SBIsp"_qs << false << "O";
        QTest::newRow("transport viewer") << 4 << 0 << 5 << "" << "TS_Transport" << "M_Transport" << true << "TS_8"
                                          << false << "V";
        QTest::newRow("unknown role keeps the design") << 7 << 0 << 2 << "FTN" << "TS_Transport" << "M_Fuel" << true
                                                       << "" << false << "";
    }

    void roleDecidesPagesMenuAndSwitches()
    {
        QFETCH(int, role);
        QFETCH(int, punkt);
        QFETCH(int, user);
        QFETCH(QString, tabs);
        QFETCH(QString, page);
        QFETCH(QString, menu);
        QFETCH(bool, pTransport);
        QFETCH(QString, off);
        QFETCH(bool, settings);
        QFETCH(QString, loaded);

        TfmMain* w = open(role, punkt, user);
        QString shownTabs;
        if (w->pageTabShown(w->TS_Fuel))
            shownTabs += u'F';
        if (w->pageTabShown(w->TS_Transport))
            shownTabs += u'T';
        if (w->pageTabShown(w->TS_Navigation))
            shownTabs += u'N';
        QCOMPARE(shownTabs, tabs);
        QCOMPARE(w->PageControl1->currentWidget()->objectName(), page);
        QCOMPARE(w->Menu()->objectName(), menu);
        QCOMPARE(w->P_Transport->isVisible(), pTransport);

        QStringList switched;
        // A hidden item is out of reach whether or not it is also disabled.
        for (QAction* a : {w->Fuel_13, w->Fuel_18, w->Fuel_19, w->Fuel_29, w->TS_8}) {
            if (!a->isVisible())
                switched << a->objectName() + u"/hidden"_qs;
            else if (!a->isEnabled())
                switched << a->objectName();
        }
        if (!w->SBIsp->isEnabled())
            switched << u"SBIsp"_qs;
        QCOMPARE(switched.join(u' '), off);
        // The administrator's own menu is switched by no role.
        for (QAction* a : {w->Adm_1, w->Adm_Fuel_19, w->Adm_Fuel_16, w->Adm_Fuel_29})
            QVERIFY(a->isEnabled() && a->isVisible());
        QCOMPARE(TfmMain::settingsButtonEnabled(role, punkt, user), settings);

        QString lists;
        if (SQL->spConsumption.isOpen())
            lists += u'O';
        if (SQL->spTConsumption.isOpen())
            lists += u'V';
        QCOMPARE(lists, loaded);
        QCOMPARE(w->RadioGroup1->ItemIndex(), 0);
    }

    void fuelOperatorSeesBranchCaptionCountAndOperator()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        QCOMPARE(w->windowTitle(), u"Vesk. Версия от 31.08.2020г. (Северный филиал «Теплоэнерго»)"_qs);
        QCOMPARE(w->statusText(1), u"Пользователь: Северова Н.Н. Вид: Топливо"_qs);
        QVERIFY(SQL->spConsumption.recordCount() > 0);
        QCOMPARE(w->statusText(0), u"Кол-во записей: %1"_qs.arg(SQL->spConsumption.recordCount()));
        QVERIFY(w->statusPanel(0)->width() >= w->statusPanel(0)->fontMetrics().horizontalAdvance(w->statusText(0)));
        QCOMPARE(w->data_s->date(), QDate(kToday.year(), kToday.month(), 1));
        QCOMPARE(w->data_po->date(), kToday);
        QVERIFY(!w->Panel2->isVisible());
        QVERIFY(seam_->messages.empty());
    }

    void administratorsPageChangeMovesTheTransportToolBar()
    {
        TfmMain* w = open(rlAdmin, 0, 1);
        w->PageControl1->setCurrentWidget(w->TS_Transport);
        QVERIFY(w->P_Transport->isVisible());
        w->PageControl1->setCurrentWidget(w->TS_Fuel);
        QVERIFY(!w->P_Transport->isVisible());
    }

    void periodStartPastEndMovesTheEndAndKeepsTheObject()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        const QList<QPair<int, int>> keys = overviewKeys();
        QVERIFY(keys.size() > 2);
        SQL->spConsumption.setCurrentRow(2);
        const QPair<int, int> current = keys[2];
        const QDate start = kToday.addDays(3);
        w->data_s->setDate(start);
        QCOMPARE(w->data_po->date(), start);
        QCOMPARE(SQL->spConsumption.paramByName(u"@data_po").value().toString(),
                 vesk::formatDateTime(u"dd/mm/yyyy 23:59:00", start));
        QCOMPARE(SQL->spComing.paramByName(u"@data_s").value().toString(), vesk::formatDateTime(u"dd/mm/yyyy", start));
        QCOMPARE(overviewKeys().value(SQL->spConsumption.currentRow()), current);
        QVERIFY(!w->Panel2->isVisible());
    }

    void periodEndBeforeStartGivesAnEmptyPeriodAndKeepsTheObject()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        SQL->spConsumption.setCurrentRow(1);
        const QPair<int, int> current = overviewKeys()[1];
        const QDate start = w->data_s->date();
        w->data_po->setDate(start.addDays(-1));
        QCOMPARE(w->data_s->date(), start);
        vesk::Dataset& d = SQL->spConsumption;
        for (int r = 0; r < d.recordCount(); ++r) {
            QCOMPARE(d.value(r, d.fieldIndex(u"post")).toDouble(), 0.0);
            QCOMPARE(d.value(r, d.fieldIndex(u"nach")).toDouble(), 0.0);
        }
        QCOMPARE(overviewKeys().value(d.currentRow()), current);
    }

    void branchChangePutsTheOverviewOnItsFirstRow()
    {
        TfmMain* w = open(rlFuel, 0, 2);
        SQL->spConsumption.setCurrentRow(3);
        w->Org->setKeyValue(2);
        w->OrgClick();
        vesk::Dataset& d = SQL->spConsumption;
        QCOMPARE(d.currentRow(), 0);
        for (int r = 0; r < d.recordCount(); ++r)
            if (!d.value(r, d.fieldIndex(u"code")).isNull())
                QCOMPARE(d.value(r, d.fieldIndex(u"code_org")).toInt(), 2);
        QCOMPARE(w->statusText(0), u"Кол-во записей: %1"_qs.arg(d.recordCount()));
    }

    void savedSortAndFuelFilter_data()
    {
        QTest::addColumn<int>("punkt");
        QTest::addColumn<QStringList>("settings"); // por1, por2, por3, fuel1, fuel2
        QTest::addColumn<QString>("sorted");
        QTest::addColumn<QString>("filter");
        const QString no = kNotChosen;
        QTest::newRow("branch sorts by its three keys")
            << 1 << QStringList{u"city"_qs, u"name"_qs, u"fuel"_qs, no, no} << "city,name,fuel" << "";
        QTest::newRow("one default key keeps the server's order")
            << 1 << QStringList{u"city"_qs, u"default"_qs, u"fuel"_qs, no, no} << "" << "";
        QTest::newRow("a key naming no column sorts by the others")
            << 1 << QStringList{u"name"_qs, u"город"_qs, u"city"_qs, no, no} << "name,city" << "";
        QTest::newRow("head office never sorts")
            << 0 << QStringList{u"city"_qs, u"name"_qs, u"fuel"_qs, no, no} << "" << "";
        QTest::newRow("branch, one fuel") << 1 << QStringList{u"default"_qs, u"default"_qs, u"default"_qs,
                                                              u"Природный газ"_qs, no}
                                          << "" << "Природный газ";
        QTest::newRow("branch, two fuels") << 1 << QStringList{u"default"_qs, u"default"_qs, u"default"_qs,
                                                               u"Дрова"_qs, u"Природный газ"_qs}
                                           << "" << "Дрова OR Природный газ";
        QTest::newRow("head office, one fuel") << 0 << QStringList{u"default"_qs, u"default"_qs, u"default"_qs,
                                                                   u"Кангаласский уголь"_qs, no}
                                               << "" << "Кангаласский уголь OR Не выбрано";
        QTest::newRow("no first fuel, no filter")
            << 0 << QStringList{u"default"_qs, u"default"_qs, u"default"_qs, no, u"Дрова"_qs} << "" << "";
    }

    void savedSortAndFuelFilter()
    {
        QFETCH(int, punkt);
        QFETCH(QStringList, settings);
        QFETCH(QString, sorted);
        QFETCH(QString, filter);
        setSettings(settings[0], settings[1], settings[2], settings[3], settings[4]);
        TfmMain* w = open(rlFuel, punkt, punkt == 0 ? 2 : 6);
        QStringList keys;
        for (const vesk::SortKey& k : w->DBGrid1->sortKeys()) {
            QCOMPARE(k.order, Qt::AscendingOrder);
            keys << k.field;
        }
        QCOMPARE(keys.join(u','), sorted);
        QCOMPARE(w->DBGrid1->filterText(4), filter);

        vesk::Dataset& d = SQL->spConsumption;
        const int fuel = d.fieldIndex(u"fuel");
        if (filter == u"Природный газ") {
            QVERIFY(d.recordCount() > 0);
            for (int r = 0; r < d.recordCount(); ++r)
                QCOMPARE(d.value(r, fuel).toString(), filter);
        }
        if (sorted.startsWith(u"city")) {
            const int city = d.fieldIndex(u"city");
            for (int r = 1; r < d.recordCount(); ++r)
                QVERIFY(d.value(r - 1, city).toString() <= d.value(r, city).toString());
        }
    }

    void newVersionNotice_data()
    {
        QTest::addColumn<QString>("serverVersion");
        QTest::addColumn<QString>("notice");
        QTest::newRow("same version") << "31.08.2020г." << "";
        QTest::newRow("newer version") << "15.03.2021г."
                                       << "Доступна новая версия программы Vesk от 15.03.2021г. Проверьте Вашу\r\n"
                                          "электронную почту или позвоните 8 (4112) 40-10-00";
        QTest::newRow("older version too") << "01.01.2019г."
                                           << "Доступна новая версия программы Vesk от 01.01.2019г. Проверьте Вашу\r\n"
                                              "электронную почту или позвоните 8 (4112) 40-10-00";
    }

    void newVersionNotice()
    {
        QFETCH(QString, serverVersion);
        QFETCH(QString, notice);
        exec(u"UPDATE version SET data = '%1' WHERE id = 1"_qs.arg(serverVersion));
        open(rlTransport, 0, 3); // every role checks
        QStringList texts;
        for (const auto& m : seam_->messages) {
            QCOMPARE(m.caption, u"Внимание"_qs);
            texts << m.text;
        }
        QCOMPARE(texts, notice.isEmpty() ? QStringList() : QStringList{notice});
    }

    void overviewRowColour_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("tip");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QVariant>("den");
        QTest::addColumn<QVariant>("plan_mes");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        const QVariant K = u"К"_qs;
        const QVariant today = at(kToday);
        const QVariant yesterday = at(kToday.addDays(-1));
        QTest::newRow("boiler house short of stock") << QVariant(1) << K << QVariant(1) << QVariant(9.99)
                                                     << QVariant(100) << today << "" << kLightRed;
        QTest::newRow("no days of stock counts as short") << QVariant(1) << K << QVariant(1) << null() << QVariant(100)
                                                          << today << "" << kLightRed;
        QTest::newRow("no limit counts as a limit") << QVariant(1) << K << QVariant(1) << QVariant(3) << null()
                                                    << today << "" << kLightRed;
        QTest::newRow("short without limit, entered up to the end") << QVariant(1) << K << QVariant(1) << QVariant(9.99)
                                                                    << QVariant(0) << today << "" << kLime;
        QTest::newRow("short without limit, behind") << QVariant(1) << K << QVariant(1) << QVariant(9.99)
                                                     << QVariant(0) << yesterday << "" << kYellow;
        QTest::newRow("enough stock, up to the end") << QVariant(1) << K << QVariant(1) << QVariant(10) << QVariant(100)
                                                     << today << "" << kLime;
        QTest::newRow("entry at a time of the end day is not the end") << QVariant(1) << K << QVariant(1)
                                                                       << QVariant(20) << QVariant(100)
                                                                       << at(kToday, QTime(10, 0)) << "" << kYellow;
        QTest::newRow("no entry") << QVariant(1) << K << QVariant(1) << QVariant(20) << QVariant(100) << null() << ""
                                  << kYellow;
        QTest::newRow("no fuel type is not gas") << null() << K << QVariant(1) << QVariant(20) << QVariant(100)
                                                 << today << "" << kLime;
        QTest::newRow("gas boiler house never") << QVariant(3) << K << QVariant(1) << QVariant(1) << QVariant(100)
                                                << yesterday << "" << QColor();
        QTest::newRow("warehouse") << QVariant(1) << QVariant(u"С"_qs) << QVariant(1) << QVariant(1) << QVariant(100)
                                   << today << "" << QColor();
        QTest::newRow("point of sale") << QVariant(1) << QVariant(u"П"_qs) << QVariant(1) << QVariant(1)
                                       << QVariant(100) << today << "" << QColor();
        QTest::newRow("settlement total") << QVariant(1) << K << null() << null() << QVariant(100) << null()
                                          << "Итого по нас. пункту" << kSettlementTotal;
        QTest::newRow("fuel-type total") << QVariant(1) << null() << null() << QVariant(5) << QVariant(100) << null()
                                         << "Итого по виду топлива" << kFuelTypeTotal;
    }

    void overviewRowColour()
    {
        QFETCH(QVariant, type);
        QFETCH(QVariant, tip);
        QFETCH(QVariant, code);
        QFETCH(QVariant, den);
        QFETCH(QVariant, plan_mes);
        QFETCH(QVariant, data);
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        QCOMPARE(FuelPage::overviewRowColour({type, tip, code, den, plan_mes, data, name}, kToday), colour);
    }

    void columnWidths_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<QString>("widths"); // field=width ...
        QTest::newRow("overview 1289") << "DBGrid1" << 1289
                                       << "tip=40 region=50 city=50 name=200 fuel=100 saldo_n=75 perem=90 ost=110 post_mes=65";
        QTest::newRow("deliveries 665") << "DBG_Coming" << 665 << "city_out=100 name_in=100 fuel=100 data=65 value=65";
        QTest::newRow("consumption 465") << "DBG_Expense" << 465 << "city=100 name=100 fuel=100 data=65 value=65";
        QTest::newRow("gas meters 602") << "DBG_Counters" << 602 << "city=100 data=65 value=70 t=65 pressure=65";
        QTest::newRow("vehicles 1110") << "Transport" << 1110
                                       << "region=40 city=40 vid_ts=80 model=160 god=60 gos_num=70 norma=90 spid=90";
        QTest::newRow("vehicles 793") << "Transport" << 793 << "region=0 city=0 vid_ts=0 model=0 ost2=90";
        QTest::newRow("waybills 1350") << "tRoute" << 1350 << "model=100 zadanie=100 data=100 ost_posle2=100";
        QTest::newRow("waybills 1150") << "tRoute" << 1150 << "model=0 zadanie=0 fuel=100";
        QTest::newRow("waybills 1000") << "tRoute" << 1000 << "model=-75 zadanie=-75";
    }

    void columnWidths()
    {
        QFETCH(QString, grid);
        QFETCH(int, clientWidth);
        QFETCH(QString, widths);
        const FieldWidths got = grid == u"DBGrid1"       ? FuelPage::overviewWidths(clientWidth)
                                : grid == u"DBG_Coming"  ? FuelPage::comingWidths(clientWidth)
                                : grid == u"DBG_Expense" ? FuelPage::expenseWidths(clientWidth)
                                : grid == u"DBG_Counters" ? FuelPage::countersWidths(clientWidth)
                                : grid == u"Transport"   ? TransportPage::transportWidths(clientWidth)
                                                         : TransportPage::tRouteWidths(clientWidth);
        for (const QString& pair : widths.split(u' ')) {
            const QString field = pair.section(u'=', 0, 0);
            const int width = pair.section(u'=', 1).toInt();
            auto it = std::find_if(got.begin(), got.end(), [&](const auto& w) { return w.first == field; });
            QVERIFY2(it != got.end(), qPrintable(field));
            QCOMPARE(it->second, width);
        }
    }

    void vehicleGridTakesTheWidthsOfItsClientWidth()
    {
        TfmMain* w = open(rlTransport, 0, 3);
        vesk::DataGrid* g = w->Transport;
        for (int i = 0; i < 3 && g->clientWidth() != 1110; ++i)
            g->resize(g->width() + 1110 - g->clientWidth(), g->height());
        QCOMPARE(g->clientWidth(), 1110);
        w->TS_Transport->SyzeDbg_Transport();
        QCOMPARE(g->columnWidth(g->columnOfField(u"model")), 160);
        QCOMPARE(g->columnWidth(g->columnOfField(u"region")), 40);
        QCOMPARE(g->columnWidth(g->columnOfField(u"spid")), 90);
    }

    // Each page follows its master list's cursor itself: the details of the
    // current row, the gas-meter panel for a row on gas, the print-form
    // choice for a cargo vehicle.
    void pagesFollowTheirMasterRow()
    {
        TfmMain* w = open(rlAdmin, 0, 1);
        auto allOf = [](vesk::Dataset& d, QStringView field, int value) {
            for (int r = 0; r < d.recordCount(); ++r)
                if (d.value(r, d.fieldIndex(field)).toInt() != value)
                    return false;
            return true;
        };
        SQL->ScrollConsumption(3, 4); // the boiler house on natural gas
        QVERIFY(w->TS_Fuel->countersInFront());
        QVERIFY(SQL->spCounters.recordCount() > 0);
        QVERIFY(allOf(SQL->spCounters, u"code_storage", 3));
        SQL->ScrollConsumption(1, 1);
        QVERIFY(!w->TS_Fuel->countersInFront());
        QVERIFY(SQL->spExpense.recordCount() > 0);
        QVERIFY(allOf(SQL->spExpense, u"code_storage", 1));

        w->PageControl1->setCurrentWidget(w->TS_Transport);
        vesk::Dataset& vehicles = SQL->spTConsumption;
        int cargo = -1;
        int other = -1;
        for (int r = 0; r < vehicles.recordCount(); ++r) {
            const int kind = vehicles.value(r, vehicles.fieldIndex(u"code_vid_ts")).toInt();
            (kind >= 2 && kind <= 5 ? cargo : other) = r;
        }
        QVERIFY(cargo >= 0 && other >= 0);
        for (const auto& [row, choice] : {std::pair{cargo, true}, std::pair{other, false}, std::pair{cargo, true}}) {
            vehicles.setCurrentRow(row);
            QCOMPARE(w->RadioGroup1->isVisible(), choice);
            QVERIFY(allOf(SQL->spTRoute, u"code_ts", vehicles.value(row, vehicles.fieldIndex(u"code")).toInt()));
        }
    }

    // The menus, the tool buttons and the page buttons run their commands by
    // name, so a subsystem's registration reaches every place that opens its form.
    void itemsAndButtonsRunTheirCommands()
    {
        TfmMain* w = open(rlAdmin, 1, 1);
        QStringList ran;
        for (const QString& name : {u"Fuel_1Click"_qs, u"TS_11Click"_qs, u"BComAddClick"_qs, u"BRouteEditClick"_qs})
            vesk::forms::registry().addCommand(name, [&ran, name] { ran << name; });
        w->Fuel_1->trigger();
        w->Adm_Fuel_1->trigger();
        w->SBComing->click();
        w->TS_11->trigger();
        w->Adm_TS_10->trigger();
        w->SBMarshrut->click();
        w->BComAdd->click();
        w->BRouteEdit->click();
        QCOMPARE(ran, (QStringList{u"Fuel_1Click"_qs, u"Fuel_1Click"_qs, u"Fuel_1Click"_qs, u"TS_11Click"_qs,
                                   u"TS_11Click"_qs, u"TS_11Click"_qs, u"BComAddClick"_qs, u"BRouteEditClick"_qs}));
        vesk::forms::registry().clear(); // the next window registers the program's commands again
    }

    void detailTablesToggleAndLoadingPanel()
    {
        TfmMain* w = open(rlAdmin, 0, 1);
        // The demo's settings row shows the tables at start.
        QVERIFY(w->Panel->isVisible());
        QVERIFY(w->Fuel_22->isChecked() && w->Adm_Fuel_18->isChecked());
        w->Adm_Fuel_18->trigger();
        QVERIFY(!w->Panel->isVisible());
        QVERIFY(!w->Fuel_22->isChecked() && !w->Adm_Fuel_18->isChecked());
        w->Fuel_22->trigger();
        QVERIFY(w->Panel->isVisible());
        QVERIFY(w->Fuel_22->isChecked() && w->Adm_Fuel_18->isChecked());

        w->ShowLoading();
        QVERIFY(w->Panel2->isVisible());
        QTest::mouseClick(w->Panel2, Qt::LeftButton);
        QVERIFY(!w->Panel2->isVisible());
    }

    void formulaBoxFromTheDaysOfStockColumn()
    {
        TfmMain* w = open(rlFuel, 1, 6);
        w->DBGrid1->setSelectedColumn(w->GetIndexByName(u"den"_qs));
        w->TS_Fuel->DBGrid1DblClick();
        w->DBGrid1->setSelectedColumn(w->GetIndexByName(u"fuel"_qs));
        w->TS_Fuel->DBGrid1DblClick(); // nothing
        QCOMPARE(seam_->messages.size(), size_t(1));
        QCOMPARE(seam_->messages[0].caption, u"Просмотр формул"_qs);
        QCOMPARE(seam_->messages[0].text.split(u"\r\n"_qs).size(), 8);
        QVERIFY(seam_->messages[0].text.startsWith(u"Формула расчета Запаса в сутках: \r\nЗапас в сутках = "_qs));
    }

    void fuelPageShowsEveryRowColour()
    {
        TfmMain* w = open(rlFuel, 0, 2); // every branch
        QTest::qWait(0);
        const QImage shot = w->grab().toImage();
        shot.save(u"/tmp/vesk-fuel-page.png"_qs);
        QSet<QRgb> seen;
        const int nameColumn = w->GetIndexByName(u"name"_qs);
        for (int r = 0; r < SQL->spConsumption.recordCount(); ++r)
            seen.insert(pixelOfRow(shot, r, nameColumn).rgb());
        for (const QColor& c : {kLightRed, kLime, kYellow, kSettlementTotal, kFuelTypeTotal})
            QVERIFY2(seen.contains(c.rgb()), qPrintable(c.name()));
    }

    void transportPageScreenshot()
    {
        TfmMain* w = open(rlAdmin, 1, 1);
        w->PageControl1->setCurrentWidget(w->TS_Transport);
        QVERIFY(SQL->spTConsumption.recordCount() > 0);
        QTest::qWait(0);
        QVERIFY(w->grab().toImage().save(u"/tmp/vesk-transport-page.png"_qs));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::ui::Application app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainwindow.moc"
