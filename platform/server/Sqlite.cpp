#include "server/Sqlite.h"

#include "format/Clock.h"
#include "format/Errors.h"

#include <QFile>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vesk::server {

namespace {

// SQLite calls this while a statement runs; a non-zero result stops the statement with
// SQLITE_INTERRUPT, which fail reports as a timeout. The pointer is the Database given at
// registration.
int progressHandler(void* data)
{
    return static_cast<Database*>(data)->pastDeadline() ? 1 : 0;
}

// GETDATE(): the server's current date and time, as the central server
// names it, so that one statement serves both servers.
void currentDateTime(sqlite3_context* context, int, sqlite3_value**)
{
    const QByteArray now = toStoredDateTime(vesk::currentDateTime()).toUtf8();
    sqlite3_result_text(context, now.constData(), int(now.size()), SQLITE_TRANSIENT);
}

// The operator's words for the failures of the catalogue file itself (a full
// disk, a lock held elsewhere, a file that cannot be opened or written), the
// file named and what to do; SQLite's own text follows on a line of its own
// for the administrator. Any other failure is the system's own fault and
// keeps SQLite's text alone.
QString explained(int code, const QString& path, const QString& detail)
{
    QString words;
    switch (code & 0xff) {
    case SQLITE_FULL:
        words = u"Нет места для записи в каталог «%1»: диск заполнен. Данные не сохранены. "
                "Освободите место на диске и повторите."_qs;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        words = u"Каталог «%1» занят другой программой или другим рабочим местом. "
                "Закройте программы, которые его держат, и повторите попытку."_qs;
        break;
    case SQLITE_CANTOPEN:
        words = u"Не удаётся открыть файл каталога «%1». Проверьте, что папка каталога существует "
                "и у вас есть права на чтение и запись в ней."_qs;
        break;
    case SQLITE_READONLY:
        words = u"Каталог «%1» открыт только для чтения: данные не сохранены. "
                "Проверьте права на файл каталога и его папку."_qs;
        break;
    case SQLITE_IOERR:
        words = u"Ошибка чтения или записи файла каталога «%1». Проверьте диск, папку каталога "
                "и права на неё, затем повторите."_qs;
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        words = u"Файл «%1» повреждён или не является каталогом. Проверьте путь к каталогу; "
                "повреждённый каталог восстановите из резервной копии."_qs;
        break;
    default:
        return detail;
    }
    return words.arg(path) + u'\n' + detail;
}

FieldType typeFromDecl(const char* decl)
{
    if (!decl)
        return FieldType::Text;
    // Upper case makes the tests case-blind, and the first match wins: "decimal(10,2)" reaches the
    // DEC test and becomes Float, while "bigint" stops at INT.
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.contains("DATE") || d.contains("TIME"))
        return FieldType::DateTime;
    if (d.contains("BOOL") || d == "BIT")
        return FieldType::Boolean;
    if (d.contains("INT"))
        return FieldType::Integer;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") || d.contains("NUM")
        || d.contains("DEC"))
        return FieldType::Float;
    return FieldType::Text;
}

