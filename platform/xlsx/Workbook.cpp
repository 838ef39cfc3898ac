#include "xlsx/Workbook.h"

#include "format/Errors.h"
#include "xlsx/FormatCode.h"
#include "xlsx/XlsReader.h"
#include "xlsx/XmlText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <zip.h>

namespace vesk::xlsx {

namespace {

const char* const SheetMainType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char* const RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr zip_uint32_t kDeflateLevel = 6;

Error damaged(const QString& path, const QString& detail = {})
{
    QString text = QStringLiteral("Файл «%1» повреждён или не является книгой Excel").arg(QDir::toNativeSeparators(path));
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return Error(text);
}

// ---- the package ----------------------------------------------------------

struct ZipEntry {
    QString name;
    QByteArray data;
};

// Whole megabytes, rounded down: 1572864 bytes give 1.
QString megabytes(qint64 bytes)
{
    return QString::number(bytes >> 20) + QStringLiteral(" МБ");
}

// Every entry is read as a stream, whatever size the zip directory declares
// for it: a part past MaxPartBytes, or a package past MaxPackageBytes, is
// refused before it is read further.
std::vector<ZipEntry> readZip(const QString& path)
{
    int code = 0;
    // On failure there is no archive to ask for a message, so the code is turned into text through
    // a temporary error object, which has to be released as well.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString detail = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw damaged(path, detail);
    }
    // The archive is discarded on every way out of this function.
    struct Discard {
        zip_t* za;
        zip_file_t* file = nullptr;
        ~Discard()
        {
            if (file)
                zip_fclose(file);
            zip_discard(za);
        }
    } guard{za};
    // The message is copied into the Error while the archive is still open; the guard discards the
    // archive during unwinding.
    const auto zipError = [&] { return damaged(path, QString::fromUtf8(zip_strerror(za))); };

    std::vector<ZipEntry> out;
    qint64 total = 0;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            throw zipError();
        ZipEntry e;
        e.name = QString::fromUtf8(name);
        // A name ending in a slash is a folder entry and has no data.
        if (e.name.endsWith(u'/'))
            continue;
        guard.file = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!guard.file)
            throw zipError();
        // The buffer grows by 64 KiB at a time and is trimmed to what arrived. With full reads, a
        // part of 100000 bytes takes `at` through 0, 65536 and 100000, and a read of zero bytes
        // ends the loop. Because the limits are checked before each read, a part can pass them by
        // no more than one chunk.
        constexpr qsizetype chunk = 1 << 16;
        while (true) {
            const qsizetype at = e.data.size();
            if (at > MaxPartBytes)
                throw damaged(path, QStringLiteral("часть «%1» больше %2").arg(e.name, megabytes(MaxPartBytes)));
            if (total + at > MaxPackageBytes)
                throw damaged(path, QStringLiteral("книга больше %1").arg(megabytes(MaxPackageBytes)));
            e.data.resize(at + chunk);
            const zip_int64_t got = zip_fread(guard.file, e.data.data() + at, zip_uint64_t(chunk));
            if (got < 0) {
                const QString detail = QString::fromUtf8(zip_file_strerror(guard.file));
                throw damaged(path, detail);
            }
            e.data.resize(at + qsizetype(got));
            if (got == 0)
                break;
        }
        const int closed = zip_fclose(guard.file);
        // Cleared before the result is checked, so that the guard does not close the same file a
        // second time when the next line throws.
        guard.file = nullptr;
        if (closed != 0)
            throw zipError();
        total += e.data.size();
        // Gives back the spare room left by the chunked growth, as all parts stay in memory
        // together.
        e.data.squeeze();
        out.push_back(std::move(e));
    }
    return out;
}

// Writes to a temporary file beside the target, for example ".~report.xlsx.part" for report.xlsx,
// and renames it at the end. Until zip_close has succeeded the target is not touched, so an error
// while packing leaves an earlier report in place.
void writeZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    const QString temporary = QFileInfo(path).dir().filePath(
        QStringLiteral(".~") + QFileInfo(path).fileName() + QStringLiteral(".part"));
    // Removes what an interrupted save may have left under the same name.
    QFile::remove(temporary);
    const auto fail = [&](const QString& detail) {
        QFile::remove(temporary);
        return Error(QStringLiteral("Не удалось сохранить книгу «%1»: %2")
                         .arg(QDir::toNativeSeparators(path), detail));
    };
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString detail = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw fail(detail);
    }
    for (const ZipEntry& e : entries) {
        // The last argument 0 means libzip neither copies nor frees the buffer. The data is read
        // as late as zip_close, so `entries` must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t index = src ? zip_file_add(za, e.name.toUtf8().constData(), src,
                                                     ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                                      : -1;
        // zip_file_add takes over the source when it succeeds; when it fails the source is still
        // ours to free.
        if (index < 0) {
            if (src)
                zip_source_free(src);
            // Read before the discard, since the text belongs to the archive.
            const QString detail = QString::fromUtf8(zip_strerror(za));
            zip_discard(za);
            throw fail(detail);
        }
        // zlib's default level, as spreadsheet programs write their files.
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel);
    }
    // The compressing and writing happen here. A failed zip_close leaves the archive open, so it
    // still has to be discarded.
    if (zip_close(za) != 0) {
        const QString detail = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        throw fail(detail);
    }
    // QFile::rename does not replace an existing file, so the target has to go first.
    QFile::remove(path);
    if (!QFile::rename(temporary, path))
        throw fail(QStringLiteral("файл не переименован"));
}

// Joins a relationship target to the folder of the part that refers to it.
QString resolveTarget(const QString& fromPart, const QString& target)
{
    // A leading slash means the target counts from the package root, and entry names carry no such
    // slash. Otherwise "worksheets/sheet1.xml" referred to from "xl/workbook.xml" becomes
    // "xl/worksheets/sheet1.xml", and cleanPath resolves any "../".
    if (target.startsWith(u'/'))
        return target.mid(1);
    const qsizetype slash = fromPart.lastIndexOf(u'/');
    const QString dir = slash < 0 ? QString() : fromPart.left(slash + 1);
    return QDir::cleanPath(dir + target);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash lastIndexOf returns -1, so
// the folder is empty and the whole name is used.
QString relsPartOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString id, type, target;
};

QList<Relationship> parseRels(const QByteArray& data)
{
    QList<Relationship> out;
    const QString text = QString::fromUtf8(data);
    qsizetype at = 0;
    while (true) {
        const xml::Span s = xml::findElement(text, u"Relationship", at);
        if (!s.found())
            break;
        out.append({xml::attribute(text, s.begin, u"Id"), xml::attribute(text, s.begin, u"Type"),
                    xml::attribute(text, s.begin, u"Target")});
        at = s.end;
    }
    return out;
}

// ---- numbers and dates ----------------------------------------------------

void appendNumber(QByteArray& out, double d)
{
    // std::to_chars gives the shortest text that reads back as the same double and ignores the
    // locale, so the decimal separator is a point. 32 characters are enough for any double.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr - buf);
}

// The day a time-only value stands on, as serial numbers below 1 read.
const QDate TimeOnlyDay(1899, 12, 30);
// 31.12.9999, the last day a workbook holds, in the 1900 date system.
constexpr double LastSerial = 2958465;

// Serial 1 is 31.12.1899 plus one day, 1.1.1900, and 59 is 28.2.1900. From 61 on the base moves
// back a day to absorb the day that did not exist, so 61 is 1.3.1900. Serial 60 itself also lands
// on 1.3.1900.
QDate epoch(bool date1904, double serial)
{
    if (date1904)
        return QDate(1904, 1, 1);
    // The 1900 system counts a 29 February 1900 that never was.
    return serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
}

