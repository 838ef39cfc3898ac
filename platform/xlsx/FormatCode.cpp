#include "xlsx/FormatCode.h"

#include <QHash>

namespace vesk::xlsx {

namespace {

bool isDigitPlaceholder(QChar c)
{
    return c == u'#' || c == u'0' || c == u'?';
}

const QHash<int, QString>& builtins()
{
    static const QHash<int, QString> table = {
        {0, QStringLiteral("General")},   {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},      {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},  {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},    {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},    {13, QStringLiteral("# \?\?/\?\?")},
        {14, QStringLiteral("mm-dd-yy")}, {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},    {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")}, {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},     {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yy h:mm")}, {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")}, {47, QStringLiteral("mmss.0")},
        {48, QStringLiteral("##0.0E+0")}, {49, QStringLiteral("@")},
    };
    return table;
}

} // namespace

QString formatCodeFromLocal(const QString& local)
{
    QString out;
    out.reserve(local.size());
    bool quoted = false;
    for (qsizetype i = 0; i < local.size(); ++i) {
        const QChar c = local[i];
        if (quoted) {
            out += c;
            if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"') {
            quoted = true;
            out += c;
        } else if (c == u'\\' && i + 1 < local.size()) {
            out += c;
            out += local[++i];
        } else if (c == u',') {
            out += u'.';
        } else if ((c == u' ' || c == QChar(0x00A0)) && i > 0 && i + 1 < local.size()
                   && isDigitPlaceholder(local[i - 1]) && isDigitPlaceholder(local[i + 1])) {
            out += u',';
        } else {
            out += c;
        }
    }
    return out;
}

int builtinFormatId(const QString& code)
{
    for (auto it = builtins().begin(); it != builtins().end(); ++it)
        if (it.value() == code)
            return it.key();
    return -1;
}

QString builtinFormatCode(int id)
{
    return builtins().value(id);
}

bool isDateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    if (id < 164 && code.isEmpty())
        return false;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (bracket) {
            // [h], [mm], [ss] are elapsed-time codes; [Red] and [$-419] are not.
            if (c == u']')
                bracket = false;
            else if ((c == u'h' || c == u'm' || c == u's' || c == u'H' || c == u'M' || c == u'S')
                     && code[i - 1] == u'[')
                return true;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'"': quoted = true; break;
        case u'[': bracket = true; break;
        case u'\\':
        case u'_':
        case u'*': ++i; break;
        case u'd': case u'm': case u'y': case u'h': case u's': return true;
        case u'g':
            if (code.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0)
                i += 6;
            break;
        default: break;
        }
    }
    return false;
}

} // namespace vesk::xlsx
