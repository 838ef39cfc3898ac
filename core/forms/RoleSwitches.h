#pragma once
// The read-only switches of the forms: which writing controls of which form
// the signed-in role and workstation disable. Each form's switches are one
// entry of its registry line; the main window applies them all once, at its
// first show, and nothing switches them back during the run.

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

// Controls of one form (by object name) disabled when any of the conditions holds.
struct RoleSwitch {
    QStringList controls;
    RoleConditions offWhen;
};

// The conditions that hold for a role on a workstation of branch punkt (0: head office).
RoleConditions conditionsFor(int role, int punkt);

// Whether the role only looks (the fuel and transport viewers): vesk::isViewerRole,
// the rule the server applies to writes as well.
bool isViewer(int role);

// Disables the named controls of the form whose switch holds. A control name
// the form does not have is an error: the table and the form disagree.
void applyRoleSwitches(QWidget& form, const std::vector<RoleSwitch>& switches, RoleConditions holding);

} // namespace vesk::forms
