#include "server/Catalogue.h"

#include "format/Errors.h"
#include "server/EmbeddedServer.h"
#include "server/Migrations.h"
#include "server/Sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <sodium.h>

namespace vesk::server {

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
}

void createCatalogue(const QString& folder, const QString& name)
{
    if (!QDir().mkpath(folder))
        throw DatabaseError(u"Cannot create the server folder %1"_qs.arg(folder));
    Database db(catalogueFile(folder, name), true);
    migrate(db);
}

namespace {
void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Error(u"The password library could not start."_qs);
}

Database openExisting(const QString& folder, const QString& name)
{
    const QString path = catalogueFile(folder, name);
    if (!QFileInfo::exists(path))
        throw DatabaseError(u"Catalogue %1 does not exist in %2"_qs.arg(name, folder));
    return Database(path, false);
}
} // namespace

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
    Database db = openExisting(folder, name);
    migrate(db);
    Transaction tx(db, true);
    Statement st = db.prepare(u"INSERT INTO users (name, org, role, pass_hash) VALUES (?, ?, ?, ?)"_qs);
    st.bindAll({fullName, org, role, hashPassword(password)});
    st.run();
    const int code = int(db.lastInsertId());
    tx.commit();
    return code;
}

void loadDemoData(Database& db, const QString& passwordHash); // Demo.cpp

void loadDemo(const QString& folder, const QString& name, const QString& password)
{
    Database db = openExisting(folder, name);
    migrate(db);
    {
        Statement st = db.prepare(u"SELECT COUNT(*) FROM org"_qs);
        if (st.step() && st.integer(0) > 0)
            return;
    }
    Transaction tx(db, true);
    loadDemoData(db, hashPassword(password));
    tx.commit();
}

} // namespace vesk::server
