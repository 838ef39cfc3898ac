#include "data/Parameter.h"

#include "format/Errors.h"

namespace vesk {

Parameter* ParameterList::find(QStringView name)
{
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
    items_ = std::move(next);
}

Parameter& ParameterList::add(const ParamDecl& decl)
{
    items_.emplace_back(decl);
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
