#pragma once
// The text a grid shows for a value. Painting, the filter row, the search
// panel and the find dialog all read cells through this, so what the
// operator filters and finds is exactly what the operator sees.

#include "wire/ResultSet.h"

#include <QString>
#include <QStringView>

namespace vesk {

// A null shows as empty text. Without a format: numbers by the general
// conversion (decimal comma), dates "dd.mm.yyyy" plus the time when it is not
// midnight, booleans "True"/"False". A date pattern formats dates
// ("dd/MM/yyyy"); a number pattern formats numbers ("0.00", "0.###").
QString cellText(const ResultSet& rows, int storageRow, int column, const QString& format);

// Number patterns: "0" digits always shown, "#" digits shown when not zero,
// one "." for the decimal comma. "0.00" gives "12,50"; "0.##" gives "12,5".
QString formatNumber(QStringView pattern, double value);

} // namespace vesk
