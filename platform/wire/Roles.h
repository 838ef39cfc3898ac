#pragma once
// The operators' roles, as the `role` table and the login list number them.
// The forms switch their controls by these codes and the server refuses the
// writes of the viewer roles by the same ones: this is the one place that
// says which roles only look.

namespace vesk {

enum RoleCode : int {
    kRoleFuel = 0,
    kRoleAdmin = 1, // fuel and transport, the administrator menu
    kRoleTransport = 2,
    kRoleFuelView = 3,
    kRoleTransportView = 4,
};

// The fuel and transport viewers: they see the lists and reports and write nothing.
constexpr bool isViewerRole(int role) { return role == kRoleFuelView || role == kRoleTransportView; }

} // namespace vesk
