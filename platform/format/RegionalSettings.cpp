/*
 * Builds one constant set of Russian regional settings on the first call and hands out a reference
 * to it from then on.
 */
#include "format/RegionalSettings.h"

namespace vesk {

const RegionalSettings& RegionalSettings::current()
{
    // The language initializes a local static once, even if several threads arrive together.
    static const RegionalSettings settings = [] {
        RegionalSettings s;
        s.longMonthNames = {u"Январь"_qs, u"Февраль"_qs, u"Март"_qs, u"Апрель"_qs,
                            u"Май"_qs, u"Июнь"_qs, u"Июль"_qs, u"Август"_qs,
                            u"Сентябрь"_qs, u"Октябрь"_qs, u"Ноябрь"_qs, u"Декабрь"_qs};
        s.shortMonthNames = {u"янв"_qs, u"фев"_qs, u"мар"_qs, u"апр"_qs, u"май"_qs, u"июн"_qs,
                             u"июл"_qs, u"авг"_qs, u"сен"_qs, u"окт"_qs, u"ноя"_qs, u"дек"_qs};
        // With Sunday at 0, QDate::dayOfWeek() % 7 gives the index.
        s.longDayNames = {u"воскресенье"_qs, u"понедельник"_qs, u"вторник"_qs, u"среда"_qs,
                          u"четверг"_qs, u"пятница"_qs, u"суббота"_qs};
        s.shortDayNames = {u"Вс"_qs, u"Пн"_qs, u"Вт"_qs, u"Ср"_qs, u"Чт"_qs, u"Пт"_qs, u"Сб"_qs};
        return s;
    }();
    return settings;
}

} // namespace vesk
