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
//
// With --spread, a tree shaped like a real source tree instead, for when
// none is at hand: `files` files (53 000 by default, some 32 000 of them "*.c") of C-like lines in
// folders 1 to 5 deep, about 30 files each; 60 % "*.c", 30 % "*.h", the
// rest Makefile, Kconfig, "*.S" and "*.txt". Their sizes follow a real
// tree's spread: log-normal with a median of about 9 KB and a 90th
// percentile of about 45 KB, a long tail cut at 2 MB, and one file of
// 2 MB. It prints the files, their total size and the percentiles.
// usage: gentree --spread <root> [files=53000] [seed]
// <root> must not exist yet; it is written as <root>.partial and renamed
// when complete, so an interrupted run never leaves a tree that looks whole.
#include <cerrno>
#include "BenchText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

const char *const CWords[] = {"struct", "static", "int", "unsigned", "long", "const", "return", "if", "else",
                               "for", "while", "goto", "err", "out", "dev", "priv", "buf", "len", "size", "ret",
                               "flags", "lock", "unlock", "spin", "mutex", "irq", "page", "node", "list", "entry",
                               "count", "offset", "addr", "reg", "val", "data", "ctx", "cfg", "state", "mask"};
const char *const CShapes[] = {"\t%s = %s_%s(%s, %s);", "\tif (%s->%s & %s_%s)", "\t\treturn -%s;",
                                "static int %s_%s(struct %s *%s, %s %s)", "\t%s->%s = %s;", "/* %s the %s of %s %s */",
                                "#define %s_%s\t0x%s", "\t\t%s(%s, %s_%s);", "}", "{", "", "#include <linux/%s.h>",
                                " * %s %s %s %s %s", "\tfor (%s = 0; %s < %s; %s++)"};

void appendCLine(Rng &rng, std::string &out)
{
    const char *shape = CShapes[rng.below(sizeof CShapes / sizeof *CShapes)];
    const char *w[6];
    for (auto &x : w)
        x = CWords[rng.below(sizeof CWords / sizeof *CWords)];
    size_t next = 0;
    for (const char *p = shape; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += w[next++ % 6];
            ++p;
        } else {
            out += *p;
        }
    }
    out += '\n';
}

// A size in bytes of a log-normal spread (median 9 KB, 90th percentile
// 45 KB), cut at 2 MB.
size_t spreadSize(Rng &rng)
{
    double u1 = (double(rng.next() >> 11) + 0.5) / 9007199254740992.0;
    double u2 = (double(rng.next() >> 11) + 0.5) / 9007199254740992.0;
    const double z = std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    const double bytes = 9000.0 * std::exp(1.2558 * z);
    return size_t(std::clamp(bytes, 64.0, 2000000.0));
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
// The folder a tree is written into before it takes root's name, made
// anew; empty (with a message) when root is there already or it cannot be made.
std::string partialFolderFor(const std::string &root)
{
    struct stat st;
    if (::lstat(root.c_str(), &st) == 0) {
        std::fprintf(stderr, "gentree: %s exists already\n", root.c_str());
        return {};
    }
    const std::string partial = root + ".partial";
    return makeFolder(partial) ? partial : std::string();
}

int writeSpreadTree(const std::string &root, unsigned files, uint64_t seed)
{
    const std::string partial = partialFolderFor(root);
    if (partial.empty())
        return 1;
    Rng rng(seed);
    std::vector<std::string> folders{partial};
    std::vector<size_t> sizes;
    std::string text;
    uint64_t bytes = 0;
    unsigned made = 0, folderNo = 0;
    while (made < files) {
        // A new folder below one of the folders made so far, 1 to 5 deep.
        std::string parent;
        do
            parent = folders[rng.below(unsigned(folders.size()))];
        while (std::count(parent.begin() + long(partial.size()), parent.end(), '/') >= 5);
        const std::string folder = parent + '/' + CWords[rng.below(sizeof CWords / sizeof *CWords)] + '-' +
                                   std::to_string(++folderNo);
        if (!makeFolder(folder))
            return 1;
        folders.push_back(folder);
        const unsigned here = std::min(files - made, 10 + rng.below(41));
        for (unsigned k = 0; k < here; ++k, ++made) {
            const unsigned roll = rng.below(100);
            const char *ext = roll < 60 ? ".c" : roll < 90 ? ".h" : roll < 94 ? ".S" : roll < 97 ? ".txt" : "";
            std::string name = *ext ? std::string(CWords[rng.below(sizeof CWords / sizeof *CWords)]) + '_' +
                                          std::to_string(k) + ext
                                    : k % 2 ? "Kconfig" : "Makefile";
            if (!*ext && ::access((folder + '/' + name).c_str(), F_OK) == 0)
                name += '.' + std::to_string(k);
            const size_t target = made == 0 ? 2000000 : spreadSize(rng);
            text.clear();
            while (text.size() < target)
                appendCLine(rng, text);
            if (!writeFile(folder + '/' + name, text))
                return 1;
            sizes.push_back(text.size());
            bytes += text.size();
        }
    }
    if (::rename(partial.c_str(), root.c_str()) != 0) {
        std::fprintf(stderr, "gentree: %s: %s\n", root.c_str(), std::strerror(errno));
        return 1;
    }
    std::sort(sizes.begin(), sizes.end());
    const auto at = [&](double q) { return double(sizes[size_t(q * double(sizes.size() - 1))]) / 1000.0; };
    std::printf("%u files in %zu folders, %.1f MiB; sizes: median %.1f KB, 90th percentile %.1f KB, "
                "99th %.1f KB, largest %.1f KB\n",
                made, folders.size(), double(bytes) / 1048576.0, at(0.5), at(0.9), at(0.99), at(1.0));
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--spread") == 0)
        return writeSpreadTree(argv[2], argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 53000,
                               argc > 4 ? std::strtoull(argv[4], nullptr, 0) : 0x5851F42D4C957F2Dull);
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
    const std::string partial = partialFolderFor(root);
    if (partial.empty())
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
