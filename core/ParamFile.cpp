/*
 * Reads and writes the part of the operator context that outlives a run. Reading goes through the
 * working copy and fills the context only when every line has parsed; writing puts the same text
 * into both files. Both directions take the integer fields from one list, so their order cannot
 * drift apart.
 */
#include "ParamFile.h"

#include "format/Errors.h"
#include "format/NumberFormat.h"
#include "os/CodePage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <array>
#include <cstdio>
#include <limits>

namespace vesk {

namespace {

constexpr int kLines = 9;
const QString kDefaultCatalogue = u"Vesk"_qs;

// The eight integer fields in file order (lines 2 to 9).
std::array<qint32*, 8> integerFields(TOperatorContext& c)
{
    // This order is the file format: swapping two entries makes existing files load into the wrong
    // fields. The pointers lead into c, which must outlive them.
    return {&c.ConnMode, &c.PunktCode, &c.RoleCode, &c.UserCode,
            &c.CityOutCode, &c.StorageOutCode, &c.CityInCode, &c.StorageInCode};
}

void commit(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(u"Не удалось записать файл %1: %2"_qs.arg(QDir::toNativeSeparators(path),
                                                              file.errorString()));
}

} // namespace

ParameterFile::ParameterFile(QString startDir, TextCipher cipher)
    : startDir_(std::move(startDir)), cipher_(cipher)
{
}

QString ParameterFile::path() const
{
    return QDir(startDir_).filePath(u"param.ini"_qs);
}

QString ParameterFile::workingCopyPath() const
{
    return QDir(startDir_).filePath(u"param_copy.ini"_qs);
}

void ParameterFile::read(TOperatorContext& context) const
{
    if (QFile::exists(path())) {
        // Copied through a finished file renamed over the old copy, so a copy
        // that fails midway leaves the older working copy whole.
        const QString part = workingCopyPath() + u".part";
        // QFile::copy refuses to overwrite, so a leftover part file would block the copy.
        QFile::remove(part);
        if (QFile::copy(path(), part)
            && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(workingCopyPath()).constData()) != 0)
            QFile::remove(part);
    }
    QFile file(workingCopyPath());
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"Не удалось открыть файл параметров %1: %2"_qs.arg(
            QDir::toNativeSeparators(workingCopyPath()), file.errorString()));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // Short files are padded so the indexes below exist. A full file splits into ten pieces, the
    // last one empty after the final line end, and that one is ignored.
    while (lines.size() < kLines)
        lines.append(QByteArray());

    // Parsed into a copy, because a bad line further down throws.
    TOperatorContext read = context;
    read.DbName = lines[0].isEmpty() ? kDefaultCatalogue : os::fromSingleByte(cipher_.decipher(lines[0]));
    const auto fields = integerFields(read);
    for (int i = 0; i < int(fields.size()); ++i) {
        const QByteArray& line = lines[i + 1];
        if (line.isEmpty()) {
            *fields[i] = 0;
            continue;
        }
        const QString text = QString::fromLatin1(line);
        const auto value = parseInteger(text);
        if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
            throw ConversionError(u"Файл параметров %1, строка %2: \"%3\" не является целым числом"_qs.arg(
                QDir::toNativeSeparators(workingCopyPath()), QString::number(i + 2),
                shownInput(os::fromSingleByte(line))));
        *fields[i] = qint32(*value);
    }
    context = read;
}

void ParameterFile::write(const TOperatorContext& context) const
{
    const QByteArray name = cipher_.encipher(os::toSingleByte(context.DbName));
    // Line 1 would split and every later line move down.
    if (name.contains('\n') || name.contains('\r'))
        throw Error(u"Имя базы данных \"%1\" нельзя записать в файл параметров"_qs.arg(shownInput(context.DbName)));
    QByteArray text = name + "\r\n";
    // integerFields needs a non-const context, hence the copy.
    TOperatorContext copy = context;
    for (const qint32* field : integerFields(copy))
        text += QByteArray::number(*field) + "\r\n";
    commit(workingCopyPath(), text);
    commit(path(), text);
}

void ParameterFile::removeWorkingCopy() const
{
    QFile::remove(workingCopyPath());
}

} // namespace vesk
