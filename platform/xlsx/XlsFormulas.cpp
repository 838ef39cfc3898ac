/*
 * Reads the results saved with formula cells straight from the bytes of an .xls file. The compound
 * document is unpacked first, giving one workbook stream, which is then walked record by record:
 * the globals for sheets, formats and date system, then each worksheet from its own offset. The
 * globals have to come first, because a formula names its number format only through an index into
 * the list gathered there. The readers keep references and pointers into the byte arrays instead
 * of copies, so those arrays must outlive them. Damage found on the way is thrown as a Failure and
 * becomes an error text and a false result at the single entry point.
 */
#include "xlsx/XlsFormulas.h"

#include <QHash>
#include <cstring>

namespace vesk::xlsx::xls {

namespace {

// Little-endian whatever the host: bytes 34 12 give 0x1234. The casts to quint8 matter where char
// is signed, since a byte such as 0xE0 would otherwise spread its sign over the high bits. Callers
// check the bounds.
quint16 u16(const char* p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 u32(const char* p)
{
    // The upper half is widened before the shift; a quint16 would promote to int and could be
    // shifted into the sign bit.
    return quint32(u16(p)) | (quint32(u16(p + 2)) << 16);
}

// Thrown only with string literals, so the pointer needs no owner. It is caught in
// readFormulaResults.
struct Failure {
    const char* what;
};

// ---- the compound document ----------------------------------------------------

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 LastRegular = 0xFFFFFFFA; // numbers above are markers

// The constructor fills the tables in a fixed order: sector size, allocation table, directory,
// mini table. The last two are themselves read by chain() through the first.
class Compound {
public:
    explicit Compound(const QByteArray& file) : d_(file)
    {
        // 512 bytes cover every header field read below; the last of the 109 table entries ends at
        // 0x4C + 4 * 109 = 512.
        if (d_.size() < 512 || std::memcmp(d_.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            throw Failure{"no compound document"};
        const char* h = d_.constData();
        const int shift = u16(h + 0x1E);
        const int miniShift = u16(h + 0x20);
        // Sectors are 512 or 4096 bytes. Mini sectors must be 64, the size stream() passes on as a
        // constant.
        if ((shift != 9 && shift != 12) || miniShift != 6)
            throw Failure{"bad sector size"};
        sector_ = 1 << shift;
        // The header takes up one whole sector: 2560 bytes in 512-byte sectors leave 4. A file
        // shorter than a 4096-byte sector gives 0, as the division rounds toward zero, and every
        // sector is then refused.
        sectors_ = quint32((d_.size() - sector_) / sector_); // whole sectors after the header
        miniCutoff_ = u32(h + 0x38);

        // The sector allocation table: its sectors are listed in the header
        // (109) and in a chain of further list sectors.
        std::vector<quint32> fatSectors;
        const quint32 fatCount = u32(h + 0x2C);
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(h + 0x4C + 4 * i));
        quint32 difat = u32(h + 0x44);
        for (quint32 n = 0; difat <= LastRegular && fatSectors.size() < fatCount; ++n) {
            if (n >= sectors_)
                throw Failure{"sector list loops"};
            const char* s = sectorData(difat);
            // The last four bytes of a list sector hold the number of the next one, so 512 bytes
            // carry 127 entries.
            const int perSector = sector_ / 4 - 1;
            for (int i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(s + 4 * i));
            difat = u32(s + 4 * perSector);
        }
        // Keeps the table built below no larger than the file itself, whatever count the header
        // declares.
        if (fatSectors.size() > sectors_)
            throw Failure{"too many table sectors"};
        fat_.reserve(fatSectors.size() * size_t(sector_ / 4));
        for (quint32 f : fatSectors) {
            const char* s = sectorData(f);
            // The sectors are joined in list order, so fat_[n] is the number of the sector that
            // follows sector n.
            for (int i = 0; i < sector_ / 4; ++i)
                fat_.push_back(u32(s + 4 * i));
        }

        directory_ = chain(fat_, u32(h + 0x30), sector_, nullptr, -1);
        // stream() reads the first entry, the root, without a check of its own, so it has to be
        // there in full.
        if (directory_.size() < 128)
            throw Failure{"no directory"};
        const QByteArray miniFat = chain(fat_, u32(h + 0x3C), sector_, nullptr, -1);
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            miniFat_.push_back(u32(miniFat.constData() + i));
    }

    // The stream called `name` (case ignored), or a null array.
    QByteArray stream(const QString& name) const
    {
        for (qsizetype at = 0; at + 128 <= directory_.size(); at += 128) {
            const char* e = directory_.constData() + at;
            const int nameBytes = u16(e + 64);
            // Type 2 is a stream; storages, the root and free entries are passed over. The name
            // field is 64 bytes, so a longer length would run into the fields behind it.
            if (e[66] != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            QString entry;
            for (int i = 0; i + 2 < nameBytes; i += 2) // the length counts a closing zero
                entry += QChar(u16(e + i));
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(e + 116);
            const qint64 size = u32(e + 120);
            // Small streams live in 64-byte pieces inside the root entry's stream, and `start`
            // then counts those pieces. 100 bytes take two of them, 128 bytes, cut back to 100 by
            // chain().
            if (size < miniCutoff_) {
                const char* root = directory_.constData();
                const QByteArray mini = chain(fat_, u32(root + 116), sector_, nullptr, u32(root + 120));
                return chain(miniFat_, start, 64, &mini, size);
            }
            return chain(fat_, start, sector_, nullptr, size);
        }
        return {};
    }

private:
    const char* sectorData(quint32 n) const
    {
        if (n >= sectors_)
            throw Failure{"sector past the end"};
        // Sector 0 starts after the header, hence n + 1: sector 3 of 512 bytes lies at 2048.
        return d_.constData() + qint64(n + 1) * sector_;
    }

    // Follows a chain of sectors from `start` through `table`; from the mini
    // stream `mini` when given. Stops at `size` bytes when it is not -1.
    QByteArray chain(const std::vector<quint32>& table, quint32 start, int sectorSize, const QByteArray* mini,
                     qint64 size) const
    {
        QByteArray out;
        quint32 s = start;
        // A chain visits each sector once at most: longer, it loops.
        const size_t most = mini ? size_t(mini->size() / sectorSize) : size_t(sectors_);
        for (size_t steps = 0; s <= LastRegular; ++steps) {
            if (steps >= most)
                throw Failure{"sector chain loops"};
            // Once enough bytes are in, the rest of the chain is not followed. For 1000 bytes, two
            // sectors of 512 are read and the surplus 24 cut off below.
            if (size >= 0 && out.size() >= size)
                break;
            if (mini) {
                const qint64 at = qint64(s) * sectorSize;
                if (at + sectorSize > mini->size())
                    throw Failure{"mini sector past the end"};
                out.append(mini->constData() + at, sectorSize);
            } else {
                out.append(sectorData(s), sectorSize);
            }
            if (s >= table.size())
                throw Failure{"sector outside the table"};
            s = table[s];
        }
        if (size >= 0) {
            // A chain closed by EndOfChain may be shorter than `size` and gives what it has; one
            // that stops at another marker before `size` is refused.
            if (out.size() < size && s != EndOfChain)
                throw Failure{"stream cut short"};
            out.truncate(qsizetype(std::min<qint64>(size, out.size())));
        }
        return out;
    }

    const QByteArray& d_;
    int sector_ = 512;
    quint32 sectors_ = 0;
    qint64 miniCutoff_ = 4096;
    std::vector<quint32> fat_, miniFat_;
    QByteArray directory_;
};

// ---- the workbook stream -----------------------------------------------------

constexpr quint16 RecFormula = 0x0006, RecEof = 0x000A, RecDateMode = 0x0022, RecContinue = 0x003C,
                  RecBoundSheet = 0x0085, RecXf = 0x00E0, RecString = 0x0207, RecFormat = 0x041E,
                  RecBof = 0x0809;

// `data` points into the stream and copies nothing, so it stays valid after further calls of
// next(), as long as the stream lives.
struct Record {
    quint16 type = 0;
    const char* data = nullptr;
    int size = 0;
};

class Records {
public:
    explicit Records(const QByteArray& stream) : s_(stream) {}
    void seek(qint64 at) { at_ = at; }
    bool next(Record& r)
    {
        // Fewer than four bytes left count as the end; a whole header whose body is missing is
        // damage and throws.
        if (at_ + 4 > s_.size())
            return false;
        r.type = u16(s_.constData() + at_);
        r.size = u16(s_.constData() + at_ + 2);
        if (at_ + 4 + r.size > s_.size())
            throw Failure{"record past the end of the stream"};
        r.data = s_.constData() + at_ + 4;
        at_ += 4 + r.size;
        return true;
    }
    // The type of the next record, 0 at the end.
    quint16 peek() const { return at_ + 4 <= s_.size() ? u16(s_.constData() + at_) : 0; }

private:
    const QByteArray& s_;
    qint64 at_ = 0;
};

// Characters of a BIFF8 string: one byte each (the low bytes of UTF-16) or
// two, as `flags` bit 0 says.
void appendChars(QString& out, const char* p, int count, bool wide)
{
    // No bounds are checked here; the caller makes sure that `count` characters are there. A
    // single byte 0xE9 becomes U+00E9.
    for (int i = 0; i < count; ++i)
        out += QChar(wide ? u16(p + 2 * i) : quint16(quint8(p[i])));
}

// A string with a 16-bit length at `at` of `r`, continued in the CONTINUE
// records that follow (each starts again with the flags byte).
QString longString(const Record& first, int at, Records& records)
{
    if (at + 3 > first.size)
        throw Failure{"string cut short"};
    int left = u16(first.data + at);
    const quint8 flags = quint8(first.data[at + 2]);
    // These bits announce extra fields ahead of the characters, which this reader does not step
    // over.
    if (flags & 0x0C)
        throw Failure{"rich text in a result string"};
    bool wide = flags & 1;
    const char* p = first.data + at + 3;
    int room = first.size - at - 3;
    QString out;
    out.reserve(left);
    while (true) {
        const int width = wide ? 2 : 1;
        // Only whole characters are taken: with 10 wide characters and 13 bytes of room, 6 come
        // from here and 4 from the next record. An empty string finishes on the first pass.
        const int count = std::min(left, room / width);
        appendChars(out, p, count, wide);
        left -= count;
        if (left == 0)
            return out;
        Record c;
        // Peeking first leaves any other record unread for the caller's loop, while the CONTINUE
        // records used here are consumed.
        if (records.peek() != RecContinue || !records.next(c) || c.size < 1)
            throw Failure{"string cut short"};
        // The width is taken anew from each record, as a string may change between one and two
        // bytes where it is continued.
        wide = c.data[0] & 1;
        p = c.data + 1;
        room = c.size - 1;
    }
}

QString errorCode(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    }
    // A code not listed above still reads as an error value.
    return QStringLiteral("#N/A");
}

} // namespace

// Returns true with no sheets for the older formats. `error` is set only on failure, and `out` is
// then emptied, so no half-read result gets out.
bool readFormulaResults(const QByteArray& file, FormulaResults& out, QString& error)
{
    out = {};
    try {
        const Compound doc(file);
        const QByteArray stream = doc.stream(QStringLiteral("Workbook"));
        if (stream.isNull()) {
            if (!doc.stream(QStringLiteral("Book")).isNull())
                return true; // BIFF5: its formula results are not read
            throw Failure{"no workbook stream"};
        }
        Records records(stream);
        Record r;
        if (!records.next(r) || r.type != RecBof || r.size < 4)
            throw Failure{"no workbook header"};
        if (u16(r.data) != 0x0600)
            return true; // BIFF5 and older: their formula results are not read

        // The globals: sheets, formats, date system.
        struct SheetAt {
            QString name;
            quint32 offset;
        };
        std::vector<SheetAt> sheets;
        QHash<int, QString> formats;
        std::vector<int> xfFormats;
        while (records.next(r) && r.type != RecEof) {
            if (r.type == RecBoundSheet && r.size >= 8) {
                const int count = quint8(r.data[6]);
                const bool wide = r.data[7] & 1;
                if (8 + count * (wide ? 2 : 1) > r.size)
                    throw Failure{"sheet name cut short"};
                // The first four bytes are the position of the sheet's BOF in the workbook stream,
                // used for the seek below.
                SheetAt s{{}, u32(r.data)};
                appendChars(s.name, r.data + 8, count, wide);
                if (r.data[5] == 0) // a worksheet
                    sheets.push_back(std::move(s));
            } else if (r.type == RecDateMode && r.size >= 2) {
                out.date1904 = u16(r.data) == 1;
            } else if (r.type == RecFormat && r.size >= 5) {
                // The text starts after the two-byte format id.
                formats.insert(u16(r.data), longString(r, 2, records));
            } else if (r.type == RecXf && r.size >= 4) {
                // Formula records refer to these by position, so the order of the file must be
                // kept.
                xfFormats.push_back(u16(r.data + 2));
            }
        }

        for (const SheetAt& s : sheets) {
            SheetResults sheet;
            sheet.name = s.name;
            records.seek(s.offset);
            if (!records.next(r) || r.type != RecBof)
                throw Failure{"no sheet header"};
            // A sheet with one chart goes 1, 2, 1, 0; the loop ends at the sheet's own EOF, and
            // formulas count only at depth 1.
            int depth = 1; // charts inside a sheet come with their own BOF and EOF
            qsizetype pendingText = -1; // the formula whose text the next STRING holds
            while (depth > 0 && records.next(r)) {
                if (r.type == RecBof) {
                    ++depth;
                } else if (r.type == RecEof) {
                    --depth;
                } else if (depth == 1 && r.type == RecFormula && r.size >= 20) {
                    pendingText = -1;
                    FormulaResult f;
                    // The file counts from 0: stored row 4, column 2 becomes row 5, column 3.
                    f.row = u16(r.data) + 1;
                    f.column = u16(r.data + 2) + 1;
                    const int xf = u16(r.data + 4);
                    f.formatId = size_t(xf) < xfFormats.size() ? xfFormats[size_t(xf)] : 0;
                    // Stays empty when the globals hold no FORMAT record for the id; formatId is
                    // then all there is to go by.
                    f.formatCode = formats.value(f.formatId);
                    const char* v = r.data + 6;
                    // As a double, these two top bytes would be a NaN, so the mark cannot be
                    // mistaken for a finite number. Byte 0 then tells the kind and byte 2 holds
                    // the value.
                    if (quint8(v[6]) == 0xFF && quint8(v[7]) == 0xFF) {
                        switch (v[0]) {
                        case 0: f.kind = FormulaResult::Text; break; // in the STRING record next
                        case 1: f.kind = FormulaResult::Boolean; f.number = v[2] ? 1 : 0; break;
                        case 2: f.kind = FormulaResult::Error; f.text = errorCode(quint8(v[2])); break;
                        case 3: f.kind = FormulaResult::Text; break; // an empty text
                        // Continues the record loop, so a result of unknown kind is left out
                        // altogether.
                        default: continue;
                        }
                    } else {
                        std::memcpy(&f.number, v, 8); // IEEE double, little-endian
                    }
                    // An index, since the vector may move its elements as it grows; taken before
                    // the push, it is the place this result will get.
                    if (f.kind == FormulaResult::Text && v[0] == 0)
                        pendingText = qsizetype(sheet.results.size());
                    sheet.results.push_back(std::move(f));
                } else if (depth == 1 && r.type == RecString) {
                    // Read even when no formula waits for it, which also consumes its CONTINUE
                    // records; the text is then dropped.
                    const QString text = longString(r, 0, records);
                    if (pendingText >= 0)
                        sheet.results[size_t(pendingText)].text = text;
                    pendingText = -1;
                }
            }
            out.sheets.push_back(std::move(sheet));
        }
        return true;
    } catch (const Failure& f) {
        error = QString::fromLatin1(f.what);
        out = {};
        return false;
    }
}

} // namespace vesk::xlsx::xls
