#pragma once
// A field's value as a variant. A Null equals only another Null; converting
// a Null to a text, a number or a date fails with the standard conversion
// error, as the system's variants do.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vesk {

class Variant {
public:
    Variant() = default;
    Variant(QVariant v) : v_(std::move(v)) {}

    bool isNull() const { return v_.isNull(); }
    const QVariant& raw() const { return v_; }

    // Strict conversions; Null throws ConversionError: the operator's line
    // ("Значение не задано, а здесь ожидается целое число. ..."), then the standard
    // "Could not convert variant of type (Null) into type (Integer)".
    QString toString() const;
    int toInt() const;
    qint64 toInt64() const;
    double toDouble() const;
    QDateTime toDateTime() const;
    bool toBool() const;

    // The comparison rule of field values: two nulls are equal, a null equals
    // nothing else; numbers compare by value whatever their width.
    friend bool operator==(const Variant& a, const Variant& b);
    // True when the value is not the number 0 (a Null differs from 0).
    bool differsFromZero() const;

private:
    QVariant v_;
};

bool operator==(const Variant& a, const Variant& b);

} // namespace vesk
