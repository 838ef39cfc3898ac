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
#include "forms/FormRegistry.h"
#include "fuel/FuelForms.h"
#include "transport/TransportForms.h"
#include "waybills/WaybillForms.h"
#include "os/InstanceGuard.h"
#include "os/WorkstationSettings.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Language.h"

// Every form once, in its creation order: the main window first (it becomes
// the main window), then the forms of the core, then each subsystem's forms.
// The main window's first show switches controls of the later forms, so all
// of them exist before the loop runs.
void registerForms(vesk::forms::FormRegistry& registry)
{
    using vesk::forms::form;
    registry.add(form("fmMain", fmMain));
    registry.add(form("fmInfo", fmInfo));
    registry.add(form("fmAbout", fmAbout));
    registry.add(form("fmSettings", fmSettings));
    registry.add(form("fmLoading", fmLoading));
    registry.add(form("fmOrder", fmOrder));
    registerFuelForms(registry);
    registerTransportForms(registry);
    registerWaybillForms(registry);
}

void createForms()
{
    vesk::forms::FormRegistry& registry = vesk::forms::registry();
    if (registry.forms().empty())
        registerForms(registry);
    registry.createAll();
}

void destroyForms() { vesk::forms::registry().destroyAll(); }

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
    vesk::ui::useRussian(app);
    vesk::os::InstanceGuard guard;
    try {
        return RunProgram(guard);
    } catch (const std::exception& e) {
        // A failure outside any handler (the write at exit) is still shown.
        vesk::ui::reportException(e);
        return 1;
    }
}
