// Runs the filtering run that "Start Filtering" runs, headless, on one
// file and one workload, and prints one line of figures:
//   seconds results kept_MiB peak_rss_MiB
//
// usage: bench_filter <file|@list> <keep|drop> <needle> <cs|ci> [block bytes]
// @list: the files named one a line in the file list, in that order.
// BENCH_READ_AHEAD=0 in the environment reads on one thread, to compare;
// BENCH_WORKERS=n reads files ahead on n threads (0: none); BENCH_REGEX=1
// takes the needle as a regular expression.
#include "core/filtering/FilteringRun.h"
#include "core/filtering/StoreLines.h"
#include "core/lists/ListStore.h"
#include "core/text/LocalFileName.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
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
    QStringList paths;
    if (argv[1][0] == '@') {
        QFile list(QString::fromLocal8Bit(argv[1] + 1));
        if (!list.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_filter: cannot read %s\n", argv[1] + 1);
            return 2;
        }
        for (const QByteArray &line : list.readAll().split('\n'))
            if (!line.isEmpty())
                paths << LocalFileName::decode(line);
    } else {
        paths << LocalFileName::decode(argv[1]);
    }
    const bool keep = std::strcmp(argv[2], "keep") == 0;
    const QString needle = QString::fromUtf8(argv[3]);
    const bool matchCase = std::strcmp(argv[4], "cs") == 0;
    const size_t block = argc > 5 ? size_t(std::strtoull(argv[5], nullptr, 10)) : SourceReader::DefaultBlockSize;

    ListStore results;
    StoreLines sink(results);
    const auto pathOf = [&](qsizetype i) { return paths.at(i - 1); };
    const char *workers = std::getenv("BENCH_WORKERS");
    const char *regex = std::getenv("BENCH_REGEX");
    FilteringRun run({{keep ? Matcher::Keep::Containing : Matcher::Keep::NotContaining, needle, matchCase,
                       regex && *regex == '1'},
                      workers ? std::atoi(workers) : -1},
                     {.pathOf = pathOf, .pathAhead = pathOf});
    run.reader().setBlockSize(block);
    if (const char *ahead = std::getenv("BENCH_READ_AHEAD"))
        run.reader().setReadAhead(std::strcmp(ahead, "0") != 0);
    QElapsedTimer t;
    t.start();
    run.run(paths.size(), sink);
    const double secs = double(t.nsecsElapsed()) / 1e9;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double kept = double(results.byteSize() + size_t(results.count()) * 12) / 1048576.0; // ends and origins
    std::printf("%.4f %lld %.1f %.1f\n", secs, (long long)results.count(), kept, double(ru.ru_maxrss) / 1024.0);
    return 0;
}
