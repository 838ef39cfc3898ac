#pragma once
// Why the server refused a write of a list's row, asked after the refusal in
// the order the server judges, and the words the operator reads for each
// cause. Each subsystem finds whether its row is gone in its own way
// (fuelref::refusalOf, vesk::transport::refusalOf).

#include <QString>

namespace vesk::forms {

// `Role`: the signed-in operator is no longer of a writing role; `Gone`:
// the row is no longer in its list (removed on another workstation); `Own`:
// the list's own cause (a duplicate, a row still in use).
enum class Refusal { Role, Gone, Own };

// Whether the signed-in operator is still listed, active, in a writing role:
// read through the login's lists (the branches, and the active operators of
// a branch in a role), the workstation's branch first.
bool operatorWrites();

// What the operator reads: the role's words; `gone` ("Этот мастер удалён")
// with "на другом рабочем месте" and, for a save, that nothing was saved;
// else `own`.
QString refusalText(Refusal cause, bool deleting, const QString& gone, const QString& own);

} // namespace vesk::forms
