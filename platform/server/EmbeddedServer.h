#pragma once
// The embedded database server: one SQLite file per catalogue in a server
// folder, its schema migrated at open, its procedures run in C++.

#include "wire/Session.h"

#include <memory>

namespace vesk::server {

// Opens a session on an existing catalogue "<folder>/<catalogue>.sqlite".
// A catalogue that does not exist is a failed login, as on any server.
std::unique_ptr<Session> openEmbeddedSession(const QString& folder, const QString& catalogue);

// The file of a catalogue; throws for a name that is not a plain file name.
QString catalogueFile(const QString& folder, const QString& catalogue);

} // namespace vesk::server
