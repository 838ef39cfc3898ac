/*
 * Names field types and converts dates and times to and from milliseconds since 1970-01-01 00:00
 * as the clock reads, with no zone offset applied.
 */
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

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01

// Rounds down where C++ division rounds towards zero, so moments before 1970 fall on the right
// day: -1 ms gives day -1, read back as 1969-12-31 23:59:59.999.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

} // namespace

qint64 toWallClock(const QDateTime& value)
{
    return toWallClock(value.date(), value.time());
}

qint64 toWallClock(QDate date, QTime time)
{
    // An invalid date or time skips the day arithmetic and gets Qt's own result.
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    return (date.toJulianDay() - kEpochJulianDay) * kMsecsPerDay + time.msecsSinceStartOfDay();
}

QDate wallClockDate(qint64 msecs)
{
    return QDate::fromJulianDay(floorDiv(msecs, kMsecsPerDay) + kEpochJulianDay);
}

QTime wallClockTime(qint64 msecs)
{
    return QTime::fromMSecsSinceStartOfDay(int(msecs - floorDiv(msecs, kMsecsPerDay) * kMsecsPerDay));
}

QDateTime fromWallClock(qint64 msecs)
{
    return QDateTime(wallClockDate(msecs), wallClockTime(msecs));
}

} // namespace vesk
