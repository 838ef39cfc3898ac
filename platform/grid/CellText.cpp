/*
 * Turns a result set's value into display text by field type. cellText deals with nulls and picks
 * the conversion; numbers that have a format go through formatNumber, which takes from the pattern
 * only the count of decimals after its point.
 */
#include "grid/CellText.h"

#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"

#include <algorithm>

namespace vesk {

QString formatNumber(QStringView pattern, double value)
{
    const qsizetype point = pattern.indexOf(u'.');
    int minDecimals = 0;
    int maxDecimals = 0;
    if (point >= 0) {
        for (QChar c : pattern.mid(point + 1)) {
            if (c == u'0') {
                ++minDecimals;
                ++maxDecimals;
            } else if (c == u'#') {
                ++maxDecimals;
            }
        }
    }
    QString text = QString::number(value, 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        qsizetype end = text.size();
        // Only the places that '#' added may go. With "0.0##", 12 prints as "12.000", keep is 4
        // and the text becomes "12.0".
        const qsizetype keep = text.size() - (maxDecimals - minDecimals);
        while (end > keep && text[end - 1] == u'0')
            --end;
        text.truncate(end);
        // With no '0' after the point, 12 under "0.##" is cut to "12.", so the point goes too.
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text.startsWith(u'-')
        && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) { return c == u'0' || c == u'.'; }))
        text.remove(0, 1); // a value rounded to zero shows no minus
    text.replace(u'.', u',');
    return text;
}

QString cellText(const ResultSet& rows, int storageRow, int column, const QString& format)
{
    // A negative column means the field is absent and shows like a null.
    if (column < 0 || rows.isNull(storageRow, column))
        return QString();
    switch (rows.column(column).type) {
    case FieldType::Text:
        return rows.text(storageRow, column);
    case FieldType::Integer:
        if (!format.isEmpty())
            return formatNumber(format, double(rows.integer(storageRow, column)));
        return QString::number(rows.integer(storageRow, column));
    case FieldType::Float:
        if (!format.isEmpty())
            return formatNumber(format, rows.real(storageRow, column));
        return floatToStr(rows.real(storageRow, column));
    case FieldType::DateTime: {
        // Dates are stored as a 64-bit value, which is split into a wall clock day and time.
        const qint64 value = rows.integer(storageRow, column);
        const QDate date = wallClockDate(value);
        const QTime time = wallClockTime(value);
        return format.isEmpty() ? dateTimeToStr(date, time) : formatDateTime(format, date, time);
    }
    case FieldType::Boolean:
        return rows.integer(storageRow, column) ? u"True"_qs : u"False"_qs;
    }
    return QString();
}

} // namespace vesk
