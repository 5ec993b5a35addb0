// Runs the filtering run that "Start Filtering" runs, headless, on one
// file and one workload, and prints one line of figures:
//   seconds results kept_MiB peak_rss_MiB
//
// usage: bench_filter <file> <keep|drop> <needle> <cs|ci> [block bytes]
// BENCH_READ_AHEAD=0 in the environment reads on one thread, to compare.
#include "core/FilteringRun.h"
#include "core/ListStore.h"
#include "core/StoreLines.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <file> <keep|drop> <needle> <cs|ci> [block bytes]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool keep = std::strcmp(argv[2], "keep") == 0;
    const QString needle = QString::fromUtf8(argv[3]);
    const bool matchCase = std::strcmp(argv[4], "cs") == 0;
    const size_t block = argc > 5 ? size_t(std::strtoull(argv[5], nullptr, 10)) : SourceReader::DefaultBlockSize;

    ListStore results;
    StoreLines sink(results);
    FilteringRun run({keep ? LineTest::Keep::Containing : LineTest::Keep::NotContaining, needle, matchCase},
                     {.pathOf = [&](qsizetype) { return path; }});
    run.reader().setBlockSize(block);
    if (const char *ahead = std::getenv("BENCH_READ_AHEAD"))
        run.reader().setReadAhead(std::strcmp(ahead, "0") != 0);
    QElapsedTimer t;
    t.start();
    run.run(1, sink);
    const double secs = double(t.nsecsElapsed()) / 1e9;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double kept = double(results.byteSize() + size_t(results.count()) * 12) / 1048576.0; // ends and origins
    std::printf("%.4f %lld %.1f %.1f\n", secs, (long long)results.count(), kept, double(ru.ru_maxrss) / 1024.0);
    return 0;
}
