#include "wire/FieldType.h"


namespace vesk {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return u"Integer"_qs;
    case FieldType::Float:
        return u"Float"_qs;
    case FieldType::Text:
        return u"String"_qs;
    case FieldType::DateTime:
        return u"DateTime"_qs;
    case FieldType::Boolean:
        return u"Boolean"_qs;
    }
    return {};
}

qint64 toWallClock(const QDateTime& value)
{
    return QDateTime(value.date(), value.time(), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime fromWallClock(qint64 msecs)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    return QDateTime(utc.date(), utc.time());
}

} // namespace vesk
