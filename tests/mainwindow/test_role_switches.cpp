// The read-only switches over the whole program: for every role on a head
// office and a branch workstation, the program is started as the login
// leaves it and every writing control of every form is checked against the
// rule the operators were given; then a viewer opens the cards through the
// main window's own buttons and finds "Применить" off.

#include "AppStart.h"
#include "OperatorContext.h"
#include "SQL1.h"
#include "ServerSignIn.h"
#include "TestCatalogue.h"
#include "fmMain.h"
#include "forms/FormRegistry.h"
#include "ui/Dialogs.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// The conditions under which a control goes off.
enum : int { FB = 1, FV = 2, TB = 4, TV = 8 };

int conditionsOf(int role, int punkt)
{
    int c = 0;
    if (punkt != 0 && (role == rlFuel || role == rlAdmin))
        c |= FB;
    if (role == rlFuelView)
        c |= FV;
    if (punkt != 0 && (role == rlAdmin || role == rlTransport))
        c |= TB;
    if (role == rlTransportView)
        c |= TV;
    return c;
}

struct Expected {
    const char* form;
    QStringList controls;
    int offWhen; // 0: never switched (stays as designed)
};

const QStringList kList = {u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs};
const QStringList kOk = {u"BOk"_qs};

// What each form's writing controls do, as the operators were told.
const std::vector<Expected>& expectations()
{
    static const std::vector<Expected> table = {
        {"fmPlans", {u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs, u"BitBtn4"_qs}, FB | FV},
        {"fmPlan", kOk, FB | FV},
        {"fmObjects", {u"BitBtn1"_qs, u"BitBtn3"_qs}, FB | FV},
        {"fmObjects", {u"BitBtn2"_qs}, FV},
        {"fmObject",
         {u"storage_type"_qs, u"ename"_qs, u"Label1"_qs, u"eNum"_qs, u"Label2"_qs, u"Region"_qs, u"Label3"_qs,
          u"City"_qs, u"Label4"_qs, u"fuel_type"_qs, u"fuel"_qs, u"ChActive"_qs},
         FB},
        {"fmObject", kOk, FV},
        {"fmObject", {u"Master"_qs, u"Label5"_qs, u"Ed"_qs, u"Label6"_qs, u"volume"_qs, u"BCancel"_qs}, 0},
        {"fmComing", kOk, FV},
        {"fmExpense", kOk, FV},
        {"fmExpenses", kOk, FV},
        {"fmCorrection", kOk, FV},
        {"fmCounters", {u"BOk"_qs, u"BitBtn3"_qs}, FV},
        {"fmCounters", {u"BitBtn1"_qs, u"BitBtn2"_qs, u"BPrint"_qs}, 0},
        {"fmCounter", kOk, FV},
        {"fmMasters", kList, FV},
        {"fmT", {u"BitBtn1"_qs}, FV},
        {"fmTModels", kList, TB | TV},
        {"fmTModel", kOk, TB | TV},
        {"fmDrivers", kList, TV},
        {"fmDriver", kOk, TV},
        {"fmTGsmPlans", kList, TV},
        {"fmTGsmPlans", {u"BitBtn4"_qs}, 0}, // "Печать" stays
        {"fmTGsmPlan", kOk, TV},
        {"fmTMarshruts", kList, TV},
        {"fmTMarshrut", kOk, TV},
        {"fmTransports", kList, TV},
        {"fmTransport", kOk, TV},
        {"fmTWorths", kList, TV},
        {"fmTWorth", kOk, TV},
        {"fmMatLica", kList, TV},
        {"fmTRoute", kOk, TV},
        {"fmTRoutes", kList, TV},
        {"fmTRoutes", {u"BitBtn4"_qs, u"BExit"_qs}, 0},
        // The forms that write as well: the same rule.
        {"fmOrder", {u"SBUp"_qs, u"SBDown"_qs, u"BRefresh"_qs}, FV | TV},
        {"fmOrganizations", {u"BitBtn1"_qs}, FB | FV},
        {"fmFuels", kList, FB | FV},
        {"fmFuel", kOk, FB | FV},
        {"fmPlanExcel", {u"BitBtn1"_qs, u"BitBtn2"_qs}, FB | FV},
        {"fmChekExcel", {u"BitBtn1"_qs, u"BOk"_qs}, FB | FV},
        // The main window's card buttons are switched by no role: the cards'
        // own "Применить" keeps a viewer from saving.
        {"fmMain",
         {u"BRouteAdd"_qs, u"BRouteEdit"_qs, u"BRoutePrint"_qs, u"BComAdd"_qs, u"BComEd"_qs, u"BExpAdd"_qs,
          u"BExpEd"_qs, u"BCountersAdd"_qs, u"BCountersEd"_qs},
         0},
    };
    return table;
}

