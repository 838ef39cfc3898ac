#pragma once
// A thin layer over the SQLite C API for the embedded server: a database
// with cached prepared statements, bound parameters only, and result reading
// straight into the client's column arrays.

#include "wire/ResultSet.h"

#include <QString>
#include <QVariant>
#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vesk::server {

class Database;

// Column type hints for result sets whose columns are expressions (SQLite
// reports no declared type for them): name -> type.
using TypeHints = std::vector<std::pair<QString, FieldType>>;

class Statement {
public:
    Statement(Database& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
    Statement(const Statement&) = delete;
    Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
    ~Statement(); // resets and returns the statement to its cache

    // Binds by 1-based position or ":name". QDateTime binds as "yyyy-MM-dd HH:mm:ss".
    Statement& bind(int index, const QVariant& value);
    Statement& bind(const char* name, const QVariant& value);
    Statement& bindAll(std::initializer_list<QVariant> values);
    bool hasParameter(const char* name) const;

    bool step(); // true while a row is available
    void run();  // steps to the end

    int columnCount() const;
    bool isNull(int col) const;
    qint64 integer(int col) const;
    double real(int col) const;
    QString text(int col) const;
    QVariant value(int col) const;

    // Reads every remaining row into a result set. Columns declared DATE or
    // DATETIME (or hinted so) become date-times.
    ResultSet fetchAll(const TypeHints& hints = {});

private:
    Database* db_;
    sqlite3_stmt* stmt_;
};

class Database {
public:
    // Opens the file; with `create` a file that does not exist is made,
    // readable and writable by its owner only (it holds password hashes).
    // A file that cannot be opened as a database fails with the path named
    // and leaves no handle open.
    Database(const QString& path, bool create);
    ~Database();
    Database(const Database&) = delete;

    // A prepared statement from the cache (prepared once per text).
    Statement prepare(const QString& sql);
    // Runs statements without parameters (schema scripts).
    void execScript(const QString& sql);
    // Runs one statement with its values bound by position.
    void run(const QString& sql, std::initializer_list<QVariant> values);
    qint64 lastInsertId() const;
    int changes() const;
    // Whether the open transaction has written to the catalogue (temporary tables aside).
    bool wroteInTransaction() const;

    // Statements stop with "Query timeout expired" once the deadline passes.
    void setDeadline(std::optional<std::chrono::steady_clock::time_point> deadline);
    bool pastDeadline() const;

    // Throws the failure of a call that returned `code`. The failures of the
    // file itself (full, busy or locked, cannot open, read-only, I/O, damaged)
    // are told in the operator's words naming the file and what to do, with
    // SQLite's text on a line after them; the others carry SQLite's text.
    [[noreturn]] void fail(int code) const;
    sqlite3* handle() const { return db_; }

private:
    friend class Statement;
    void giveBack(sqlite3_stmt* stmt);

    QString path_;
    sqlite3* db_ = nullptr;
    std::map<QString, std::vector<sqlite3_stmt*>> cache_; // the idle statements of each text
    std::unordered_map<sqlite3_stmt*, std::vector<sqlite3_stmt*>*> places_; // where each goes back to
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// One transaction: rolled back unless committed.
class Transaction {
public:
    Transaction(Database& db, bool write);
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

// Wall-clock date-times as the database stores them: "yyyy-MM-dd HH:mm:ss[.zzz]".
QString toStoredDateTime(const QDateTime& value);
std::optional<QDateTime> fromStoredDateTime(QStringView text);

} // namespace vesk::server
