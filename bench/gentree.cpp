// Writes a deterministic folder tree of small log-like files for the walk
// and many-files benchmarks:
//   <root>/site-<1..top>/day-<1..fanout>/node-<1..fanout>/<files>
// Only the deepest folders hold files, `perFolder` each: mostly
// "app-<n>.log", some "trace-<n>.txt", one "stats.csv", so the numeric
// display order and a pattern such as "log" have work to do. Each file is
// 1 to 4 KiB of lines like the corpus's (INFO ~50 %, DEBUG ~40 %, WARN ~5 %,
// ERROR ~5 %). The defaults give 100 000 files in 5 000 folders (5 551 with
// the upper levels and the root), about 250 MiB.
//
// usage: gentree <root> [top=50] [fanout=10] [perFolder=20]
// <root> must not exist yet; it is written as <root>.partial and renamed
// when complete, so an interrupted run never leaves a tree that looks whole.
#include <cerrno>
#include "BenchText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using BenchText::Components;
using BenchText::Rng;
using BenchText::Words;

void appendLine(Rng &rng, uint64_t n, std::string &out)
{
    const unsigned roll = rng.below(100);
    const char *level = roll < 50 ? "INFO" : roll < 90 ? "DEBUG" : roll < 95 ? "WARN" : "ERROR";
    char head[64];
    const int len = std::snprintf(head, sizeof head, "2026-12-07T%02u:%02u:%02u.%03u %s [%s] ",
                                  unsigned(n / 3600000 % 24), unsigned(n / 60000 % 60), unsigned(n / 1000 % 60),
                                  unsigned(n % 1000), level, Components[rng.below(8)]);
    const size_t start = out.size();
    out.append(head, size_t(len));
    const size_t target = start + size_t(len) + 20 + rng.below(141);
    while (out.size() < target) {
        out += Words[rng.below(sizeof Words / sizeof *Words)];
        out += ' ';
        if (rng.below(6) == 0)
            out += std::to_string(rng.below(100000)) + ' ';
    }
    out.resize(target);
    out += '\n';
}

bool makeFolder(const std::string &path)
{
    if (::mkdir(path.c_str(), 0755) == 0)
        return true;
    std::fprintf(stderr, "gentree: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool writeFile(const std::string &path, const std::string &text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "gentree: %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "gentree: %s: %s\n", path.c_str(), std::strerror(errno));
            ::close(fd);
            return false;
        }
        done += size_t(w);
    }
    if (::close(fd) != 0) {
        std::fprintf(stderr, "gentree: %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// The name of the k-th file (0-based) of a folder of n files.
std::string fileName(unsigned k, unsigned n)
{
    if (k + 1 == n)
        return "stats.csv";
    const unsigned traces = n / 5;
    if (k < traces)
        return "trace-" + std::to_string(k + 1) + ".txt";
    return "app-" + std::to_string(k - traces + 1) + ".log";
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <root> [top=50] [fanout=10] [perFolder=20]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const unsigned top = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 50;
    const unsigned fanout = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 10;
    const unsigned perFolder = argc > 4 ? unsigned(std::strtoul(argv[4], nullptr, 10)) : 20;
    if (top == 0 || fanout == 0 || perFolder == 0) {
        std::fprintf(stderr, "gentree: every count must be at least 1\n");
        return 2;
    }
    struct stat st;
    if (::lstat(root.c_str(), &st) == 0) {
        std::fprintf(stderr, "gentree: %s exists already\n", root.c_str());
        return 1;
    }
    const std::string partial = root + ".partial";
    if (!makeFolder(partial))
        return 1;

    Rng rng(0x2545F4914F6CDD1Dull);
    std::string text;
    uint64_t lines = 0, bytes = 0, files = 0;
    for (unsigned a = 1; a <= top; ++a) {
        const std::string site = partial + "/site-" + std::to_string(a);
        if (!makeFolder(site))
            return 1;
        for (unsigned b = 1; b <= fanout; ++b) {
            const std::string day = site + "/day-" + std::to_string(b);
            if (!makeFolder(day))
                return 1;
            for (unsigned c = 1; c <= fanout; ++c) {
                const std::string node = day + "/node-" + std::to_string(c);
                if (!makeFolder(node))
                    return 1;
                for (unsigned k = 0; k < perFolder; ++k) {
                    const size_t target = 1024 + rng.below(3 * 1024 + 1);
                    text.clear();
                    while (text.size() < target)
                        appendLine(rng, lines++, text);
                    if (!writeFile(node + '/' + fileName(k, perFolder), text))
                        return 1;
                    bytes += text.size();
                    ++files;
                }
            }
        }
    }
    if (::rename(partial.c_str(), root.c_str()) != 0) {
        std::fprintf(stderr, "gentree: %s: %s\n", root.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("%llu files, %llu lines, %.1f MiB\n", (unsigned long long)files, (unsigned long long)lines,
                double(bytes) / 1048576.0);
    return 0;
}
