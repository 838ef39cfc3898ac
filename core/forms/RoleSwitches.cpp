/*
 * Turns a role and a branch number into condition flags, then switches off the controls of each
 * switch that shares at least one flag with them. Controls are never switched back on here, so
 * applying the same switches again changes nothing more; an error part way leaves the earlier
 * controls off.
 */
#include "forms/RoleSwitches.h"

#include "OperatorContext.h"
#include "format/Errors.h"
#include "grid/DataGrid.h"

#include <QWidget>

namespace vesk::forms {

bool isViewer(int role) { return vesk::isViewerRole(role); }

RoleConditions conditionsFor(int role, int punkt)
{
    RoleConditions c;
    // rlAdmin at punkt 5 gets FuelBranch and TransportBranch (1 | 4 = 5); at punkt 0 it gets no
    // condition.
    const bool branch = punkt != 0;
    if (branch && (role == rlFuel || role == rlAdmin))
        c |= RoleCondition::FuelBranch;
    if (role == rlFuelView)
        c |= RoleCondition::FuelViewer;
    if (branch && (role == rlAdmin || role == rlTransport))
        c |= RoleCondition::TransportBranch;
    if (role == rlTransportView)
        c |= RoleCondition::TransportViewer;
    return c;
}

void applyRoleSwitches(QWidget& form, const std::vector<RoleSwitch>& switches, RoleConditions holding)
{
    for (const RoleSwitch& s : switches) {
        if (!(s.offWhen & holding))
            continue;
        for (const QString& name : s.controls) {
            // findChild looks only below the form, so the form's own name is compared first.
            QWidget* control = form.objectName() == name ? &form : form.findChild<QWidget*>(name);
            if (!control)
                throw Error(form.objectName() + u": no control '"_qs + name + u"' to switch off"_qs);
            if (s.effect == SwitchEffect::Disable) {
                control->setEnabled(false);
                continue;
            }
            auto* grid = qobject_cast<DataGrid*>(control);
            if (!grid)
                throw Error(form.objectName() + u": '"_qs + name + u"' is not a data grid"_qs);
            GridOptions options = grid->options();
            options.setFlag(GridOption::Editing, false);
            grid->setOptions(options);
        }
    }
}

} // namespace vesk::forms
