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
    using vesk::forms::RoleCondition;
    const QStringList listButtons = {u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs};

    registry.add(form("fmDrivers", fmDrivers, {{listButtons, RoleCondition::TransportViewer}}));
    registry.add(form("fmDriver", fmDriver, {{{u"BOk"_qs}, RoleCondition::TransportViewer}}));
    const auto modelsOff = RoleCondition::TransportBranch | RoleCondition::TransportViewer;
    registry.add(form("fmTModels", fmTModels, {{listButtons, modelsOff}}));
    registry.add(form("fmTModel", fmTModel, {{{u"BOk"_qs}, modelsOff}}));
    registry.add(form("fmMatLica", fmMatLica, {{listButtons, RoleCondition::TransportViewer}}));
    registry.add(form("fmTransports", fmTransports, {{listButtons, RoleCondition::TransportViewer}}));
    registry.add(form("fmTransport", fmTransport, {{{u"BOk"_qs}, RoleCondition::TransportViewer}}));
    registry.add(form("fmTMarshruts", fmTMarshruts, {{listButtons, RoleCondition::TransportViewer}}));
    registry.add(form("fmTMarshrut", fmTMarshrut, {{{u"BOk"_qs}, RoleCondition::TransportViewer}}));
    registry.add(form("fmTGsmPlans", fmTGsmPlans, {{listButtons, RoleCondition::TransportViewer}}));
    registry.add(form("fmTGsmPlan", fmTGsmPlan, {{{u"BOk"_qs}, RoleCondition::TransportViewer}}));
    registry.add(form("fmTWorths", fmTWorths, {{listButtons, RoleCondition::TransportViewer}}));
    registry.add(form("fmTWorth", fmTWorth, {{{u"BOk"_qs}, RoleCondition::TransportViewer}}));

    registry.addCommand(u"TS_2Click"_qs, [] { fmTransports->showFromMain(); });
    registry.addCommand(u"TS_10Click"_qs, [] { fmTModels->showFromMain(); });
    registry.addCommand(u"TS_12Click"_qs, [] { fmDrivers->showFromMain(); });
    registry.addCommand(u"TS_13Click"_qs, [] { fmMatLica->showFromMain(); });
    registry.addCommand(u"TS_3Click"_qs, [] { fmTWorths->showFromMain(); });
    registry.addCommand(u"TS_4Click"_qs, [] { fmTGsmPlans->showFromMain(); });
    registry.addCommand(u"TS_6Click"_qs, [] { vesk::transport::printStatistics(vesk::forms::mainFrame().frameWidget()); });
    registry.addCommand(u"TS_7Click"_qs, [] { vesk::transport::printVehicleList(vesk::forms::mainFrame().frameWidget()); });
    registry.addCommand(u"TS_11Click"_qs, [] { fmTMarshruts->showFromMain(); });
}
