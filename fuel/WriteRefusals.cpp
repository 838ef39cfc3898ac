#include "fuel/WriteRefusals.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "wire/Roles.h"

namespace fuelref {

namespace {

// Whether a list of the procedure and parameters of `list`, run now, has the key.
bool listed(const vesk::StoredProc& list, const QVariant& code)
{
    vesk::StoredProc probe(u"spListed"_qs, list.procedureName());
    probe.setConnection(list.connection());
    probe.refreshParameters();
    for (const vesk::Parameter& p : list.parameters())
        if (p.direction() != vesk::ParamDirection::ReturnValue)
            probe.paramByName(p.name()) = p.value();
    probe.open();
    const int column = probe.fieldIndex(u"code");
    for (int r = 0; r < probe.recordCount(); ++r)
        if (probe.value(r, column).toLongLong() == code.toLongLong())
            return true;
    return false;
}

} // namespace

Refusal refusalOf(const vesk::StoredProc& list, const QVariant& code)
{
    if (!operatorWrites())
        return Refusal::Role;
    if (code.isNull() || code.toLongLong() <= 0)
        return Refusal::Own;
    return listed(list, code) ? Refusal::Own : Refusal::Gone;
}

} // namespace fuelref
