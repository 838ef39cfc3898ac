#pragma once
// The fuel subsystem's registry lines: its forms in their creation order
// and the commands of the main window's menus and buttons that open them.

namespace vesk::forms {
class FormRegistry;
}

void registerFuelForms(vesk::forms::FormRegistry& registry);
