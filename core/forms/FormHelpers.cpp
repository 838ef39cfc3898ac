/*
 * Wraps the call sequences around a stored procedure, so that named parameters are set after a
 * refresh of the parameter list and before the open, requery or execution.
 */
#include "forms/FormHelpers.h"

#include "OperatorContext.h"
#include "data/StoredProc.h"

namespace vesk::forms {

namespace {
void setParams(StoredProc& procedure, ParamValues params)
{
    for (const auto& [name, value] : params)
        procedure.paramByName(name) = value;
}
} // namespace

void reopen(StoredProc& list, ParamValues params)
{
    list.close();
    list.refreshParameters();
    setParams(list, params);
    list.open();
}

void rerun(StoredProc& list, ParamValues params)
{
    setParams(list, params);
    list.requery();
}

QVariant currentValue(const Dataset& list, QStringView field)
{
    // A closed list gets -1 without a field lookup, so the test below covers it together with an
    // unknown field.
    const int column = list.isOpen() ? list.fieldIndex(field) : -1;
    if (column < 0 || list.isEmpty())
        return QVariant();
    return list.value(list.currentRow(), column);
}

QVariant firstValue(const Dataset& list, QStringView field)
{
    const int column = list.isOpen() ? list.fieldIndex(field) : -1;
    if (column < 0 || list.isEmpty())
        return QVariant();
    return list.value(0, column);
}

int execWrite(StoredProc& procedure, ParamValues params)
{
    procedure.refreshParameters();
    setParams(procedure, params);
    procedure.execProc();
    return procedure.returnValue();
}

bool refused(int returnValue) { return returnValue == rvRefused; }

QVariant numberParam(const QString& editText)
{
    const QString t = editText.trimmed();
    // An unfinished "-," counts as empty too. Other text is passed on trimmed but unchecked: "
    // -5,2 " becomes "-5,2".
    if (t.isEmpty() || t == u"-" || t == u"," || t == u"-,")
        return QVariant();
    return t;
}

} // namespace vesk::forms