// Null for a serial number outside the dates a workbook holds.
QDateTime dateFromSerial(double serial, bool date1904)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(serial >= 0 && serial < LastSerial + 1))
        return {};
    const qint64 days = qint64(std::floor(serial));
    // The fraction is rounded to milliseconds: 45366.5 is 15.03.2024 12:00. Rounding can reach a
    // full day, as with 45366.999999999, and is then carried into the next date below, because
    // QTime cannot hold 24:00.
    qint64 ms = qint64(std::llround((serial - double(days)) * 86400000.0));
    QDate date = days == 0 ? TimeOnlyDay : epoch(date1904, serial).addDays(days);
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// False for what no workbook can hold: an invalid date or time, a day before
// the date system's first or after 31.12.9999. A time-only value (on
// 30.12.1899, as QTime and the reader give it) is the fraction of a day.
bool serialFromDate(const QDateTime& dt, bool date1904, double& serial)
{
    if (!dt.isValid())
        return false;
    const double time = double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
    // Tested before the range check, which would refuse 30.12.1899 as too early.
    if (dt.date() == TimeOnlyDay) {
        serial = time;
        return true;
    }
    const QDate first = date1904 ? QDate(1904, 1, 1) : QDate(1900, 1, 1);
    if (dt.date() < first || dt.date() > QDate(9999, 12, 31))
        return false;
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    serial = double(base.daysTo(dt.date())) + time;
    // The reverse of the shift in epoch(). 1.1.1900 is 2 days after the base and becomes 1,
    // 28.2.1900 goes from 60 to 59, and 1.3.1900 stays 61.
    if (!date1904 && serial < 61)
        serial -= 1;
    return true;
}

// An ISO 8601 date, date and time, or time as cells of type "d" hold them
// ("2024-03-15", "2024-03-15T08:45:00.000Z", "12:30:00"); a zone suffix is
// dropped, the wall-clock time kept. Invalid when the text is none of these.
QDateTime isoDate(QStringView text, bool& timeOnly, bool& dateOnly)
{
    QString t = text.trimmed().toString();
    timeOnly = dateOnly = false;
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d\\d:?\\d\\d)$"));
    if (t.contains(u'T') || t.size() > 10)
        t.remove(zone);
    // Ten characters with a dash in fifth place are taken for a plain date. The flag is set even
    // when the digits make no date; the invalid result then tells the caller.
    if (t.size() == 10 && t[4] == u'-') {
        dateOnly = true;
        return QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
    }
    if (t.size() >= 5 && t[2] == u':') {
        timeOnly = true;
        const QTime time = QTime::fromString(t, Qt::ISODateWithMs);
        return time.isValid() ? QDateTime(TimeOnlyDay, time) : QDateTime();
    }
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    // Rebuilt from its date and time alone, so that no zone conversion can move the wall-clock
    // value.
    return dt.isValid() ? QDateTime(dt.date(), dt.time()) : QDateTime();
}

// ---- cells ------------------------------------------------------------------

bool hasValue(const Cell& c)
{
    // A formula counts even without a saved result, while a cell that has nothing but a format
    // does not.
    return c.type != CellType::Empty || !c.formula.isEmpty();
}

const QByteArray& columnName(int column)
{
    // Built once on first use, since saving asks for a name per written cell. Slot 0 stays empty
    // so that column numbers index directly; `column` must lie within 1 to MaxColumns.
    static std::vector<QByteArray> names = [] {
        std::vector<QByteArray> v(MaxColumns + 1);
        for (int i = 1; i <= MaxColumns; ++i)
            v[size_t(i)] = columnLetters(i).toLatin1();
        return v;
    }();
    return names[size_t(column)];
}

} // namespace

// ---- Sheet ----------------------------------------------------------------

const Cell* Sheet::find(int row, int column) const
{
    // Row numbers start at 1 and rows_ at 0. The cells of a row are sorted by column, which the
    // binary search depends on. The pointer holds until cells or rows are added to the sheet.
    if (row < 1 || size_t(row) > rows_.size())
        return nullptr;
    const auto& cells = rows_[size_t(row - 1)].cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell& c, int col) { return c.column < col; });
    return it != cells.end() && it->column == column ? &*it : nullptr;
}

// Returns the cell, creating it with the format its row or column prescribes. `row` and `column`
// count from 1. Filling from left to right takes the quick path of appending; anything else is
// inserted at its sorted place. A later insertion into the same row, or a new row, can move the
// cells, so the reference must not be kept across such calls.
Cell& Sheet::at(int row, int column)
{
    if (size_t(row) > rows_.size())
        rows_.resize(size_t(row));
    auto& cells = rows_[size_t(row - 1)].cells;
    if (cells.empty() || cells.back().column < column) {
        cells.push_back({});
        cells.back().column = column;
        cells.back().style = defaultStyle(row, column);
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell& c, int col) { return c.column < col; });
    if (it != cells.end() && it->column == column)
        return *it;
    Cell c;
    c.column = column;
    c.style = defaultStyle(row, column);
    return *cells.insert(it, c);
}

// The row's own format goes before the column's, and 0 is the last resort. A row style of -1 means
// the row sets none.
int Sheet::defaultStyle(int row, int column) const
{
    if (size_t(row) <= rows_.size() && rows_[size_t(row - 1)].style >= 0)
        return rows_[size_t(row - 1)].style;
    for (const ColumnStyle& c : columnStyles_)
        if (column >= c.first && column <= c.last)
            return c.style;
    return 0;
}

// Searches from the bottom, because the last stored rows may hold nothing but formats.
int Sheet::lastRowWithValue() const
{
    for (size_t r = rows_.size(); r > 0; --r)
        for (const Cell& c : rows_[r - 1].cells)
            if (hasValue(c))
                return int(r);
    return 0;
}

// ---- opening ----------------------------------------------------------------

Workbook::~Workbook() = default;

// The workbook is owned before loading starts, so an exception from load() frees it.
std::unique_ptr<Workbook> Workbook::open(const QString& path)
{
    std::unique_ptr<Workbook> wb(new Workbook);
    wb->load(path);
    return wb;
}

