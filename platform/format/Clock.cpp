#include "format/Clock.h"

#include <atomic>

namespace vesk {

namespace {
// Milliseconds added to the workstation's clock; 0 without a test clock.
std::atomic<qint64> g_offsetMs{0};
}

QDateTime currentDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 offset = g_offsetMs.load(std::memory_order_relaxed);
    return offset == 0 ? now : now.addMSecs(offset);
}

QDate currentDate() { return currentDateTime().date(); }

TestClock::TestClock(const QDateTime& at) : previousOffset_(g_offsetMs.load())
{
    g_offsetMs.store(QDateTime::currentDateTime().msecsTo(at));
}

TestClock::~TestClock() { g_offsetMs.store(previousOffset_); }

} // namespace vesk
