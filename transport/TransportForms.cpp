#include "transport/TransportForms.h"

#include "forms/FormRegistry.h"
#include "transport/fmMatLica.h"

void registerTransportForms(vesk::forms::FormRegistry& registry)
{
    using vesk::forms::form;
    using vesk::forms::RoleCondition;
    const QStringList listButtons = {u"BitBtn1"_qs, u"BitBtn2"_qs, u"BitBtn3"_qs};

    registry.add(form("fmMatLica", fmMatLica, {{listButtons, RoleCondition::TransportViewer}}));

    registry.addCommand(u"TS_13Click"_qs, [] { fmMatLica->showFromMain(); });
}