void Workbook::load(const QString& path)
{
    source_ = path;
    QFile f(path);
    if (!f.exists())
        throw Error(QStringLiteral("Файл «%1» не найден").arg(QDir::toNativeSeparators(path)));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Файл «%1» не открывается: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    // The content decides, not the file extension: an old xls renamed to .xlsx still goes to the
    // xls loader.
    const QByteArray magic = f.read(8);
    f.close();
    if (magic.startsWith("PK\x03\x04"))
        loadOoxml(path);
    else if (magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        loadXls(path);
    else
        throw damaged(path);
}

void Workbook::loadOoxml(const QString& path)
{
    for (ZipEntry& e : readZip(path))
        parts_.push_back({e.name, std::move(e.data)});
    // Part names in a package are compared without regard to case. The pointers returned lead into
    // parts_, which must not grow while they are in use; it was filled completely by the loop
    // above.
    const auto part = [&](const QString& name) -> const QByteArray* {
        for (const Part& p : parts_)
            if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                return &p.data;
        return nullptr;
    };
    const QByteArray* types = part(QStringLiteral("[Content_Types].xml"));
    const QByteArray* rootRels = part(QStringLiteral("_rels/.rels"));
    if (!types || !rootRels)
        throw damaged(path);
    // Types are matched by their ending, because the strict and the transitional flavour of the
    // format use different addresses in front of it.
    for (const Relationship& r : parseRels(*rootRels))
        if (r.type.endsWith(u"/officeDocument"))
            workbookPart_ = resolveTarget(QString(), r.target);
    const QByteArray* workbookXml = part(workbookPart_);
    if (workbookPart_.isEmpty() || !workbookXml)
        throw damaged(path, QStringLiteral("нет описания книги"));
    template_ = types->contains("template.main+xml") || types->contains("template.macroEnabled.main+xml");

    // Without a relationships part the list is empty, no sheet finds its target, and loading ends
    // with the error about a book without sheets.
    const QList<Relationship> rels = parseRels(part(relsPartOf(workbookPart_)) ? *part(relsPartOf(workbookPart_))
                                                                             : QByteArray());
    QHash<QString, QString> worksheetTargets;
    for (const Relationship& r : rels) {
        const QString target = resolveTarget(workbookPart_, r.target);
        if (r.type.endsWith(u"/worksheet"))
            worksheetTargets.insert(r.id, target);
        else if (r.type.endsWith(u"/styles"))
            stylesPart_ = target;
        else if (r.type.endsWith(u"/sharedStrings"))
            sharedStringsPart_ = target;
    }

    const QString wbText = QString::fromUtf8(*workbookXml);
    const xml::Span pr = xml::findElement(wbText, u"workbookPr");
    if (pr.found()) {
        const QString v = xml::attribute(wbText, pr.begin, u"date1904");
        date1904_ = v == u"1" || v == u"true";
    }

    try {
        // Has to come before the sheets, since parseSheet asks the styles about date formats and
        // may add one. A stylesheet error is thrown again with the file's name in it.
        styles_ = std::make_unique<Styles>(stylesPart_.isEmpty() || !part(stylesPart_) ? QByteArray()
                                                                                       : *part(stylesPart_));
    } catch (const Error& e) {
        throw damaged(path, e.message());
    }
    if (stylesPart_.isEmpty())
        stylesPart_ = QStringLiteral("xl/styles.xml"); // added at save

    if (const QByteArray* sst = sharedStringsPart_.isEmpty() ? nullptr : part(sharedStringsPart_)) {
        const QString text = QString::fromUtf8(*sst);
        qsizetype at = 0;
        while (true) {
            const xml::Span si = xml::findElement(text, u"si", at);
            if (!si.found())
                break;
            // Strings count towards the same limit as rows and cells.
            reserveCells(path, 1);
            SharedString s;
            s.xml = si.inner(text).toUtf8();
            // The text is the join of every <t> outside phonetic runs.
            qsizetype t = si.startTagEnd;
            while (true) {
                const xml::Span ts = xml::findElement(text, u"t", t, si.end);
                if (!ts.found())
                    break;
                const xml::Span rph = xml::findElement(text, u"rPh", t, ts.begin);
                if (!rph.found())
                    s.text += xml::unescape(ts.inner(text));
                t = ts.end;
            }
            // Strings with rich text runs stay out of the index, so that setting the same plain
            // text later does not pick up their formatting. Duplicates keep their place in
            // strings_, because cells refer by position; the index points to the first.
            if (!stringIndex_.contains(s.text) && !s.xml.contains("<r>") && !s.xml.contains("<r "))
                stringIndex_.insert(s.text, int(strings_.size()));
            strings_.push_back(std::move(s));
            at = si.end;
        }
    }

    qsizetype at = 0;
    while (true) {
        const xml::Span s = xml::findElement(wbText, u"sheet", at);
        if (!s.found())
            break;
        // Moved on at once, so that the `continue` below does not find the same element again.
        at = s.end;
        QString id = xml::attribute(wbText, s.begin, u"r:id");
        if (id.isNull()) {
            // Another prefix for the relationships namespace.
            const QStringView raw = xml::rawAttributes(wbText, s);
            // In a text such as x:id="rId3" the quote stands 4 characters after the colon and the
            // value starts at 5. The search for the same quote character gives the end, and taking
            // off colonId + 5 leaves the length, here 4.
            const qsizetype colonId = raw.indexOf(u":id=");
            if (colonId >= 0)
                id = raw.mid(colonId + 5, raw.indexOf(raw[colonId + 4], colonId + 5) - colonId - 5).toString();
        }
        const QString target = worksheetTargets.value(id);
        if (target.isEmpty())
            continue; // a chart sheet or a dialog sheet: not among the worksheets
        const QByteArray* data = part(target);
        if (!data)
            throw damaged(path, QStringLiteral("нет листа «%1»").arg(xml::attribute(wbText, s.begin, u"name")));
        auto sheet = std::make_unique<Sheet>();
        sheet->name_ = xml::attribute(wbText, s.begin, u"name");
        sheet->part_ = target;
        parseSheet(*sheet, *data);
        sheets_.push_back(std::move(sheet));
    }
    if (sheets_.empty())
        throw damaged(path, QStringLiteral("в книге нет листов"));
    (void)RelNs;
}

void Workbook::parseSheet(Sheet& sheet, const QByteArray& data)
{
    const QString text = QString::fromUtf8(data);
    const xml::Span sd = xml::findElement(text, u"sheetData");
    if (!sd.found())
        throw damaged(source_, QStringLiteral("лист «%1» без данных").arg(sheet.name_));
    // The text before and after the cell data is kept as it is, so sheet settings this code does
    // not model survive into the saved file.
    sheet.head_ = text.left(sd.begin);
    sheet.tail_ = text.mid(sd.end);

    // Column formats, for cells that the program creates in those columns.
    const xml::Span cols = xml::findElement(sheet.head_, u"cols");
    if (cols.found()) {
        qsizetype at = cols.startTagEnd;
        while (true) {
            const xml::Span c = xml::findElement(sheet.head_, u"col", at, cols.end);
            if (!c.found())
                break;
            const QString style = xml::attribute(sheet.head_, c.begin, u"style");
            // A column range without a format is not recorded; defaultStyle then falls through to
            // 0 for its cells.
            if (!style.isNull())
                sheet.columnStyles_.push_back({xml::attribute(sheet.head_, c.begin, u"min").toInt(),
                                               xml::attribute(sheet.head_, c.begin, u"max").toInt(), style.toInt()});
            at = c.end;
        }
    }

    // Merged cells are kept as a list and written back with the new ones.
    const xml::Span mc = xml::findElement(sheet.tail_, u"mergeCells");
    if (mc.found()) {
        qsizetype at = mc.startTagEnd;
        while (!mc.selfClosing) {
            const xml::Span m = xml::findElement(sheet.tail_, u"mergeCell", at, mc.end);
            if (!m.found())
                break;
            sheet.merges_.append(CellRange::parse(xml::attribute(sheet.tail_, m.begin, u"ref")));
            at = m.end;
        }
        sheet.tail_.remove(mc.begin, mc.end - mc.begin);
        // The offset counts in tail_ after the removal, and sheetXml inserts the merge list there.
        // Changing tail_ later would put the list in the wrong place.
        sheet.mergesAt_ = mc.begin;
    } else {
        // Before the first element that follows merged cells in a worksheet.
        static const char16_t* const after[] = {
            u"phoneticPr", u"conditionalFormatting", u"dataValidations", u"hyperlinks", u"printOptions",
            u"pageMargins", u"pageSetup", u"headerFooter", u"rowBreaks", u"colBreaks", u"customProperties",
            u"cellWatches", u"ignoredErrors", u"smartTags", u"drawing", u"legacyDrawing", u"legacyDrawingHF",
            u"picture", u"oleObjects", u"controls", u"webPublishItems", u"tableParts", u"extLst"};
        // Starts from the last closing tag, which serves when none of the listed elements is
        // present, and then takes the earliest of them. With sheetProtection followed by
        // pageMargins the list goes between the two, as the schema's fixed order requires.
        qsizetype best = sheet.tail_.lastIndexOf(u"</");
        for (const char16_t* name : after) {
            const xml::Span s = xml::findElement(sheet.tail_, QStringView(name));
            if (s.found() && s.begin < best)
                best = s.begin;
        }
        sheet.mergesAt_ = best;
    }

    // A sheet without cells is complete here, since its surroundings and merges have been read
    // already.
    if (sd.selfClosing)
        return;
    // The reader sees the cell data alone, without the root element that declares the namespace
    // prefixes. Namespace processing would report those prefixes as errors, so it is off and
    // local() strips them by hand.
    QXmlStreamReader r(sd.in(text).toString());
    r.setNamespaceProcessing(false);
    const auto local = [&] {
        const QStringView q = r.qualifiedName();
        const qsizetype colon = q.indexOf(u':');
        return colon < 0 ? q : q.mid(colon + 1);
    };
    // `row` and `cell` are set while their element is open and null otherwise, so stray elements
    // outside are ignored. The numbers carry over for rows and cells that state no address.
    int rowNumber = 0;
    int column = 0;
    Row* row = nullptr;
    Cell* cell = nullptr;
    QString cellType;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = local();
            if (name == u"row") {
                const auto attrs = r.attributes();
                const QStringView rn = attrs.value(QLatin1String("r"));
                // A row without a number follows the one before it: after row 5 it is row 6.
                rowNumber = rn.isEmpty() ? rowNumber + 1 : rn.toInt();
                if (rowNumber < 1 || rowNumber > MaxRows)
                    throw damaged(source_);
                if (size_t(rowNumber) > sheet.rows_.size()) {
                    // Skipped rows take memory too, so they are counted before the vector grows: a
                    // jump from 3 rows to row 1000000 counts as 999997.
                    reserveCells(source_, qint64(rowNumber) - qint64(sheet.rows_.size()));
                    sheet.rows_.resize(size_t(rowNumber));
                }
                row = &sheet.rows_[size_t(rowNumber - 1)];
                QByteArray kept;
                bool custom = false;
                int style = -1;
                for (const auto& a : attrs) {
                    const QStringView n = a.qualifiedName();
                    // The number is written anew from the row's position. The spans hint is
                    // optional and would no longer fit once cells are added.
                    if (n == u"r" || n == u"spans")
                        continue;
                    if (n == u"s")
                        style = a.value().toInt();
                    if (n == u"customFormat")
                        custom = a.value() == u"1" || a.value() == u"true";
                    kept += ' ' + n.toUtf8() + "=\"" + xml::escaped(a.value(), true) + '"';
                }
                row->attributes = kept;
                // Decided after the loop, as the two attributes can come in either order. The
                // format number applies to the row only when customFormat is set.
                row->style = custom ? style : -1;
                column = 0;
            } else if (name == u"c" && row) {
                const auto attrs = r.attributes();
                const QStringView ref = attrs.value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    ++column;
                } else {
                    try {
                        // The column alone is taken from the address; the row is the one that
                        // encloses the cell.
                        column = parseCellName(ref).column;
                    } catch (const Error&) {
                        throw damaged(source_, QStringLiteral("неверный адрес ячейки «%1»").arg(ref.left(20)));
                    }
                }
                if (column > MaxColumns)
                    throw damaged(source_);
                reserveCells(source_, 1);
                Cell c;
                c.column = column;
                c.style = attrs.value(QLatin1String("s")).toInt();
                cellType = attrs.value(QLatin1String("t")).toString();
                // Files normally list cells from left to right, so appending is enough. A cell out
                // of order goes through at() to keep the row sorted, and a repeated address
                // replaces the earlier cell.
                if (row->cells.empty() || row->cells.back().column < column) {
                    row->cells.push_back(c);
                    cell = &row->cells.back();
                } else {
                    cell = &sheet.at(rowNumber, column);
                    *cell = c;
                }
            } else if (name == u"f" && cell) {
                // Attributes such as t="shared" and si tie a cell to a shared formula. The
                // following cells of one have these but no formula text, so the attributes must
                // survive for the formula to be saved.
                for (const auto& a : r.attributes())
                    cell->formulaAttributes += ' ' + a.qualifiedName().toUtf8() + "=\""
                        + xml::escaped(a.value(), true) + '"';
                cell->formula = r.readElementText();
                if (cell->formula.isEmpty() && cell->formulaAttributes.isEmpty())
                    cell->formula.clear();
                else
                    hasFormulas_ = true;
            } else if (name == u"v" && cell) {
                // The value as stored; a formula's is the result saved with it.
                const QString v = r.readElementText();
                // Stays Empty unless one of the branches below can read the value.
                cell->type = CellType::Empty;
                if (cellType == u"s") {
                    bool ok = false;
                    // Whether the index lies within the string table is checked when the value is
                    // read, not here.
                    cell->sharedString = v.toInt(&ok);
                    if (ok && cell->sharedString >= 0)
                        cell->type = CellType::SharedText;
                } else if (cellType == u"str" || cellType == u"inlineStr") {
                    cell->type = CellType::Text;
                    cell->text = v;
                } else if (cellType == u"b") {
                    cell->type = CellType::Boolean;
                    cell->number = v.trimmed() == u"1" || v.trimmed() == u"true";
                } else if (cellType == u"e") {
                    cell->type = CellType::Error;
                    cell->text = v;
                } else if (cellType == u"d") {
                    bool timeOnly = false, dateOnly = false;
                    // Text that is no date, or a date a workbook cannot hold, leaves the cell
                    // empty.
                    const QDateTime dt = isoDate(v, timeOnly, dateOnly);
                    if (serialFromDate(dt, date1904_, cell->number)) {
                        cell->type = CellType::Number;
                        // Held as a serial number from here on: under a date
                        // format, so that it reads and saves as that date.
                        if (!styles_->isDateFormat(cell->style))
                            cell->style = styles_->withNumberFormat(
                                cell->style, builtinFormatCode(timeOnly ? 21 : dateOnly ? 14 : 22));
                    }
                } else {
                    bool ok = false;
                    cell->number = v.toDouble(&ok);
                    if (ok && std::isfinite(cell->number))
                        cell->type = CellType::Number;
                }
            } else if (name == u"is" && cell) {
                QString t;
                // Counts the open elements so that the loop stops at the end of <is>.
                // readElementText also consumes the closing tag of <t>, which is why depth drops
                // at once there. From <is><r><t>A</t></r><rPh><t>b</t></rPh></is> the result is
                // "A", since the text in the phonetic run is skipped.
                int depth = 1;
                bool phonetic = false;
                while (depth > 0 && !r.atEnd()) {
                    const auto k = r.readNext();
                    if (k == QXmlStreamReader::StartElement) {
                        ++depth;
                        if (local() == u"rPh")
                            phonetic = true;
                        else if (local() == u"t" && !phonetic) {
                            t += r.readElementText();
                            --depth;
                        }
                    } else if (k == QXmlStreamReader::EndElement) {
                        --depth;
                        if (local() == u"rPh")
                            phonetic = false;
                    }
                }
                cell->type = CellType::Text;
                cell->text = t;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = local();
            if (name == u"c")
                cell = nullptr;
            else if (name == u"row")
                row = nullptr;
        }
    }
    // The loop also ends on malformed XML, so without this check a broken sheet would pass as a
    // shorter one.
    if (r.hasError())
        throw damaged(source_, r.errorString());
}

