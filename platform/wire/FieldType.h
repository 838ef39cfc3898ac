#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vesk {

enum class FieldType : quint8 { Integer, Float, Text, DateTime, Boolean };

QString fieldTypeName(FieldType type);

// Date-times travel without a time zone: the wall-clock value as
// milliseconds counted as if it were UTC. The date and time halves convert
// by arithmetic alone; only a QDateTime of the workstation's local time asks
// the time-zone data, so bulk paths (reading rows, showing cells) keep to
// the halves and build a QDateTime only when one is asked for.
qint64 toWallClock(const QDateTime& value);
qint64 toWallClock(QDate date, QTime time);
QDateTime fromWallClock(qint64 msecs);
QDate wallClockDate(qint64 msecs);
QTime wallClockTime(qint64 msecs);

enum class ParamDirection : quint8 { Input, Output, InputOutput, ReturnValue };

// A parameter as the server declares it. Names keep their "@".
struct ParamDecl {
    QString name;
    FieldType type = FieldType::Integer;
    ParamDirection direction = ParamDirection::Input;
    int size = 0; // characters, for text
};

} // namespace vesk
