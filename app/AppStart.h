#pragma once
// The program's entry point: one copy per workstation session, the data
// module, the login, then the forms in their creation order.

namespace vesk::os {
class InstanceGuard;
}
namespace vesk::forms {
class FormRegistry;
}

// Makes the application object and runs the program; the process's exit code.
int AppStart(int& argc, char** argv);

// The program after the application object exists: guard check, login,
// forms, message loop. The guard stays held until the process ends.
int RunProgram(vesk::os::InstanceGuard& guard);

// Adds every form of the system to the registry, in the creation order.
void registerForms(vesk::forms::FormRegistry& registry);

// Every form of the system once, in the creation order (the main window
// first), and their destruction in the reverse order.
void createForms();
void destroyForms();

// The name of the single-instance guard.
inline constexpr const char* kInstanceGuardName = "Programm Name";
