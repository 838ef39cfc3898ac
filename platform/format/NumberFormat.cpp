#include "format/NumberFormat.h"

#include "format/Errors.h"
#include "format/RegionalSettings.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vesk {

QString floatToStr(double value)
{
    if (std::isnan(value))
        return u"NAN"_qs;
    if (std::isinf(value))
        return value > 0 ? u"INF"_qs : u"-INF"_qs;
    // Negative zero also compares equal to 0, so it shows no minus. Past this point the first
    // digit is not zero.
    if (value == 0)
        return u"0"_qs;
    const QChar comma = RegionalSettings::current().decimalSeparator;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    // buf: [-]d.ddddddddddddddde[+-]xx
    QString text = QString::fromLatin1(buf);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype ePos = text.indexOf(u'e');
    int exponent = text.mid(ePos + 1).toInt();
    // The character after the first digit is skipped by position, whichever decimal sign snprintf
    // wrote there.
    QString digits = text.left(1) + text.mid(2, ePos - 2);
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString out;
    // 1234.5 gives digits 12345 and exponent 3: four digits before the comma, the rest after it,
    // "1234,5". 1200 leaves only the digits 12, which are padded back to four places.
    if (exponent < 15 && std::fabs(value) >= 0.00001) {
        if (exponent >= 0) {
            QString intPart = digits.left(exponent + 1);
            intPart = intPart.leftJustified(exponent + 1, u'0');
            out = intPart;
            const QString frac = digits.mid(exponent + 1);
            if (!frac.isEmpty())
                out += comma + frac;
        } else {
            // 0.05 has exponent -2 and digits 5, so one zero goes between the comma and the
            // digits: "0,05".
            out = u"0"_qs + comma + QString(-exponent - 1, u'0') + digits;
        }
    } else {
        out = digits.left(1);
        if (digits.size() > 1)
            out += comma + digits.mid(1);
        out += u'E' + QString::number(exponent);
    }
    return negative ? u'-' + out : out;
}

std::optional<double> parseFloat(QStringView text)
{
    const QChar comma = RegionalSettings::current().decimalSeparator;
    qsizetype i = 0;
    const qsizetype n = text.size();
    QByteArray ascii;
    ascii.reserve(n + 1);
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    int digits = 0;
    while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
        ascii += char(text[i].unicode());
        ++i;
        ++digits;
    }
    if (i < n && text[i] == comma) {
        ascii += '.';
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            ascii += char(text[i].unicode());
            ++i;
            ++digits;
        }
    }
    // Rejects empty text, a lone sign and a lone comma.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ascii += char(text[i++].unicode());
        int expDigits = 0;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            ascii += char(text[i].unicode());
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    // Anything left over, such as a blank or a second comma, makes the whole text invalid.
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = ascii.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> parseInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        return std::nullopt;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        // The test comes before the multiplication, so v never overflows.
        if (v > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

double strToFloat(QStringView text)
{
    if (auto v = parseFloat(text.trimmed()))
        return *v;
    throw ConversionError(conversionMessage(text,
                                            u"%1 не является числом. Введите число цифрами, дробную часть "
                                            "через запятую (например, 12,5)."_qs,
                                            u"%1 is not a valid floating point value"_qs));
}

int strToInt(QStringView text)
{
    const auto v = parseInteger(text.trimmed());
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        throw ConversionError(conversionMessage(
            text, u"%1 не является целым числом. Введите целое число цифрами, без запятой и пробелов."_qs,
            u"%1 is not a valid integer value"_qs));
    return int(*v);
}

} // namespace vesk
