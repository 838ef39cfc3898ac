/*
 * Loads the machine settings into a SettingsText once and decodes at each lookup: value undoes the
 * %XX form that encodeValue makes, while cipherAddend checks a plain number.
 */
#include "os/MachineSettings.h"

#include "format/Errors.h"
#include "format/NumberFormat.h"

namespace vesk::os {

QString MachineSettings::defaultPath()
{
    const QString overridden = qEnvironmentVariable(PathVariable);
    return overridden.isEmpty() ? u"/etc/vesk/vesk.conf"_qs : overridden;
}

MachineSettings MachineSettings::load(const QString& path)
{
    MachineSettings s;
    s.path_ = path;
    // Without a file text_ stays empty, so value returns no bytes and cipherAddend std::nullopt.
    if (const auto bytes = readSettingsFile(path))
        s.text_ = SettingsText::parse(*bytes);
    return s;
}

QByteArray MachineSettings::value(QStringView name) const
{
    return QByteArray::fromPercentEncoding(text_.value(u"", name).value_or(QByteArray()));
}

std::optional<int> MachineSettings::cipherAddend() const
{
    const auto raw = text_.value(u"", u"addend");
    if (!raw)
        return std::nullopt;
    const QString text = QString::fromUtf8(raw->trimmed());
    const auto number = parseInteger(text);
    if (!number || *number < 0 || *number > 255)
        throw ConversionError(u"Неверное значение addend в файле %1: \"%2\" (нужно целое от 0 до 255)"_qs
                                  .arg(path_, text));
    return int(*number);
}

// "%" is missing from the list of characters kept, so "5%" becomes "5%25" and value turns it back
// into "5%".
QByteArray MachineSettings::encodeValue(const QByteArray& bytes)
{
    // Printable ASCII stays as it is, except the escape itself.
    return bytes.toPercentEncoding(
        "!\"#$&'()*+,-./:;<=>?@[\\]^_`{|}~ ", QByteArray());
}

} // namespace vesk::os
