#pragma once
// Number texts with the decimal comma, as operators type and read them.

#include <QString>
#include <QStringView>
#include <optional>

namespace vesk {

// The general conversion: up to 15 significant digits, no thousands
// separator, decimal comma; scientific form ("1,5E-7") only for values below
// 0,00001 or with more than 15 digits before the comma.
QString floatToStr(double value);

// Strict readings: an optional minus, digits, optionally a comma and digits
// (at least one digit in all). Blanks around the text are not accepted.
std::optional<double> parseFloat(QStringView text);
std::optional<qint64> parseInteger(QStringView text);

// The same, throwing a ConversionError naming the text.
double strToFloat(QStringView text);
int strToInt(QStringView text);

} // namespace vesk
