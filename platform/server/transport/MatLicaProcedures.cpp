// Procedures of the materially responsible persons: a name kept per branch,
// which the vehicle card assigns to each vehicle.

#include "server/transport/RegisterWrites.h"

namespace vesk::server::transport {

using FT = FieldType;

namespace {

// The persons of a branch by name. @vid 0 is the register's list, 1 the
// vehicle card's; both hold every person of the branch.
void matlica(ProcedureContext& c)
{
    c.select(u"SELECT code, name FROM matlico WHERE code_org = ? ORDER BY name, code"_qs,
             {c.integer("@org").value_or(0)});
}

// Adds ('i'), renames ('u') or deletes ('d') a person. Refused (-1): an
// empty name, a name the branch already has, a person that is gone, and the
// delete of a person a vehicle is still assigned to. The key of the written
// person is the result of an add or a rename.
void upMatlica(ProcedureContext& c)
{
    const WriteAction action = writeAction(c, u"usp_up_matlica"_qs);
    const qint64 code = keyOf(c, "@code");
    if (action == WriteAction::Delete) {
        if (!found(c, u"SELECT 1 FROM matlico WHERE code = ?"_qs, {code})
            || found(c, u"SELECT 1 FROM transport WHERE code_matlico = ?"_qs, {code})) {
            c.setReturn(kRefused);
            return;
        }
        c.db.run(u"DELETE FROM matlico WHERE code = ?"_qs, {code});
        return;
    }
    const QString name = c.text("@name").trimmed();
    qint64 org = c.integer("@org").value_or(0);
    if (action == WriteAction::Update) {
        // A rename keeps the person in its branch.
        Statement st = c.sql(u"SELECT code_org FROM matlico WHERE code = ?"_qs);
        st.bind(1, code);
        if (!st.step()) {
            c.setReturn(kRefused);
            return;
        }
        org = st.integer(0);
    }
    if (name.isEmpty() || found(c, u"SELECT 1 FROM matlico WHERE code_org = ? AND name = ? AND code <> ?"_qs,
                                {org, name, action == WriteAction::Update ? code : 0})) {
        c.setReturn(kRefused);
        return;
    }
    if (action == WriteAction::Insert) {
        if (!found(c, u"SELECT 1 FROM org WHERE code = ? AND code <> 0"_qs, {org}))
            throw DatabaseError(u"usp_up_matlica: branch %1 does not exist."_qs.arg(org));
        c.db.run(u"INSERT INTO matlico (code_org, name, user) VALUES (?, ?, ?)"_qs,
                 {org, name, c.signedInOperator ? QVariant(*c.signedInOperator) : QVariant()});
        c.setReturn(int(c.db.lastInsertId()));
    } else {
        c.db.run(u"UPDATE matlico SET name = ?, user = ? WHERE code = ?"_qs,
                 {name, c.signedInOperator ? QVariant(*c.signedInOperator) : QVariant(), code});
        c.setReturn(int(code));
    }
}

} // namespace

void registerMatLicaProcedures(ProcedureTable& t)
{
    t.add({u"usp_matlica"_qs, {in("@org", FT::Integer), in("@vid", FT::Integer)}, Access::Read, matlica});
    t.add({u"usp_up_matlica"_qs,
           {in("@code", FT::Integer), in("@name", FT::Text, 150), in("@org", FT::Integer), in("@punkt", FT::Integer),
            in("@vid", FT::Text, 1)},
           Access::Write, upMatlica});
}

} // namespace vesk::server::transport
