#pragma once
// The one clock of the system: the workstation's, or one a test sets. Every
// "today" and "now" of the client and of the embedded server reads it, so a
// test can put client and server on the same chosen day.

#include <QDateTime>

namespace vesk {

// The local date and time, as QDateTime::currentDateTime() gives it unless a
// test clock is set.
QDateTime currentDateTime();
// The local date.
QDate currentDate();

// While it lives, the clock reads `at` plus the time passed since it was
// made: the day is fixed, seconds still go by (entry times stay in order).
// Made and dropped on the main thread before other threads read the clock.
class TestClock {
public:
    explicit TestClock(const QDateTime& at);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

private:
    qint64 previousOffset_;
};

} // namespace vesk
