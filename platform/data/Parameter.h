#pragma once
// Parameters of a stored-procedure dataset or a query, matched by name
// without regard to case.

#include "wire/FieldType.h"
#include "wire/ParamIndex.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace vesk {

class Parameter {
public:
    Parameter() = default;
    explicit Parameter(ParamDecl decl) : decl_(std::move(decl)) {}

    const QString& name() const { return decl_.name; }
    FieldType type() const { return decl_.type; }
    ParamDirection direction() const { return decl_.direction; }
    const ParamDecl& declaration() const { return decl_; }

    const QVariant& value() const { return value_; }
    void setValue(const QVariant& v) { value_ = v; }
    Parameter& operator=(const QVariant& v)
    {
        value_ = v;
        return *this;
    }
    void clear() { value_ = QVariant(); }

private:
    ParamDecl decl_;
    QVariant value_;
};

class ParameterList {
public:
    int count() const { return int(items_.size()); }
    Parameter& operator[](int i) { return items_[i]; }
    const Parameter& operator[](int i) const { return items_[i]; }

    // Throws DatabaseError "Parameter '%1' not found" for an unknown name.
    Parameter& byName(QStringView name);
    const Parameter& byName(QStringView name) const;
    Parameter* find(QStringView name);
    const Parameter* find(QStringView name) const;

    // Replaces the list with the server's declaration; every value starts
    // empty (Null), as after a refresh from the server.
    void assign(const std::vector<ParamDecl>& decls);
    // Adds a parameter with a declaration of its own (queries).
    Parameter& add(const ParamDecl& decl);
    void clear()
    {
        items_.clear();
        places_.clear();
    }

    std::vector<ParamDecl> declarations() const;
    std::vector<QVariant> values() const;

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Parameter> items_;
    // The places of the parameters by name: a write of 125 parameters set
    // by name finds each without going through the list.
    ParamIndex places_;
};

} // namespace vesk
