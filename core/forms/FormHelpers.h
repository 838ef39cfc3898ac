#pragma once
// The steps every list and card of the system takes with its datasets,
// written once: open a list with its parameters, run a write and read its
// result, and move a list back to a row after it was reopened.

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace vesk {
class Dataset;
class StoredProc;
}

namespace vesk::forms {

// Parameters by name: {{u"@org", branch}, {u"@data_s", text}}.
using ParamValues = std::initializer_list<std::pair<QStringView, QVariant>>;

// The list pattern: close, refresh the parameter list from the server, set
// the named parameters, open.
void reopen(StoredProc& list, ParamValues params);

// The re-run pattern of a cascade: set only the named parameters (the others
// keep what the opener gave them) and re-run the open list.
void rerun(StoredProc& list, ParamValues params);

// The current row's value of a field; Null when the list is closed or
// empty, or has no such field.
QVariant currentValue(const Dataset& list, QStringView field);
// The first row's value of a field ("code": the key a lookup takes when its
// list was refilled); Null on an empty list.
QVariant firstValue(const Dataset& list, QStringView field = u"code");

// The write pattern: refresh the parameter list, set the named parameters,
// execute; the @RETURN_VALUE (rvRefused, -1, is the server's refusal).
int execWrite(StoredProc& procedure, ParamValues params);

// Whether a write's result is the server's refusal.
bool refused(int returnValue);

// The number text of a number edit as the procedures take it: the text
// itself with its decimal comma, or Null for an empty edit, a lone "-" or a
// lone "," (which are no number).
QVariant numberParam(const QString& editText);

} // namespace vesk::forms