// Fills the sheets with values, and with date formats where they apply. No parts are stored, which
// is what later makes save() refuse the book.
void Workbook::loadXls(const QString& path)
{
    QByteArray bytes;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Файл «%1» не открывается: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
        if (f.size() > MaxPartBytes)
            throw damaged(path, QStringLiteral("файл больше %1").arg(megabytes(MaxPartBytes)));
        bytes = f.readAll();
        // Checked again on the bytes actually read, as the file may have grown after its size was
        // taken.
        if (bytes.size() > MaxPartBytes)
            throw damaged(path, QStringLiteral("файл больше %1").arg(megabytes(MaxPartBytes)));
    }
    xls::WorkbookValues book;
    QString detail;
    switch (xls::readWorkbook(bytes, book, detail)) {
    case xls::ReadResult::Ok: break;
    case xls::ReadResult::OldFormat:
        throw damaged(path, QStringLiteral("книга Excel 5.0/95 или старше не читается, "
                                           "сохраните её как книгу Excel 97–2003 или новее"));
    case xls::ReadResult::Encrypted:
        throw damaged(path, QStringLiteral("книга защищена паролем, снимите пароль и сохраните её заново"));
    case xls::ReadResult::Damaged: throw damaged(path);
    }
    bytes = {};

    // Numbers under a date format read as dates: each such cell gets a cell
    // format of ours with the file's format code. The dates of a 1904 book
    // are held in the 1900 system, as the writer holds every date.
    styles_ = std::make_unique<Styles>();
    QHash<int, int> dateStyles; // the file's format id -> our cell format
    for (xls::SheetValues& values : book.sheets) {
        auto sheet = std::make_unique<Sheet>();
        sheet->name_ = values.name;
        for (const xls::CellValue& v : values.cells) {
            // Cells outside the limits are passed over; they do not make the file unreadable.
            if (v.row < 1 || v.row > MaxRows || v.column < 1 || v.column > MaxColumns)
                continue;
            // Counts the rows that at() is about to add plus the cell itself: with 3 rows present,
            // a cell in row 10 counts as 10 - 3 + 1 = 8.
            reserveCells(path, sheet->rows_.size() < size_t(v.row) ? qint64(v.row) - qint64(sheet->rows_.size()) + 1 : 1);
            Cell& cell = sheet->at(v.row, v.column);
            // Starts from a blank cell, so that an address given twice ends with the later value
            // alone. The column must be set again at once, because the row is sorted by it.
            cell = Cell{};
            cell.column = v.column;
            switch (v.kind) {
            case xls::CellValue::Number: {
                if (!std::isfinite(v.number))
                    break;
                cell.type = CellType::Number;
                cell.number = v.number;
                const QString code = v.formatCode.isEmpty() ? builtinFormatCode(v.formatId) : v.formatCode;
                if (!isDateFormat(v.formatId, code))
                    break;
                // The number is turned into a date and back: 366 in the 1904 system is 1.1.1905,
                // which is 1828 in the 1900 system. If that fails, the cell keeps its plain number
                // and gets no date format.
                if (book.date1904) {
                    double serial = 0;
                    const QDateTime dt = dateFromSerial(v.number, true);
                    if (!serialFromDate(dt, false, serial))
                        break;
                    cell.number = serial;
                }
                auto style = dateStyles.constFind(v.formatId);
                if (style == dateStyles.cend())
                    style = dateStyles.insert(v.formatId, styles_->withNumberFormat(0, code.isEmpty()
                                                                                    ? builtinFormatCode(14) : code));
                cell.style = style.value();
                break;
            }
            case xls::CellValue::Boolean:
                cell.type = CellType::Boolean;
                cell.number = v.number;
                break;
            case xls::CellValue::Text:
                cell.type = CellType::Text;
                cell.text = v.text;
                break;
            case xls::CellValue::Error:
                cell.type = CellType::Error;
                cell.text = v.text;
                break;
            }
        }
        sheets_.push_back(std::move(sheet));
    }
    if (sheets_.empty())
        throw damaged(path, QStringLiteral("в книге нет листов"));
}

