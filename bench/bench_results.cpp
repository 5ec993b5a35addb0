// Narrowing and saving a large result list: builds a list of 10 million
// log-like entries, times both pruning passes on it and a save of it.
//
// Usage: bench_results <output folder> [entries]
// Prints one row per measurement:
//   prune-containing-10M      <seconds>  <entries/s>  <peak RSS MiB>
//   prune-not-containing-10M  <seconds>  <entries/s>  <peak RSS MiB>
//   save-10M                  <seconds>  <MB/s>       <peak RSS MiB>
#include "core/ListStore.h"
#include "core/Pruning.h"
#include "core/ResultWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

double peakRssMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

// Entries of about 60 bytes; one in 16 carries a non-ASCII character, so
// both paths of the matcher are measured.
void build(ListStore &list, qsizetype n)
{
    static const char *const levels[] = {"INFO", "DEBUG", "WARN", "Error"};
    char line[160];
    for (qsizetype i = 0; i < n; ++i) {
        const int len = std::snprintf(line, sizeof line, "2024-03-%02d %02d:%02d:%02d %s worker-%03d %s id=%08llx",
                                      int(i % 28) + 1, int(i / 3600 % 24), int(i / 60 % 60), int(i % 60),
                                      levels[(i * 7) % 4], int(i % 997),
                                      (i % 16) == 0 ? "r\xC3\xA9ponse envoy\xC3\xA9" : "request handled",
                                      static_cast<unsigned long long>(i * 2654435761ULL));
        list.appendBytes(line, size_t(len));
    }
}

void pruneRow(const char *name, qsizetype n, bool containing, const QString &text)
{
    ListStore list;
    build(list, n);
    QElapsedTimer t;
    t.start();
    if (containing)
        RemoveItemsContaining(list, text);
    else
        RemoveItemsNotContaining(list, text);
    const double s = double(t.nsecsElapsed()) / 1e9;
    std::printf("%-26s %8.3f  %12.0f  %8.1f   (%lld left)\n", name, s, double(n) / s, peakRssMiB(),
                static_cast<long long>(list.count()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [entries]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const qsizetype n = argc > 2 ? qsizetype(std::atoll(argv[2])) : 10'000'000;
    QDir().mkpath(folder);

    std::printf("%-26s %8s  %12s  %8s\n", "# row", "seconds", "rate", "RSS MiB");
    // "error" appears, in any case, in a quarter of the entries.
    pruneRow("prune-containing-10M", n, true, QStringLiteral("ERROR"));
    pruneRow("prune-not-containing-10M", n, false, QStringLiteral("error"));

    ListStore list;
    build(list, n);
    const QString path = QDir(folder).filePath(QStringLiteral("bench_results.txt"));
    QElapsedTimer t;
    t.start();
    try {
        ResultWriter writer(path);
        writer.open();
        qsizetype next = 0;
        while (next < list.count())
            next = writer.writeSome(list, next, 40);
        writer.commit();
        const double s = double(t.nsecsElapsed()) / 1e9;
        std::printf("%-26s %8.3f  %12.1f  %8.1f   (MB/s, %.0f MB)\n", "save-10M", s,
                    double(writer.written()) / 1e6 / s, peakRssMiB(), double(writer.written()) / 1e6);
    } catch (const ResultWriteError &e) {
        std::fprintf(stderr, "save failed: %s\n", e.what());
        return 1;
    }
    QFile::remove(path);
    return 0;
}