template <typename Ch>
int twoDigits(const Ch* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

struct WallClock {
    QDate date;
    QTime time;
};

// "yyyy-MM-dd[ HH:mm:ss[.zzz]]" over UTF-8 or UTF-16 text. The stored value
// is the workstation's wall clock: it is read as a date and a time, with no
// time-zone lookup (a list of 100,000 dates would otherwise ask for each).
template <typename Ch>
std::optional<WallClock> parseStored(const Ch* p, qsizetype n)
{
    // Length is tested first, so the fixed positions up to p[9] can be read without running past
    // the text.
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return std::nullopt;
    // twoDigits does no checking of its own, so the date digits are verified before any arithmetic
    // on them.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (p[i] < '0' || p[i] > '9')
            return std::nullopt;
    const QDate date(twoDigits(p) * 100 + twoDigits(p + 2), twoDigits(p + 5), twoDigits(p + 8));
    if (!date.isValid())
        return std::nullopt;
    if (n == 10)
        return WallClock{date, QTime(0, 0)};
    // A time needs its seconds: "2024-05-01 10:30" has 16 characters and is refused, not read as
    // 10:30:00.
    if (n < 19 || (p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':')
        return std::nullopt;
    int msec = 0;
    if (n > 20 && p[19] == '.') {
        int digits = 0;
        for (qsizetype i = 20; i < n && digits < 3 && p[i] >= '0' && p[i] <= '9'; ++i, ++digits)
            msec = msec * 10 + (p[i] - '0');
        // Short fractions are scaled to milliseconds: ".5" gives 5, then 50, then 500. Digits past
        // the third are dropped, so ".1239" gives 123.
        for (; digits < 3; ++digits)
            msec *= 10;
    }
    const QTime time(twoDigits(p + 11), twoDigits(p + 14), twoDigits(p + 17), msec);
    if (!time.isValid())
        return std::nullopt;
    return WallClock{date, time};
}

} // namespace

QString toStoredDateTime(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // The common case written digit by digit: formatting through the
    // locale costs more than the statement binding it (a waybill binds
    // seven date-times).
    if (d.isValid() && t.isValid() && d.year() >= 1 && d.year() <= 9999) {
        char16_t out[23];
        // Fills a field from its last digit backwards, which yields the leading zeros: put(5, 7,
        // 2) writes '7' at 6 and '0' at 5. The value must fit the width, hence the year range
        // tested above.
        const auto put = [&out](int at, int value, int digits) {
            for (int i = digits - 1; i >= 0; --i, value /= 10)
                out[at + i] = char16_t(u'0' + value % 10);
        };
        put(0, d.year(), 4);
        out[4] = u'-';
        put(5, d.month(), 2);
        out[7] = u'-';
        put(8, d.day(), 2);
        out[10] = u' ';
        put(11, t.hour(), 2);
        out[13] = u':';
        put(14, t.minute(), 2);
        out[16] = u':';
        put(17, t.second(), 2);
        // Whole seconds are stored without a fraction, so the text has 19 characters, or 23 when
        // there are milliseconds.
        if (!t.msec())
            return QString(reinterpret_cast<const QChar*>(out), 19);
        out[19] = u'.';
        put(20, t.msec(), 3);
        return QString(reinterpret_cast<const QChar*>(out), 23);
    }
    // Reached for invalid values and for years outside 1 to 9999, which the fixed four-digit
    // layout cannot hold.
    QString text = value.date().toString(u"yyyy-MM-dd") + u' ' + t.toString(u"HH:mm:ss");
    if (t.msec())
        text += u'.' + QString::number(t.msec()).rightJustified(3, u'0');
    return text;
}

std::optional<QDateTime> fromStoredDateTime(QStringView s)
{
    // A view need not end in a zero, so the length goes along with the pointer.
    if (const auto w = parseStored(reinterpret_cast<const char16_t*>(s.utf16()), s.size()))
        return QDateTime(w->date, w->time);
    return std::nullopt;
}

Statement::~Statement()
{
    // A moved-from Statement holds null and gives nothing back, so a handle returns to the cache
    // once. Reset ends the execution, and clearing the bindings keeps the next user of the handle
    // from inheriting old values.
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        db_->giveBack(stmt_);
    }
}

Statement& Statement::bind(int index, const QVariant& v)
{
    int rc = SQLITE_OK;
    // Null is settled before the type is looked at, so a null variant of whatever type is stored
    // as SQL NULL.
    if (v.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, v.toDouble());
            break;
        case QMetaType::QDateTime: {
            const QByteArray t = toStoredDateTime(v.toDateTime()).toUtf8();
            rc = sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            // A plain date is stored as midnight, for example "2024-05-01 00:00:00", the same form
            // as a date-time, so the two compare correctly as text.
            const QByteArray t = toStoredDateTime(QDateTime(v.toDate(), QTime(0, 0))).toUtf8();
            rc = sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(stmt_, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        // Types not listed above, QString among them, are bound as their string form.
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        db_->fail(rc);
    return *this;
}

Statement& Statement::bind(const char* name, const QVariant& value)
{
    // The name includes its prefix, as in ":code". SQLite answers 0 for an unknown name and sets
    // no error, so the exception is built here and not by fail.
    const int index = sqlite3_bind_parameter_index(stmt_, name);
    if (index == 0)
        throw DatabaseError(u"Statement has no parameter %1"_qs.arg(QLatin1String(name)));
    return bind(index, value);
}

bool Statement::hasParameter(const char* name) const
{
    return sqlite3_bind_parameter_index(stmt_, name) != 0;
}

Statement& Statement::bindAll(std::initializer_list<QVariant> values)
{
    // SQLite counts parameters from 1. Too many values fail with a range error; parameters left
    // without a value stay NULL.
    int i = 1;
    for (const QVariant& v : values)
        bind(i++, v);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail does not return, so this path needs no result.
    db_->fail(rc);
}

void Statement::run()
{
    while (step()) {
    }
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

bool Statement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

// SQL NULL reads as 0 here and in real; call isNull first where the difference matters.
qint64 Statement::integer(int col) const { return sqlite3_column_int64(stmt_, col); }

double Statement::real(int col) const { return sqlite3_column_double(stmt_, col); }

QString Statement::text(int col) const
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    // The text is fetched before its size, because fetching may convert the value and the byte
    // count must be that of the UTF-8 form. NULL becomes a null QString.
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt_, col)) : QString();
}

