#include "transport/TransportForms.h"

#include "forms/FormRegistry.h"

void registerTransportForms(vesk::forms::FormRegistry& registry)
{
    (void)registry;
}
