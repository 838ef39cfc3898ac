#pragma once
// What every benchmark shares: the description of the machine it ran on,
// and samples taken in turns (ours, the floor, ours, the floor...) so that
// a slow moment of the machine falls on both sides, summed up as the median
// and the spread (the lowest and the highest sample).

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QSysInfo>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <thread>
#include <vector>

namespace vesk::bench {

inline QByteArray firstLineOf(const QString& path, const QByteArray& key = {})
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc report no size: read them whole.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (key.isEmpty())
            return line;
        if (line.startsWith(key)) {
            const qsizetype colon = line.indexOf(':');
            return colon >= 0 ? line.mid(colon + 1).trimmed() : line;
        }
    }
    return {};
}

// Prints the environment: processor, cores, load, governor, system, Qt,
// compiler and build, the time zone setting; `extra` adds lines of the bench.
inline void printEnvironment(const char* title, const std::vector<QByteArray>& extra = {})
{
    const QByteArray tz = qgetenv("TZ");
    std::printf("== %s\n", title);
    std::printf("machine:  %s, %u logical cores, load average %s\n",
                firstLineOf(QStringLiteral("/proc/cpuinfo"), "model name").constData(),
                std::thread::hardware_concurrency(),
                firstLineOf(QStringLiteral("/proc/loadavg")).split(' ').mid(0, 3).join(' ').constData());
    const QByteArray governor = firstLineOf(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor"));
    std::printf("system:   %s, kernel %s, frequency governor %s\n", qPrintable(QSysInfo::prettyProductName()),
                qPrintable(QSysInfo::kernelVersion()), governor.isEmpty() ? "not reported" : governor.constData());
    std::printf("build:    Qt %s, %s %s, %s\n", qVersion(),
#if defined(__clang__)
                "clang",
#else
                "gcc",
#endif
                __VERSION__, VESK_BENCH_BUILD_TYPE);
    const QByteArray quoted = QByteArray("\"") + tz + QByteArray("\"");
    std::printf("TZ:       %s\n", qEnvironmentVariableIsSet("TZ") ? quoted.constData() : "unset");
    for (const QByteArray& line : extra)
        std::printf("%s\n", line.constData());
}

struct Summary {
    double median = 0, low = 0, high = 0;
    int count = 0;
};

inline Summary summarise(std::vector<double> samples)
{
    Summary s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.low = samples.front();
    s.high = samples.back();
    s.count = int(n);
    return s;
}

// Milliseconds of one call of `run`; `prepare` runs before, untimed.
inline double timeOnce(const std::function<void()>& prepare, const std::function<void()>& run)
{
    if (prepare)
        prepare();
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

// Leaves the processor's caches holding none of the work's code or data (a
// preparation, untimed): a short operation timed after a long one would
// otherwise start colder than the long one after it, and a comparison of
// two short ones would depend on what ran between them.
inline void evictCaches()
{
    static std::vector<unsigned char> buffer(size_t(128) << 20);
    static unsigned char round = 0;
    ++round;
    for (size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = static_cast<unsigned char>(buffer[i] + round);
}

// One side of a comparison: its preparation (untimed) and the timed work.
struct Side {
    std::function<void()> prepare;
    std::function<void()> run;
};

struct Pair {
    Summary ours, floor;
    double ratio() const { return floor.median > 0 ? ours.median / floor.median : 0; }
};

// `rounds` samples of each side, in turns; the side that goes first changes
// every round, so neither always runs on a warmer cache.
inline Pair compareInTurns(int rounds, const Side& ours, const Side& floor)
{
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            a.push_back(timeOnce(ours.prepare, ours.run));
            b.push_back(timeOnce(floor.prepare, floor.run));
        } else {
            b.push_back(timeOnce(floor.prepare, floor.run));
            a.push_back(timeOnce(ours.prepare, ours.run));
        }
    }
    return {summarise(a), summarise(b)};
}

inline QByteArray spread(const Summary& s, int decimals = 1)
{
    return QByteArray::number(s.median, 'f', decimals) + " (" + QByteArray::number(s.low, 'f', decimals) + ".."
           + QByteArray::number(s.high, 'f', decimals) + ")";
}

// One line of the result table; returns whether the target was met.
// `absoluteMs` (when above 0) is a ceiling for our median as well.
inline bool printLine(const char* name, const Pair& p, double target, double absoluteMs = 0, int decimals = 1)
{
    const double r = p.ratio();
    const bool ok = r <= target && (absoluteMs <= 0 || p.ours.median <= absoluteMs);
    std::printf("%-26s %26s %26s %7.2f  %s\n", name, spread(p.ours, decimals).constData(),
                spread(p.floor, decimals).constData(), r, ok ? "met" : "MISSED");
    return ok;
}

// A line of an absolute figure (no floor): our median against a ceiling.
inline bool printAbsolute(const char* name, const Summary& s, double ceilingMs, int decimals = 1)
{
    const bool ok = s.median <= ceilingMs;
    std::printf("%-26s %26s %26s %7s  %s (<= %.0f ms)\n", name, spread(s, decimals).constData(), "-", "-",
                ok ? "met" : "MISSED", ceilingMs);
    return ok;
}

inline void printHeader(const char* ours, const char* floor, int rounds, const char* target)
{
    std::printf("milliseconds, median (lowest..highest) of %d samples per side, taken in turns\n", rounds);
    std::printf("%-26s %26s %26s %7s  %s\n", "operation", ours, floor, "ratio", target);
}

} // namespace vesk::bench
