/*
 * Runs one fetch at a time on a worker thread and passes its rows or its exception to a callback.
 * A new start first finishes the load before it. Completion comes from the queued finished signal
 * or from finish, and whichever is first delivers the result.
 */
#include "forms/BackgroundLoad.h"

#include <QEventLoop>
#include <QThread>
#include <utility>

namespace vesk::forms {

BackgroundLoad::BackgroundLoad(QObject* parent) : QObject(parent) {}

BackgroundLoad::~BackgroundLoad()
{
    if (worker_) {
        // The worker writes into this object's members, so they must outlive it.
        worker_->wait();
        delete worker_;
    }
}

void BackgroundLoad::start(std::optional<StoredProc::FetchRequest> request, Done done)
{
    finish();
    rows_ = {};
    failure_ = nullptr;
    returnValue_ = 0;
    done_ = std::move(done);
    worker_ = QThread::create([this, request = std::move(request)] {
        if (!request)
            return;
        try {
            rows_ = StoredProc::fetch(*request, &returnValue_);
        } catch (...) {
            failure_ = std::current_exception();
        }
    });
    connect(worker_, &QThread::finished, this, &BackgroundLoad::complete, Qt::QueuedConnection);
    worker_->start();
}

void BackgroundLoad::finish()
{
    if (worker_)
        complete();
}

void BackgroundLoad::finishProcessingEvents()
{
    if (!worker_)
        return;
    QEventLoop loop;
    waiting_ = &loop;
    loop.exec(); // until complete() quits it
    waiting_ = nullptr;
}

void BackgroundLoad::complete()
{
    if (!worker_)
        return; // already completed by finish()
    worker_->wait();
    worker_->deleteLater();
    worker_ = nullptr;
    // The callback and results are moved out first, so the callback can start another load.
    const Done done = std::exchange(done_, nullptr);
    ResultSet rows = std::exchange(rows_, {});
    const std::exception_ptr failure = std::exchange(failure_, nullptr);
    lastReturnValue_ = returnValue_;
    if (waiting_)
        waiting_->quit();
    if (done)
        done(std::move(rows), failure);
}

} // namespace vesk::forms
