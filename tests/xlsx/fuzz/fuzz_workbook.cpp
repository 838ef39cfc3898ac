// libFuzzer target of the workbook reader: opens the input as a workbook and
// reads every cell it stores. A reader fault (a crash, a sanitizer report, an
// exception other than the reader's own vesk::Error, a run past the time or
// memory limit) is a finding.
//
// An input that starts like a zip package or a compound document (.xls) is
// the file itself. Any other input is the text of a package's parts, each
// after a line "--part NAME--"; the target zips them up, so that mutations
// of the XML reach the parser instead of failing the zip's checksums.

#include "format/Errors.h"
#include "xlsx/Workbook.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <zip.h>

namespace {

QString inputPath()
{
    static const QString path = [] {
        QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (dir.isEmpty() || !QDir(dir).exists())
            dir = QDir::tempPath();
        return QDir(dir).filePath(QStringLiteral("fuzz-workbook-%1").arg(QCoreApplication::applicationPid()));
    }();
    return path;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// "--part NAME--\n" lines split the input into parts, zipped unpacked.
bool writePackage(const QString& path, const QByteArray& text)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    static const QByteArray marker = "--part ", nextMarker = "\n--part ";
    std::vector<QByteArray> keep; // the buffers live until zip_close
    qsizetype at = text.startsWith(marker) ? 0 : text.indexOf(nextMarker);
    while (at >= 0) {
        if (text.at(at) == '\n')
            ++at;
        const qsizetype nameEnd = text.indexOf("--\n", at + marker.size());
        if (nameEnd < 0)
            break;
        const QByteArray name = text.mid(at + marker.size(), nameEnd - at - marker.size());
        const qsizetype next = text.indexOf(nextMarker, nameEnd);
        keep.push_back(text.mid(nameEnd + 3, next < 0 ? -1 : next - nameEnd - 3));
        zip_source_t* src = zip_source_buffer(za, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        const zip_int64_t index = src ? zip_file_add(za, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
        } else {
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        at = next;
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = inputPath();
    const bool file = input.startsWith("PK") || input.startsWith("\xD0\xCF\x11\xE0");
    if (!(file ? writeFile(path, input) : writePackage(path, input)))
        return 0;
    try {
        auto wb = vesk::xlsx::Workbook::open(path);
        for (int i = 1; i <= wb->sheetCount(); ++i) {
            const vesk::xlsx::Sheet& sheet = wb->sheet(i);
            (void)sheet.lastRowWithValue();
            const auto& rows = sheet.rows();
            for (size_t r = 0; r < rows.size(); ++r)
                for (const vesk::xlsx::Cell& c : rows[r].cells)
                    (void)wb->value(sheet, int(r) + 1, c.column);
        }
    } catch (const vesk::Error&) {
        // A damaged file: the reader's own message, as it should be.
    }
    QFile::remove(path);
    return 0;
}
