// Runs the filtering engine over one file for each needle given, keeping
// the lines that contain it, and prints how often the candidate scan made
// it look closely: one line a needle,
//   needle bytes seconds kept candidates_per_MiB misses_per_MiB replans
// (rates per MiB of the file) where a candidate is a place the scan gave to the engine and a miss a
// place where the scan's probes agreed but the needle was not there, and
// replans the times the scan chose its probes anew.
//
// usage: bench_scan <file> <cs|ci> <needle>...
// BENCH_REGEX=1 takes each needle as a regular expression; its candidates
// are the lines its literals' scan or its search over whole blocks gave.
#include "core/filtering/FilterEngine.h"
#include "core/filtering/LineSink.h"
#include "core/matching/Matcher.h"
#include "core/reading/SourceReader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
class CountLines : public LineSink {
public:
    quint64 count = 0;
    void fileBegins(const QString &) override {}
    void takeBackFile() override {}
    Answer keep(const char *, size_t, LineNumber) override
    {
        ++count;
        return Answer::Kept;
    }
};
} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <file> <cs|ci> <needle>...\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool matchCase = std::strcmp(argv[2], "cs") == 0;
    SourceReader reader;
    const double mib = double(QFileInfo(path).size()) / 1048576.0; // rates are per MiB of the file
    for (int i = 3; i < argc; ++i) {
        const char *regex = std::getenv("BENCH_REGEX");
        const auto matcher =
            Matcher::make({Matcher::Keep::Containing, QString::fromUtf8(argv[i]), matchCase, regex && *regex == '1'});
        const Matcher &test = *matcher;
        CountLines sink;
        FilterEngine engine(test, sink);
        QElapsedTimer t;
        t.start();
        engine.filterFile(path, reader);
        const double secs = double(t.nsecsElapsed()) / 1e9;
        const Matcher::ScanStats s = test.scanStats();
        std::printf("%-34s %2zu %.4f %llu %.1f %.1f %llu\n", argv[i], std::strlen(argv[i]), secs,
                    (unsigned long long)sink.count, mib ? double(s.candidates) / mib : 0.0,
                    mib ? double(s.misses) / mib : 0.0, (unsigned long long)s.replans);
    }
    return 0;
}
