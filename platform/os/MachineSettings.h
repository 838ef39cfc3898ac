#pragma once
// The machine-wide settings of the installation, kept by the administrator in
// one read-only file ($VESK_MACHINE_SETTINGS, by default /etc/vesk/vesk.conf);
// the program never writes it.
//
//   ip=...         server of connection mode 1, enciphered
//   login=...      its login, enciphered
//   password=...   its password, enciphered
//   addend=5       the addend of the text cipher, 0..255
//
// The three connection values are the cipher's bytes; any byte may be written
// as %XX (needed for "%", a line break or a control byte). A value that is
// absent, like an absent file, reads as empty.

#include <QByteArray>
#include <QString>
#include <optional>

#include "os/SettingsText.h"

namespace vesk::os {

class MachineSettings {
public:
    static constexpr const char* PathVariable = "VESK_MACHINE_SETTINGS";
    static QString defaultPath();

    static MachineSettings load(const QString& path = defaultPath());

    // The stored (enciphered) bytes of "ip", "login" or "password".
    QByteArray value(QStringView name) const;
    // The cipher's addend when the file sets one. A value that is not an
    // integer from 0 to 255 throws vesk::ConversionError naming the file.
    std::optional<int> cipherAddend() const;

    // The %XX form of bytes, as the file keeps them.
    static QByteArray encodeValue(const QByteArray& bytes);

private:
    QString path_;
    SettingsText text_;
};

} // namespace vesk::os
