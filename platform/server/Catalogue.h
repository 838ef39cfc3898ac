#pragma once
// Creating and preparing catalogues of the embedded server.

#include <QString>

namespace vesk::server {

class Database;

// Applies the migrations the catalogue lacks, each in one transaction.
void migrate(Database& db);

// Creates "<folder>/<name>.sqlite" with the current schema; an existing
// catalogue is only migrated.
void createCatalogue(const QString& folder, const QString& name);

// Adds an operator; the password is stored as a salted hash. Returns the code.
int addOperator(const QString& folder, const QString& name, int org, int role, const QString& fullName,
                const QString& password);

// Loads the demonstration data set into an existing catalogue (once; a
// catalogue that already holds branches is left as it is). Every demo
// operator's password is `password`.
void loadDemo(const QString& folder, const QString& name, const QString& password);

// Salted password hashes (Argon2id) and their constant-time check.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& hash, const QString& password);

} // namespace vesk::server
