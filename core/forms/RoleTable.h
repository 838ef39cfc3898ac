#pragma once
// The one table of the read-only switches: which controls of which form the
// signed-in role and workstation switch off. Forms carry the controls; this
// table alone says when they go off. Forms are named by their global
// instance ("fmComing"), controls by their object names.

#include "forms/RoleSwitches.h"

#include <QStringView>
#include <vector>

namespace vesk::forms {

struct FormSwitches {
    const char* form;
    std::vector<RoleSwitch> switches;
};

const std::vector<FormSwitches>& roleSwitchTable();

// The switches of one form; empty for a form the role never switches.
const std::vector<RoleSwitch>& switchesOf(QStringView form);

} // namespace vesk::forms
