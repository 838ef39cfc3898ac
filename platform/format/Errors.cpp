#include "format/Errors.h"

namespace vesk {

QString shownInput(QStringView text)
{
    qsizetype length = text.size();
    bool cut = false;
    if (length > kShownInputLength) {
        length = kShownInputLength;
        // A character outside the basic plane is not split in two.
        if (text[length - 1].isHighSurrogate())
            --length;
        cut = true;
    }
    QString shown = text.left(length).toString();
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    if (cut)
        shown += u'…';
    return shown;
}

QString conversionMessage(QStringView text, const QString& russian, const QString& english)
{
    const QString shown = shownInput(text);
    return russian.arg(u"«"_qs + shown + u"»"_qs) + u'\n' + english.arg(u"'"_qs + shown + u"'"_qs);
}

} // namespace vesk
