#include "waybills/WaybillForms.h"

#include "forms/FormRegistry.h"
#include "waybills/WaybillCommands.h"
#include "waybills/WaybillPrint.h"
#include "waybills/fmTRoute.h"
#include "waybills/fmTRoutes.h"

void registerWaybillForms(vesk::forms::FormRegistry& registry)
{
    using vesk::forms::form;

    // The waybill journal, created just before the card.
    registry.add(form("fmTRoutes", fmTRoutes));
    // The waybill card, the last form created; the transport viewer opens it to read only.
    registry.add(form("fmTRoute", fmTRoute));

    registry.addCommand(u"BRouteAddClick"_qs, [] { vesk::waybills::BRouteAddClick(); });
    registry.addCommand(u"BRouteEditClick"_qs, [] { vesk::waybills::BRouteEditClick(); });
    registry.addCommand(u"BRouteDelClick"_qs, [] { vesk::waybills::BRouteDelClick(); });
    registry.addCommand(u"BRoutePrintClick"_qs, [] { vesk::waybills::printFromMainWindow(); });
    // The hidden items "Путевой лист" of the transport and administrator menus.
    registry.addCommand(u"TS_1Click"_qs, [] { fmTRoutes->showFromMain(); });
}
