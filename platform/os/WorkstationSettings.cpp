/*
 * Maps the workstation's connection and report settings to a sectioned text file and back. load
 * starts from an object holding the defaults and lays the keys it finds over them, so an
 * incomplete file is still usable. save writes the full set of keys through SettingsText and
 * writePrivateFile, and loadOrCreate joins the two for a first start.
 */
#include "os/WorkstationSettings.h"

#include "os/SettingsText.h"

#include <QFile>
#include <QStandardPaths>

namespace vesk::os {

namespace {

void read(const SettingsText& text, const QString& section, ServerAccount& account)
{
    // Only an absent key keeps the default already in the account. A key that is present but
    // empty, such as "server=", replaces it with an empty string.
    auto take = [&](const char* key, QString& into) {
        if (const auto v = text.value(section, QString::fromLatin1(key)))
            into = QString::fromUtf8(*v);
    };
    take("server", account.server);
    take("login", account.login);
    take("password", account.password);
}

void write(SettingsText& text, const QString& section, const ServerAccount& account)
{
    text.setValue(section, u"server"_qs, account.server.toUtf8());
    text.setValue(section, u"login"_qs, account.login.toUtf8());
    text.setValue(section, u"password"_qs, account.password.toUtf8());
}

} // namespace

QString WorkstationSettings::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + u"/Vesk/workstation.conf";
}

QString WorkstationSettings::defaultLocalServer()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Vesk/server";
}

WorkstationSettings WorkstationSettings::load(const QString& path)
{
    WorkstationSettings s;
    const auto bytes = readSettingsFile(path);
    if (!bytes)
        return s;
    const SettingsText text = SettingsText::parse(*bytes);
    read(text, u"central"_qs, s.central);
    read(text, u"local"_qs, s.local);
    if (const auto v = text.value(u"reports"_qs, u"folder"_qs))
        s.reports.folder = QString::fromUtf8(*v);
    if (const auto v = text.value(u"reports"_qs, u"program"_qs))
        s.reports.program = QString::fromUtf8(*v);
    // A file without a password keeps whatever permissions it has. With one, any group or other
    // read or write bit resets the whole mode, so 0644 becomes 0600.
    const bool holdsPassword = !s.central.password.isEmpty() || !s.local.password.isEmpty();
    const auto othersMay = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    if (holdsPassword && (QFile::permissions(path) & othersMay))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return s;
}

WorkstationSettings WorkstationSettings::loadOrCreate(const QString& path)
{
    // The defaults are written and then read back, so a first start goes through the same load as
    // later ones.
    if (!QFile::exists(path))
        WorkstationSettings().save(path);
    return load(path);
}

void WorkstationSettings::save(const QString& path) const
{
    SettingsText text;
    write(text, u"central"_qs, central);
    write(text, u"local"_qs, local);
    text.setValue(u"reports"_qs, u"folder"_qs, reports.folder.toUtf8());
    text.setValue(u"reports"_qs, u"program"_qs, reports.program.toUtf8());
    // The leading "#" makes parse skip this line when the file is read again.
    writePrivateFile(path, "# Vesk: how this workstation reaches the database\n" + text.format());
}

} // namespace vesk::os
