#include "waybills/WaybillForms.h"

#include "forms/FormRegistry.h"
#include "waybills/WaybillCommands.h"
#include "waybills/WaybillPrint.h"
#include "waybills/fmTRoute.h"

void registerWaybillForms(vesk::forms::FormRegistry& registry)
{
    using vesk::forms::form;

    // The waybill card, the last form created; the transport viewer opens it to read only.
    registry.add(form("fmTRoute", fmTRoute));

    registry.addCommand(u"BRouteAddClick"_qs, [] { vesk::waybills::BRouteAddClick(); });
    registry.addCommand(u"BRouteEditClick"_qs, [] { vesk::waybills::BRouteEditClick(); });
    registry.addCommand(u"BRouteDelClick"_qs, [] { vesk::waybills::BRouteDelClick(); });
    registry.addCommand(u"BRoutePrintClick"_qs, [] { vesk::waybills::printFromMainWindow(); });
}
