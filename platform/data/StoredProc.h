#pragma once
// A stored-procedure dataset: the list and write patterns of the data module.
//
//   List:   close(); refreshParameters(); paramByName("@org") = ...; open();
//   Write:  refreshParameters(); set parameters; execProc(); returnValue();
//   Re-run: set changed parameters; requery();

#include "data/Dataset.h"
#include "data/Parameter.h"
#include "wire/Session.h"

namespace vesk {

class StoredProc : public Dataset {
    Q_OBJECT
public:
    StoredProc(const QString& name, const QString& procedureName, QObject* parent = nullptr);

    const QString& procedureName() const { return procedure_; }
    void setProcedureName(const QString& name) { procedure_ = name; }

    ParameterList& parameters() { return params_; }
    const ParameterList& parameters() const { return params_; }
    Parameter& paramByName(QStringView name) { return params_.byName(name); }
    // Reads the parameter list from the server's declaration of the
    // procedure: names, types, order, "@RETURN_VALUE" first.
    void refreshParameters();

    // Runs the procedure as a command; output values and the return value
    // are read back into the parameters.
    void execProc();
    // "@RETURN_VALUE" after execProc() or open(); 0 when the procedure has none.
    int returnValue() const;

    // Runs several procedures of one connection, in order, as one call and
    // one transaction: all take effect or, when one fails or is refused
    // (returns -1), none; those after a refused one are not run. Each reads
    // back its outputs and return value as execProc() does.
    static void execTogether(const std::vector<StoredProc*>& procs);
    // Runs this procedure once for each of `runs` (the values of one run, one
    // per parameter in the order of parameters(), as parameters().values()
    // gives them), in order, as one call and one transaction under
    // execTogether's rule. Returns the return value of each run made: when
    // one is refused (-1) it is the last, and nothing of the batch is kept.
    // The parameters keep the values they held.
    std::vector<int> execBatch(const std::vector<std::vector<QVariant>>& runs);

    // The background load: everything a worker thread needs to fetch this
    // list through a session of its own, taken on the owner's thread.
    struct FetchRequest {
        ConnectionSettings settings;
        QByteArray signInTicket; // the operator signed in on the owner's connection
        QString procedure;
        std::vector<ParamDecl> params;
        std::vector<QVariant> values;
        int timeoutSeconds = 30;
    };
    FetchRequest prepareFetch();
    // Any thread. The return value goes to *returnValue when asked for: a
    // write run in the background reads its result like any other.
    static ResultSet fetch(const FetchRequest& request, int* returnValue = nullptr);

protected:
    // Runs the procedure and keeps its first result set (an empty list when
    // it selects none). A list never refreshed refreshes itself first.
    ResultSet fetchRows() override;

private:
    CallResult call();
    void takeOutputs(const CallResult& result);

    QString procedure_;
    ParameterList params_;
    bool refreshed_ = false;
};

} // namespace vesk
