#include "xlsx/Styles.h"

#include "format/Errors.h"
#include "xlsx/FormatCode.h"
#include "xlsx/XmlText.h"

namespace vesk::xlsx {

namespace {

// Holds the four lists the constructor insists on. It has no numFmts, so that mark is inserted
// separately when this text is the source.
const char* const MinimalStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// These XML comments hold the places of the lists inside xml_. toXml finds them by their exact
// text.
const QString NumFmtsMark = QStringLiteral("<!--vesk:numFmts-->");
const QString FontsMark = QStringLiteral("<!--vesk:fonts-->");
const QString FillsMark = QStringLiteral("<!--vesk:fills-->");
const QString BordersMark = QStringLiteral("<!--vesk:borders-->");
const QString CellXfsMark = QStringLiteral("<!--vesk:cellXfs-->");

// Each child element called `name` of the span, as raw text.
QList<xml::Span> children(QStringView text, const xml::Span& parent, QStringView name)
{
    QList<xml::Span> out;
    if (!parent.found() || parent.selfClosing)
        return out;
    // The search starts behind the parent's start tag and resumes at the end of each hit, so
    // nothing inside a child is looked at again.
    qsizetype at = parent.startTagEnd;
    while (true) {
        const xml::Span s = xml::findElement(text, name, at, parent.end);
        if (!s.found())
            break;
        out += s;
        at = s.end;
    }
    return out;
}

// Splits at each '=' and takes the character after it as the quote, so both quote styles work. In
// numFmtId="14" the '=' is at 8 and the closing quote at 12, which leaves 12 - 8 - 2 = 2
// characters of value. Entities stay encoded, because appendAttributes writes the values back
// without escaping. A value with no closing quote ends the parse and keeps the pairs before it.
Attributes parseAttributes(QStringView raw)
{
    Attributes out;
    qsizetype i = 0;
    while (i < raw.size()) {
        while (i < raw.size() && raw[i].isSpace())
            ++i;
        const qsizetype eq = raw.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QStringView name = raw.mid(i, eq - i).trimmed();
        const QChar q = raw[eq + 1];
        const qsizetype close = raw.indexOf(q, eq + 2);
        if (close < 0)
            break;
        out.append({name.toUtf8(), raw.mid(eq + 2, close - eq - 2).toUtf8()});
        i = close + 1;
    }
    return out;
}

void appendAttributes(QByteArray& out, const Attributes& a)
{
    for (const auto& [k, v] : a) {
        out += ' ';
        out += k;
        out += "=\"";
        out += v;
        out += '"';
    }
}

BorderLine parseLine(QStringView text, const xml::Span& s)
{
    BorderLine line;
    if (!s.found())
        return line;
    line.style = xml::attribute(text, s.begin, u"style").toUtf8();
    const xml::Span color = xml::findElement(text, u"color", s.startTagEnd, s.end);
    if (color.found() && !s.selfClosing)
        line.color = color.in(text).toUtf8();
    return line;
}

// With `always` set, a side without style and colour still gets a bare element such as <left/>;
// otherwise it is left out. A side with a colour but no style is written with its colour.
void appendLine(QByteArray& out, const char* name, const BorderLine& line, bool always)
{
    if (line.style.isEmpty() && line.color.isEmpty()) {
        if (always) {
            out += '<';
            out += name;
            out += "/>";
        }
        return;
    }
    out += '<';
    out += name;
    if (!line.style.isEmpty())
        out += " style=\"" + line.style + '"';
    out += '>';
    out += line.color;
    out += "</";
    out += name;
    out += '>';
}

void replaceSpan(QString& text, const xml::Span& s, const QString& mark)
{
    text.replace(s.begin, s.end - s.begin, mark);
}

} // namespace

// The sides are written in the order the schema asks for. The result is also the lookup key in
// borderIndex_, so anything that tells two borders apart has to appear in it.
QByteArray Border::toXml() const
{
    QByteArray out = "<border";
    if (!attributes.isEmpty())
        out += ' ' + attributes;
    out += '>';
    appendLine(out, "left", left, true);
    appendLine(out, "right", right, true);
    appendLine(out, "top", top, true);
    appendLine(out, "bottom", bottom, true);
    appendLine(out, "diagonal", diagonal, true);
    appendLine(out, "vertical", vertical, false);
    appendLine(out, "horizontal", horizontal, false);
    out += "</border>";
    return out;
}

// A missing attribute and one that is not a number both give 0, which is also the index of the
// default font, fill and border.
int CellFormat::number(const char* name) const
{
    for (const auto& [k, v] : attributes)
        if (k == name)
            return v.toInt();
    return 0;
}

// Replaces the value in place to keep the attribute order. Formats are compared by their text, so
// the same attributes in another order would count as a different format.
void CellFormat::set(const char* name, int value)
{
    const QByteArray v = QByteArray::number(value);
    for (auto& [k, old] : attributes)
        if (k == name) {
            old = v;
            return;
        }
    attributes.append({name, v});
}

void CellFormat::setAlignment(const char* name, const QByteArray& value)
{
    for (auto& [k, old] : alignment)
        if (k == name) {
            old = value;
            return;
        }
    alignment.append({name, value});
}

QByteArray CellFormat::toXml() const
{
    QByteArray out = "<xf";
    appendAttributes(out, attributes);
    if (alignment.isEmpty() && protection.isEmpty())
        return out + "/>";
    out += '>';
    if (!alignment.isEmpty()) {
        out += "<alignment";
        appendAttributes(out, alignment);
        out += "/>";
    }
    out += protection;
    out += "</xf>";
    return out;
}

Styles::Styles(const QByteArray& source)
{
    QString text = QString::fromUtf8(source.isEmpty() ? QByteArray(MinimalStyles) : source);
    const auto fail = [] { return Error(QStringLiteral("Таблица стилей книги повреждена")); };

    // Read the five lists, then cut them out of the text, last first so the
    // earlier offsets stay valid.
    const xml::Span numFmts = xml::findElement(text, u"numFmts");
    const xml::Span fonts = xml::findElement(text, u"fonts");
    const xml::Span fills = xml::findElement(text, u"fills");
    const xml::Span borders = xml::findElement(text, u"borders");
    const xml::Span cellXfs = xml::findElement(text, u"cellXfs");
    if (!fonts.found() || !fills.found() || !borders.found() || !cellXfs.found())
        throw fail();

    for (const xml::Span& s : children(text, numFmts, u"numFmt"))
        numberFormats_.append({xml::attribute(text, s.begin, u"numFmtId").toInt(),
                               xml::attribute(text, s.begin, u"formatCode")});
    for (const xml::Span& s : children(text, fonts, u"font")) {
        fonts_.push_back(s.in(text).toUtf8());
        // Of several equal fonts the index keeps the first position, while the list keeps them all
        // so that the fontId numbers in the file stay right.
        if (!fontIndex_.contains(fonts_.back()))
            fontIndex_.insert(fonts_.back(), int(fonts_.size()) - 1);
    }
    for (const xml::Span& s : children(text, fills, u"fill")) {
        // Kept one per position even when two are equal: formats refer by index.
        fills_.push_back(s.in(text).toUtf8());
        if (!fillIndex_.contains(fills_.back()))
            fillIndex_.insert(fills_.back(), int(fills_.size()) - 1);
    }
    for (const xml::Span& s : children(text, borders, u"border")) {
        Border b;
        b.attributes = xml::rawAttributes(text, s).toUtf8();
        // Some files name the left and right sides start and end. They are read into the same
        // fields and written back as left and right.
        const auto side = [&](QStringView a, QStringView alt = {}) {
            xml::Span c = xml::findElement(text, a, s.startTagEnd, s.end);
            if (!c.found() && !alt.isEmpty())
                c = xml::findElement(text, alt, s.startTagEnd, s.end);
            return s.selfClosing ? BorderLine{} : parseLine(text, c);
        };
        b.left = side(u"left", u"start");
        b.right = side(u"right", u"end");
        b.top = side(u"top");
        b.bottom = side(u"bottom");
        b.diagonal = side(u"diagonal");
        b.vertical = side(u"vertical");
        b.horizontal = side(u"horizontal");
        borders_.push_back(b);
        // Here insert overwrites, so of several equal borders the last position is found. Either
        // would do, since their XML is the same.
        borderIndex_.insert(b.toXml(), int(borders_.size()) - 1);
    }
    for (const xml::Span& s : children(text, cellXfs, u"xf")) {
        CellFormat f;
        f.attributes = parseAttributes(xml::rawAttributes(text, s));
        if (!s.selfClosing) {
            const xml::Span a = xml::findElement(text, u"alignment", s.startTagEnd, s.end);
            if (a.found())
                f.alignment = parseAttributes(xml::rawAttributes(text, a));
            const xml::Span p = xml::findElement(text, u"protection", s.startTagEnd, s.end);
            if (p.found())
                f.protection = p.in(text).toUtf8();
        }
        formats_.push_back(f);
        formatIndex_.insert(f.toXml(), int(formats_.size()) - 1);
    }
    // At least one format must exist, because format() falls back to entry 0.
    if (formats_.empty())
        throw fail();

    replaceSpan(text, cellXfs, CellXfsMark);
    replaceSpan(text, borders, BordersMark);
    replaceSpan(text, fills, FillsMark);
    replaceSpan(text, fonts, FontsMark);
    // Without a numFmts list the mark goes right before the fonts, where the schema expects it, so
    // that number formats added later have a place.
    if (numFmts.found())
        replaceSpan(text, numFmts, NumFmtsMark);
    else
        text.insert(text.indexOf(FontsMark), NumFmtsMark);
    xml_ = text.toUtf8();
}

// An index outside the list reads as format 0, so a bad format number in a cell does not stop the
// work.
const CellFormat& Styles::format(int index) const
{
    return formats_.at(index >= 0 && index < int(formats_.size()) ? index : 0);
}

// The file's own list is searched before the built-in codes, so an entry that reuses a built-in id
// takes precedence.
QString Styles::numberFormatCode(int formatIndex) const
{
    const int id = format(formatIndex).number("numFmtId");
    for (const auto& [fid, code] : numberFormats_)
        if (fid == id)
            return code;
    return builtinFormatCode(id);
}

// The answer is remembered per format, since it is asked for cell after cell. Stored formats are
// not edited after they are added, so the memo grows with the list but needs no clearing. An index
// out of range is answered for format 0 and not remembered.
bool Styles::isDateFormat(int formatIndex) const
{
    if (formatIndex >= 0 && size_t(formatIndex) < dateMemo_.size() && dateMemo_[size_t(formatIndex)] >= 0)
        return dateMemo_[size_t(formatIndex)] == 1;
    const int id = format(formatIndex).number("numFmtId");
    // The qualification reaches the free function; the plain name would find this member.
    const bool date = xlsx::isDateFormat(id, numberFormatCode(formatIndex));
    if (formatIndex >= 0 && formatIndex < int(formats_.size())) {
        if (dateMemo_.size() < formats_.size())
            dateMemo_.resize(formats_.size(), -1);
        dateMemo_[size_t(formatIndex)] = date ? 1 : 0;
    }
    return date;
}

int Styles::addFormat(CellFormat f)
{
    // The key is taken before `f` is moved from.
    QByteArray key = f.toXml();
    if (auto it = formatIndex_.constFind(key); it != formatIndex_.cend())
        return it.value();
    formats_.push_back(std::move(f));
    const int index = int(formats_.size()) - 1;
    formatIndex_.insert(key, index);
    return index;
}

int Styles::addFont(QByteArray xml)
{
    if (auto it = fontIndex_.constFind(xml); it != fontIndex_.cend())
        return it.value();
    fonts_.push_back(xml);
    const int index = int(fonts_.size()) - 1;
    fontIndex_.insert(xml, index);
    return index;
}

int Styles::addFill(QByteArray xml)
{
    if (auto it = fillIndex_.constFind(xml); it != fillIndex_.cend())
        return it.value();
    fills_.push_back(xml);
    const int index = int(fills_.size()) - 1;
    fillIndex_.insert(xml, index);
    return index;
}

int Styles::addBorder(const Border& b)
{
    const QByteArray key = b.toXml();
    if (auto it = borderIndex_.constFind(key); it != borderIndex_.cend())
        return it.value();
    borders_.push_back(b);
    const int index = int(borders_.size()) - 1;
    borderIndex_.insert(key, index);
    return index;
}

// Built-in codes keep their fixed ids, and a code already in the list is reused. New ids start at
// 164, because lower ones are reserved: an empty list gives 164, and a list with 164 and 170 gives
// 171.
int Styles::numberFormatId(const QString& code)
{
    const int builtin = builtinFormatId(code);
    if (builtin >= 0)
        return builtin;
    int last = 163;
    for (const auto& [id, c] : numberFormats_) {
        if (c == code)
            return id;
        last = std::max(last, id);
    }
    numberFormats_.append({last + 1, code});
    return last + 1;
}

int Styles::derived(QByteArray change, int base, const std::function<int()>& make)
{
    change += '\0';
    change += QByteArray::number(base);
    if (auto it = derived_.constFind(change); it != derived_.cend())
        return it.value();
    const int index = make();
    derived_.insert(change, index);
    return index;
}

int Styles::withBold(int base)
{
    return derived(QByteArrayLiteral("b"), base, [&] { return boldOf(base); });
}

int Styles::boldOf(int base)
{
    CellFormat f = format(base);
    const int fontId = f.number("fontId");
    QString font = QString::fromUtf8(fonts_.at(fontId < int(fonts_.size()) ? fontId : 0));
    const xml::Span root = xml::findElement(font, u"font");
    const xml::Span b = xml::findElement(font, u"b", 0);
    if (b.found()) {
        const QString val = xml::attribute(font, b.begin, u"val");
        if (val.isNull() || val == u"1" || val == u"true")
            return base;
        font.replace(b.begin, b.end - b.begin, QStringLiteral("<b/>"));
    } else if (root.selfClosing) {
        font = QStringLiteral("<font><b/></font>");
    } else {
        font.insert(root.startTagEnd, QStringLiteral("<b/>"));
    }
    f.set("fontId", addFont(font.toUtf8()));
    f.set("applyFont", 1);
    return addFormat(std::move(f));
}

int Styles::withAlignment(int base, const char* attribute, const QByteArray& value)
{
    return derived(QByteArray("a") + attribute + '=' + value, base, [&] {
        CellFormat f = format(base);
        f.setAlignment(attribute, value);
        f.set("applyAlignment", 1);
        return addFormat(std::move(f));
    });
}

int Styles::withNumberFormat(int base, const QString& code)
{
    return derived('n' + code.toUtf8(), base, [&] {
        CellFormat f = format(base);
        f.set("numFmtId", numberFormatId(code));
        f.set("applyNumberFormat", 1);
        return addFormat(std::move(f));
    });
}

int Styles::withSolidFill(int base, quint32 rgb)
{
    return derived('f' + QByteArray::number(rgb), base, [&] { return solidFillOf(base, rgb); });
}

int Styles::solidFillOf(int base, quint32 rgb)
{
    CellFormat f = format(base);
    const QByteArray fill = "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF"
        + QByteArray::number(rgb, 16).rightJustified(6, '0').toUpper()
        + "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
    f.set("fillId", addFill(fill));
    f.set("applyFill", 1);
    return addFormat(std::move(f));
}

// `change` works on a copy, so other formats that share the border keep theirs, and the sides it
// does not touch carry over.
int Styles::withBorderLines(int base, const std::function<void(Border&)>& change)
{
    CellFormat f = format(base);
    const int id = f.number("borderId");
    Border b = borders_.at(id < int(borders_.size()) ? id : 0);
    change(b);
    f.set("borderId", addBorder(b));
    f.set("applyBorder", 1);
    return addFormat(std::move(f));
}

int Styles::withBorderLines(int base, const QByteArray& changeKey, const std::function<void(Border&)>& change)
{
    return derived('l' + changeKey, base, [&] { return withBorderLines(base, change); });
}

QByteArray Styles::toXml() const
{
    QByteArray numFmts;
    if (!numberFormats_.isEmpty()) {
        numFmts = "<numFmts count=\"" + QByteArray::number(numberFormats_.size()) + "\">";
        for (const auto& [id, code] : numberFormats_)
            numFmts += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\""
                + xml::escaped(code, true) + "\"/>";
        numFmts += "</numFmts>";
    }
    // The count is written anew from the list, as entries may have been added since reading. Items
    // are fetched by index because the lists hold different types.
    const auto list = [](const char* name, size_t count, const auto& item) -> QByteArray {
        QByteArray out = QByteArray("<") + name + " count=\"" + QByteArray::number(qulonglong(count)) + "\">";
        for (size_t i = 0; i < count; ++i)
            out += item(i);
        out += "</";
        out += name;
        out += '>';
        return out;
    };
    QByteArray out = xml_;
    out.replace(CellXfsMark.toUtf8(),
                list("cellXfs", formats_.size(), [&](size_t i) { return formats_[i].toXml(); }));
    out.replace(BordersMark.toUtf8(),
                list("borders", borders_.size(), [&](size_t i) { return borders_[i].toXml(); }));
    out.replace(FillsMark.toUtf8(), list("fills", fills_.size(), [&](size_t i) { return fills_[i]; }));
    out.replace(FontsMark.toUtf8(), list("fonts", fonts_.size(), [&](size_t i) { return fonts_[i]; }));
    out.replace(NumFmtsMark.toUtf8(), numFmts);
    return out;
}

} // namespace vesk::xlsx
