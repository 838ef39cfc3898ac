#include "waybills/WaybillForms.h"

#include "forms/FormRegistry.h"

void registerWaybillForms(vesk::forms::FormRegistry& registry)
{
    (void)registry;
}
