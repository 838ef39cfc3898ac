#include "AppStart.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "fmAuth.h"
#include "fmLoading.h"
#include "os/InstanceGuard.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QTextStream>

namespace {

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
    fmLoading = new TfmLoading();
}

void destroyForms()
{
    delete fmLoading;
    fmLoading = nullptr;
}

QString currentName(vesk::Dataset& list)
{
    return list.isOpen() && !list.isEmpty() ? list.fieldByName(u"name").asString() : QString();
}

} // namespace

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
        createForms();
        // ---- Until the main window exists -------------------------------
        // The main window replaces this block: it becomes the main window,
        // the message loop runs, and its destroy handler writes the
        // parameter file and removes the working copy at exit. Until then a
        // successful login ends the run here, as the exit would.
        const vesk::ParameterFile file = fmAuth->parameterFile();
        file.write(OperatorContext);
        file.removeWorkingCopy();
        QTextStream(stdout) << u"Вход выполнен: %1 (%2). Главное окно появится в следующей версии."_qs.arg(
                                   currentName(SQL->spUsers), currentName(SQL->spRole))
                            << Qt::endl;
        // ---- end ---------------------------------------------------------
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
