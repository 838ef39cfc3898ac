#pragma once
// Runs a stretch of a test in another time zone: sets TZ (an empty zone
// unsets it) and puts the earlier setting back when the scope ends.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace vesk::testing {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray& zone) : saved_(qgetenv("TZ")), wasSet_(qEnvironmentVariableIsSet("TZ"))
    {
        if (zone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (wasSet_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray saved_;
    bool wasSet_;
};

} // namespace vesk::testing
