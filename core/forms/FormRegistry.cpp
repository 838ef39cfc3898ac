/*
 * Keeps form factories and named commands, and pairs each created form with its factory by
 * position: instances_[i] came from forms_[i]. createAll fills instances_ in that order and
 * destroyAll empties it, so forms_ must not be reordered in between. The role conditions in force
 * are kept in holding_.
 */
#include "forms/FormRegistry.h"

#include "OperatorContext.h"
#include "format/Errors.h"
#include "forms/RoleTable.h"

#include <QWidget>
#include <algorithm>

namespace vesk::forms {

FormRegistry& registry()
{
    static FormRegistry instance;
    return instance;
}

void FormRegistry::add(FormEntry entry)
{
    const bool twice = std::any_of(forms_.begin(), forms_.end(), [&](const FormEntry& e) { return e.name == entry.name; });
    if (twice)
        throw Error(u"The form "_qs + entry.name + u" is registered twice"_qs);
    forms_.push_back(std::move(entry));
}

QWidget* FormRegistry::find(QStringView name) const
{
    // The loop is bounded by the created forms, so an entry added after createAll is not found
    // until the next one.
    for (size_t i = 0; i < instances_.size(); ++i)
        if (forms_[i].name == name)
            return instances_[i];
    return nullptr;
}

void FormRegistry::createAll()
{
    destroyAll();
    // Conditions of an earlier sign-in are dropped, so without a login the forms are created with
    // no switches applied.
    holding_.reset();
    if (OperatorContext.LoginOk == 1)
        holding_ = conditionsFor(OperatorContext.RoleCode, OperatorContext.PunktCode);
    instances_.reserve(forms_.size());
    for (const FormEntry& e : forms_) {
        QWidget* created = e.create();
        instances_.push_back(created);
        if (holding_)
            forms::applyRoleSwitches(*created, switchesOf(e.name), *holding_);
    }
}

void FormRegistry::destroyAll()
{
    // The index is unsigned, so it is tested before it is lowered: three forms go 2, 1, 0.
    for (size_t i = instances_.size(); i-- > 0;)
        forms_[i].destroy();
    instances_.clear();
}

void FormRegistry::applyRoleSwitches(int role, int punkt)
{
    holding_ = conditionsFor(role, punkt);
    for (size_t i = 0; i < instances_.size(); ++i)
        forms::applyRoleSwitches(*instances_[i], switchesOf(forms_[i].name), *holding_);
}

void FormRegistry::addCommand(const QString& name, Command run)
{
    for (auto& [n, c] : commands_)
        if (n == name) {
            c = std::move(run);
            return;
        }
    commands_.emplace_back(name, std::move(run));
}

bool FormRegistry::hasCommand(QStringView name) const
{
    return std::any_of(commands_.begin(), commands_.end(), [&](const auto& c) { return c.first == name; });
}

bool FormRegistry::run(QStringView name) const
{
    for (const auto& [n, c] : commands_)
        if (n == name) {
            c();
            return true;
        }
    return false;
}

void FormRegistry::clear()
{
    // Comes first, because destroying the forms needs their entries in forms_.
    destroyAll();
    forms_.clear();
    commands_.clear();
    holding_.reset();
}

} // namespace vesk::forms
