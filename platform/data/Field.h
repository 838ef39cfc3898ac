#pragma once
// One field of a dataset's current row. The "as" readers follow the list
// rule: a Null reads as 0 or as empty text; value() gives the strict variant.

#include "data/Variant.h"
#include "wire/FieldType.h"

#include <QDateTime>
#include <QString>

namespace vesk {

class Dataset;

class Field {
public:
    Field(const Dataset* dataset, int column) : dataset_(dataset), column_(column) {}

    QString name() const;
    FieldType type() const;
    bool isNull() const;
    Variant value() const;
    int asInteger() const;
    qint64 asInt64() const;
    double asFloat() const;
    QString asString() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;

private:
    const Dataset* dataset_;
    int column_;
};

} // namespace vesk
