#pragma once
// Date and time texts as the client shows and sends them.
//
// Patterns use the workstation's codes: d dd ddd dddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn, s ss, z zzz, am/pm, "c"; "/" is the date separator and
// ":" the time separator; "m" or "mm" right after an hour is minutes; quoted
// text and every other character are copied as they stand ("23:59:00" in
// "dd/mm/yyyy 23:59:00" stays, with ":" turned into the time separator).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace vesk {

QString formatDateTime(QStringView pattern, const QDateTime& value);
QString formatDateTime(QStringView pattern, const QDate& value);
// The same from a wall-clock date and time (no QDateTime, no time-zone lookup).
QString formatDateTime(QStringView pattern, const QDate& date, const QTime& time);

// "dd.mm.yyyy" and "dd.mm.yyyy h:nn:ss" (the time only when it is not midnight).
QString dateToStr(const QDate& value);
QString dateTimeToStr(const QDateTime& value);
QString dateTimeToStr(const QDate& date, const QTime& time);

// Strict reading of the texts the client sends: "d.m.yyyy", optionally
// followed by blanks and "h:nn" or "h:nn:ss" (also "h:nn:ss.zzz").
// Anything else, or an impossible date or time, gives nothing.
std::optional<QDateTime> parseDateTime(QStringView text);

// The same, throwing a ConversionError that names the text.
QDateTime strToDateTime(QStringView text);
QDate strToDate(QStringView text);

} // namespace vesk