// Keeps one running total for the whole book and throws when it passes the limit. Callers count
// before they allocate, so the refusal comes ahead of the memory use.
void Workbook::reserveCells(const QString& path, qint64 count)
{
    cellsRead_ += count;
    if (cellsRead_ > MaxCellsRead)
        throw damaged(path, QStringLiteral("больше %1 строк и ячеек").arg(MaxCellsRead));
}

Sheet& Workbook::sheet(int index)
{
    // Runs the range check of the const overload. Casting the const away is allowed, since this
    // object is not const.
    return const_cast<Sheet&>(std::as_const(*this).sheet(index));
}

// Sheets are numbered from 1, in the order of the book and with chart and dialog sheets left out.
const Sheet& Workbook::sheet(int index) const
{
    if (index < 1 || index > int(sheets_.size()))
        throw Error(QStringLiteral("В книге нет листа с номером %1").arg(index));
    return *sheets_[size_t(index - 1)];
}

// ---- reading values -----------------------------------------------------------

FormulaValue Workbook::cellFormulaValue(const Sheet& sheet, int row, int column, FormulaCache& cache,
                                        int depth) const
{
    const Cell* c = sheet.find(row, column);
    if (!c)
        return {FormulaValue::Empty};
    if (!c->formula.isEmpty()) {
        // The column takes the low 16 bits, so row 2, column 3 gives 2 * 65536 + 3 = 131075. The
        // sheet is not part of the key, so a cache serves one sheet.
        const qint64 key = (qint64(row) << 16) | column;
        if (auto it = cache.constFind(key); it != cache.cend())
            return it.value();
        // Bounds the recursion through formulas that refer to other formulas; a cell more than 200
        // levels down gives no value.
        if (depth > 200)
            return {FormulaValue::Unsupported};
        // With A1 referring to B1 and B1 back to A1, the lookup from B1 finds this entry and
        // stops. Once the evaluation returns, the real result takes its place.
        cache.insert(key, FormulaValue::error("#REF!")); // a cycle reads as an error
        FormulaValue v = evaluateFormula(c->formula, [&](int r, int col) {
            return cellFormulaValue(sheet, r, col, cache, depth + 1);
        });
        cache.insert(key, v);
        return v;
    }
    // A cell whose formula has no text of its own, as in a shared formula, also gets here and
    // answers with the result saved in the file.
    switch (c->type) {
    case CellType::Number: return {FormulaValue::Number, c->number};
    case CellType::Boolean: return {FormulaValue::Boolean, c->number};
    case CellType::SharedText:
        return {FormulaValue::Text, 0,
                c->sharedString >= 0 && size_t(c->sharedString) < strings_.size() ? strings_[size_t(c->sharedString)].text
                                                                                  : QString()};
    case CellType::Text: return {FormulaValue::Text, 0, c->text};
    case CellType::Error: return {FormulaValue::Error, 0, c->text};
    case CellType::Empty: break;
    }
    return {FormulaValue::Empty};
}

// Formulas are not computed here: a formula cell gives the result saved with it, and one written
// by setFormula gives nothing. A number under a date format becomes a date and time, or stays a
// number when it lies outside the date range.
QVariant Workbook::value(const Sheet& sheet, int row, int column) const
{
    const Cell* c = sheet.find(row, column);
    if (!c)
        return {};
    switch (c->type) {
    case CellType::Number:
        if (styles_->isDateFormat(c->style)) {
            const QDateTime dt = dateFromSerial(c->number, date1904_);
            if (dt.isValid())
                return dt;
        }
        return c->number;
    case CellType::Boolean: return c->number != 0;
    case CellType::SharedText:
        // The cast turns a negative index into a huge one, so one comparison covers both ends.
        if (size_t(c->sharedString) < strings_.size())
            return strings_[size_t(c->sharedString)].text;
        return {};
    case CellType::Text:
    case CellType::Error: return c->text;
    case CellType::Empty: break;
    }
    return {};
}

// ---- writing ------------------------------------------------------------------

