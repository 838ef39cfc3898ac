#include "server/EmbeddedServer.h"

#include "format/Errors.h"
#include "server/Catalogue.h"
#include "server/Procedure.h"
#include "server/Statements.h"
#include "wire/Roles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace vesk::server {

namespace {

// The sign-ins of this process: a ticket stands for "operator N signed in on
// catalogue F". A session hands its ticket to the client's connection, which
// gives it to the sessions it opens later (after a reconnect, or on a worker
// thread), so the operator stays signed in without the password being kept.
class SignIns {
public:
    // Built once on first use, even with several threads asking, and shared by the sessions of the
    // process; tickets therefore end with the process.
    static SignIns& instance()
    {
        static SignIns s;
        return s;
    }

    QByteArray issue(const QString& file, qint64 op)
    {
        // The 32 bytes start unset and are filled as eight 32-bit numbers. A size that is not a
        // multiple of four would leave its last bytes unset. The draw is made before the lock,
        // which is then held only for the insert.
        QByteArray ticket(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(ticket.data()), ticket.size() / 4);
        const QMutexLocker lock(&mutex_);
        grants_.insert(ticket, {file, op});
        return ticket;
    }

    // Ends later resumptions only: a session that has already resumed with the ticket holds the
    // operator itself. An unknown ticket is ignored.
    void revoke(const QByteArray& ticket)
    {
        const QMutexLocker lock(&mutex_);
        grants_.remove(ticket);
    }

    // The operator of a ticket issued for this catalogue file.
    std::optional<qint64> find(const QByteArray& ticket, const QString& file)
    {
        const QMutexLocker lock(&mutex_);
        // The paths are compared as text, so both sides must spell the file the same way; the
        // session passes its canonical path for both issue and find.
        const auto it = grants_.constFind(ticket);
        if (it == grants_.cend() || it->file != file)
            return std::nullopt;
        return it->op;
    }

private:
    struct Grant {
        QString file;
        qint64 op = 0;
    };
    QMutex mutex_;
    QHash<QByteArray, Grant> grants_;
};

bool hasParameter(const Procedure& p, QStringView name) { return p.placeOf(name) >= 0; }

// The operator named by a value as the client sent it; nothing for Null or
// anything that is not a whole number.
std::optional<qint64> operatorCode(const QVariant& v)
{
    // " 12 " and 12.0 both give 12, while "12a", 12.5 and a boolean give nothing, which the
    // callers take as no operator.
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    qint64 code = 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return v.toLongLong();
    case QMetaType::QString:
        code = v.toString().trimmed().toLongLong(&ok);
        break;
    case QMetaType::Double:
        ok = v.toDouble() == double(qint64(v.toDouble()));
        code = qint64(v.toDouble());
        break;
    default:
        break;
    }
    return ok ? std::optional<qint64>(code) : std::nullopt;
}

// A failure an operator meets: the operator's words (the file or the name,
// what to do), then the administrator's line.
QString toldTwice(const QString& russian, const QString& english) { return russian + u'\n' + english; }

QString cut(const QString& text)
{
    // Line breaks and runs of spaces become single spaces, so a statement fits one line of a
    // message. A text of 81 characters or more keeps 79 and the ellipsis, 80 in all.
    const QString line = text.simplified();
    return line.size() <= 80 ? line : line.left(79) + u'…';
}

