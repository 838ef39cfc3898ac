#include "server/EmbeddedServer.h"

#include "format/Errors.h"
#include "server/Catalogue.h"
#include "server/Procedure.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace vesk::server {

namespace {

class EmbeddedSession : public Session {
public:
    explicit EmbeddedSession(const QString& path) : db_(path, false) { migrate(db_); }

    std::vector<ParamDecl> describeProcedure(const QString& name) override
    {
        const Procedure& p = lookup(name);
        std::vector<ParamDecl> decls;
        decls.reserve(p.params.size() + 1);
        decls.push_back({u"@RETURN_VALUE"_qs, FieldType::Integer, ParamDirection::ReturnValue, 0});
        decls.insert(decls.end(), p.params.begin(), p.params.end());
        return decls;
    }

    CallResult callProcedure(const QString& name, const std::vector<ParamDecl>& params,
                             const std::vector<QVariant>& values, int timeoutSeconds) override
    {
        const Procedure& p = lookup(name);
        // Values travel by position, in the order the server declares; a
        // caller with a list of its own is matched by name.
        std::vector<QVariant> args(p.params.size());
        const bool withReturn = !params.empty() && params[0].direction == ParamDirection::ReturnValue;
        for (size_t i = withReturn ? 1 : 0; i < params.size() && i < values.size(); ++i) {
            bool matched = false;
            for (size_t k = 0; k < p.params.size(); ++k)
                if (p.params[k].name.compare(params[i].name, Qt::CaseInsensitive) == 0) {
                    args[k] = values[i];
                    matched = true;
                    break;
                }
            if (!matched)
                throw DatabaseError(u"%1 has no parameter %2."_qs.arg(p.name, params[i].name));
        }

        CallResult result;
        result.parameterValues.resize(p.params.size() + 1);
        for (size_t k = 0; k < args.size(); ++k)
            result.parameterValues[k + 1] = args[k];

        Deadline deadline(db_, timeoutSeconds);
        ProcedureContext ctx(db_, p, args, result);
        Transaction tx(db_, p.access == Access::Write);
        if (p.access == Access::Write && refusedForViewer(ctx, p)) {
            ctx.setReturn(-1);
        } else {
            p.body(ctx);
        }
        tx.commit();
        result.parameterValues[0] = ctx.returnValue();
        if (!withReturn)
            result.parameterValues.erase(result.parameterValues.begin());
        return result;
    }

    CallResult runStatement(const QString& sql, const NamedValues& params, int timeoutSeconds) override
    {
        Deadline deadline(db_, timeoutSeconds);
        Transaction tx(db_, true);
        Statement st = db_.prepare(sql);
        for (const auto& [name, value] : params)
            st.bind((u':' + name).toUtf8().constData(), value);
        CallResult result;
        if (st.columnCount() > 0)
            result.resultSets.push_back(st.fetchAll());
        else
            st.run();
        tx.commit();
        return result;
    }

private:
    struct Deadline {
        Deadline(Database& db, int seconds) : db_(db)
        {
            db_.setDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(seconds > 0 ? seconds : 30));
        }
        ~Deadline() { db_.setDeadline(std::nullopt); }
        Database& db_;
    };

    const Procedure& lookup(const QString& name)
    {
        if (const Procedure* p = procedures().find(name))
            return *p;
        throw DatabaseError(u"Could not find stored procedure '%1'."_qs.arg(name));
    }

    // Roles are switched on the client's controls only; the server itself
    // refuses a write in the name of an operator of a viewer role.
    bool refusedForViewer(ProcedureContext& ctx, const Procedure& p)
    {
        const bool hasUser = std::any_of(p.params.begin(), p.params.end(), [](const ParamDecl& d) {
            return d.name.compare(u"@user", Qt::CaseInsensitive) == 0;
        });
        if (!hasUser)
            return false;
        const auto user = ctx.integer("@user");
        if (!user)
            return false;
        Statement st = db_.prepare(u"SELECT role FROM users WHERE kod = ?"_qs);
        st.bind(1, *user);
        return st.step() && (st.integer(0) == 3 || st.integer(0) == 4);
    }

    Database db_;
};

} // namespace

QString catalogueFile(const QString& folder, const QString& catalogue)
{
    static const QRegularExpression plain(u"^[\\w][\\w.\\- ]{0,127}$"_qs,
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (!plain.match(catalogue).hasMatch() || catalogue.contains(u".."))
        throw DatabaseError(u"Cannot open database \"%1\": the name is not valid."_qs.arg(shownInput(catalogue)));
    return QDir(folder).filePath(catalogue + u".sqlite"_qs);
}

std::unique_ptr<Session> openEmbeddedSession(const QString& folder, const QString& catalogue)
{
    const QString path = catalogueFile(folder, catalogue);
    if (!QFileInfo::exists(path))
        throw DatabaseError(
            u"Cannot open database \"%1\" requested by the login. The login failed."_qs.arg(catalogue));
    return std::make_unique<EmbeddedSession>(path);
}

} // namespace vesk::server
