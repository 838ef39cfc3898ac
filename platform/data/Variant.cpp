#include "data/Variant.h"

#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "format/NumberFormat.h"

#include <cmath>

namespace vesk {
namespace {

// What a conversion wanted, in the operator's words.
QString wanted(QLatin1String to)
{
    if (to == "Integer")
        return u"целое число"_qs;
    if (to == "Double")
        return u"число"_qs;
    if (to == "Date")
        return u"дата"_qs;
    if (to == "Boolean")
        return u"«да» или «нет»"_qs;
    return u"текст"_qs;
}

// The operator's line (an empty value where one is needed, and what to
// do), then the standard conversion text for the administrator.
[[noreturn]] void cannotConvert(const QVariant& v, const char* to)
{
    const QLatin1String type(to);
    const QString from = v.isNull() ? u"Null"_qs : QString::fromLatin1(v.typeName());
    const QString russian =
        v.isNull() ? u"Значение не задано, а здесь ожидается %1. Заполните поле или выберите значение из списка "
                     "и повторите."_qs
                   : u"Значение не читается там, где ожидается %1. Проверьте введённые данные и повторите."_qs;
    throw ConversionError(russian.arg(wanted(type)) + u'\n'
                          + u"Could not convert variant of type (%1) into type (%2)"_qs.arg(from, type));
}

// Bool counts as a number, so true converts to 1 and equals 1.0.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Variant::toString() const
{
    if (v_.isNull())
        cannotConvert(v_, "OleStr");
    switch (v_.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToStr(v_.toDouble());
    case QMetaType::QDateTime:
        return dateTimeToStr(v_.toDateTime());
    case QMetaType::QDate:
        return dateToStr(v_.toDate());
    case QMetaType::Bool:
        return v_.toBool() ? u"True"_qs : u"False"_qs;
    default:
        return v_.toString();
    }
}

qint64 Variant::toInt64() const
{
    if (v_.isNull())
        cannotConvert(v_, "Integer");
    if (isNumber(v_)) {
        if (v_.typeId() == QMetaType::Double || v_.typeId() == QMetaType::Float)
            return qint64(std::llround(v_.toDouble())); // banker's-free rounding of whole values
        return v_.toLongLong();
    }
    if (v_.typeId() == QMetaType::QString) {
        if (auto n = parseInteger(v_.toString().trimmed()))
            return *n;
        throw ConversionError(conversionMessage(
            v_.toString(), u"%1 не является целым числом. Введите целое число цифрами, без запятой и пробелов."_qs,
            u"%1 is not a valid integer value"_qs));
    }
    cannotConvert(v_, "Integer");
}

int Variant::toInt() const { return int(toInt64()); }

double Variant::toDouble() const
{
    if (v_.isNull())
        cannotConvert(v_, "Double");
    if (isNumber(v_))
        return v_.toDouble();
    if (v_.typeId() == QMetaType::QString)
        return strToFloat(v_.toString());
    cannotConvert(v_, "Double");
}

QDateTime Variant::toDateTime() const
{
    if (v_.isNull())
        cannotConvert(v_, "Date");
    if (v_.typeId() == QMetaType::QDateTime)
        return v_.toDateTime();
    if (v_.typeId() == QMetaType::QDate)
        return QDateTime(v_.toDate(), QTime(0, 0));
    if (v_.typeId() == QMetaType::QString)
        return strToDateTime(v_.toString());
    cannotConvert(v_, "Date");
}

bool Variant::toBool() const
{
    if (v_.isNull())
        cannotConvert(v_, "Boolean");
    if (isNumber(v_))
        return v_.toDouble() != 0;
    // The two words are tried before the number, which they are not. " TRUE " gives true; other
    // text is read as a number and is true when that is not 0.
    if (v_.typeId() == QMetaType::QString) {
        const QString s = v_.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        return strToFloat(s) != 0;
    }
    cannotConvert(v_, "Boolean");
}

// Doubt counts as a difference: Null, dates and text that parseFloat() reads no number from give
// true, while the number 0 and the Bool false give false.
bool Variant::differsFromZero() const
{
    if (v_.isNull())
        return true;
    if (isNumber(v_))
        return v_.toDouble() != 0;
    if (v_.typeId() == QMetaType::QString) {
        const auto n = parseFloat(v_.toString().trimmed());
        return !n || *n != 0;
    }
    return true;
}

// The order of the tests matters. Nulls are settled first, two numbers compare by value, and a
// date-time on either side brings both to QDateTime, so a QDate equals its own local midnight.
// What is left compares as text: the number 5 equals the text "5".
bool operator==(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isNumber(a.v_) && isNumber(b.v_))
        return a.v_.toDouble() == b.v_.toDouble();
    if (a.v_.typeId() == QMetaType::QDateTime || b.v_.typeId() == QMetaType::QDateTime)
        return a.v_.toDateTime() == b.v_.toDateTime();
    return a.v_.toString() == b.v_.toString();
}

} // namespace vesk
