#pragma once
// The text of a small settings file: "[section]" headers and "key=value"
// lines; a line starting with "#" or ";" is a comment. A value is everything
// after the first "=" up to the end of the line, blanks included, so a
// password keeps its spaces. Keys match without regard to case. Values are
// kept as bytes; each file says how its values are encoded.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace vesk::os {

class SettingsText {
public:
    static SettingsText parse(QByteArrayView text);

    // Keys before the first header are in section "".
    std::optional<QByteArray> value(QStringView section, QStringView key) const;
    void setValue(const QString& section, const QString& key, const QByteArray& value);
    // Lines in the order the values were set, sections as first met.
    QByteArray format() const;

private:
    struct Entry {
        QString section;
        QString key;
        QByteArray value;
    };
    std::vector<Entry> entries_;
};

// Reads a whole file; std::nullopt when it does not exist. A file that exists
// but cannot be read throws vesk::Error naming it.
std::optional<QByteArray> readSettingsFile(const QString& path);

// Writes a file readable by its owner only (0600), in one step: a temporary
// file beside it is written, flushed and renamed over it, so the file is
// never seen half-written nor, for a moment, open to others.
void writePrivateFile(const QString& path, const QByteArray& contents);

} // namespace vesk::os
