#include "AppStart.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "fmAbout.h"
#include "fmAuth.h"
#include "fmInfo.h"
#include "fmOrder.h"
#include "fmSettings.h"
#include "fmLoading.h"
#include "fmMain.h"
#include "excel/ExcelSettings.h"
#include "os/InstanceGuard.h"
#include "os/WorkstationSettings.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

// Every form once, in this order: fmMain first (it becomes the main window),
// then fmObjects, fmObject, fmFuels, fmFuel, fmPlans, fmPlan, fmMasters,
// fmComing, fmExpense, fmCorrection, fmFilter, fmDate, fmListExcel,
// fmPlanExcel, fmChekExcel, fmInfo, fmKol, fmAbout, fmExpenses, fmSettings,
// fmShowExpense, fmLoading, fmT, fmCounters, fmCounter, fmOrganizations,
// fmOrder, fmDrivers, fmDriver, fmTModels, fmTModel, fmMatLica, fmTransports,
// fmTransport, fmTWorths, fmTWorth, fmTMarshruts, fmTMarshrut, fmTGsmPlans,
// fmTGsmPlan, fmTRoutes, fmTRoute. The main window's first show switches
// controls of the later forms, so all of them must exist before the loop runs.
// A form joins this list at its place as it is built.
void createForms()
{
    fmMain = new TfmMain();
    fmInfo = new TfmInfo();
    fmAbout = new TfmAbout();
    fmSettings = new TfmSettings();
    fmLoading = new TfmLoading();
    fmOrder = new TfmOrder();
}

void destroyForms()
{
    delete fmOrder;
    fmOrder = nullptr;
    delete fmLoading;
    fmLoading = nullptr;
    delete fmSettings;
    fmSettings = nullptr;
    delete fmAbout;
    fmAbout = nullptr;
    delete fmInfo;
    fmInfo = nullptr;
    delete fmMain;
    fmMain = nullptr;
}

int RunProgram(vesk::os::InstanceGuard& guard)
{
    if (!guard.acquire(QString::fromLatin1(kInstanceGuardName))) {
        vesk::ui::messageBox(u"Программа уже запущена!"_qs, u"Внимание"_qs, vesk::ui::BoxIcon::None);
        return 0;
    }
    qApp->setApplicationName(u"Vesk"_qs);
    OperatorContext.BuildDate = kBuildDate;

    SQL = new TSQL(qApp);
    fmAuth = new TfmAuth();
    vesk::ui::showModal(*fmAuth);

    int exitCode = 0;
    if (OperatorContext.LoginOk == 1) {
        // Reports are made from the templates of the start directory and
        // saved where this workstation keeps them.
        const vesk::os::WorkstationSettings workstation = vesk::os::WorkstationSettings::load();
        vesk::ExcelSettings::setTemplatesDir(OperatorContext.StartDir);
        if (!workstation.reports.folder.isEmpty())
            vesk::ExcelSettings::setReportsDir(workstation.reports.folder);
        vesk::ExcelSettings::setOpenerCommand(workstation.reports.program);
        createForms();
        // The main window: closing it ends the message loop. Its destroy
        // handler writes the parameter file and removes the working copy; a
        // failed write is shown and the run still ends.
        fmMain->showMaximized();
        exitCode = qApp->exec();
        vesk::ui::guarded([] { fmMain->FormDestroy(); });
        destroyForms();
    }
    delete fmAuth;
    fmAuth = nullptr;
    delete SQL;
    SQL = nullptr;
    return exitCode;
}

int AppStart(int& argc, char** argv)
{
    vesk::ui::Application app(argc, argv);
    vesk::os::InstanceGuard guard;
    try {
        return RunProgram(guard);
    } catch (const std::exception& e) {
        // A failure outside any handler (the write at exit) is still shown.
        vesk::ui::reportException(e);
        return 1;
    }
}
