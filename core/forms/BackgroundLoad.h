#pragma once
// A slow list fetched on a worker thread while the window stays live: the
// request is taken on the owner's thread (StoredProc::prepareFetch), the
// worker runs StoredProc::fetch through a session of its own and touches no
// control, and the rows come back to the owner's thread, where the completion
// handler adopts them into the list (Dataset::adopt) or drops them. Used by the
// main window's first load of the overview and by the import of the loading
// information.

#include "data/StoredProc.h"

#include <QObject>
#include <exception>
#include <functional>
#include <optional>

class QEventLoop;
class QThread;

namespace vesk::forms {

class BackgroundLoad : public QObject {
    Q_OBJECT
public:
    // The completion: the fetched rows, or the worker's failure (and no rows).
    using Done = std::function<void(ResultSet rows, std::exception_ptr failure)>;

    explicit BackgroundLoad(QObject* parent = nullptr);
    // Waits for a running worker; its completion does not run.
    ~BackgroundLoad() override;

    // Starts the worker (after finishing a previous load). Without a request
    // the worker fetches nothing and the completion gets no rows. The
    // completion runs on this object's thread, from its event loop once the
    // worker has ended, or from finish().
    void start(std::optional<StoredProc::FetchRequest> request, Done done);
    bool running() const { return worker_ != nullptr; }
    // Waits for the worker and runs the completion now; nothing when none runs.
    void finish();
    // Keeps this thread handling events until the worker has ended and the
    // completion has run; nothing when none runs.
    void finishProcessingEvents();
    // The @RETURN_VALUE of the last fetch that completed (rvRefused, -1, is
    // the server's refusal, as for a write run on the owner's thread).
    int lastReturnValue() const { return lastReturnValue_; }

private:
    void complete();

    QThread* worker_ = nullptr;
    Done done_;
    ResultSet rows_;
    std::exception_ptr failure_;
    int returnValue_ = 0;
    int lastReturnValue_ = 0;
    QEventLoop* waiting_ = nullptr;
};

} // namespace vesk::forms
