// Picks the needles of the benches by a rule, from the corpus itself, so
// no one chooses them by hand and every run of the same corpus gets the
// same ones. It reads a sample of the corpus (stripes spread over one file,
// or whole files of a list picked by the seed), counts how often each byte
// comes, and for each request draws candidates from the sample:
//   common   every byte is common (at least 1 in 200 of the sample's bytes)
//   rare     exactly one byte is rare (at most 1 in 1000 of the bytes, or
//            the rarest few when none is that rare), the others are not
//   rareword common letters only, in an order the sample has (almost)
//            never: letters drawn one by one from the sample, as often as
//            they come there
//   script   characters outside ASCII only (a word of Greek, Cyrillic,
//            CJK...); without case it is handed out in upper case, and its
//            hit rate is that of the sample's own form
// Of the candidates it keeps the one whose share of the sample's lines that
// hold it (the hit rate) is nearest the target (on a log scale; a target of
// 0 takes the lowest). A case-insensitive request ("ci") measures without
// case and hands out the needle with its letters' case swapped, so that
// only a search without case finds it.
//
// usage: pickneedles [--seed n] [--sample MiB] (--file <file> | --list <file of paths>)
//                    <length>:<kind>:<target hit rate>:<cs|ci> ...
// prints one line per request, fields separated by tabs, the needle last:
//   length kind case target hit_rate rare_byte_share needle
// (rare_byte_share is the share of the sample's bytes of the needle's
// rarest byte.) Needles hold no tab, control byte or broken UTF-8.
#include "BenchText.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
using BenchText::Rng;

bool appendRange(int fd, off_t at, size_t n, std::string &out)
{
    const size_t start = out.size();
    out.resize(start + n);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, out.data() + start + done, n - done, at + off_t(done));
        if (r < 0)
            return false;
        if (r == 0)
            break;
        done += size_t(r);
    }
    out.resize(start + done);
    return true;
}

// Whole lines only, ending in '\n'.
void appendLines(std::string_view chunk, bool fromStart, std::string &sample)
{
    size_t b = 0;
    if (!fromStart) {
        b = chunk.find('\n');
        if (b == std::string_view::npos)
            return;
        ++b;
    }
    const size_t e = chunk.rfind('\n');
    if (e == std::string_view::npos || e < b)
        return;
    sample.append(chunk.substr(b, e + 1 - b));
}

bool sampleFile(const char *path, size_t budget, std::string &sample)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::perror(path);
        return false;
    }
    const size_t size = size_t(st.st_size);
    const size_t stripes = 64, stripe = budget / stripes;
    std::string chunk;
    if (size <= budget) {
        appendRange(fd, 0, size, chunk);
        appendLines(chunk, true, sample);
    } else {
        for (size_t k = 0; k < stripes; ++k) {
            chunk.clear();
            const off_t at = off_t((size - stripe) / (stripes - 1) * k);
            appendRange(fd, at, stripe, chunk);
            appendLines(chunk, at == 0, sample);
        }
    }
    ::close(fd);
    return true;
}

bool sampleList(const char *listPath, size_t budget, Rng &rng, std::string &sample)
{
    FILE *in = std::fopen(listPath, "rb");
    if (!in) {
        std::perror(listPath);
        return false;
    }
    std::vector<std::string> paths;
    char *line = nullptr;
    size_t cap = 0;
    ssize_t n;
    while ((n = ::getline(&line, &cap, in)) > 0) {
        if (line[n - 1] == '\n')
            line[--n] = 0;
        if (n > 0)
            paths.emplace_back(line, size_t(n));
    }
    std::free(line);
    std::fclose(in);
    for (size_t i = paths.size(); i > 1; --i) // the seed's order
        std::swap(paths[i - 1], paths[rng.below(unsigned(i))]);
    std::string chunk;
    for (const std::string &p : paths) {
        if (sample.size() >= budget)
            break;
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0)
            continue;
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            chunk.clear();
            appendRange(fd, 0, std::min(size_t(st.st_size), budget - sample.size() + 1), chunk);
            if (!chunk.empty() && chunk.back() != '\n')
                chunk += '\n';
            appendLines(chunk, true, sample);
        }
        ::close(fd);
    }
    return true;
}

unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
unsigned char swapped(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c >= 'a' && c <= 'z' ? c - 32 : c;
}
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The share of the lines of `text` (each ending in '\n') that hold `needle`.
double hitRate(std::string_view text, std::string_view needle, size_t lines)
{
    size_t hits = 0, at = 0;
    while (at < text.size()) {
        const void *p = ::memmem(text.data() + at, text.size() - at, needle.data(), needle.size());
        if (!p)
            break;
        const size_t found = size_t(static_cast<const char *>(p) - text.data());
        ++hits;
        const size_t end = text.find('\n', found);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return lines ? double(hits) / double(lines) : 0;
}

struct Corpus {
    std::string text, folded; // the sample, and the sample without case
    size_t lines = 0;
    double share[256] = {};
    bool common[256] = {}, rare[256] = {};
};

void measure(Corpus &c)
{
    uint64_t count[256] = {};
    for (const char ch : c.text)
        ++count[static_cast<unsigned char>(ch)];
    c.lines = count['\n'];
    c.folded = c.text;
    for (char &ch : c.folded)
        ch = char(lower(static_cast<unsigned char>(ch)));
    const double total = double(std::max<size_t>(c.text.size(), 1));
    std::vector<int> present;
    for (int b = 0; b < 256; ++b) {
        c.share[b] = double(count[b]) / total;
        const bool usable = b >= 0x20 && b != 0x7F;
        if (!usable || !count[b])
            continue;
        present.push_back(b);
        c.common[b] = c.share[b] >= 1.0 / 200;
        c.rare[b] = c.share[b] <= 1.0 / 1000;
    }
    if (std::none_of(present.begin(), present.end(), [&](int b) { return c.rare[b]; })) {
        std::sort(present.begin(), present.end(), [&](int a, int b) { return count[a] < count[b]; });
        for (size_t k = 0; k < present.size() && k < 4; ++k)
            c.rare[present[k]] = true;
    }
}

// Whether [at, at + len) of the sample may be a needle: printable, whole
// UTF-8 characters, within one line.
bool usableWindow(const Corpus &c, size_t at, size_t len)
{
    if (at + len > c.text.size())
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(c.text.data() + at);
    for (size_t k = 0; k < len; ++k)
        if (p[k] < 0x20 || p[k] == 0x7F)
            return false;
    if (isContinuation(p[0]))
        return false;
    return at + len == c.text.size() || !isContinuation(static_cast<unsigned char>(c.text[at + len]));
}

struct Request {
    size_t length;
    std::string kind;
    double target;
    bool ci;
};

struct Pick {
    std::string needle;
    double rate = -1, rarest = 0;
};

double rateOf(const Corpus &c, const std::string &needle, bool ci)
{
    if (!ci)
        return hitRate(c.text, needle, c.lines);
    std::string n = needle;
    for (char &ch : n)
        ch = char(lower(static_cast<unsigned char>(ch)));
    return hitRate(c.folded, n, c.lines);
}

double distance(double rate, double target)
{
    if (target <= 0)
        return rate;
    return std::fabs(std::log((rate + 1e-7) / target));
}

Pick pick(const Corpus &c, const Request &r, uint64_t seed)
{
    // Each request has a generator of its own, so adding a request does not
    // change the others' needles.
    uint64_t h = seed ^ (uint64_t(r.length) * 0x9E3779B97F4A7C15ull);
    for (const char ch : r.kind + (r.ci ? "ci" : "cs"))
        h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001B3ull;
    h ^= uint64_t(r.target * 1e9);
    Rng rng(h | 1);
    const size_t candidates = 96, tries = 400000;
    std::set<std::string> seen;
    std::vector<size_t> rarePlaces;
    if (r.kind == "rare")
        for (size_t i = 0; i < c.text.size(); ++i)
            if (c.rare[static_cast<unsigned char>(c.text[i])])
                rarePlaces.push_back(i);
    Pick best;
    double bestDistance = 1e300;
    const auto *bytes = reinterpret_cast<const unsigned char *>(c.text.data());
    for (size_t t = 0; t < tries && seen.size() < candidates && c.text.size() > r.length; ++t) {
        size_t at;
        if (r.kind == "rare") {
            if (rarePlaces.empty())
                break;
            const size_t place = rarePlaces[size_t(rng.next() % rarePlaces.size())];
            const size_t back = size_t(rng.next() % r.length);
            if (place < back)
                continue;
            at = place - back;
        } else {
            at = size_t(rng.next() % (c.text.size() - r.length));
        }
        if (!usableWindow(c, at, r.length))
            continue;
        std::string needle(c.text.data() + at, r.length);
        bool fits = true;
        if (r.kind == "common") {
            for (size_t k = 0; k < r.length && fits; ++k)
                fits = c.common[bytes[at + k]];
        } else if (r.kind == "rare") {
            size_t rares = 0;
            for (size_t k = 0; k < r.length; ++k)
                rares += c.rare[bytes[at + k]];
            fits = rares == 1;
        } else if (r.kind == "rareword") {
            // Letters drawn from the sample one by one, so each comes as
            // often as it does there; only common ones are kept.
            for (size_t k = 0; k < r.length; ++k) {
                unsigned char b = 0;
                for (int draw = 0; draw < 10000 && !(isLetter(b) && c.common[b]); ++draw)
                    b = bytes[size_t(rng.next() % c.text.size())];
                needle[k] = char(b);
                fits = fits && isLetter(b) && c.common[b];
            }
        } else if (r.kind == "script") {
            for (size_t k = 0; k < r.length && fits; ++k)
                fits = bytes[at + k] >= 0x80;
        } else {
            std::fprintf(stderr, "pickneedles: the kinds are common, rare, rareword and script\n");
            std::exit(2);
        }
        if (!fits || !seen.insert(needle).second)
            continue;
        const double rate = rateOf(c, needle, r.ci && r.kind != "script");
        const double d = distance(rate, r.target);
        if (d < bestDistance) {
            bestDistance = d;
            best.needle = needle;
            best.rate = rate;
        }
    }
    if (!best.needle.empty()) {
        best.rarest = 1;
        for (const char ch : best.needle)
            best.rarest = std::min(best.rarest, c.share[static_cast<unsigned char>(ch)]);
        if (r.ci && r.kind == "script")
            best.needle = QString::fromUtf8(best.needle).toUpper().toStdString();
        else if (r.ci)
            for (char &ch : best.needle)
                ch = char(swapped(static_cast<unsigned char>(ch)));
    }
    return best;
}

int usage(const char *self)
{
    std::fprintf(stderr,
                 "usage: %s [--seed n] [--sample MiB] (--file <file> | --list <file of paths>) "
                 "<length>:<common|rare|rareword|script>:<target>:<cs|ci> ...\n",
                 self);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    uint64_t seed = 20261207;
    size_t budget = size_t(16) << 20;
    const char *file = nullptr, *list = nullptr;
    int a = 1;
    for (; a + 1 < argc && argv[a][0] == '-' && argv[a][1] == '-'; a += 2) {
        if (std::strcmp(argv[a], "--seed") == 0)
            seed = std::strtoull(argv[a + 1], nullptr, 0);
        else if (std::strcmp(argv[a], "--sample") == 0)
            budget = size_t(std::strtoull(argv[a + 1], nullptr, 10)) << 20;
        else if (std::strcmp(argv[a], "--file") == 0)
            file = argv[a + 1];
        else if (std::strcmp(argv[a], "--list") == 0)
            list = argv[a + 1];
        else
            return usage(argv[0]);
    }
    if ((!file) == (!list) || a >= argc || budget == 0)
        return usage(argv[0]);
    std::vector<Request> requests;
    for (; a < argc; ++a) {
        char kind[16], cas[4];
        unsigned long length;
        double target;
        if (std::sscanf(argv[a], "%lu:%15[a-z]:%lf:%3s", &length, kind, &target, cas) != 4 || length == 0 ||
            (std::strcmp(cas, "cs") != 0 && std::strcmp(cas, "ci") != 0))
            return usage(argv[0]);
        requests.push_back({size_t(length), kind, target, std::strcmp(cas, "ci") == 0});
    }
    Corpus c;
    Rng rng(seed | 1);
    if (!(file ? sampleFile(file, budget, c.text) : sampleList(list, budget, rng, c.text)))
        return 1;
    measure(c);
    if (c.lines == 0) {
        std::fprintf(stderr, "pickneedles: the sample holds no line\n");
        return 1;
    }
    for (const Request &r : requests) {
        const Pick p = pick(c, r, seed);
        if (p.needle.empty()) {
            std::fprintf(stderr, "pickneedles: no %zu-byte %s needle in the sample\n", r.length, r.kind.c_str());
            continue;
        }
        std::printf("%zu\t%s\t%s\t%g\t%.6f\t%.6f\t%s\n", r.length, r.kind.c_str(), r.ci ? "ci" : "cs", r.target,
                    p.rate, p.rarest, p.needle.c_str());
    }
    return 0;
}
