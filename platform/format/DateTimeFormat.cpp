#include "format/DateTimeFormat.h"

#include "format/Errors.h"
#include "format/RegionalSettings.h"

namespace vesk {
namespace {

QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

// Midnight and noon both show as 12: 0 gives 12, 12 gives 12, 13 gives 1.
int hour12(int h)
{
    h %= 12;
    return h == 0 ? 12 : h;
}

bool startsWithCi(QStringView text, qsizetype pos, QStringView what)
{
    return text.mid(pos).startsWith(what, Qt::CaseInsensitive);
}

void appendFormatted(QString& out, QStringView pattern, const QDate& date, const QTime& time,
                     int depth);

void appendShortDate(QString& out, const QDate& d, const QTime& t, int depth)
{
    appendFormatted(out, u"dd/mm/yyyy", d, t, depth + 1);
}

void appendLongTime(QString& out, const QDate& d, const QTime& t, int depth)
{
    appendFormatted(out, u"h:nn:ss", d, t, depth + 1);
}

void appendFormatted(QString& out, QStringView p, const QDate& date, const QTime& time, int depth)
{
    // Each nested pattern runs one level deeper, and this stops one that would expand without end.
    // The built-in patterns hold no code that nests again, so from a caller's pattern they reach
    // depth 1.
    if (depth > 2)
        return;
    const RegionalSettings& rs = RegionalSettings::current();
    QChar lastToken;
    // Searched for in the whole pattern beforehand, because the hour usually precedes the marker:
    // in "h:nn am/pm" 15:04 must already give 3 at the first code.
    bool hasAmPm = p.contains(u"am/pm", Qt::CaseInsensitive) || p.contains(u"a/p", Qt::CaseInsensitive)
                   || p.contains(u"ampm", Qt::CaseInsensitive);
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar start = p[i];
        ++i;
        QChar token = start.toUpper();
        if (token >= u'A' && token <= u'Z') {
            // Only letters set lastToken, so a separator in between does not break the link: in
            // "hh:mm" the m still follows an H and means minutes, while in "dd/mm" it follows a D
            // and means the month.
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        auto runLength = [&]() {
            qsizetype n = 1;
            while (i < p.size() && p[i] == start) {
                ++i;
                ++n;
            }
            return n;
        };
        switch (token.unicode()) {
        case u'Y': {
            const qsizetype n = runLength();
            // One or two letters give the last two digits, padded: 2005 shows as 05. Three or more
            // give the full year.
            out += n <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year()).rightJustified(4, u'0');
            break;
        }
        case u'M': {
            const qsizetype n = runLength();
            if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += twoDigits(date.month());
            else if (n == 3)
                out += rs.shortMonthNames[date.month() - 1];
            else
                out += rs.longMonthNames[date.month() - 1];
            break;
        }
        case u'D': {
            const qsizetype n = runLength();
            // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so the remainder makes Sunday
            // entry 0 and leaves Saturday at 6.
            const int dow = date.dayOfWeek() % 7; // Sunday first
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += twoDigits(date.day());
            else if (n == 3)
                out += rs.shortDayNames[dow];
            else if (n == 4)
                out += rs.longDayNames[dow];
            else if (n == 5)
                appendShortDate(out, date, time, depth);
            else
                appendFormatted(out, u"d mmmm yyyy", date, time, depth + 1);
            break;
        }
        case u'H': {
            const qsizetype n = runLength();
            const int h = hasAmPm ? hour12(time.hour()) : time.hour();
            out += n <= 1 ? QString::number(h) : twoDigits(h);
            break;
        }
        case u'N': {
            const qsizetype n = runLength();
            out += n <= 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            break;
        }
        case u'S': {
            const qsizetype n = runLength();
            out += n <= 1 ? QString::number(time.second()) : twoDigits(time.second());
            break;
        }
        case u'Z': {
            const qsizetype n = runLength();
            out += n <= 1 ? QString::number(time.msec())
                          : QString::number(time.msec()).rightJustified(3, u'0');
            break;
        }
        case u'T': {
            const qsizetype n = runLength();
            if (n == 1)
                appendFormatted(out, u"h:nn", date, time, depth + 1);
            else
                appendLongTime(out, date, time, depth);
            break;
        }
        case u'C':
            runLength();
            appendShortDate(out, date, time, depth);
            // The time is left out at midnight. With "." and ":" as separators, 5 March 2024 gives
            // "05.03.2024", and at 9:05 "05.03.2024 9:05:00".
            if (time != QTime(0, 0)) {
                out += u' ';
                appendLongTime(out, date, time, depth);
            }
            break;
        case u'A': {
            // i already stands past the letter, so the marker is matched from one step back and i
            // is then set behind it; otherwise its m would be read as a month. A letter that
            // starts no marker is copied.
            const qsizetype at = i - 1;
            const bool pm = time.hour() >= 12;
            if (startsWithCi(p, at, u"am/pm")) {
                out += pm ? u"pm" : u"am";
                i = at + 5;
            } else if (startsWithCi(p, at, u"a/p")) {
                out += pm ? u"p" : u"a";
                i = at + 3;
            } else if (startsWithCi(p, at, u"ampm")) {
                out += pm ? u"PM" : u"AM";
                i = at + 4;
            } else {
                out += start;
            }
            break;
        }
        case u'/':
            out += rs.dateSeparator;
            break;
        case u':':
            out += rs.timeSeparator;
            break;
        case u'\'':
        case u'"': {
            // Only the same kind of quote closes the text, so a single quote can stand within
            // double ones. Without a closing quote the rest of the pattern is copied.
            while (i < p.size() && p[i] != start)
                out += p[i++];
            if (i < p.size())
                ++i;
            break;
        }
        default:
            out += start;
        }
    }
}

} // namespace