QVariant Statement::value(int col) const
{
    // Goes by what this row actually holds, not the column's declared type, so a stored date comes
    // back as text.
    switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, col));
    default:
        return QVariant(text(col));
    }
}

ResultSet Statement::fetchAll(const TypeHints& hints)
{
    ResultSet rs;
    const int n = columnCount();
    std::vector<FieldType> types(n);
    std::vector<bool> declared(n);
    for (int c = 0; c < n; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt_, c));
        const char* decl = sqlite3_column_decltype(stmt_, c);
        FieldType type = typeFromDecl(decl);
        declared[c] = decl != nullptr;
        // A hint overrides the declared type, and if several hints name the column the last one
        // wins.
        for (const auto& [hintName, hintType] : hints)
            if (hintName.compare(name, Qt::CaseInsensitive) == 0) {
                type = hintType;
                declared[c] = true;
            }
        // Expressions without a declared type start as numbers and widen as values show.
        if (!declared[c])
            type = FieldType::Integer;
        types[c] = type;
        rs.addColumn(name, type);
    }
    int row = 0;
    while (step()) {
        rs.appendRow();
        for (int c = 0; c < n; ++c) {
            // The storage class is read before any text conversion, after which SQLite no longer
            // defines its answer.
            const int st = sqlite3_column_type(stmt_, c);
            if (st == SQLITE_NULL)
                continue;
            // The type is asked of the result set for each row, since storing an earlier value may
            // have widened the column.
            switch (rs.column(c).type) {
            case FieldType::Integer:
            case FieldType::Boolean:
                // SQLite does not hold a column to its declared type, so each value is stored by
                // its own class; text in an integer column stays text and does not turn into 0.
                if (st == SQLITE_INTEGER)
                    rs.setInteger(row, c, sqlite3_column_int64(stmt_, c));
                else if (st == SQLITE_FLOAT)
                    rs.setReal(row, c, sqlite3_column_double(stmt_, c));
                else
                    rs.setText(row, c, text(c));
                break;
            case FieldType::Float:
                if (st == SQLITE_TEXT || st == SQLITE_BLOB)
                    rs.setText(row, c, text(c));
                else
                    rs.setReal(row, c, sqlite3_column_double(stmt_, c));
                break;
            case FieldType::DateTime:
                if (st == SQLITE_TEXT) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
                    if (const auto w = parseStored(t, sqlite3_column_bytes(stmt_, c)))
                        rs.setDateTime(row, c, w->date, w->time);
                    else
                        throw DatabaseError(u"Conversion failed when converting date and/or time from "
                                            "character string."_qs);
                } else {
                    throw DatabaseError(u"Conversion failed when converting date and/or time."_qs);
                }
                break;
            case FieldType::Text:
                // An undeclared column is Text only after widening. Fifteen digits hide binary
                // rounding: 0.1 + 0.2 is written as "0.3".
                if (st == SQLITE_FLOAT && !declared[c])
                    rs.setText(row, c, QString::number(sqlite3_column_double(stmt_, c), 'g', 15));
                else
                    rs.setText(row, c, text(c));
                break;
            }
        }
        ++row;
    }
    return rs;
}

