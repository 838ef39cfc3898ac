#pragma once
// The numbered schema migrations of every subsystem, in the order they
// apply; generated at build time from the .sql files beside the procedures.

namespace vesk::server {

struct MigrationText {
    int number;
    const char* name;
    const char* sql;
};

extern const MigrationText kMigrations[];
extern const int kMigrationCount;

} // namespace vesk::server
