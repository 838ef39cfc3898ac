/*
 * Keeps a call's parameters in declaration order and finds them by name through an index of
 * places, with a scan of the list behind it. declarations() and values() copy the list out in that
 * same order, so entry i of one belongs to entry i of the other.
 */
#include "data/Parameter.h"

#include "format/Errors.h"

#include <algorithm>

namespace vesk {

Parameter* ParameterList::find(QStringView name)
{
    // A negative place counts as a definite "no such parameter"; the scan below runs only when the
    // index has no answer.
    if (const auto place = places_.find(name))
        return *place < 0 ? nullptr : &items_[*place];
    for (Parameter& p : items_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Parameter* ParameterList::find(QStringView name) const
{
    return const_cast<ParameterList*>(this)->find(name);
}

Parameter& ParameterList::byName(QStringView name)
{
    if (Parameter* p = find(name))
        return *p;
    throw DatabaseError(u"Parameter '%1' not found"_qs.arg(name));
}

const Parameter& ParameterList::byName(QStringView name) const
{
    return const_cast<ParameterList*>(this)->byName(name);
}

void ParameterList::assign(const std::vector<ParamDecl>& decls)
{
    std::vector<Parameter> next;
    next.reserve(decls.size());
    for (const ParamDecl& d : decls)
        next.emplace_back(d);
    // The same names again (a list refreshed before each call): the places stand.
    const bool sameNames = std::equal(items_.begin(), items_.end(), next.begin(), next.end(),
                                      [](const Parameter& a, const Parameter& b) { return a.name() == b.name(); });
    items_ = std::move(next);
    if (sameNames && places_.names() == int(items_.size()))
        return;
    places_.clear();
    for (int i = 0; i < int(items_.size()); ++i)
        places_.add(items_[i].name(), i);
}

Parameter& ParameterList::add(const ParamDecl& decl)
{
    // Growing the vector may move its elements, so references and pointers obtained earlier from
    // add(), find() or byName() must not be used afterwards.
    items_.emplace_back(decl);
    places_.add(decl.name, int(items_.size()) - 1);
    return items_.back();
}

std::vector<ParamDecl> ParameterList::declarations() const
{
    std::vector<ParamDecl> out;
    out.reserve(items_.size());
    for (const Parameter& p : items_)
        out.push_back(p.declaration());
    return out;
}

std::vector<QVariant> ParameterList::values() const
{
    std::vector<QVariant> out;
    out.reserve(items_.size());
    for (const Parameter& p : items_)
        out.push_back(p.value());
    return out;
}

} // namespace vesk
