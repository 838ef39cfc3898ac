/*
 * Makes the transport windows known to the form registry and ties the main program's commands to
 * them. Forms are entered by name together with their global pointers; a command then either shows
 * a register window or runs a print directly.
 */
#include "transport/TransportForms.h"

#include "forms/FormRegistry.h"
#include "forms/MainFrame.h"
#include "transport/FleetPrints.h"
#include "transport/fmDriver.h"
#include "transport/fmDrivers.h"
#include "transport/fmMatLica.h"
#include "transport/fmTMarshrut.h"
#include "transport/fmTMarshruts.h"
#include "transport/fmTGsmPlan.h"
#include "transport/fmTGsmPlans.h"
#include "transport/fmTModel.h"
#include "transport/fmTWorth.h"
#include "transport/fmTWorths.h"
#include "transport/fmTModels.h"
#include "transport/fmTransport.h"
#include "transport/fmTransports.h"

void registerTransportForms(vesk::forms::FormRegistry& registry)
{
    using vesk::forms::form;

    // The name is a plain string which the compiler cannot compare with the pointer beside it, so
    // renaming a form means changing both.
    registry.add(form("fmDrivers", fmDrivers));
    registry.add(form("fmDriver", fmDriver));
    registry.add(form("fmTModels", fmTModels));
    registry.add(form("fmTModel", fmTModel));
    registry.add(form("fmMatLica", fmMatLica));
    registry.add(form("fmTransports", fmTransports));
    registry.add(form("fmTransport", fmTransport));
    registry.add(form("fmTMarshruts", fmTMarshruts));
    registry.add(form("fmTMarshrut", fmTMarshrut));
    registry.add(form("fmTGsmPlans", fmTGsmPlans));
    registry.add(form("fmTGsmPlan", fmTGsmPlan));
    registry.add(form("fmTWorths", fmTWorths));
    registry.add(form("fmTWorth", fmTWorth));

    // The lambdas capture nothing and read the global pointers when the command runs. Registration
    // may therefore happen while they are still null, but the form must exist by the time of the
    // command.
    registry.addCommand(u"TS_2Click"_qs, [] { fmTransports->showFromMain(); });
    registry.addCommand(u"TS_10Click"_qs, [] { fmTModels->showFromMain(); });
    registry.addCommand(u"TS_12Click"_qs, [] { fmDrivers->showFromMain(); });
    registry.addCommand(u"TS_13Click"_qs, [] { fmMatLica->showFromMain(); });
    registry.addCommand(u"TS_3Click"_qs, [] { fmTWorths->showFromMain(); });
    registry.addCommand(u"TS_4Click"_qs, [] { fmTGsmPlans->showFromMain(); });
    // The frame is asked for when the command runs, not at registration, and its widget becomes
    // the parent of the messages.
    registry.addCommand(u"TS_6Click"_qs, [] { vesk::transport::printStatistics(vesk::forms::mainFrame().frameWidget()); });
    registry.addCommand(u"TS_7Click"_qs, [] { vesk::transport::printVehicleList(vesk::forms::mainFrame().frameWidget()); });
    registry.addCommand(u"TS_11Click"_qs, [] { fmTMarshruts->showFromMain(); });
}