QString formatDateTime(QStringView pattern, const QDate& date, const QTime& time)
{
    QString out;
    out.reserve(pattern.size() + 8);
    appendFormatted(out, pattern, date, time, 0);
    return out;
}

QString formatDateTime(QStringView pattern, const QDateTime& value)
{
    return formatDateTime(pattern, value.date(), value.time());
}

QString formatDateTime(QStringView pattern, const QDate& value)
{
    return formatDateTime(pattern, value, QTime(0, 0));
}

QString dateToStr(const QDate& value) { return formatDateTime(u"dd/mm/yyyy", value); }

QString dateTimeToStr(const QDateTime& value) { return formatDateTime(u"c", value); }

QString dateTimeToStr(const QDate& date, const QTime& time) { return formatDateTime(u"c", date, time); }

// With "." and ":" as separators, "5.3.2024 9:05" gives day 5, month 3 and year 2024, skips the
// blank, then reads hour 9 and minute 5; seconds stay 0. Trailing blanks are refused, because an
// hour must follow them, so the throwing functions below trim first.
std::optional<QDateTime> parseDateTime(QStringView text)
{
    const RegionalSettings& rs = RegionalSettings::current();
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto number = [&](int minDigits, int maxDigits) -> std::optional<int> {
        int v = 0;
        int digits = 0;
        // isDigit() also accepts the digits of other scripts, for which subtracting '0' would give
        // a wrong value; the limit of 128 keeps to ASCII.
        while (i < n && digits < maxDigits && text[i].isDigit() && text[i].unicode() < 128) {
            v = v * 10 + (text[i].unicode() - '0');
            ++i;
            ++digits;
        }
        if (digits < minDigits)
            return std::nullopt;
        return v;
    };
    auto expect = [&](QChar c) {
        if (i < n && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    const auto day = number(1, 2);
    if (!day || !expect(rs.dateSeparator))
        return std::nullopt;
    const auto month = number(1, 2);
    if (!month || !expect(rs.dateSeparator))
        return std::nullopt;
    const auto year = number(4, 4);
    if (!year)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    if (i == n)
        return QDateTime(date, QTime(0, 0));
    if (text[i] != u' ')
        return std::nullopt;
    while (i < n && text[i] == u' ')
        ++i;
    const auto hour = number(1, 2);
    if (!hour || !expect(rs.timeSeparator))
        return std::nullopt;
    const auto minute = number(2, 2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    int msec = 0;
    if (expect(rs.timeSeparator)) {
        const auto s = number(2, 2);
        if (!s)
            return std::nullopt;
        second = *s;
        if (expect(u'.') || expect(rs.decimalSeparator)) {
            const auto z = number(1, 3);
            if (!z)
                return std::nullopt;
            msec = *z;
        }
    }
    if (i != n)
        return std::nullopt;
    const QTime time(*hour, *minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

namespace {
// The short date as an operator is asked to type it: "дд.мм.гггг".
QString datePattern()
{
    const QChar s = RegionalSettings::current().dateSeparator;
    return u"дд"_qs + s + u"мм"_qs + s + u"гггг"_qs;
}
QChar timeSeparator() { return RegionalSettings::current().timeSeparator; }
} // namespace

QDateTime strToDateTime(QStringView text)
{
    if (auto v = parseDateTime(text.trimmed()))
        return *v;
    throw ConversionError(conversionMessage(text,
                                            u"%1 не является датой и временем. Введите их в виде %2."_qs.arg(
                                                u"%1"_qs, datePattern() + u" чч"_qs + timeSeparator() + u"мм"_qs),
                                            u"%1 is not a valid date and time"_qs));
}

QDate strToDate(QStringView text)
{
    const auto v = parseDateTime(text.trimmed());
    if (!v || v->time() != QTime(0, 0))
        throw ConversionError(conversionMessage(
            text, u"%1 не является датой. Введите дату в виде %2."_qs.arg(u"%1"_qs, datePattern()),
            u"%1 is not a valid date"_qs));
    return v->date();
}

} // namespace vesk
