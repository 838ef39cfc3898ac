#pragma once
// The registry of the system's forms and commands.
//
// Forms: every form of the system once, in its creation order (the main
// window first); start-up creates them all before the message loop runs and
// destroys them in the reverse order at exit. A form created after the login
// gets its read-only switches (RoleTable.h) as it is created.
//
// Commands: what a menu item or a tool button runs, by the handler's name
// ("Fuel_1Click"). The main window's menus name commands; the subsystems
// register theirs with the forms they open, so the main window never needs
// a subsystem's header and a subsystem never needs the main window's.

#include "forms/RoleSwitches.h"

#include <optional>

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace vesk::forms {

struct FormEntry {
    QString name;                     // the global instance's name: "fmComing"
    std::function<QWidget*()> create; // makes the form and sets its global instance
    std::function<void()> destroy;    // deletes it and clears its global instance
};

// The registry line of a form kept in a global instance pointer.
template <typename Form>
FormEntry form(const char* name, Form*& global)
{
    Form** slot = &global;
    return {QString::fromLatin1(name),
            [slot]() -> QWidget* {
                *slot = new Form();
                return *slot;
            },
            [slot] {
                delete *slot;
                *slot = nullptr;
            }};
}

class FormRegistry {
public:
    using Command = std::function<void()>;

    void add(FormEntry entry);
    const std::vector<FormEntry>& forms() const { return forms_; }
    // The created form of that name; nullptr before createAll() or for an unknown name.
    QWidget* find(QStringView name) const;

    // Creates every form in the order added, each with its switches when an
    // operator has signed in (OperatorContext.LoginOk); destroys them in the
    // reverse order.
    void createAll();
    void destroyAll();
    bool created() const { return !instances_.empty(); }

    // Applies every created form's switches for the role on the workstation.
    void applyRoleSwitches(int role, int punkt);

    // A second command of the same name replaces the first.
    void addCommand(const QString& name, Command run);
    bool hasCommand(QStringView name) const;
    // Runs the command; false when none has that name (a command whose form
    // is not built yet does nothing).
    bool run(QStringView name) const;

    // Forgets every form and command (tests that build the program again).
    void clear();

private:
    std::vector<FormEntry> forms_;
    std::vector<QWidget*> instances_;
    std::vector<std::pair<QString, Command>> commands_;
    std::optional<RoleConditions> holding_; // the conditions applied, once known
};

// The program's registry.
FormRegistry& registry();

} // namespace vesk::forms
