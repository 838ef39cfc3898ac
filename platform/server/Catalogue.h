#pragma once
// Creating and preparing catalogues of the embedded server.

#include <QString>

namespace vesk::server {

class Database;

// Applies the migrations the catalogue lacks, each in one transaction, then
// makes the seasons holding today and a year on where they are missing
// (keepSeasonsAhead, Seasons.h).
void migrate(Database& db);

// Creates "<folder>/<name>.sqlite" (owner-only) with the current schema and
// the head office, branch 0 "Головное предприятие"; an existing catalogue is
// only migrated.
void createCatalogue(const QString& folder, const QString& name);

// The calls below work on an existing catalogue: one that is missing or
// empty fails naming its file, and is never made anew on the way.

// Adds a branch (code 1 and up). Fails when the code is taken.
void addBranch(const QString& folder, const QString& name, int code, const QString& branchName,
               const QString& fullName);

// Adds an operator; the password is stored as a salted hash. Returns the code.
int addOperator(const QString& folder, const QString& name, int org, int role, const QString& fullName,
                const QString& password);

// Loads the demonstration data set into an existing catalogue (once; a
// catalogue that already holds branches or operators is left as it is).
// Every demo operator's password is `password`, each hashed with a salt of
// its own. Returns whether it loaded.
bool loadDemo(const QString& folder, const QString& name, const QString& password);

// Salted password hashes (Argon2id) and their constant-time check.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& hash, const QString& password);

} // namespace vesk::server
