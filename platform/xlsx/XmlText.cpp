/*
 * Finds elements and attributes in XML by plain text search, without building a tree, and converts
 * text to and from its escaped form. A found element is a set of positions, so the same text has
 * to be passed again to the functions that take a span. Reading usually runs from findElement to
 * the element's inner text or attributes; attribute() already unescapes its value, while inner
 * text and raw attributes stay as written. Writing goes through appendEscaped, which yields UTF-8.
 */
#include "xlsx/XmlText.h"
#include <algorithm>

namespace vesk::xlsx::xml {

QStringView Span::inner(QStringView text) const
{
    if (selfClosing)
        return {};
    // Searching backwards from the element's last character meets its own closing tag first,
    // whatever is nested inside. For <a>xy</a>, startTagEnd is 3, end is 9 and the tag is found at
    // 5, leaving "xy".
    const qsizetype close = text.lastIndexOf(u"</", end - 1);
    return text.mid(startTagEnd, close - startTagEnd);
}

// Guards against names that merely begin alike: a search for "row" must not stop at <rowBreaks>.
static bool isNameEnd(QChar c)
{
    return c == u' ' || c == u'>' || c == u'/' || c == u'\t' || c == u'\r' || c == u'\n';
}

// `name` is given without a prefix and matches with or without one. A negative limit means the end
// of the text. An empty Span is the answer when nothing fits or the tag is never closed.
Span findElement(QStringView text, QStringView name, qsizetype from, qsizetype limit)
{
    if (limit < 0)
        limit = text.size();
    qsizetype i = from;
    // Only a match that starts before the limit counts: the search stops
    // there rather than running on through the rest of the text.
    const QStringView searched = text.first(std::min(text.size(), limit + name.size()));
    while (true) {
        i = searched.indexOf(name, i);
        // The limit applies to where the name starts, not to the '<'. With limit 10 and a name of
        // 3 letters the view covers 13 characters, so a name starting at 9 fits whole and one at
        // 10 is refused here.
        if (i < 0 || i >= limit)
            return {};
        // Preceded by '<' or by '<prefix:'.
        qsizetype lt = i - 1;
        if (lt >= 0 && text[lt] == u':') {
            // Walks back over the prefix. In <x:row it goes from the colon to '<' and matches; in
            // </x:row it stops at the slash, and at an attribute such as r:id it stops at the
            // space, so neither counts as a start tag.
            while (lt >= 0 && text[lt] != u'<' && text[lt] != u' ' && text[lt] != u'/'
                   && text[lt] != u'>')
                --lt;
        }
        const qsizetype after = i + name.size();
        if (lt < 0 || text[lt] != u'<' || after >= text.size() || !isNameEnd(text[after])) {
            i = after;
            continue;
        }
        Span s;
        s.begin = lt;
        const qsizetype gt = text.indexOf(u'>', after);
        if (gt < 0)
            return {};
        s.startTagEnd = gt + 1;
        if (text[gt - 1] == u'/') {
            s.selfClosing = true;
            s.end = gt + 1;
            return s;
        }
        // Uses the name as written, prefix included: <x:row is closed by </x:row>. The first such
        // tag after the start tag ends the span.
        const QString closing = QStringLiteral("</") + text.mid(lt + 1, after - lt - 1) + u'>';
        const qsizetype c = text.indexOf(closing, gt + 1);
        if (c < 0)
            return {};
        s.end = c + closing.size();
        return s;
    }
}

QStringView rawAttributes(QStringView text, const Span& span)
{
    qsizetype i = span.begin + 1;
    while (i < span.startTagEnd && !isNameEnd(text[i]))
        ++i;
    qsizetype e = span.startTagEnd - 1;
    // Leaves out the slash too. For <c r="A1"/> the name ends at 2 and e becomes 9, which trims to
    // r="A1".
    if (span.selfClosing)
        --e;
    return text.mid(i, e - i).trimmed();
}

// `at` is the position of the tag's '<', such as Span::begin. The name must be given with its
// prefix: "id" does not match r:id, because a colon and not white space stands before it.
QString attribute(QStringView text, qsizetype at, QStringView name)
{
    const qsizetype gt = text.indexOf(u'>', at);
    const QStringView tag = gt < 0 ? text : text.first(gt + 1);
    qsizetype i = at;
    while (true) {
        i = tag.indexOf(name, i);
        if (i < 0 || i > gt)
            return {};
        const qsizetype after = i + name.size();
        const QChar before = text[i - 1];
        if ((before == u' ' || before == u'\t' || before == u'\n' || before == u'\r')
            && after + 1 < text.size() && text[after] == u'=') {
            // Either quote may open the value and the same one must close it, so the other can
            // appear inside.
            const QChar q = text[after + 1];
            const qsizetype close = text.indexOf(q, after + 2);
            return unescape(text.mid(after + 2, close - after - 2));
        }
        i = after;
    }
}

QString unescape(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    // A single pass, so a replacement is not looked at again: &amp;lt; becomes &lt; and not '<'.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i);
        if (semi < 0) {
            out += text[i];
            continue;
        }
        const QStringView ent = text.mid(i + 1, semi - i - 1);
        if (ent == u"amp") out += u'&';
        else if (ent == u"lt") out += u'<';
        else if (ent == u"gt") out += u'>';
        else if (ent == u"quot") out += u'"';
        else if (ent == u"apos") out += u'\'';
        else if (ent.startsWith(u'#')) {
            bool ok = false;
            // Both &#x41; and &#65; give 65, "A". fromUcs4 makes a surrogate pair for codes above
            // 0xFFFF, which one QChar could not hold.
            const uint code = ent.startsWith(u"#x") ? ent.mid(2).toUInt(&ok, 16) : ent.mid(1).toUInt(&ok);
            if (ok) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
            }
        } else {
            // An unknown entity is kept exactly as it stands, ampersand and semicolon included.
            out += text.mid(i, semi - i + 1);
        }
        i = semi;
    }
    return out;
}

void appendEscaped(QByteArray& out, QStringView text, bool attribute)
{
    bool plain = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'&' || u == u'<' || u == u'>' || u == u'"' || u >= 0x80) {
            plain = false;
            break;
        }
    }
    // Characters below 0x80 are the same single byte in UTF-8, so they are copied without a
    // temporary string.
    if (plain) {
        for (QChar c : text)
            out += char(c.unicode());
        return;
    }
    QString s;
    s.reserve(text.size() + 16);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'&': s += u"&amp;"; break;
        case u'<': s += u"&lt;"; break;
        case u'>': s += u"&gt;"; break;
        case u'"': s += attribute ? u"&quot;" : u"\""; break;
        // An XML parser turns a raw tab or line break in an attribute into a space; a character
        // reference survives.
        case u'\t': s += attribute ? u"&#9;" : u"\t"; break;
        case u'\n': s += attribute ? u"&#10;" : u"\n"; break;
        case u'\r': s += attribute ? u"&#13;" : u"\r"; break;
        default:
            // XML 1.0 does not allow these characters even as references, so they are spelled out
            // as spreadsheet files do: 0x0B becomes _x000B_.
            if (u < 0x20 || u == 0xFFFE || u == 0xFFFF)
                s += u"_x" + QString::number(uint(u), 16).toUpper().rightJustified(4, u'0') + u'_';
            else
                s += c;
        }
    }
    // Converted as a whole, because the halves of a surrogate pair have to be encoded together.
    out += s.toUtf8();
}

QByteArray escaped(QStringView text, bool attribute)
{
    QByteArray out;
    appendEscaped(out, text, attribute);
    return out;
}

} // namespace vesk::xlsx::xml
