#pragma once
// Small text-level helpers for the package's XML parts. The writer edits a
// template's parts in place, so what it does not understand passes through
// untouched; element names are matched whatever namespace prefix they carry.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vesk::xlsx::xml {

struct Span {
    qsizetype begin = -1; // at '<'
    qsizetype end = -1;   // just past the element's last '>'
    qsizetype startTagEnd = -1; // just past the start tag's '>'
    bool selfClosing = false;
    bool found() const { return begin >= 0; }
    QStringView in(QStringView text) const { return text.mid(begin, end - begin); }
    // The element's content between its tags (empty when self-closing).
    QStringView inner(QStringView text) const;
};

// The first element called `name` (any prefix) starting in [from, limit).
Span findElement(QStringView text, QStringView name, qsizetype from = 0, qsizetype limit = -1);

// An attribute of the element starting at `at` (its start tag), unescaped;
// a null string when it is missing.
QString attribute(QStringView text, qsizetype at, QStringView name);

// The start tag's attributes as written, without the element name.
QStringView rawAttributes(QStringView text, const Span& span);

QString unescape(QStringView text);
// Escapes for element text, or for attribute values when `attribute` is set.
// Characters XML cannot carry are written as the _xHHHH_ escapes readers know.
void appendEscaped(QByteArray& out, QStringView text, bool attribute = false);
QByteArray escaped(QStringView text, bool attribute = false);

} // namespace vesk::xlsx::xml
