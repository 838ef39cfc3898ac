#pragma once
// The reversible text routine that protects the catalogue name of the
// parameter file and the machine-wide connection values.
//
// Encipher folds the bytes (first, last, second, second-to-last, ...; the
// middle one last when the length is odd) and adds the addend to each byte,
// modulo 256. Decipher subtracts it and unfolds (the odd positions in order,
// then the even ones in reverse). The addend is an installation setting
// ("addend" in the machine settings); files written with one addend are read
// only with the same one.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vesk {

QByteArray fold(QByteArrayView bytes);
QByteArray unfold(QByteArrayView bytes);

class TextCipher {
public:
    // The addend of every installation that does not set its own. Changing it
    // makes every parameter file and machine setting unreadable.
    static constexpr int DefaultAddend = 5;

    explicit TextCipher(int addend = DefaultAddend) : addend_(quint8(addend)) {}
    // The addend of this installation's machine settings.
    static TextCipher fromMachineSettings();

    int addend() const { return addend_; }

    QByteArray encipher(QByteArrayView plain) const;
    QByteArray decipher(QByteArrayView enciphered) const;

    // The same over text in the workstation's single-byte code page.
    QString koder(const QString& text) const;
    QString dekoder(const QString& text) const;

private:
    quint8 addend_;
};

} // namespace vesk
