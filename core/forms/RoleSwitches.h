#pragma once
// The read-only switches of the forms: which writing controls of which form
// the signed-in role and workstation disable. The switches of every form are
// one table (RoleTable.h); the registry applies a form's switches when it
// creates the form after the login, and the main window's first show applies
// them all once more. Nothing switches them back during the run.

#include <QFlags>
#include <QStringList>
#include <vector>

class QWidget;

namespace vesk::forms {

// The four conditions under which controls go off.
enum class RoleCondition : unsigned {
    FuelBranch = 1,      // roles 0 and 1 on a branch workstation
    FuelViewer = 2,      // role 3 on any workstation
    TransportBranch = 4, // roles 1 and 2 on a branch workstation
    TransportViewer = 8, // role 4 on any workstation
};
Q_DECLARE_FLAGS(RoleConditions, RoleCondition)
Q_DECLARE_OPERATORS_FOR_FLAGS(RoleConditions)

enum class SwitchEffect {
    Disable,  // the control is disabled
    ReadOnly, // a data grid keeps scrolling and sorting but takes no typing
};

// Controls of one form (by object name) switched off when any of the conditions holds.
struct RoleSwitch {
    QStringList controls;
    RoleConditions offWhen;
    SwitchEffect effect = SwitchEffect::Disable;
};

// The conditions that hold for a role on a workstation of branch punkt (0: head office).
RoleConditions conditionsFor(int role, int punkt);

// Whether the role only looks (the fuel and transport viewers): vesk::isViewerRole,
// the rule the server applies to writes as well.
bool isViewer(int role);

// Switches off the named controls of the form whose switch holds. A control
// name the form does not have, or a read-only switch on a control that is not
// a data grid, is an error: the table and the form disagree.
void applyRoleSwitches(QWidget& form, const std::vector<RoleSwitch>& switches, RoleConditions holding);

} // namespace vesk::forms
