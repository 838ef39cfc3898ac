#include "server/Catalogue.h"

#include "format/Clock.h"
#include "format/Errors.h"
#include "server/EmbeddedServer.h"
#include "server/Migrations.h"
#include "server/Seasons.h"
#include "server/Sqlite.h"
#include "wire/Roles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

namespace vesk::server {

namespace {
QString emptyCatalogue(const QString& name, const QString& path)
{
    return u"Catalogue %1 is empty: the file %2 has 0 bytes. Restore it from a backup, or remove it and create "
           "the catalogue anew with vesk-db create."_qs.arg(name, path);
}
} // namespace

void migrate(Database& db)
{
    db.execScript(u"CREATE TABLE IF NOT EXISTS schema_migrations ("
                  " number INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at DATETIME NOT NULL)"_qs);
    for (int i = 0; i < kMigrationCount; ++i) {
        const MigrationText& m = kMigrations[i];
        {
            Statement st = db.prepare(u"SELECT 1 FROM schema_migrations WHERE number = ?"_qs);
            st.bind(1, m.number);
            if (st.step())
                continue;
        }
        Transaction tx(db, true);
        db.execScript(QString::fromUtf8(m.sql));
        Statement st = db.prepare(
            u"INSERT INTO schema_migrations (number, name, applied_at) VALUES (?, ?, datetime('now'))"_qs);
        st.bindAll({m.number, QString::fromUtf8(m.name)});
        st.run();
        tx.commit();
    }
    keepSeasonsAhead(db, vesk::currentDate());
}

void keepSeasonsAhead(Database& db, QDate today)
{
    const QDate nextYear = today.addYears(1);
    const auto present = [&db](const QString& sql, const QVariant& key) {
        Statement st = db.prepare(sql);
        st.bindAll({key});
        return st.step();
    };
    const auto julyFirst = [](QDate d) {
        return QDateTime(QDate(d.month() >= 7 ? d.year() : d.year() - 1, 7, 1), QTime(0, 0));
    };
    const QString fuel = u"SELECT 1 FROM season WHERE data_s = ?"_qs;
    const QString norm = u"SELECT 1 FROM tseason WHERE code = ?"_qs;
    if (present(fuel, julyFirst(today)) && present(fuel, julyFirst(nextYear)) && present(norm, today.year())
        && present(norm, nextYear.year()))
        return; // the common case: nothing to write
    Transaction tx(db, true);
    for (const QDate day : {today, nextYear}) {
        fuelSeasonHolding(db, day);
        normSeasonHolding(db, day);
    }
    tx.commit();
}

void createCatalogue(const QString& folder, const QString& name)
{
    if (!QDir().mkpath(folder))
        throw DatabaseError(u"Cannot create the server folder %1"_qs.arg(folder));
    const QString path = catalogueFile(folder, name);
    const QFileInfo file(path);
    // Must be asked before the Database is opened, since the file can exist from then on; the
    // answer later decides whether the head office is added.
    const bool isNew = !file.exists();
    // SQLite takes a file of 0 bytes for a valid new database, so without this check a lost
    // catalogue would quietly be replaced by an empty one.
    if (!isNew && file.size() == 0)
        throw DatabaseError(emptyCatalogue(name, path));
    // A catalogue made before its files were owner-only is tightened, as the
    // workstation settings are.
    const auto othersMay = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    // The -wal and -shm files beside the database can hold its data too, so they are narrowed with
    // it.
    for (const QString& f : QStringList{path, path + u"-wal"_qs, path + u"-shm"_qs})
        if (!isNew && QFile::exists(f) && (QFile::permissions(f) & othersMay))
            QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    Database db(path, true);
    migrate(db);
    // The head office has code 0, which addBranch refuses, so it is put in here. Running this on
    // an existing catalogue only tightens its files and migrates it.
    if (isNew) {
        Transaction tx(db, true);
        db.run(u"INSERT INTO org (code, name, full_name) VALUES (0, ?, ?)"_qs,
               {u"Головное предприятие"_qs, u"Головное предприятие"_qs});
        tx.commit();
    }
}

namespace {
void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Error(u"Не удалось запустить библиотеку проверки паролей: пароль не проверен. Сообщите "
                    "администратору.\nThe password library could not start."_qs);
}

Database openExisting(const QString& folder, const QString& name)
{
    const QString path = catalogueFile(folder, name);
    const QFileInfo file(path);
    if (!file.exists())
        throw DatabaseError(u"Catalogue %1 does not exist: there is no file %2. Create it with vesk-db create."_qs.arg(
            name, path));
    if (file.size() == 0)
        throw DatabaseError(emptyCatalogue(name, path));
    return Database(path, false);
}
} // namespace