namespace {
// A new catalogue file is made owner-only before SQLite opens it; SQLite
// gives its journal files the mode of the database file.
void createOwnerOnly(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != EEXIST) {
        const QString detail =
            u"Cannot create the catalogue file %1: %2"_qs.arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        throw DatabaseError((errno == ENOSPC ? explained(SQLITE_FULL, path, detail)
                             : errno == EROFS ? explained(SQLITE_READONLY, path, detail)
                                              : explained(SQLITE_CANTOPEN, path, detail)));
    }
}
} // namespace

Database::Database(const QString& path, bool create) : path_(path)
{
    if (create)
        createOwnerOnly(path);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    QString detail;
    if (rc != SQLITE_OK) {
        detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    } else {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_progress_handler(db_, 1000, &progressHandler, this);
        sqlite3_create_function(db_, "GETDATE", 0, SQLITE_UTF8, nullptr, &currentDateTime, nullptr, nullptr);
        // The first statement that reads the file: a damaged file fails here.
        char* error = nullptr;
        rc = sqlite3_exec(db_, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;",
                          nullptr, nullptr, &error);
        if (rc != SQLITE_OK)
            detail = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
    }
    if (rc != SQLITE_OK) {
        // The destructor does not run for an object that failed to construct.
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(explained(rc, path, u"Cannot open the catalogue file %1: %2"_qs.arg(path, detail)));
    }
}

Database::~Database()
{
    // Only idle statements are listed here; one still held by a Statement would keep sqlite3_close
    // from closing the connection.
    for (auto& [sql, list] : cache_)
        for (sqlite3_stmt* s : list)
            sqlite3_finalize(s);
    sqlite3_close(db_);
}

Statement Database::prepare(const QString& sql)
{
    // Keyed by the exact text. Two live Statements with the same text get separate handles, and
    // both wait in this list afterwards.
    std::vector<sqlite3_stmt*>& idle = cache_[sql];
    if (!idle.empty()) {
        sqlite3_stmt* s = idle.back();
        idle.pop_back();
        return Statement(*this, s);
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    // The pointer stays valid because std::map does not move its elements when others are added.
    places_[stmt] = &idle;
    return Statement(*this, stmt);
}

void Database::giveBack(sqlite3_stmt* stmt)
{
    // The handle must come from prepare, since at throws for one it does not know.
    places_.at(stmt)->push_back(stmt);
}

void Database::execScript(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(explained(rc, path_, message));
    }
}

void Database::run(const QString& sql, std::initializer_list<QVariant> values)
{
    Statement st = prepare(sql);
    st.bindAll(values);
    st.run();
}

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// Counts the rows of the latest INSERT, UPDATE or DELETE, so 0 after an UPDATE tells the caller
// that no row matched.
int Database::changes() const { return sqlite3_changes(db_); }

bool Database::wroteInTransaction() const { return sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE; }

void Database::setDeadline(std::optional<std::chrono::steady_clock::time_point> deadline)
{
    deadline_ = deadline;
}

bool Database::pastDeadline() const
{
    return deadline_ && std::chrono::steady_clock::now() > *deadline_;
}

void Database::fail(int code) const
{
    if ((code & 0xff) == SQLITE_INTERRUPT)
        throw DatabaseError(u"Query timeout expired"_qs);
    throw DatabaseError(explained(code, path_, QString::fromUtf8(sqlite3_errmsg(db_))));
}

// The transaction statements come from the statement cache: every call of
// the server runs in a transaction, and parsing them each time showed.
Transaction::Transaction(Database& db, bool write) : db_(db)
{
    // IMMEDIATE takes the write lock at the start, so a competing writer waits here and not midway
    // through its work.
    db_.prepare(write ? u"BEGIN IMMEDIATE"_qs : u"BEGIN"_qs).run();
}

Transaction::~Transaction()
{
    if (!done_) {
        try {
            // Errors are swallowed because an exception leaving a destructor would end the
            // program.
            db_.prepare(u"ROLLBACK"_qs).run();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    db_.prepare(u"COMMIT"_qs).run();
    // Set only after COMMIT succeeds; if it throws, the destructor still rolls back.
    done_ = true;
}

} // namespace vesk::server
