#include "waybills/WaybillForms.h"

#include "forms/FormRegistry.h"
#include "waybills/WaybillPrint.h"

void registerWaybillForms(vesk::forms::FormRegistry& registry)
{
    registry.addCommand(u"BRoutePrintClick"_qs, [] { vesk::waybills::printFromMainWindow(); });
}