// The result carries its own random salt and cost limits, so hashing one password twice gives two
// different strings. Compare through verifyPassword, never by equality.
QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw Error(u"Out of memory while hashing a password."_qs);
    return QString::fromLatin1(out);
}

// The password must be turned into bytes as in hashPassword, UTF-8, or the right one would not
// match. A malformed hash counts as a mismatch and returns false.
bool verifyPassword(const QString& hash, const QString& password)
{
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), pw.size()) == 0;
}

int addOperator(const QString& folder, const QString& name, int org, int role, const QString& fullName,
                const QString& password)
{
    if (role < kRoleFuel || role > kRoleTransportView)
        throw DatabaseError(u"Role %1 is none of 0 to 4."_qs.arg(role));
    Database db = openExisting(folder, name);
    migrate(db);
    // The branch is looked up inside the transaction that inserts the operator, so the check and
    // the insert belong together.
    Transaction tx(db, true);
    {
        Statement st = db.prepare(u"SELECT 1 FROM org WHERE code = ?"_qs);
        st.bind(1, org);
        if (!st.step())
            throw DatabaseError(u"Branch %1 does not exist; add it with vesk-db add-branch."_qs.arg(org));
    }
    Statement st = db.prepare(u"INSERT INTO users (name, org, role, pass_hash) VALUES (?, ?, ?, ?)"_qs);
    st.bindAll({fullName, org, role, hashPassword(password)});
    st.run();
    // Read straight after the insert, before another one on this connection can change it; this is
    // the new operator's code.
    const int code = int(db.lastInsertId());
    tx.commit();
    return code;
}

void addBranch(const QString& folder, const QString& name, int code, const QString& branchName,
               const QString& fullName)
{
    if (code <= 0)
        throw DatabaseError(u"A branch code is 1 or more; 0 is the head office."_qs);
    if (branchName.trimmed().isEmpty() || fullName.trimmed().isEmpty())
        throw DatabaseError(u"A branch needs a name and a full name."_qs);
    Database db = openExisting(folder, name);
    migrate(db);
    Transaction tx(db, true);
    {
        // Parameters are numbered from 1 and result columns from 0, so text(0) is the existing
        // branch's name for the message.
        Statement st = db.prepare(u"SELECT name FROM org WHERE code = ?"_qs);
        st.bind(1, code);
        if (st.step())
            throw DatabaseError(u"Branch %1 already exists: %2."_qs.arg(QString::number(code), st.text(0)));
    }
    db.run(u"INSERT INTO org (code, name, full_name) VALUES (?, ?, ?)"_qs, {code, branchName, fullName});
    tx.commit();
}

void loadDemoData(Database& db, const QString& password); // Demo.cpp

bool loadDemo(const QString& folder, const QString& name, const QString& password)
{
    Database db = openExisting(folder, name);
    migrate(db);
    {
        // Head office is not counted, so a freshly created catalogue gives 0 + 0 and is filled,
        // while one branch and two operators give 3 and nothing is loaded. The migration above has
        // run in either case.
        Statement st = db.prepare(
            u"SELECT (SELECT COUNT(*) FROM org WHERE code <> 0) + (SELECT COUNT(*) FROM users)"_qs);
        if (st.step() && st.integer(0) > 0)
            return false;
    }
    Transaction tx(db, true);
    loadDemoData(db, password);
    tx.commit();
    return true;
}

} // namespace vesk::server
