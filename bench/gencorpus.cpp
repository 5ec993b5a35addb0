// Writes a deterministic log-like corpus for the benchmarks:
//   corpus-lf.txt     UTF-8, LF line ends
//   corpus-crlf.txt   the same lines, CR LF line ends
//   corpus-utf16.txt  UTF-16LE with a byte-order mark and CR LF, same size in bytes
// Lines are 20 to 200 characters; about 3 % hold non-ASCII text. Levels:
// INFO ~50 %, DEBUG ~40 %, WARN ~5 %, ERROR ~5 %; "segfault" in ~0.01 %.
//
// usage: gencorpus <folder> <size in MiB>
#include "BenchText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
using BenchText::Components;
using BenchText::Rng;
using BenchText::Words;
const char *const Foreign[] = {"caf\xC3\xA9", "Gr\xC3\xB6\xC3\x9F" "e", "\xC3\xA9t\xC3\xA9", "na\xC3\xAFve",
                               "\xE6\x97\xA5\xE6\x9C\xAC", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                               "\xE2\x82\xAC" "42", "se\xC3\xB1or"};

std::string makeLine(Rng &rng, uint64_t n)
{
    const unsigned roll = rng.below(100);
    const char *level = roll < 50 ? "INFO" : roll < 90 ? "DEBUG" : roll < 95 ? "WARN" : "ERROR";
    char head[64];
    std::snprintf(head, sizeof head, "2026-12-07T%02u:%02u:%02u.%03u %s [%s] ", unsigned(n / 3600000 % 24),
                  unsigned(n / 60000 % 60), unsigned(n / 1000 % 60), unsigned(n % 1000), level,
                  Components[rng.below(8)]);
    std::string line = head;
    const size_t target = 20 + rng.below(181);
    const bool foreign = rng.below(100) < 3;
    const bool rare = rng.below(10000) == 0;
    if (rare)
        line += "segfault ";
    while (line.size() < target) {
        if (foreign && rng.below(4) == 0)
            line += Foreign[rng.below(8)];
        else
            line += Words[rng.below(sizeof Words / sizeof *Words)];
        line += ' ';
        if (rng.below(6) == 0)
            line += std::to_string(rng.below(100000)) + ' ';
    }
    line.resize(target);
    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
        line.pop_back(); // do not cut a character
    if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0)
        line.pop_back();
    return line;
}

void appendUtf16(const std::string &s, std::string &out)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if (c < 0xE0) { cp = c & 0x1F; len = 2; }
        else if (c < 0xF0) { cp = c & 0x0F; len = 3; }
        else { cp = c & 0x07; len = 4; }
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        i += size_t(len);
        auto unit = [&](uint32_t u) { out += char(u & 0xFF); out += char(u >> 8); };
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <size in MiB>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const uint64_t size = uint64_t(std::strtoull(argv[2], nullptr, 10)) << 20;
    FILE *lf = std::fopen((dir + "/corpus-lf.txt").c_str(), "wb");
    FILE *crlf = std::fopen((dir + "/corpus-crlf.txt").c_str(), "wb");
    FILE *u16 = std::fopen((dir + "/corpus-utf16.txt").c_str(), "wb");
    if (!lf || !crlf || !u16) {
        std::perror("gencorpus");
        return 1;
    }
    Rng rng(0x9E3779B97F4A7C15ull);
    uint64_t written = 0, lines = 0, u16bytes = 2, u16lines = 0;
    std::fwrite("\xFF\xFE", 1, 2, u16);
    std::string buf;
    while (written < size) {
        const std::string line = makeLine(rng, lines++);
        std::fwrite(line.data(), 1, line.size(), lf);
        std::fputc('\n', lf);
        std::fwrite(line.data(), 1, line.size(), crlf);
        std::fwrite("\r\n", 1, 2, crlf);
        written += line.size() + 1;
        if (u16bytes < size) {
            buf.clear();
            appendUtf16(line + "\r\n", buf);
            std::fwrite(buf.data(), 1, buf.size(), u16);
            u16bytes += buf.size();
            ++u16lines;
        }
    }
    std::fclose(lf);
    std::fclose(crlf);
    std::fclose(u16);
    FILE *meta = std::fopen((dir + "/corpus.lines").c_str(), "w");
    std::fprintf(meta, "lf %llu\ncrlf %llu\nutf16 %llu\n", (unsigned long long)lines, (unsigned long long)lines,
                 (unsigned long long)u16lines);
    std::fclose(meta);
    return 0;
}
