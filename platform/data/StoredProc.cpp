/*
 * Runs a stored procedure through the connection's session and copies what comes back into the
 * parameters. Before a run the parameter list is read from the server if that was not done yet;
 * declarations and values then travel as parallel lists matched by position. execTogether() and
 * execBatch() send several calls as one: the first fills each object's parameters, the second
 * leaves them alone. prepareFetch() and fetch() split a load in two, so that the second half needs
 * only the request and a session of its own.
 */
#include "data/StoredProc.h"

#include "data/Connection.h"
#include "format/Errors.h"

namespace vesk {

StoredProc::StoredProc(const QString& name, const QString& procedureName, QObject* parent)
    : Dataset(name, parent), procedure_(procedureName)
{
}

// refreshed_ is set last: when the describe call throws, it stays as it was and a later run asks
// again.
void StoredProc::refreshParameters()
{
    if (!connection())
        throw DatabaseError(u"%1: no connection"_qs.arg(this->name()));
    params_.assign(connection()->session().describeProcedure(procedure_));
    refreshed_ = true;
}

CallResult StoredProc::call()
{
    if (!connection())
        throw DatabaseError(u"%1: no connection"_qs.arg(this->name()));
    if (!refreshed_)
        refreshParameters();
    return connection()->session().callProcedure(procedure_, params_.declarations(), params_.values(),
                                                 commandTimeout());
}

// Values match parameters by position, and the shorter list sets the limit: with three parameters
// and two values the third keeps its value. Inputs are not overwritten, so a rerun sends what the
// caller set.
void StoredProc::takeOutputs(const CallResult& result)
{
    const int n = std::min<int>(params_.count(), int(result.parameterValues.size()));
    for (int i = 0; i < n; ++i)
        if (params_[i].direction() != ParamDirection::Input)
            params_[i].setValue(result.parameterValues[i]);
}

ResultSet StoredProc::fetchRows()
{
    CallResult result = call();
    takeOutputs(result);
    if (result.resultSets.empty())
        return ResultSet();
    return std::move(result.resultSets.front());
}

void StoredProc::execProc()
{
    const CallResult result = call();
    takeOutputs(result);
}

int StoredProc::returnValue() const
{
    for (const Parameter& p : params_)
        if (p.direction() == ParamDirection::ReturnValue)
            return p.value().isNull() ? 0 : p.value().toInt();
    return 0;
}

void StoredProc::execTogether(const std::vector<StoredProc*>& procs)
{
    if (procs.empty())
        return;
    Connection* conn = procs.front()->connection();
    std::vector<ProcedureCall> calls;
    int timeout = 0;
    // Every procedure is checked and packed before the group is sent, so a wrong connection stops
    // it with none of them run. The longest timeout serves the whole group: 30 and 60 give 60.
    for (StoredProc* p : procs) {
        if (!p->connection() || p->connection() != conn)
            throw DatabaseError(u"%1: the procedures run together need one connection"_qs.arg(p->name()));
        if (!p->refreshed_)
            p->refreshParameters();
        calls.push_back({p->procedure_, p->params_.declarations(), p->params_.values()});
        timeout = std::max(timeout, p->commandTimeout());
    }
    const std::vector<CallResult> results = conn->session().callProcedures(calls, timeout);
    // With three procedures and two results, the third takes the lower branch: its return value
    // becomes null, while its other parameters keep what they held.
    for (size_t i = 0; i < procs.size(); ++i) {
        if (i < results.size()) {
            procs[i]->takeOutputs(results[i]);
            continue;
        }
        // Not run: no return value of an earlier call stays behind.
        for (Parameter& param : procs[i]->params_)
            if (param.direction() == ParamDirection::ReturnValue)
                param.setValue(QVariant());
    }
}

std::vector<int> StoredProc::execBatch(const std::vector<std::vector<QVariant>>& runs)
{
    if (!connection())
        throw DatabaseError(u"%1: no connection"_qs.arg(this->name()));
    if (runs.empty())
        return {};
    if (!refreshed_)
        refreshParameters();
    const std::vector<ParamDecl> decls = params_.declarations();
    std::vector<ProcedureCall> calls;
    calls.reserve(runs.size());
    // A run must also fill the return value's slot when the server declares one, since decls
    // includes it. All runs are checked before the first is sent.
    for (const std::vector<QVariant>& values : runs) {
        if (values.size() != decls.size())
            throw DatabaseError(u"%1: a run of %2 values for %3 parameters"_qs.arg(this->name())
                                    .arg(values.size())
                                    .arg(decls.size()));
        calls.push_back({procedure_, decls, values});
    }
    const std::vector<CallResult> results = connection()->session().callProcedures(calls, commandTimeout());
    const bool withReturn = !decls.empty() && decls[0].direction == ParamDirection::ReturnValue;
    std::vector<int> returned;
    returned.reserve(results.size());
    for (const CallResult& r : results)
        returned.push_back(withReturn && !r.parameterValues.empty() && !r.parameterValues[0].isNull()
                               ? r.parameterValues[0].toInt()
                               : 0);
    return returned;
}

// The request holds its own lists of declarations and values, so parameters changed later do not
// reach a fetch under way.
StoredProc::FetchRequest StoredProc::prepareFetch()
{
    if (!connection())
        throw DatabaseError(u"%1: no connection"_qs.arg(this->name()));
    if (!refreshed_)
        refreshParameters();
    FetchRequest r;
    r.settings = connection()->settings();
    r.signInTicket = connection()->signInTicket();
    r.procedure = procedure_;
    r.params = params_.declarations();
    r.values = params_.values();
    r.timeoutSeconds = commandTimeout();
    return r;
}

ResultSet StoredProc::fetch(const FetchRequest& request, int* returnValue)
{
    const std::unique_ptr<Session> session = Connection::openSession(request.settings);
    // The new session has to take over the sign-in before the procedure is called on it.
    if (!request.signInTicket.isEmpty())
        session->resumeSignIn(request.signInTicket);
    CallResult result =
        session->callProcedure(request.procedure, request.params, request.values, request.timeoutSeconds);
    // Written only once the call has come back: when that throws, *returnValue keeps what it held.
    if (returnValue) {
        const bool withReturn = !request.params.empty() && request.params[0].direction == ParamDirection::ReturnValue;
        *returnValue = withReturn && !result.parameterValues.empty() && !result.parameterValues[0].isNull()
                           ? result.parameterValues[0].toInt()
                           : 0;
    }
    if (result.resultSets.empty())
        return ResultSet();
    return std::move(result.resultSets.front());
}

} // namespace vesk
