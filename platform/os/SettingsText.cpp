/*
 * Turns settings text into an ordered list of entries and back, and reads and writes whole files.
 * parse hands each key line to setValue, which replaces an entry or places a new one with its
 * section; format relies on that grouping to write a header only where the section changes. The
 * two file functions deal in bytes and know nothing of sections, so callers join them: read then
 * parse, or format then write.
 */
#include "os/SettingsText.h"

#include "format/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::os {

SettingsText SettingsText::parse(QByteArrayView text)
{
    SettingsText result;
    QString section;
    for (QByteArrayView line : QByteArray(text.data(), text.size()).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The trimmed view only sorts out blank lines, comments and headers. The value is cut from
        // the untrimmed line, so " login = sa " gives the key "login" and the value " sa ".
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#') || trimmed.startsWith(';'))
            continue;
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            section = QString::fromUtf8(trimmed.sliced(1, trimmed.size() - 2)).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = QString::fromUtf8(line.first(eq)).trimmed();
        // Going through setValue, a key repeated in a section keeps its first place and takes its
        // last value.
        result.setValue(section, key, line.sliced(eq + 1).toByteArray());
    }
    return result;
}

std::optional<QByteArray> SettingsText::value(QStringView section, QStringView key) const
{
    for (const Entry& e : entries_)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0
            && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    return std::nullopt;
}

void SettingsText::setValue(const QString& section, const QString& key, const QByteArray& value)
{
    for (Entry& e : entries_)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0
            && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    // Kept next to the other keys of its section.
    auto at = entries_.end();
    // Ends one past the section's last entry: with entries of sections a, a, b a new key of a goes
    // in at index 2, and a key of a new section at the end.
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->section.compare(section, Qt::CaseInsensitive) == 0)
            at = it + 1;
    entries_.insert(at, Entry{section, key, value});
}

QByteArray SettingsText::format() const
{
    QByteArray out;
    QString section;
    bool first = true;
    for (const Entry& e : entries_) {
        if (first ? !e.section.isEmpty() : e.section != section) {
            if (!first)
                out += '\n';
            out += '[' + e.section.toUtf8() + "]\n";
        }
        first = false;
        section = e.section;
        out += e.key.toUtf8() + '=' + e.value + '\n';
    }
    return out;
}

std::optional<QByteArray> readSettingsFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"Не удалось прочитать файл настроек %1: %2"_qs.arg(path, file.errorString()));
    return file.readAll();
}

void writePrivateFile(const QString& path, const QByteArray& contents)
{
    auto fail = [&](const char* step) {
        throw Error(u"Не удалось записать файл %1: %2 (%3)"_qs.arg(
            path, QString::fromLocal8Bit(std::strerror(errno)), QLatin1String(step)));
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray target = QFile::encodeName(path);
    // Beside the target, so that the rename stays within one file system. A leftover of an
    // interrupted run is removed first, because O_EXCL refuses an existing file.
    const QByteArray temporary = target + ".tmp";
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("open");
    qsizetype done = 0;
    while (done < contents.size()) {
        // write may take fewer bytes than asked: if 6 of 10 are taken, the next turn sends 4 from
        // offset 6. An interrupted call is repeated with done unchanged.
        const ssize_t n = ::write(fd, contents.constData() + done, size_t(contents.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            ::unlink(temporary.constData());
            fail("write");
        }
        done += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temporary.constData());
        fail("sync");
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        fail("rename");
    }
}

} // namespace vesk::os