// A demo operator of the role (the switches follow the workstation, not the operator's branch).
int operatorOf(int role)
{
    switch (role) {
    case rlFuel: return 2;
    case rlAdmin: return 1;
    case rlTransport: return 3;
    case rlFuelView: return 4;
    default: return 5;
    }
}

} // namespace

class TestRoleSwitches : public QObject {
    Q_OBJECT

    std::unique_ptr<vesk::testing::TestCatalogue> catalogue_;
    std::unique_ptr<vesk::ui::ScriptedDialogs> seam_;

    void start(int role, int punkt)
    {
        OperatorContext = TOperatorContext{};
        OperatorContext.LoginOk = 1;
        OperatorContext.RoleCode = role;
        OperatorContext.PunktCode = punkt;
        OperatorContext.UserCode = operatorOf(role);
        OperatorContext.BuildDate = kBuildDate;
        QVERIFY(vesk::testing::signInOnServer(SQL->conn, operatorOf(role)));
        createForms();
        fmMain->resize(1400, 860);
        fmMain->show();
        fmMain->waitForBackgroundLoad();
    }

    static void stop()
    {
        destroyForms();
        for (vesk::Dataset* d : SQL->datasets()) {
            d->close();
            d->setRowFilter(nullptr);
            d->setSort(QString());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        catalogue_ = std::make_unique<vesk::testing::TestCatalogue>();
        SQL = new TSQL;
        SQL->conn.setConnectionString(catalogue_->connectionString());
        seam_ = std::make_unique<vesk::ui::ScriptedDialogs>();
    }
    void cleanupTestCase()
    {
        seam_.reset();
        delete SQL;
        SQL = nullptr;
        catalogue_.reset();
    }
    void cleanup() { stop(); }

    void everyWritingControlFollowsTheRoleAndTheWorkstation_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("punkt");
        const char* names[] = {"fuel", "administrator", "transport", "fuel viewer", "transport viewer"};
        for (int role = rlFuel; role <= rlTransportView; ++role)
            for (int punkt : {0, 1})
                QTest::addRow("%s, %s", names[role], punkt ? "branch" : "head office") << role << punkt;
    }
    void everyWritingControlFollowsTheRoleAndTheWorkstation()
    {
        QFETCH(int, role);
        QFETCH(int, punkt);
        start(role, punkt);
        const int holding = conditionsOf(role, punkt);
        for (const Expected& e : expectations()) {
            QWidget* form = vesk::forms::registry().find(QString::fromLatin1(e.form));
            QVERIFY2(form, e.form);
            for (const QString& name : e.controls) {
                auto* control = form->findChild<QWidget*>(name);
                QVERIFY2(control, qPrintable(QLatin1StringView(e.form) + u'.' + name));
                const bool off = (e.offWhen & holding) != 0;
                QVERIFY2(control->isEnabled() == !off,
                         qPrintable(QLatin1StringView(e.form) + u'.' + name + (off ? u" should be off"_qs
                                                                                    : u" should stay on"_qs)));
            }
        }
    }

    // The viewers reach the cards through the main window's buttons and
    // find the cards' "Применить" off when they are shown.
    void aViewerOpensTheCardsAndCannotSave_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("card");
        QTest::newRow("waybill add") << int(rlTransportView) << u"BRouteAdd"_qs << u"fmTRoute"_qs;
        QTest::newRow("delivery add") << int(rlFuelView) << u"BComAdd"_qs << u"fmComing"_qs;
        QTest::newRow("consumption add") << int(rlFuelView) << u"BExpAdd"_qs << u"fmExpenses"_qs;
    }
    void aViewerOpensTheCardsAndCannotSave()
    {
        QFETCH(int, role);
        QFETCH(QString, button);
        QFETCH(QString, card);
        start(role, 0);
        fmMain->Org->setKeyValue(1);
        fmMain->OrgClick();
        bool shown = false;
        bool okEnabled = true;
        seam_->onShow = [&](QDialog& dialog) {
            if (dialog.objectName() != card)
                return;
            shown = true;
            okEnabled = dialog.findChild<QPushButton*>(u"BOk"_qs)->isEnabled();
            dialog.reject();
        };
        auto* pressed = fmMain->findChild<QAbstractButton*>(button);
        QVERIFY(pressed && pressed->isEnabled());
        pressed->click();
        seam_->onShow = nullptr;
        QVERIFY2(shown, qPrintable(seam_->texts().join(u" | ")));
        QVERIFY(!okEnabled);
    }
};

QTEST_MAIN(TestRoleSwitches)
#include "test_role_switches.moc"
