/*
 * Reorders bytes and shifts each by the addend, and undoes both steps in the opposite order; koder
 * and dekoder wrap that pair for text by converting through the single-byte code page before and
 * after.
 */
#include "Cipher.h"

#include "os/CodePage.h"
#include "os/MachineSettings.h"

namespace vesk {

QByteArray fold(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    QByteArray out;
    out.reserve(n);
    for (qsizetype i = 0; i < n / 2; ++i) {
        out.append(bytes[i]);
        out.append(bytes[n - 1 - i]);
    }
    if (n % 2)
        out.append(bytes[n / 2]);
    return out;
}

QByteArray unfold(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    QByteArray out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; i += 2)
        out.append(bytes[i]);
    // Starts at the last odd index. Five bytes 0..4 are folded to 0,4,1,3,2: the loop above takes
    // 0,1,2, and this one starts at index 3 and adds 3,4.
    for (qsizetype i = (n % 2 ? n - 2 : n - 1); i > 0; i -= 2)
        out.append(bytes[i]);
    return out;
}

TextCipher TextCipher::fromMachineSettings()
{
    return TextCipher(os::MachineSettings::load().cipherAddend().value_or(DefaultAddend));
}

QByteArray TextCipher::encipher(QByteArrayView plain) const
{
    QByteArray out = fold(plain);
    for (char& c : out)
        c = char(quint8(c) + addend_);
    return out;
}

QByteArray TextCipher::decipher(QByteArrayView enciphered) const
{
    // Copies the bytes, so the subtraction below leaves the caller's data unchanged.
    QByteArray shifted(enciphered.data(), enciphered.size());
    for (char& c : shifted)
        c = char(quint8(c) - addend_);
    return unfold(shifted);
}

QString TextCipher::koder(const QString& text) const
{
    return os::fromSingleByte(encipher(os::toSingleByte(text)));
}

QString TextCipher::dekoder(const QString& text) const
{
    return os::fromSingleByte(decipher(os::toSingleByte(text)));
}

} // namespace vesk
