#include "fuel/FuelForms.h"

#include "forms/FormRegistry.h"

void registerFuelForms(vesk::forms::FormRegistry& registry)
{
    (void)registry;
}
