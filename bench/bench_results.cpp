// Narrowing, sorting and saving a large result list: builds a list of 10
// million log-like entries, times both pruning passes on it, sorts by text
// and by file (the entries from 64 sources in turn), and a save of it, the
// save against cp of the saved file to the same folder, in turn.
//
// Usage: bench_results <output folder> [entries]
// BENCH_REPS=n in the environment: runs per row (default 5).
// Prints one row per measurement, with the median seconds and their range:
//   prune-containing-10M      <median s> (<min>-<max>)  <entries/s>  <peak RSS MiB>
//   prune-not-containing-10M  ...
//   sort-text-10M             <median s> (<min>-<max>)  <entries/s>  <peak RSS MiB>
//   sort-file-10M             ...
//   save-10M                  <median s> (<min>-<max>)  <MB/s>  <peak RSS MiB>
//   cp-of-saved-file          <median s> (<min>-<max>)  and the median ratio save / cp
#include "BenchStats.h"
#include "core/lists/ListSort.h"
#include "core/lists/ListStore.h"
#include "core/lists/Pruning.h"
#include "core/lists/ResultWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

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

using BenchStats::Spread;
using BenchStats::spreadOf;
int reps() { return BenchStats::reps(5); }

void pruneRow(const char *name, qsizetype n, bool containing, const QString &text)
{
    std::vector<double> times;
    qsizetype left = 0;
    for (int r = 0; r < reps(); ++r) {
        ListStore list;
        build(list, n);
        QElapsedTimer t;
        t.start();
        if (containing)
            RemoveItemsContaining(list, text);
        else
            RemoveItemsNotContaining(list, text);
        times.push_back(double(t.nsecsElapsed()) / 1e9);
        left = list.count();
    }
    const Spread s = spreadOf(times);
    std::printf("%-26s %8.3f (%.3f-%.3f)  %12.0f  %8.1f   (%lld left)\n", name, s.median, s.low, s.high,
                double(n) / s.median, peakRssMiB(), static_cast<long long>(left));
    std::fflush(stdout);
}

// The same entries as build(), the run's lines of 64 files taken in turn.
void buildWithOrigins(ListStore &list, qsizetype n)
{
    ListStore plain;
    build(plain, n);
    const qsizetype perFile = qMax<qsizetype>(1, n / 64);
    for (qsizetype i = 0; i < n; ++i) {
        if (i % perFile == 0)
            list.beginSource(QStringLiteral("/var/log/app/worker-%1.log").arg(63 - i / perFile));
        const QByteArrayView b = plain.bytes(i);
        list.tryAppendLine(b.data(), size_t(b.size()), LineNumber(quint64(i % perFile) * 3 + 1));
    }
}

void sortRow(const char *name, qsizetype n, SortKey key)
{
    std::vector<double> times;
    for (int r = 0; r < reps(); ++r) {
        ListStore list;
        buildWithOrigins(list, n);
        QElapsedTimer t;
        t.start();
        SortList(list, key, false);
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    const Spread s = spreadOf(times);
    std::printf("%-26s %8.3f (%.3f-%.3f)  %12.0f  %8.1f\n", name, s.median, s.low, s.high, double(n) / s.median,
                peakRssMiB());
    std::fflush(stdout);
}

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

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
    sortRow("sort-text-10M", n, SortKey::Text);
    sortRow("sort-file-10M", n, SortKey::File);

    ListStore list;
    build(list, n);
    const QString path = QDir(folder).filePath(QStringLiteral("bench_results.txt"));
    const QByteArray copyCommand = "cp -- '" + QFile::encodeName(path) + "' '" + QFile::encodeName(path) + ".copy'";
    std::vector<double> saves, copies, ratios;
    qint64 written = 0;
    for (int r = 0; r < reps(); ++r) {
        // Each timing starts with no dirty pages left by the one before.
        QFile::remove(path + QStringLiteral(".copy"));
        ::sync();
        QElapsedTimer t;
        t.start();
        try {
            ResultWriter writer(path);
            writer.open();
            qsizetype next = 0;
            while (next < list.count())
                next = writer.writeSome(list, next, 40);
            writer.commit();
            written = writer.written();
        } catch (const ResultWriteError &e) {
            std::fprintf(stderr, "save failed: %s\n", e.what());
            return 1;
        }
        saves.push_back(seconds(t));
        ::sync();
        t.restart();
        if (std::system(copyCommand.constData()) != 0) {
            std::fprintf(stderr, "cp failed\n");
            return 1;
        }
        copies.push_back(seconds(t));
        ratios.push_back(saves.back() / copies.back());
    }
    const Spread s = spreadOf(saves), c = spreadOf(copies), x = spreadOf(ratios);
    std::printf("%-26s %8.3f (%.3f-%.3f)  %12.1f  %8.1f   (MB/s, %.0f MB)\n", "save-10M", s.median, s.low, s.high,
                double(written) / 1e6 / s.median, peakRssMiB(), double(written) / 1e6);
    std::printf("%-26s %8.3f (%.3f-%.3f)  save / cp %.2f (%.2f-%.2f)\n", "cp-of-saved-file", c.median, c.low,
                c.high, x.median, x.low, x.high);
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".copy"));
    return 0;
}