int Workbook::sharedString(const QString& text)
{
    // Returns the position of an equal plain string or appends a new one. Positions are stored in
    // cells, so the table can grow but must not be reordered.
    if (auto it = stringIndex_.constFind(text); it != stringIndex_.cend())
        return it.value();
    SharedString s;
    s.text = text;
    s.xml = "<t";
    // Without this attribute a reader may drop the spaces at either end.
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        s.xml += " xml:space=\"preserve\"";
    s.xml += '>';
    xml::appendEscaped(s.xml, text);
    s.xml += "</t>";
    strings_.push_back(std::move(s));
    const int index = int(strings_.size()) - 1;
    stringIndex_.insert(text, index);
    return index;
}

void Workbook::setCellValue(Sheet& sheet, int row, int column, const QVariant& value)
{
    // All content is reset first and the format is kept, so the early returns below leave an empty
    // cell that still looks the same. This happens for null, for NaN or infinity, for dates a
    // workbook cannot hold and for empty text. The reference stays valid, since adding strings or
    // formats does not touch the rows.
    Cell& c = sheet.at(row, column);
    c.formula.clear();
    c.formulaAttributes.clear();
    c.text.clear();
    c.sharedString = -1;
    c.type = CellType::Empty;
    if (value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::Bool:
        c.type = CellType::Boolean;
        c.number = value.toBool();
        return;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        c.number = value.toDouble();
        if (std::isfinite(c.number))
            c.type = CellType::Number;
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        // The types are brought to one QDateTime: a date gets midnight, and a time gets the day
        // that serialFromDate recognises as time-only. An invalid time is passed on as an invalid
        // QDateTime, so it is refused there.
        const QDateTime dt = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
            : value.typeId() == QMetaType::QTime ? (value.toTime().isValid() ? QDateTime(TimeOnlyDay, value.toTime())
                                                                             : QDateTime())
                                                 : value.toDateTime();
        if (!serialFromDate(dt, date1904_, c.number))
            return;
        c.type = CellType::Number;
        // A date shows as one only under a date format; the cell's own
        // format is kept when it already is one.
        if (!styles_->isDateFormat(c.style)) {
            const int id = value.typeId() == QMetaType::QDate ? 14 : value.typeId() == QMetaType::QTime ? 21 : 22;
            c.style = styles_->withNumberFormat(c.style, builtinFormatCode(id));
        }
        return;
    }
    default: {
        // Other types are written as text. One that has no text form gives an empty string and
        // leaves the cell empty.
        const QString text = value.toString();
        if (text.isEmpty())
            return;
        c.type = CellType::SharedText;
        c.sharedString = sharedString(text);
        return;
    }
    }
}

void Workbook::setValue(Sheet& sheet, const CellRange& range, const QVariant& value)
{
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int col = range.firstColumn; col <= range.lastColumn; ++col)
            setCellValue(sheet, r, col, value);
}

void Workbook::setRowValues(Sheet& sheet, const CellRange& range, const QVariant* values, int count)
{
    // Each row of the range receives the same values. With 5 columns and 3 values the last two
    // columns are emptied; values beyond the width of the range are ignored.
    static const QVariant none;
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int i = 0; i < range.columns(); ++i)
            setCellValue(sheet, r, range.firstColumn + i, i < count ? values[i] : none);
}

void Workbook::setFormula(Sheet& sheet, const CellRange& range, const QString& formula)
{
    // Accepts the formula with or without '=' and stores it without, as the file format does. It
    // is taken as written for the top left cell and shifted for the others: A1*$B$1 set on C1:C2
    // becomes A2*$B$1 in C2.
    const QString f = formula.startsWith(u'=') ? formula.mid(1) : formula;
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int col = range.firstColumn; col <= range.lastColumn; ++col) {
            Cell& c = sheet.at(r, col);
            // Drops the old result, which belonged to the former content.
            c.type = CellType::Empty;
            c.text.clear();
            c.formulaAttributes.clear();
            c.formula = (r == range.firstRow && col == range.firstColumn)
                ? f : shiftFormula(f, r - range.firstRow, col - range.firstColumn);
        }
    // Makes save() ask the spreadsheet program for a full recalculation on opening.
    hasFormulas_ = true;
}

void Workbook::merge(Sheet& sheet, const CellRange& range)
{
    // Overlapping merges make a file that spreadsheet programs must repair;
    // the new merge replaces any it overlaps, as Excel's Merge does.
    sheet.merges_.removeIf([&](const CellRange& m) { return m.intersects(range); });
    // A single cell needs no merge entry, so calling this for one cell just removes the merges
    // that cover it.
    if (range.rows() > 1 || range.columns() > 1)
        sheet.merges_.append(range);
}

template <typename Derive>
void Workbook::restyle(Sheet& sheet, const CellRange& range, Derive derive)
{
    // Many cells share few formats: derive each distinct one once.
    QHash<int, int> done;
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int col = range.firstColumn; col <= range.lastColumn; ++col) {
            // Missing cells are created, so that empty ones in the range show the format too.
            Cell& c = sheet.at(r, col);
            auto it = done.constFind(c.style);
            // The result is remembered by format alone and reused for later cells, so `derive`
            // must not let it depend on the row or column it is given. setEdge needs exactly that
            // and has its own loop.
            if (it == done.cend())
                it = done.insert(c.style, derive(c.style, r, col));
            c.style = it.value();
        }
}

void Workbook::setBold(Sheet& sheet, const CellRange& range)
{
    restyle(sheet, range, [&](int s, int, int) { return styles_->withBold(s); });
}

void Workbook::setAlignment(Sheet& sheet, const CellRange& range, Alignment which, const QByteArray& value)
{
    // `value` goes into the XML as given, so it must be a word the file format knows, such as
    // center.
    const char* name = which == Alignment::Horizontal ? "horizontal" : "vertical";
    restyle(sheet, range, [&](int s, int, int) { return styles_->withAlignment(s, name, value); });
}

void Workbook::setNumberFormat(Sheet& sheet, const CellRange& range, const QString& code)
{
    restyle(sheet, range, [&](int s, int, int) { return styles_->withNumberFormat(s, code); });
}

void Workbook::setFill(Sheet& sheet, const CellRange& range, quint32 rgb)
{
    restyle(sheet, range, [&](int s, int, int) { return styles_->withSolidFill(s, rgb); });
}

static QByteArray lineStyle(LineWeight w)
{
    // None gives an empty style, which the border writer turns into a bare element without a line.
    switch (w) {
    case LineWeight::Hair: return "hair";
    case LineWeight::Thin: return "thin";
    case LineWeight::Medium: return "medium";
    case LineWeight::Thick: return "thick";
    case LineWeight::None: break;
    }
    return {};
}

static void setLine(BorderLine& line, LineWeight w)
{
    line.style = lineStyle(w);
    // The colour is cleared together with the style, because a side with a colour left over would
    // still be written with it.
    line.color = w == LineWeight::None ? QByteArray() : QByteArray("<color indexed=\"64\"/>");
}

void Workbook::setGrid(Sheet& sheet, const CellRange& range, LineWeight weight)
{
    const QByteArray change = "grid" + QByteArray::number(int(weight));
    restyle(sheet, range, [&](int s, int, int) {
        return styles_->withBorderLines(s, change, [&](Border& b) {
            setLine(b.left, weight);
            setLine(b.right, weight);
            setLine(b.top, weight);
            setLine(b.bottom, weight);
        });
    });
}

