#pragma once
// The statements a client may send as text (the data module's queries): the
// system's own fixed set, kept by the server beside its procedures. A text is
// looked up with its runs of white space read as one space; the server then
// runs its own copy with the client's values bound by name (":name"). Any
// other text is refused. Like a procedure, a statement that writes is
// refused unless a writing operator signed in on the session, and one that
// names the operator (its operator parameter) must name that one.

#include "server/Procedure.h"

#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

namespace vesk::server {

struct ClientStatement {
    QString text;                // as the client sends it, values written ":name"
    Access access = Access::Read;
    QString operatorParam;       // the parameter holding the operator's code, or empty
    std::optional<QString> body; // what this server runs when it differs from the text; "" runs nothing
};

class StatementTable {
public:
    void add(ClientStatement statement);
    const ClientStatement* find(const QString& text) const;
    const std::vector<ClientStatement>& all() const { return statements_; }

private:
    std::vector<ClientStatement> statements_;
    QHash<QString, size_t> index_;
};

// The parameter names of a statement text: ":name" outside quoted text, each
// once, in order of appearance ("::" is no parameter).
QStringList statementParameters(const QString& text);
// The text with its runs of white space as one space, trimmed.
QString normalizedStatement(const QString& text);

// Every statement of the system, registered once.
const StatementTable& clientStatements();
// Adds a statement of a test's (or a benchmark's) own, before any session opens.
void addStatementForTesting(ClientStatement statement);

// Registration of each subsystem's statements.
void registerCoreStatements(StatementTable& table);
void registerFuelStatements(StatementTable& table);
void registerTransportStatements(StatementTable& table);

} // namespace vesk::server
