#pragma once
// What a process of the memory bench reports about itself: its peak and
// present resident memory as the kernel counts them (/proc/self/status),
// split into anonymous pages (the heap, stacks, relocated data) and pages
// of files (code and read-only data of the program and its libraries), and
// the heap in use as malloc counts it. One line on standard output.

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <vector>

namespace vesk::bench {

inline long statusKb(const QByteArray& status, const char* key)
{
    QByteArray name(key);
    name += ':';
    const qsizetype at = status.indexOf(name);
    if (at < 0)
        return -1;
    const qsizetype end = status.indexOf('\n', at);
    return status.mid(at + name.size(), end - at - name.size()).trimmed().split(' ').value(0).toLong();
}

// The resident kB of each mapped file (anonymous mappings as "[anon]"),
// the largest first, on standard error: where the pages of files go.
inline void printResidentByMapping(int top = 25)
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    std::map<QByteArray, long> kb;
    QByteArray current;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const bool header = line.contains('-') && !line.endsWith(" kB") && !line.startsWith("VmFlags");
        if (header) {
            const QList<QByteArray> words = line.simplified().split(' ');
            current = words.size() > 5 ? words[5] : QByteArray("[anon]");
        } else if (line.startsWith("Rss:")) {
            kb[current] += line.mid(4).trimmed().split(' ').value(0).toLong();
        }
    }
    std::vector<std::pair<long, QByteArray>> sorted;
    for (const auto& [name, size] : kb)
        sorted.push_back({size, name});
    std::sort(sorted.rbegin(), sorted.rend());
    for (int i = 0; i < top && i < int(sorted.size()); ++i)
        std::fprintf(stderr, "%8ld kB  %s\n", sorted[size_t(i)].first, sorted[size_t(i)].second.constData());
}

// "peak <kB> rss <kB> anon <kB> file <kB> heap <kB> rows <n>"; with
// VESK_MEMORY_MAP set, the resident memory of each mapping after it (as
// many lines as its value says, 25 when it is no number).
inline void printMemoryFigures(long rows)
{
    QFile f(QStringLiteral("/proc/self/status"));
    const QByteArray status = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    const struct mallinfo2 heap = mallinfo2();
    std::printf("peak %ld rss %ld anon %ld file %ld heap %ld rows %ld\n", statusKb(status, "VmHWM"),
                statusKb(status, "VmRSS"), statusKb(status, "RssAnon"), statusKb(status, "RssFile"),
                long(heap.uordblks / 1024), rows);
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("VESK_MEMORY_MAP")) {
        const int top = qEnvironmentVariableIntValue("VESK_MEMORY_MAP");
        printResidentByMapping(top > 0 ? top : 25);
    }
}

} // namespace vesk::bench
