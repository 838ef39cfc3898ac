#pragma once
// The split of a fuel-use norm over the twelve months ("Разбить"): each
// calendar month's norm is the norm with surcharges raised by the month's
// winter surcharge, rounded to three decimals. December, January and
// February +15 %; March and November +10 %; April and October +5 %; May to
// September no surcharge. The norm grid shows one month of each group.

#include <cmath>

namespace vesk::server::transport {

// The winter surcharge of calendar month 1 to 12, in percent.
inline int winterSurcharge(int month)
{
    switch (month) {
    case 12: case 1: case 2: return 15;
    case 3: case 11: return 10;
    case 4: case 10: return 5;
    default: return 0;
    }
}

// The month's norm for the norm with surcharges `value`.
inline double monthNorm(double value, int month)
{
    return std::round(value * (100 + winterSurcharge(month)) * 10) / 1000;
}

} // namespace vesk::server::transport