void Workbook::setEdge(Sheet& sheet, const CellRange& range, Edge edge, LineWeight weight)
{
    // One line of a cell is the edge of the range only in its outer row or
    // column; the cells of that row or column get it, the others keep theirs.
    CellRange cells = range;
    switch (edge) {
    case Edge::Left: cells.lastColumn = range.firstColumn; break;
    case Edge::Right: cells.firstColumn = range.lastColumn; break;
    case Edge::Top: cells.lastRow = range.firstRow; break;
    case Edge::Bottom: cells.firstRow = range.lastRow; break;
    case Edge::InsideVertical:
        if (range.columns() < 2)
            return;
        break;
    case Edge::InsideHorizontal:
        if (range.rows() < 2)
            return;
        break;
    }
    // The derived format depends on where the cell stands for the inside
    // lines, so those are done cell by cell with their own memo per position.
    QHash<qint64, int> done;
    for (int r = cells.firstRow; r <= cells.lastRow; ++r)
        for (int col = cells.firstColumn; col <= cells.lastColumn; ++col) {
            Cell& c = sheet.at(r, col);
            const bool leftIn = col > range.firstColumn, rightIn = col < range.lastColumn;
            const bool topIn = r > range.firstRow, bottomIn = r < range.lastRow;
            const int position = (leftIn ? 1 : 0) | (rightIn ? 2 : 0) | (topIn ? 4 : 0) | (bottomIn ? 8 : 0);
            const qint64 key = (qint64(c.style) << 4) | position;
            auto it = done.constFind(key);
            if (it == done.cend()) {
                // Which lines change: the edge, its weight and, for the inside
                // lines, the cell's position.
                const bool inside = edge == Edge::InsideVertical || edge == Edge::InsideHorizontal;
                const QByteArray change = "edge" + QByteArray::number(int(edge)) + ',' + QByteArray::number(int(weight))
                                          + ',' + QByteArray::number(inside ? position : 0);
                const int derived = styles_->withBorderLines(c.style, change, [&](Border& b) {
                    switch (edge) {
                    case Edge::Left: setLine(b.left, weight); break;
                    case Edge::Right: setLine(b.right, weight); break;
                    case Edge::Top: setLine(b.top, weight); break;
                    case Edge::Bottom: setLine(b.bottom, weight); break;
                    case Edge::InsideVertical:
                        if (leftIn) setLine(b.left, weight);
                        if (rightIn) setLine(b.right, weight);
                        break;
                    case Edge::InsideHorizontal:
                        if (topIn) setLine(b.top, weight);
                        if (bottomIn) setLine(b.bottom, weight);
                        break;
                    }
                });
                it = done.insert(key, derived);
            }
            c.style = it.value();
        }
}

// ---- saving ---------------------------------------------------------------------

