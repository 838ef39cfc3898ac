#pragma once
// Why the server refused a write of a reference list's record, asked after
// the refusal in the order the server judges, and the words for each cause.

#include "forms/WriteRefusals.h"

#include <QString>
#include <QVariant>

namespace vesk {
class StoredProc;
}

namespace fuelref {

using vesk::forms::Refusal;
using vesk::forms::operatorWrites;
using vesk::forms::refusalText;

// `code` is the record's key, 0 or Null for an add (which cannot be gone).
// The list itself is left as it is: a list of the same procedure and
// parameters is run beside it.
Refusal refusalOf(const vesk::StoredProc& list, const QVariant& code);

} // namespace fuelref
