#pragma once
// The workstation's single-byte code page (Windows-1251, the Cyrillic one) for
// the files that are kept byte for byte: the parameter file and the enciphered
// machine settings. Every byte maps to one character and back, so a text that
// came from bytes always returns to the same bytes; 0x98, which the code page
// leaves undefined, maps to U+0098.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vesk::os {

QString fromSingleByte(QByteArrayView bytes);
// A character the code page lacks becomes "?".
QByteArray toSingleByte(QStringView text);

} // namespace vesk::os
