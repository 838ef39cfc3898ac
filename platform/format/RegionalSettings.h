#pragma once
// The workstation's regional settings. Operators' workstations use the
// settings of Russia; they are fixed here, in one place, for the whole client
// and for the embedded server's parsers.

#include <QChar>
#include <QString>
#include <array>

namespace vesk {

struct RegionalSettings {
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QChar decimalSeparator = u',';
    std::array<QString, 12> longMonthNames;   // nominative: "Январь"
    std::array<QString, 12> shortMonthNames;  // "янв"
    std::array<QString, 7> longDayNames;      // Sunday first: "воскресенье"
    std::array<QString, 7> shortDayNames;     // "Вс"

    static const RegionalSettings& current();
};

} // namespace vesk
