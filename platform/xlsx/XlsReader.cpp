/*
 * Turns the bytes of an .xls file into sheets of cell values in three layers. The lowest follows
 * sector chains through the compound document and hands back a named stream as one contiguous
 * array; above it, a cursor steps through that stream's typed records, and a joiner reads across
 * CONTINUE records. The entry point first walks the globals, because a sheet's cells refer by
 * index to the shared strings and formats gathered there, then seeks to the worksheets in turn.
 * Broken input throws from wherever it is noticed and is turned into a result code at the entry
 * point.
 */
#include "xlsx/XlsReader.h"

#include <QHash>
#include <cstring>

namespace vesk::xlsx::xls {

namespace {

quint16 u16(const char* p)
{
    // The bytes go through quint8 because char may be signed: 0x80 would otherwise extend to a
    // negative number and spoil the upper half. Bytes 34 12 give 0x1234 on a host of either byte
    // order.
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 u32(const char* p)
{
    return quint32(u16(p)) | (quint32(u16(p + 2)) << 16);
}

// Thrown inside this unit and caught in readWorkbook, so it does not reach callers. It keeps a
// bare pointer, so `what` has to be a string literal.
struct Failure {
    const char* what;
};

// ---- the compound document ----------------------------------------------------

constexpr quint32 EndOfChain = 0xFFFFFFFE;
// Loops run while a sector number is at most this, so the end mark and the other markers stop a
// chain without being used as an index.
constexpr quint32 LastRegular = 0xFFFFFFFA; // numbers above are markers

class Compound {
public:
    // Steps depend on one another: the sector size and count come first because sectorData needs
    // them, then the sector table, and then the directory and mini table, which are themselves
    // chains through that table. Throws Failure when a step cannot be completed.
    explicit Compound(const QByteArray& file) : d_(file)
    {
        if (d_.size() < 512 || std::memcmp(d_.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            throw Failure{"no compound document"};
        const char* h = d_.constData();
        const int shift = u16(h + 0x1E);
        const int miniShift = u16(h + 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            throw Failure{"bad sector size"};
        // The header stores the size as a power of two: 9 gives 512 bytes, 12 gives 4096.
        sector_ = 1 << shift;
        // Whole sectors after the header (which takes the first sector's room).
        sectors_ = d_.size() > sector_ ? quint32((d_.size() - sector_) / sector_) : 0;
        miniCutoff_ = u32(h + 0x38);

        // The sector allocation table: its sectors are listed in the header
        // (109) and in a chain of further list sectors.
        std::vector<quint32> fatSectors;
        const quint32 fatCount = u32(h + 0x2C);
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(h + 0x4C + 4 * i));
        quint32 difat = u32(h + 0x44);
        // Normally not entered, as the header's 109 entries cover smaller files. The step count
        // guards against a list that points back to itself: visiting more list sectors than the
        // file has means a loop.
        for (quint32 n = 0; difat <= LastRegular && fatSectors.size() < fatCount; ++n) {
            if (n >= sectors_)
                throw Failure{"sector list loops"};
            const char* s = sectorData(difat);
            // The last number in a list sector is the next list sector, not a table sector. With
            // 512 bytes that is 127 entries, and the link at byte 508.
            const int perSector = sector_ / 4 - 1;
            for (int i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(s + 4 * i));
            difat = u32(s + 4 * perSector);
        }
        // Keeps the reserve below in proportion to the file's real size, since the count came from
        // the header.
        if (fatSectors.size() > sectors_)
            throw Failure{"too many table sectors"};
        fat_.reserve(fatSectors.size() * size_t(sector_ / 4));
        for (quint32 f : fatSectors) {
            const char* s = sectorData(f);
            // After this, fat_[n] is the sector that follows sector n. A stream in sectors 5 and 6
            // has fat_[5] = 6 and fat_[6] = EndOfChain.
            for (int i = 0; i < sector_ / 4; ++i)
                fat_.push_back(u32(s + 4 * i));
        }

        directory_ = chain(fat_, u32(h + 0x30), sector_, nullptr, -1);
        // stream() reads the first 128-byte entry, the root, without checking again, so at least
        // one must be there.
        if (directory_.size() < 128)
            throw Failure{"no directory"};
        // A file without small streams has a marker as the start here, which gives an empty chain
        // and an empty mini table.
        const QByteArray miniFat = chain(fat_, u32(h + 0x3C), sector_, nullptr, -1);
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            miniFat_.push_back(u32(miniFat.constData() + i));
    }

    // The stream called `name` (case ignored), or a null array.
    QByteArray stream(const QString& name) const
    {
        for (qsizetype at = 0; at + 128 <= directory_.size(); at += 128) {
            const char* e = directory_.constData() + at;
            // The length is in bytes. "Workbook" is 8 characters of two bytes and a closing zero,
            // so 18, and the loop below stops after the eighth character.
            const int nameBytes = u16(e + 64);
            // Type 2 is a stream; storages, the root and unused entries are passed over. The upper
            // limit of 64 keeps the name inside its field.
            if (e[66] != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            QString entry;
            for (int i = 0; i + 2 < nameBytes; i += 2) // the length counts a closing zero
                entry += QChar(u16(e + i));
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(e + 116);
            const qint64 size = u32(e + 120);
            // Small streams do not have sectors of their own: they live in 64-byte pieces of the
            // mini stream, which is itself an ordinary chain described by the root entry. So the
            // mini stream is gathered first, then cut up with the mini table.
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
        // The header takes up the room of one sector, hence n + 1: with 512-byte sectors, sector 0
        // starts at byte 512 and sector 3 at 2048. The 64-bit product keeps large files from
        // overflowing.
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
            // Tested before the loop guard, so a stream that fills its whole allowance ends
            // normally. For 1000 bytes in 512-byte sectors, two sectors are appended and the 1024
            // bytes are later truncated to 1000.
            if (size >= 0 && out.size() >= size)
                break;
            if (steps >= most)
                throw Failure{"sector chain loops"};
            if (mini) {
                // Mini sectors count from the start of the mini stream, with no header before
                // them, unlike sectorData.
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
            // A chain that reaches its proper end mark early is accepted and yields the bytes it
            // has. Stopping short on another marker is a failure.
            if (out.size() < size && s != EndOfChain)
                throw Failure{"stream cut short"};
            out.truncate(qsizetype(std::min<qint64>(size, out.size())));
        }
        return out;
    }

    // A reference, not a copy: the file's bytes must outlive this object. The arrays stream()
    // returns are copies.
    const QByteArray& d_;
    int sector_ = 512;
    quint32 sectors_ = 0;
    qint64 miniCutoff_ = 4096;
    std::vector<quint32> fat_, miniFat_;
    QByteArray directory_;
};

//// ---- the workbook stream -----------------------------------------------------

constexpr quint16 RecFormula = 0x0006, RecEof = 0x000A, RecDateMode = 0x0022, RecContinue = 0x003C,
                  RecBoundSheet = 0x0085, RecMulRk = 0x00BD, RecRString = 0x00D6, RecXf = 0x00E0,
                  RecSst = 0x00FC, RecLabelSst = 0x00FD, RecNumber = 0x0203, RecLabel = 0x0204,
                  RecBoolErr = 0x0205, RecString = 0x0207, RecRk = 0x027E, RecFormat = 0x041E,
                  RecBof = 0x0809, RecFilePass = 0x002F;

// A view into the stream's bytes, valid as long as the stream array is alive and unchanged. `size`
// leaves out the 4-byte header.
struct Record {
    quint16 type = 0;
    const char* data = nullptr;
    int size = 0;
};

// A forward cursor over type, size and body. It can be moved to a sheet's start with seek, which
// checks nothing itself; next() does the range test. It refers to the stream without owning it.
class Records {
public:
    explicit Records(const QByteArray& stream) : s_(stream) {}
    void seek(qint64 at) { at_ = at; }
    // Returns false when fewer than 4 bytes remain, which is a normal end. A header whose body
    // would run past the stream throws instead, so callers may read up to r.size bytes without
    // another test.
    bool next(Record& r)
    {
        if (at_ < 0 || at_ + 4 > s_.size())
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
    quint16 peek() const { return at_ >= 0 && at_ + 4 <= s_.size() ? u16(s_.constData() + at_) : 0; }

private:
    const QByteArray& s_;
    qint64 at_ = 0;
};

// A record with the CONTINUE records after it, read as one run of bytes. A
// string's characters split over two records start again with a flags byte
// in the second; everything else runs on.
class Continued {
public:
    // Takes the CONTINUE records out of `records`, so the caller's next read starts after them.
    // The caller's own record is left as it was and can still be used.
    Continued(const Record& first, Records& records)
    {
        parts_.push_back(first);
        Record c;
        while (records.peek() == RecContinue && records.next(c))
            parts_.push_back(c);
    }
    bool atEnd()
    {
        settle();
        return part_ >= parts_.size();
    }
    quint8 byte()
    {
        settle();
        if (part_ >= parts_.size())
            throw Failure{"record cut short"};
        return quint8(parts_[part_].data[at_++]);
    }
    quint16 word() { const quint8 lo = byte(); return quint16(lo | (byte() << 8)); }
    quint32 dword() { const quint16 lo = word(); return quint32(lo) | (quint32(word()) << 16); }
    void skip(qint64 n)
    {
        // Crosses into following parts without expecting a flags byte; only character data has one
        // after a split.
        while (n > 0) {
            settle();
            if (part_ >= parts_.size())
                throw Failure{"record cut short"};
            const qint64 step = std::min<qint64>(n, parts_[part_].size - at_);
            at_ += int(step);
            n -= step;
        }
    }
    // `count` characters, one or two bytes each as `wide` says at first.
    QString chars(int count, bool wide)
    {
        QString out;
        // The declared count can be far larger than the data, so the advance reservation is
        // capped.
        out.reserve(std::min(count, 8224));
        while (count > 0) {
            // settle() is not used here because it would step over the split and read the flags
            // byte as a character. If "Hello" has three characters in the first part, the next
            // holds a flags byte and then "lo", possibly in the other width.
            if (at_ >= parts_[part_].size) {
                // Split here: the next part starts with its own flags byte.
                ++part_;
                at_ = 0;
                if (part_ >= parts_.size() || parts_[part_].size < 1)
                    throw Failure{"string cut short"};
                wide = parts_[part_].data[at_++] & 1;
            }
            const Record& r = parts_[part_];
            const int width = wide ? 2 : 1;
            const int n = std::min(count, (r.size - at_) / width);
            // One byte is left where a two-byte character is needed. Without this test the loop
            // would make no progress and never finish.
            if (n == 0 && at_ < r.size)
                throw Failure{"character split between records"};
            for (int i = 0; i < n; ++i, at_ += width)
                out += QChar(wide ? u16(r.data + at_) : quint16(quint8(r.data[at_])));
            count -= n;
        }
        return out;
    }
    // An XLUnicodeRichExtendedString (shared strings, labels).
    QString string()
    {
        const int count = word();
        const quint8 flags = byte();
        // These optional counts stand before the characters, but the data they measure comes after
        // them, so both are read now and skipped at the end. Two runs and 10 extra bytes make 18
        // to skip, which brings the cursor to the next string.
        const int runs = (flags & 0x08) ? word() : 0;
        const qint64 extra = (flags & 0x04) ? dword() : 0;
        QString s = chars(count, flags & 1);
        skip(qint64(runs) * 4 + extra);
        return s;
    }

private:
    void settle()
    {
        // A loop rather than a single test, since a CONTINUE record may be empty.
        while (part_ < parts_.size() && at_ >= parts_[part_].size) {
            ++part_;
            at_ = 0;
        }
    }
    std::vector<Record> parts_;
    size_t part_ = 0;
    int at_ = 0;
};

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
    // A code outside the list still has to appear as an error, so it becomes "#N/A".
    return QStringLiteral("#N/A");
}

// An RK number: a double's upper 30 bits or a 30-bit integer, maybe / 100.
double rkNumber(quint32 rk)
{
    double v = 0;
    // Bit 1 chooses an integer, bit 0 a division by 100. For 49383 both are set: shifting right by
    // 2 gives 12345, and the result is 123.45. The shift is done on a signed value so that
    // negative integers stay negative.
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        // The two flag bits are cleared and the rest becomes the top of the double; its lower 34
        // bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

// Copies the bytes because a record's body may start at an address not aligned for a double.
double doubleAt(const char* p)
{
    double v = 0;
    std::memcpy(&v, p, 8); // IEEE double, little-endian
    return v;
}

} // namespace

// Runs in two passes over one stream: the globals up to their EOF, then the sheets found there.
// `error` is written for Damaged alone; the other results leave it as the caller had it.
ReadResult readWorkbook(const QByteArray& file, WorkbookValues& out, QString& error)
{
    out = {};
    try {
        const Compound doc(file);
        const QByteArray stream = doc.stream(QStringLiteral("Workbook"));
        if (stream.isNull()) {
            if (!doc.stream(QStringLiteral("Book")).isNull())
                return ReadResult::OldFormat; // Excel 5.0/95
            if (!doc.stream(QStringLiteral("EncryptedPackage")).isNull())
                return ReadResult::Encrypted; // an .xlsx protected by a password
            throw Failure{"no workbook stream"};
        }
        Records records(stream);
        Record r;
        if (!records.next(r) || r.type != RecBof || r.size < 4)
            throw Failure{"no workbook header"};
        // The version word of the first BOF; 0x0600 is BIFF8, whose record layouts the code below
        // assumes.
        if (u16(r.data) != 0x0600)
            return ReadResult::OldFormat;

        // The globals: sheets, shared strings, formats, date system.
        struct SheetAt {
            QString name;
            quint32 offset;
        };
        std::vector<SheetAt> sheets;
        std::vector<QString> strings;
        QHash<int, QString> formats;
        // Position matters: a cell names its format by the index of an XF record, in the order
        // those records appear.
        std::vector<int> xfFormats;
        while (records.next(r) && r.type != RecEof) {
            if (r.type == RecFilePass)
                return ReadResult::Encrypted; // what follows is enciphered
            // The body holds the stream offset of the sheet's BOF in bytes 0 to 3, the type in
            // byte 5, the name's length in byte 6, its flags in byte 7 and the characters from
            // byte 8. A two-byte name of 5 characters therefore needs 18 bytes.
            if (r.type == RecBoundSheet && r.size >= 8) {
                const int count = quint8(r.data[6]);
                const bool wide = r.data[7] & 1;
                if (8 + count * (wide ? 2 : 1) > r.size)
                    throw Failure{"sheet name cut short"};
                SheetAt s{{}, u32(r.data)};
                for (int i = 0; i < count; ++i)
                    s.name += QChar(wide ? u16(r.data + 8 + 2 * i) : quint16(quint8(r.data[8 + i])));
                // Otherwise many entries could point to the same records, and the cells would be
                // read and stored again for each.
                for (const SheetAt& other : sheets)
                    if (other.offset == s.offset)
                        throw Failure{"two sheets at one place"};
                if (r.data[5] == 0) // a worksheet
                    sheets.push_back(std::move(s));
            } else if (r.type == RecSst && r.size >= 8) {
                Continued sst(r, records);
                sst.dword(); // the count of uses
                const quint32 unique = sst.dword();
                // The declared count is an upper limit, not a promise: a table that runs out of
                // data earlier ends the loop quietly, and a cell that refers past it fails later.
                while (strings.size() < unique && !sst.atEnd())
                    strings.push_back(sst.string());
            } else if (r.type == RecDateMode && r.size >= 2) {
                out.date1904 = u16(r.data) == 1;
            } else if (r.type == RecFormat && r.size >= 5) {
                Continued f(r, records);
                const int id = f.word();
                const int count = f.word();
                const quint8 flags = f.byte();
                formats.insert(id, f.chars(count, flags & 1));
            } else if (r.type == RecXf && r.size >= 4) {
                xfFormats.push_back(u16(r.data + 2));
            }
        }

        for (const SheetAt& s : sheets) {
            SheetValues sheet;
            sheet.name = s.name;
            records.seek(s.offset);
            if (!records.next(r) || r.type != RecBof)
                throw Failure{"no sheet header"};
            // `p` points at row, column and XF index, two bytes each, the start shared by the
            // single-cell records. The returned reference holds until the next cell is added, as
            // the vector may move its contents, so use it at once. An XF index past the list falls
            // back to format 0.
            const auto cell = [&](const char* p, CellValue::Kind kind) -> CellValue& {
                CellValue c;
                c.row = u16(p) + 1;
                c.column = u16(p + 2) + 1;
                c.kind = kind;
                const int xf = u16(p + 4);
                c.formatId = size_t(xf) < xfFormats.size() ? xfFormats[size_t(xf)] : 0;
                c.formatCode = formats.value(c.formatId);
                sheet.cells.push_back(std::move(c));
                return sheet.cells.back();
            };
            int depth = 1; // charts inside a sheet come with their own BOF and EOF
            qsizetype pendingText = -1; // the formula whose text the next STRING holds
            while (depth > 0 && records.next(r)) {
                if (r.type == RecBof) {
                    ++depth;
                    continue;
                }
                if (r.type == RecEof) {
                    --depth;
                    continue;
                }
                // Charts have number records of their own, which would otherwise turn up as cells
                // of the sheet.
                if (depth != 1)
                    continue;
                switch (r.type) {
                case RecNumber:
                    if (r.size >= 14)
                        cell(r.data, CellValue::Number).number = doubleAt(r.data + 6);
                    break;
                case RecRk:
                    if (r.size >= 10)
                        cell(r.data, CellValue::Number).number = rkNumber(u32(r.data + 6));
                    break;
                case RecMulRk: {
                    if (r.size < 6)
                        break;
                    // The body is row and first column, then 6 bytes per cell (XF index and RK
                    // number), then the last column. A size of 24 gives (24 - 6) / 6 = 3 cells.
                    const int count = (r.size - 6) / 6;
                    char head[6];
                    std::memcpy(head, r.data, 4);
                    for (int i = 0; i < count; ++i) {
                        const char* item = r.data + 4 + 6 * i;
                        const int column = u16(r.data + 2) + i;
                        if (column > 0xFFFF)
                            break;
                        // Builds the row, column and XF start that `cell` expects, since the
                        // record stores the row just once and the column only for the first cell.
                        head[2] = char(column & 0xFF);
                        head[3] = char(column >> 8);
                        std::memcpy(head + 4, item, 2);
                        cell(head, CellValue::Number).number = rkNumber(u32(item + 2));
                    }
                    break;
                }
                case RecLabelSst:
                    if (r.size >= 10) {
                        const quint32 index = u32(r.data + 6);
                        if (index >= strings.size())
                            throw Failure{"shared string past the table"};
                        cell(r.data, CellValue::Text).text = strings[index];
                    }
                    break;
                case RecLabel:
                case RecRString:
                    if (r.size >= 9) {
                        Continued label(r, records);
                        // Passes the row, column and XF index, leaving the cursor at the character
                        // count. The text is read completely before the cell is added, so a broken
                        // string adds no cell.
                        label.skip(6);
                        const int count = label.word();
                        const quint8 flags = label.byte();
                        const QString text = label.chars(count, flags & 1);
                        cell(r.data, CellValue::Text).text = text;
                    }
                    break;
                case RecBoolErr:
                    if (r.size >= 8) {
                        // Byte 7 tells whether byte 6 is an error code or a truth value.
                        if (r.data[7])
                            cell(r.data, CellValue::Error).text = errorCode(quint8(r.data[6]));
                        else
                            cell(r.data, CellValue::Boolean).number = r.data[6] ? 1 : 0;
                    }
                    break;
                case RecFormula: {
                    // Forgets an earlier formula that never got its text, so that a later STRING
                    // cannot land in the wrong cell.
                    pendingText = -1;
                    if (r.size < 20)
                        break;
                    const char* v = r.data + 6;
                    // Two FF bytes at the top would make the double a NaN, so they serve to mark a
                    // result that is not a number. The first byte then gives the kind and the
                    // third the value.
                    if (quint8(v[6]) == 0xFF && quint8(v[7]) == 0xFF) {
                        switch (v[0]) {
                        case 0: // the text follows in a STRING record
                            // An index, not a reference, because other records may come between
                            // the formula and its STRING. It is taken before the cell is added and
                            // so equals the new cell's place.
                            pendingText = qsizetype(sheet.cells.size());
                            cell(r.data, CellValue::Text);
                            break;
                        case 1: cell(r.data, CellValue::Boolean).number = v[2] ? 1 : 0; break;
                        case 2: cell(r.data, CellValue::Error).text = errorCode(quint8(v[2])); break;
                        case 3: cell(r.data, CellValue::Text); break; // an empty text
                        default: break;
                        }
                    } else {
                        cell(r.data, CellValue::Number).number = doubleAt(v);
                    }
                    break;
                }
                case RecString: {
                    Continued string(r, records);
                    const int count = string.word();
                    const quint8 flags = string.byte();
                    const QString text = string.chars(count, flags & 1);
                    // A STRING with no formula waiting is read and dropped.
                    if (pendingText >= 0)
                        sheet.cells[size_t(pendingText)].text = text;
                    pendingText = -1;
                    break;
                }
                default:
                    break;
                }
            }
            out.sheets.push_back(std::move(sheet));
        }
        return ReadResult::Ok;
    } catch (const Failure& f) {
        error = QString::fromLatin1(f.what);
        // Sheets finished before the failure are discarded too, so Damaged comes with an empty
        // result.
        out = {};
        return ReadResult::Damaged;
    }
}

} // namespace vesk::xlsx::xls