class EmbeddedSession : public Session {
public:
    explicit EmbeddedSession(const QString& path) : file_(QFileInfo(path).canonicalFilePath()), db_(path, false)
    {
        Statement st = db_.prepare(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'"_qs);
        if (!st.step())
            throw DatabaseError(toldTwice(
                u"Файл «%1» не является каталогом этой системы. Проверьте имя каталога в param.ini; новый "
                "каталог создаёт администратор (vesk-db create)."_qs.arg(path),
                u"Cannot open the catalogue file %1: it holds no catalogue of this system. "
                "Create catalogues with vesk-db create."_qs.arg(path)));
        migrate(db_);
    }

    std::vector<ParamDecl> describeProcedure(const QString& name) override
    {
        // The return value takes place 0, so parameter k of the procedure stands at k + 1, the
        // same layout run uses for its result values.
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
        // Declared before the transaction and so destroyed after it: the time limit also covers
        // the commit or the dropping of changes.
        Deadline deadline(db_, timeoutSeconds);
        const Procedure& p = lookup(name);
        Transaction tx(db_, p.access == Access::Write);
        int returnValue = 0;
        CallResult result = run(p, params, values, returnValue);
        // The return value is not consulted here: what a body wrote before returning -1 is
        // committed, while a batch drops it. A failed commit throws before the sign-in below can
        // change.
        tx.commit();
        signInAfter(p, result, returnValue);
        return result;
    }

    std::vector<CallResult> callProcedures(const std::vector<ProcedureCall>& calls, int timeoutSeconds) override
    {
        // One time limit for the whole batch, not one for each call.
        Deadline deadline(db_, timeoutSeconds);
        std::vector<CallResult> results;
        std::vector<int> returnValues;
        Transaction tx(db_, true);
        RunCache cache; // while one procedure runs again and again
        const Procedure* previous = nullptr;
        for (const ProcedureCall& call : calls) {
            const Procedure& p = lookup(call.name);
            // Kept reads belong to one procedure: in the order A, A, B, A the last call starts
            // with an empty cache. Comparing addresses works because lookup returns the table's
            // own entry.
            if (&p != previous)
                cache.clear();
            previous = &p;
            returnValues.push_back(0);
            results.push_back(run(p, call.params, call.values, returnValues.back(), &cache));
            // A -1 set by a body counts as a refusal too. The answers end with the refused call:
            // of three calls with the second refused, two results come back, and no sign-in
            // changes.
            if (returnValues.back() == -1)
                return results; // refused: nothing of the batch is kept
        }
        tx.commit();
        // Sign-ins are applied after the commit and in call order, so the last password check
        // wins. Writes in the same batch were judged by the operator signed in before it began.
        for (size_t i = 0; i < calls.size(); ++i)
            signInAfter(lookup(calls[i].name), results[i], returnValues[i]);
        return results;
    }

    CallResult runStatement(const QString& sql, const NamedValues& params, int timeoutSeconds) override
    {
        const ClientStatement* s = clientStatements().find(sql);
        if (!s)
            throw DatabaseError(u"The server runs only the system's own statements; it refused \"%1\"."_qs.arg(cut(sql)));
        const QStringList names = statementParameters(s->text);
        auto valueOf = [&](const QString& name) -> const QVariant* {
            for (const auto& [n, v] : params)
                if (n.compare(name, Qt::CaseInsensitive) == 0)
                    return &v;
            return nullptr;
        };
        for (const QString& name : names)
            if (!valueOf(name))
                throw DatabaseError(u"Statement \"%1\" expects parameter '%2', which was not supplied."_qs.arg(
                    cut(s->text), name));
        for (const auto& [n, v] : params)
            if (!names.contains(n, Qt::CaseInsensitive))
                throw DatabaseError(u"Statement \"%1\" has no parameter '%2'."_qs.arg(cut(s->text), n));

        Deadline deadline(db_, timeoutSeconds);
        Transaction tx(db_, s->access == Access::Write);
        CallResult result;
        if (s->access == Access::Write) {
            const QVariant* op = s->operatorParam.isEmpty() ? nullptr : valueOf(s->operatorParam);
            if (!writeAllowed(s->operatorParam.isEmpty() ? std::nullopt : std::optional<QVariant>(op ? *op : QVariant())))
                throw DatabaseError(toldTwice(
                    u"Сервер не принял изменения: роль пользователя не позволяет изменять данные, или вход в "
                    "программу не подтверждён сервером. Войдите в программу заново под пользователем с правом "
                    "записи или обратитесь к администратору."_qs,
                    u"The server refused the write \"%1\": it takes an operator of a writing role "
                    "signed in on this connection, and is made in that operator's name only."_qs.arg(cut(s->text))));
        }
        const QString body = s->body.value_or(s->text);
        if (!body.isEmpty()) {
            Statement st = db_.prepare(body);
            for (const QString& name : names)
                st.bind((u':' + name).toUtf8().constData(), *valueOf(name));
            if (st.columnCount() > 0)
                result.resultSets.push_back(st.fetchAll());
            else
                st.run();
        }
        if (s->access == Access::Read && db_.wroteInTransaction())
            throw DatabaseError(u"Statement \"%1\" is declared as reading but writes."_qs.arg(cut(s->text)));
        tx.commit();
        return result;
    }

    QByteArray signInTicket() const override { return ticket_; }

    void resumeSignIn(const QByteArray& ticket) override
    {
        // A ticket that is unknown or of another catalogue raises no error and leaves the session
        // as it was. A resumed session shares the ticket, so its next password check revokes it
        // for the others too.
        if (const auto op = SignIns::instance().find(ticket, file_)) {
            operator_ = op;
            ticket_ = ticket;
        }
    }

private:
    struct Deadline {
        Deadline(Database& db, int seconds) : db_(db)
        {
            // Zero or less means 30 seconds. The steady clock keeps the limit right when the
            // system time is changed.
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

    // One procedure inside the caller's transaction.
    CallResult run(const Procedure& p, const std::vector<ParamDecl>& params, const std::vector<QVariant>& values,
                   int& returnValue, RunCache* cache = nullptr)
    {
        // Values travel by position, in the order the server declares; a
        // caller with a list of its own is matched by name.
        std::vector<QVariant> args(p.params.size());
        // With a return value in front, the caller's entry 1 is the procedure's parameter 0. The
        // same flag later decides the shape of the answer.
        const bool withReturn = !params.empty() && params[0].direction == ParamDirection::ReturnValue;
        const size_t first = withReturn ? 1 : 0;
        // Stops at the shorter list; a parameter that gets no value stays Null.
        for (size_t i = first; i < params.size() && i < values.size(); ++i) {
            // A caller that took the server's declaration sends its names in
            // the server's order.
            const size_t at = i - first;
            // The position is trusted only when the name there is equal and no two names coincide;
            // otherwise the name is searched for, whatever its case.
            const int k = at < p.params.size() && p.namesDistinct() && p.params[at].name == params[i].name
                              ? int(at)
                              : p.placeOf(params[i].name);
            if (k < 0)
                throw DatabaseError(u"%1 has no parameter %2."_qs.arg(p.name, params[i].name));
            args[k] = values[i];
        }

        CallResult result;
        result.parameterValues.resize(p.params.size() + 1);
        for (size_t k = 0; k < args.size(); ++k)
            result.parameterValues[k + 1] = args[k];

        ProcedureContext ctx(db_, p, args, result, cache);
        ctx.signedInOperator = operator_;
        if (p.access == Access::Write) {
            std::optional<QVariant> user;
            if (hasParameter(p, u"@user"))
                user = ctx.raw("@user");
            // A refused procedure returns -1 without running its body, where a refused statement
            // throws. A password check must be declared as reading, since as a write it would be
            // refused before anyone has signed in.
            if (writeAllowed(user))
                p.body(ctx);
            else
                ctx.setReturn(-1);
        } else {
            // The flag covers the whole transaction and an earlier call of the batch may have set
            // it, so only a change from clear to set can be laid to this procedure.
            const bool writtenBefore = db_.wroteInTransaction();
            p.body(ctx);
            // A procedure declared as reading is not guarded: it must not write.
            if (!writtenBefore && db_.wroteInTransaction())
                throw DatabaseError(u"Procedure %1 is declared as reading but writes."_qs.arg(p.name));
        }
        returnValue = ctx.returnValue();
        result.parameterValues[0] = returnValue;
        // Removed only now, because setOutput counts on that slot while the body runs. Three
        // parameters give four values with a return value and three without.
        if (!withReturn)
            result.parameterValues.erase(result.parameterValues.begin());
        return result;
    }

    // The server's guard of every write: an operator signed in on this
    // session (usp_check_pass), still active, of a role that writes; and,
    // where the write names its operator (@user), that very operator.
    bool writeAllowed(const std::optional<QVariant>& namedOperator)
    {
        if (!operator_)
            return false;
        if (namedOperator) {
            const auto code = operatorCode(*namedOperator);
            if (!code || *code < 0 || *code != *operator_)
                return false;
        }
        // Read anew for each write, so an operator who is deactivated or made a viewer is refused
        // at the next write without signing in again.
        Statement st = db_.prepare(u"SELECT role FROM users WHERE kod = ? AND active = 1"_qs);
        st.bind(1, *operator_);
        return st.step() && !isViewerRole(int(st.integer(0)));
    }

    // A check of a password signs the session in as that operator when it
    // succeeds, and out when it fails.
    void signInAfter(const Procedure& p, const CallResult& result, int returnValue)
    {
        if (p.name.compare(u"usp_check_pass", Qt::CaseInsensitive) != 0)
            return;
        // The old ticket goes before the outcome is looked at, so a failed check leaves nobody
        // signed in.
        if (!ticket_.isEmpty())
            SignIns::instance().revoke(ticket_);
        ticket_.clear();
        operator_.reset();
        if (returnValue != 1)
            return;
        // The inputs come back in the results, after the return value when the caller sent one.
        const size_t first = result.parameterValues.size() == p.params.size() + 1 ? 1 : 0;
        // If no parameter is called @kod, the search ends past the last one and the place equals
        // the number of values: with two parameters and a return value, 1 + 2 = 3 of 3. The range
        // check below then leaves the session signed out.
        const size_t kod = first
                           + (std::find_if(p.params.begin(), p.params.end(),
                                           [](const ParamDecl& d) { return d.name == u"@kod"; })
                              - p.params.begin());
        if (kod >= result.parameterValues.size())
            return;
        const auto code = operatorCode(result.parameterValues[kod]);
        if (!code)
            return;
        operator_ = code;
        ticket_ = SignIns::instance().issue(file_, *code);
    }

    QString file_;
    Database db_;
    std::optional<qint64> operator_; // the operator signed in on this session
    // Empty while nobody is signed in; it is set and cleared together with operator_.
    QByteArray ticket_;
};

} // namespace

QString catalogueFile(const QString& folder, const QString& catalogue)
{
    static const QRegularExpression plain(u"^[\\w][\\w.\\- ]{0,127}$"_qs,
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (!plain.match(catalogue).hasMatch() || catalogue.contains(u".."))
        throw DatabaseError(toldTwice(u"Имя каталога «%1» недопустимо: оно состоит из букв, цифр, пробелов, точек, "
                                      "дефисов и знаков подчёркивания. Исправьте имя каталога в param.ini."_qs.arg(
                                          shownInput(catalogue)),
                                      u"Cannot open database \"%1\": the name is not valid."_qs.arg(
                                          shownInput(catalogue))));
    return QDir(folder).filePath(catalogue + u".sqlite"_qs);
}

std::unique_ptr<Session> openEmbeddedSession(const QString& folder, const QString& catalogue)
{
    const QString path = catalogueFile(folder, catalogue);
    const QFileInfo file(path);
    if (!file.exists())
        throw DatabaseError(toldTwice(
            u"Каталог «%1» не найден: нет файла «%2». Проверьте имя каталога и папку сервера в param.ini "
            "или попросите администратора создать каталог (vesk-db create)."_qs.arg(catalogue, path),
            u"Cannot open database \"%1\" requested by the login: the catalogue file %2 does not "
            "exist. Check the catalogue name in param.ini, or create the catalogue with "
            "vesk-db create."_qs.arg(catalogue, path)));
    if (file.size() == 0)
        throw DatabaseError(toldTwice(
            u"Файл каталога «%2» пуст (0 байт): каталог «%1» открыть нельзя. Восстановите файл из резервной "
            "копии или попросите администратора создать каталог заново (vesk-db create)."_qs.arg(catalogue, path),
            u"Cannot open database \"%1\": the catalogue file %2 is empty (0 bytes). Restore it "
            "from a backup, or remove it and create the catalogue anew with vesk-db create."_qs.arg(catalogue,
                                                                                                     path)));
    return std::make_unique<EmbeddedSession>(path);
}

} // namespace vesk::server