QByteArray Workbook::sheetXml(const Sheet& sheet, FormulaCache& cache) const
{
    QByteArray out;
    // A first pass finds the used area and the number of cells. Rows are sorted, so the first and
    // last cell of a row give its column bounds. A minRow of 0 means no cell was found.
    size_t cellCount = 0;
    int minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
    for (size_t r = 0; r < sheet.rows_.size(); ++r) {
        const auto& cells = sheet.rows_[r].cells;
        cellCount += cells.size();
        if (cells.empty())
            continue;
        if (!minRow)
            minRow = int(r) + 1;
        maxRow = int(r) + 1;
        minCol = minCol ? std::min(minCol, cells.front().column) : cells.front().column;
        maxCol = std::max(maxCol, cells.back().column);
    }
    // A rough estimate per cell that avoids repeated reallocation; a wrong guess costs time but
    // does no harm.
    out.reserve(qsizetype(cellCount * 40 + 4096));

    QString head = sheet.head_;
    const xml::Span dim = xml::findElement(head, u"dimension");
    if (dim.found()) {
        // The stated area must match the cells as they are now. An empty sheet is given as A1.
        const QString ref = minRow ? CellRange{minRow, minCol, maxRow, maxCol}.toString() : QStringLiteral("A1");
        head.replace(dim.begin, dim.end - dim.begin, QStringLiteral("<dimension ref=\"%1\"/>").arg(ref));
    }
    out += head.toUtf8();
    out += "<sheetData>";
    char num[16];
    for (size_t r = 0; r < sheet.rows_.size(); ++r) {
        const Row& row = sheet.rows_[r];
        // Rows that exist just because a later row was filled are not written.
        if (row.cells.empty() && row.attributes.isEmpty())
            continue;
        const auto rn = std::to_chars(num, num + sizeof num, r + 1);
        // A copy, because `num` is reused for the format and string numbers of the cells while
        // this text is still needed for their addresses.
        const QByteArray rowNumber(num, rn.ptr - num);
        out += "<row r=\"";
        out += rowNumber;
        out += '"';
        out += row.attributes;
        if (row.cells.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        for (const Cell& c : row.cells) {
            // The attributes alone are enough, as a cell inside a shared formula may have no text.
            const bool formula = !c.formula.isEmpty() || !c.formulaAttributes.isEmpty();
            if (!formula && c.type == CellType::Empty && c.style == 0)
                continue;
            out += "<c r=\"";
            out += columnName(c.column);
            out += rowNumber;
            out += '"';
            if (c.style != 0) {
                out += " s=\"";
                const auto s = std::to_chars(num, num + sizeof num, c.style);
                out.append(num, s.ptr - num);
                out += '"';
            }
            FormulaValue v;
            if (formula) {
                // Shared and array formulas concern more cells than this one, so they are not
                // computed. They are saved without a value and left to the recalculation on
                // opening.
                if (!c.formula.isEmpty() && !c.formulaAttributes.contains("t=\"shared\"")
                    && !c.formulaAttributes.contains("t=\"array\""))
                    v = cellFormulaValue(sheet, int(r) + 1, c.column, cache, 0);
                else
                    v = {FormulaValue::Unsupported};
                // The type is an attribute of the cell, so the result must be known before the
                // start tag is closed. That is why the value itself waits for a second switch
                // below.
                switch (v.kind) {
                case FormulaValue::Text: out += " t=\"str\""; break;
                case FormulaValue::Boolean: out += " t=\"b\""; break;
                case FormulaValue::Error: out += " t=\"e\""; break;
                default: break;
                }
                out += "><f";
                out += c.formulaAttributes;
                out += '>';
                xml::appendEscaped(out, c.formula);
                out += "</f>";
                switch (v.kind) {
                case FormulaValue::Number:
                    if (std::isfinite(v.number)) {
                        out += "<v>";
                        appendNumber(out, v.number);
                        out += "</v>";
                    }
                    break;
                case FormulaValue::Boolean: out += v.number != 0 ? "<v>1</v>" : "<v>0</v>"; break;
                case FormulaValue::Text:
                case FormulaValue::Error:
                    out += "<v>"; xml::appendEscaped(out, v.text); out += "</v>"; break;
                default: break;
                }
                out += "</c>";
                continue;
            }
            // Cases that end in `break` rely on the shared closing of <v> and <c> after the
            // switch; those that close the cell themselves use `continue`.
            switch (c.type) {
            case CellType::Empty: out += "/>"; continue;
            case CellType::Number:
                if (!std::isfinite(c.number)) { // no workbook holds it: left empty
                    out += "/>";
                    continue;
                }
                out += "><v>";
                appendNumber(out, c.number);
                break;
            case CellType::SharedText: {
                out += " t=\"s\"><v>";
                const auto s = std::to_chars(num, num + sizeof num, c.sharedString);
                out.append(num, s.ptr - num);
                break;
            }
            case CellType::Text:
                // Text held in the cell itself, not in the string table, is written back inline.
                out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
                xml::appendEscaped(out, c.text);
                out += "</t></is></c>";
                continue;
            case CellType::Boolean: out += " t=\"b\"><v>"; out += c.number != 0 ? '1' : '0'; break;
            case CellType::Error: out += " t=\"e\"><v>"; xml::appendEscaped(out, c.text); break;
            }
            out += "</v></c>";
        }
        out += "</row>";
    }
    out += "</sheetData>";

    QByteArray merges;
    if (!sheet.merges_.isEmpty()) {
        merges = "<mergeCells count=\"" + QByteArray::number(sheet.merges_.size()) + "\">";
        for (const CellRange& m : sheet.merges_)
            merges += "<mergeCell ref=\"" + m.toString().toLatin1() + "\"/>";
        merges += "</mergeCells>";
    }
    // The two halves of the tail join up unchanged when there are no merges.
    out += QStringView(sheet.tail_).left(sheet.mergesAt_).toUtf8();
    out += merges;
    out += QStringView(sheet.tail_).mid(sheet.mergesAt_).toUtf8();
    return out;
}

void Workbook::save(const QString& path) const
{
    // A book read from xls has no parts to write.
    if (parts_.empty())
        throw Error(QStringLiteral("Книгу «%1» можно только читать").arg(QDir::toNativeSeparators(source_)));
    // Both paths are made absolute first, so another spelling relative to the current folder is
    // caught as well.
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(source_).absoluteFilePath())
        throw Error(QStringLiteral("Книга не сохраняется поверх своего шаблона «%1»").arg(QDir::toNativeSeparators(source_)));

    const QString sstPart = sharedStringsPart_.isEmpty() ? QStringLiteral("xl/sharedStrings.xml") : sharedStringsPart_;
    // When the template had no string table, the new part must also be announced in the content
    // types and in the workbook's relationships, or readers would not find it.
    const bool addStrings = sharedStringsPart_.isEmpty() && !strings_.empty();
    QHash<QString, const Sheet*> sheetParts;
    for (const auto& s : sheets_)
        sheetParts.insert(s->part_, s.get());

    std::vector<ZipEntry> out;
    out.reserve(parts_.size() + 2);
    bool hasStyles = false;
    QString calcChain;
    // Looked up ahead of the main loop, because the content types may come before it in the
    // package and need the name.
    for (const Part& p : parts_)
        if (p.name.endsWith(u"calcChain.xml", Qt::CaseInsensitive))
            calcChain = p.name;

    for (const Part& p : parts_) {
        ZipEntry e{p.name, {}};
        if (p.name == calcChain) {
            // Dropped: it lists formula cells and would be wrong after the fill.
            continue;
        } else if (p.name == u"[Content_Types].xml") {
            QString t = QString::fromUtf8(p.data);
            // A template's content type would make the saved file open as a template, so it is
            // replaced with that of an ordinary workbook, with or without macros.
            t.replace(QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"),
                      QString::fromLatin1(SheetMainType));
            t.replace(QStringLiteral("application/vnd.ms-excel.template.macroEnabled.main+xml"),
                      QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.main+xml"));
            if (!calcChain.isEmpty()) {
                // The part name is found inside its Override element, and the nearest '<' before
                // and '>' after give the whole element to remove. An entry for a part that is gone
                // would make the package inconsistent.
                const qsizetype at = t.indexOf(QStringLiteral("/") + calcChain);
                if (at >= 0) {
                    const qsizetype b = t.lastIndexOf(u'<', at), end = t.indexOf(u'>', at);
                    t.remove(b, end - b + 1);
                }
            }
            const qsizetype close = t.lastIndexOf(QStringLiteral("</Types>"));
            if (addStrings)
                t.insert(close, QStringLiteral("<Override PartName=\"/%1\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>").arg(sstPart));
            e.data = t.toUtf8();
        } else if (p.name == relsPartOf(workbookPart_)) {
            QString t = QString::fromUtf8(p.data);
            if (!calcChain.isEmpty()) {
                // Walks the relationships until one points to the calculation chain. If there is
                // none, the span that found nothing is returned and no text is removed.
                const xml::Span s = [&] {
                    qsizetype at = 0;
                    while (true) {
                        const xml::Span r = xml::findElement(t, u"Relationship", at);
                        if (!r.found() || xml::attribute(t, r.begin, u"Type").endsWith(u"/calcChain"))
                            return r;
                        at = r.end;
                    }
                }();
                if (s.found())
                    t.remove(s.begin, s.end - s.begin);
            }
            if (addStrings) {
                // A plain file name works when the table lies in the workbook's own folder, as
                // xl/sharedStrings.xml does beside xl/workbook.xml. For a workbook part in another
                // folder the target is written from the package root, with a leading slash.
                const QString target = resolveTarget(workbookPart_, QStringLiteral("sharedStrings.xml")) == sstPart
                    ? QStringLiteral("sharedStrings.xml") : QStringLiteral("/") + sstPart;
                t.insert(t.lastIndexOf(QStringLiteral("</Relationships>")),
                         QStringLiteral("<Relationship Id=\"rIdVeskSst\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"%1\"/>").arg(target));
            }
            e.data = t.toUtf8();
        } else if (p.name == workbookPart_ && hasFormulas_) {
            // Let Excel compute every formula anew when it opens the report.
            QString t = QString::fromUtf8(p.data);
            const xml::Span calc = xml::findElement(t, u"calcPr");
            if (calc.found()) {
                // An attribute already present is left with its value. Otherwise the new one goes
                // right behind the element name, at the first space, slash or '>': <calcPr
                // calcId="1"/> becomes <calcPr fullCalcOnLoad="1" calcId="1"/>.
                if (xml::attribute(t, calc.begin, u"fullCalcOnLoad").isNull())
                    t.insert(calc.begin + 1 + t.mid(calc.begin + 1).indexOf(QRegularExpression(QStringLiteral("[ />]"))),
                             QStringLiteral(" fullCalcOnLoad=\"1\""));
            } else {
                const xml::Span names = xml::findElement(t, u"definedNames");
                const xml::Span sheets = xml::findElement(t, u"sheets");
                // The schema puts calcPr after the defined names, or after the sheets when there
                // are none.
                const qsizetype at = names.found() ? names.end : sheets.end;
                if (at > 0)
                    t.insert(at, QStringLiteral("<calcPr fullCalcOnLoad=\"1\"/>"));
            }
            e.data = t.toUtf8();
        } else if (p.name == stylesPart_) {
            e.data = styles_->toXml();
            hasStyles = true;
        } else if (p.name == sstPart) {
            continue; // written below
        } else if (const Sheet* s = sheetParts.value(p.name)) {
            // A fresh cache for each sheet, since its keys are just row and column and would mix
            // up the sheets.
            FormulaCache cache;
            e.data = sheetXml(*s, cache);
        } else {
            e.data = p.data;
        }
        out.push_back(std::move(e));
    }
    if (!hasStyles)
        throw Error(QStringLiteral("В шаблоне «%1» нет таблицы стилей").arg(QDir::toNativeSeparators(source_)));
    // Written even when empty if the template had the part, because its content type and
    // relationship are still there. The strings go out in table order, unused ones included, as
    // the cells refer to them by position.
    if (!strings_.empty() || !sharedStringsPart_.isEmpty()) {
        QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uniqueCount=\""
            + QByteArray::number(qulonglong(strings_.size())) + "\">";
        for (const SharedString& s : strings_)
            sst += "<si>" + s.xml + "</si>";
        sst += "</sst>";
        out.push_back({sstPart, sst});
    }
    // The new file is begun after all parts have been built, so an error while building them
    // writes nothing to disk.
    writeZip(path, out);
}

// Indexes run from 1 to 56, and paletteColor(3) is 0xFF0000. Any other index gives black. The
// result has the 0xRRGGBB form that setFill expects.
quint32 paletteColor(int index)
{
    static const quint32 palette[56] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
        0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
        0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    return index >= 1 && index <= 56 ? palette[index - 1] : 0;
}

} // namespace vesk::xlsx
