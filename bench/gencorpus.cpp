// Writes a deterministic log-like corpus for the benchmarks:
//   corpus-lf.txt     UTF-8, LF line ends
//   corpus-crlf.txt   the same lines, CR LF line ends
//   corpus-utf16.txt  UTF-16LE with a byte-order mark and CR LF, same size in bytes
// Lines are 20 to 200 characters; about 3 % hold non-ASCII text. Levels:
// INFO ~50 %, DEBUG ~40 %, WARN ~5 %, ERROR ~5 %; "segfault" in ~0.01 %.
//
// usage: gencorpus <folder> <size in MiB>
//
// With --vocab, one LF file of another vocabulary, so the benches also see
// text that is not the project's own:
//   app    the lines above (levels, components, words)
//   web    a web server's access log (combined format: addresses, dates,
//          requests, status codes, referrers, user agents)
//   mixed  an application log whose messages mix English with German,
//          French, Spanish, Russian, Greek, Japanese and Chinese words,
//          about 10 % of its bytes non-ASCII (UTF-8)
// usage: gencorpus --vocab <app|web|mixed> [--seed n] <file> <size in MiB>
// It prints the lines written and the share of non-ASCII bytes and lines.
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

// Builds one line of the app vocabulary from the shared generator and the line's index n, which
// stands for milliseconds in the timestamp: n = 3723004 gives 01:02:03.004, and the clock wraps
// after 86,400,000 lines. The order of the rng draws fixes every later line of a seed, so
// reordering them changes the whole corpus.
std::string makeLine(Rng &rng, uint64_t n)
{
    const unsigned roll = rng.below(100);
    // roll 0-49 gives INFO, 50-89 DEBUG, 90-94 WARN and 95-99 ERROR, the shares the header
    // promises.
    const char *level = roll < 50 ? "INFO" : roll < 90 ? "DEBUG" : roll < 95 ? "WARN" : "ERROR";
    char head[64];
    std::snprintf(head, sizeof head, "2026-12-07T%02u:%02u:%02u.%03u %s [%s] ", unsigned(n / 3600000 % 24),
                  unsigned(n / 60000 % 60), unsigned(n / 1000 % 60), unsigned(n % 1000), level,
                  Components[rng.below(8)]);
    std::string line = head;
    // below(181) yields 0 to 180, so target is 20 to 200 bytes; when it is shorter than the head,
    // the loop adds nothing and the resize below cuts the head itself.
    const size_t target = 20 + rng.below(181);
    // Both draws happen on every line, foreign or not, so the stream stays the same length per
    // line; 3 in 100 lines are foreign and 1 in 10,000 starts with "segfault".
    const bool foreign = rng.below(100) < 3;
    const bool rare = rng.below(10000) == 0;
    if (rare)
        line += "segfault ";
    // Whole words are added until the target is reached, each followed by a space, and after one
    // word in six a number from 0 to 99999.
    while (line.size() < target) {
        if (foreign && rng.below(4) == 0)
            line += Foreign[rng.below(8)];
        else
            line += Words[rng.below(sizeof Words / sizeof *Words)];
        line += ' ';
        if (rng.below(6) == 0)
            line += std::to_string(rng.below(100000)) + ' ';
    }
    // The cut to exactly target bytes can land inside a multi-byte UTF-8 character.
    line.resize(target);
    // Continuation bytes (10xxxxxx) are dropped first, then a lead byte (11xxxxxx) left at the
    // end; since only byte classes are checked, a trailing non-ASCII character goes even when it
    // was whole, and the line can end up to 3 bytes short of target.
    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
        line.pop_back(); // do not cut a character
    if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0)
        line.pop_back();
    return line;
}

// GET fills 6 of the 11 slots and POST 2, so a uniform draw weights the methods.
const char *const Methods[] = {"GET", "GET", "GET", "GET", "GET", "GET", "POST", "POST", "HEAD", "PUT", "DELETE"};
// The last character of each head decides what webLine appends: a number after '/' (except "/"
// alone), a number and ".js" or ".css" after '.', search terms after '='.
const char *const PathHeads[] = {"/", "/index.html", "/api/v1/items/", "/api/v2/users/", "/static/js/app.", "/static/css/site.",
                                 "/images/products/", "/search?q=", "/blog/2026/", "/cart/add?id=", "/login",
                                 "/wp-login.php", "/feed.xml", "/favicon.ico", "/robots.txt", "/docs/guide/"};
const char *const Terms[] = {"shoes", "laptop", "garden", "coffee", "bicycle", "camera", "kettle", "jacket",
                             "tent", "lamp", "desk", "chair", "phone", "battery", "monitor", "headphones"};
const char *const Agents[] = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Safari/605.1.15",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148",
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.0.0 Mobile Safari/537.36",
    "curl/7.88.1", "Googlebot/2.1 (+http://www.google.com/bot.html)", "python-requests/2.31.0",
    "Wget/1.21.3", "Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)"};
const char *const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string webLine(Rng &rng, uint64_t n)
{
    char buf[512];
    const unsigned status_roll = rng.below(1000);
    // Of 1000 rolls: 200 takes 800, 304 takes 80, 404 takes 60, 301 takes 30, 302 takes 15, 403
    // takes 7, 500 takes 6, 503 takes 2.
    const unsigned status = status_roll < 800 ? 200 : status_roll < 880 ? 304 : status_roll < 940 ? 404
                          : status_roll < 970 ? 301 : status_roll < 985 ? 302 : status_roll < 992 ? 403
                          : status_roll < 998 ? 500 : 503;
    std::string path = PathHeads[rng.below(16)];
    // path[8] is the letter after "/static/", 'j' or 'c', which picks the file extension for the
    // two asset heads.
    if (path.back() == '/' && path.size() > 1)
        path += std::to_string(rng.below(100000));
    else if (path.back() == '.')
        path += std::to_string(rng.below(1000)) + (path[8] == 'j' ? ".js" : ".css");
    else if (path.back() == '=')
        path += std::string(Terms[rng.below(16)]) + (rng.below(3) == 0 ? "+" + std::string(Terms[rng.below(16)]) : "");
    // One referrer in three is "-"; the rest join a fixed site to another path head.
    const std::string referrer = rng.below(3) == 0 ? "-" : std::string("https://www.example.com") + PathHeads[rng.below(16)];
    // The date steps with n: a second per 40 lines, a minute per 2500, an hour per 150,000, a day
    // per 4,000,000, a month per 100,000,000, so n = 0 gives 01/Jan/2026:00:00:00; a 304 always
    // reports 0 bytes, and snprintf cuts a line longer than the 511 bytes buf can hold.
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u - %s [%02u/%s/2026:%02u:%02u:%02u +0000] \"%s %s HTTP/1.1\" %u %u \"%s\" \"%s\"",
                  10 + rng.below(200), rng.below(256), rng.below(256), 1 + rng.below(254),
                  rng.below(20) == 0 ? "alice" : "-", 1 + unsigned(n / 4000000 % 28), Months[n / 100000000 % 12],
                  unsigned(n / 150000 % 24), unsigned(n / 2500 % 60), unsigned(n / 40 % 60), Methods[rng.below(11)],
                  path.c_str(), status, status == 304 ? 0 : 200 + rng.below(60000), referrer.c_str(),
                  Agents[rng.below(10)]);
    return buf;
}

const char *const Tongues[] = {
    // German, French, Spanish
    "Verbindung", "fehlgeschlagen", "Gr\xC3\xB6\xC3\x9F" "e", "\xC3\xBC" "berpr\xC3\xBC" "ft", "Schl\xC3\xBC" "ssel",
    "r\xC3\xA9" "ussi", "\xC3\xA9" "chec", "donn\xC3\xA9" "es", "d\xC3\xA9" "lai", "tr\xC3\xA8s",
    "conexi\xC3\xB3n", "se\xC3\xB1" "al", "a\xC3\xB1" "o", "peque\xC3\xB1" "o", "usuario",
    // Russian, Greek
    "\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0", "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB",
    "\xD0\xBF\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB7\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x82\xD0\xB5\xD0\xBB\xD1\x8C",
    "\xD0\xB7\xD0\xB0\xD0\xBF\xD1\x80\xD0\xBE\xD1\x81", "\xCE\xA3\xCF\x86\xCE\xAC\xCE\xBB\xCE\xBC\xCE\xB1",
    "\xCE\xB1\xCF\x81\xCF\x87\xCE\xB5\xCE\xAF\xCE\xBF",
    // Japanese, Chinese
    "\xE6\x8E\xA5\xE7\xB6\x9A", "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC", "\xE5\xAE\x8C\xE4\xBA\x86",
    "\xE7\x94\xA8\xE6\x88\xB7", "\xE9\x94\x99\xE8\xAF\xAF", "\xE6\x96\x87\xE4\xBB\xB6"};
const char *const Loggers[] = {"app.core", "app.net.client", "app.db.pool", "app.ui", "app.sync", "app.i18n"};

// Unlike makeLine, the target is the head's length plus 20 to 159, so the head is never cut, and
// whole words are appended with no resize, so no character is split.
std::string mixedLine(Rng &rng, uint64_t n)
{
    const unsigned roll = rng.below(100);
    // The levels are padded to five characters so the columns after them line up; shares are 55,
    // 30, 10 and 5 in 100.
    const char *level = roll < 55 ? "INFO " : roll < 85 ? "DEBUG" : roll < 95 ? "WARN " : "ERROR";
    char head[96];
    std::snprintf(head, sizeof head, "2026-12-07 %02u:%02u:%02u,%03u [worker-%u] %s %s - ", unsigned(n / 3600000 % 24),
                  unsigned(n / 60000 % 60), unsigned(n / 1000 % 60), unsigned(n % 1000), rng.below(16), level,
                  Loggers[rng.below(6)]);
    std::string line = head;
    const size_t target = line.size() + 20 + rng.below(140);
    while (line.size() < target) {
        // 24 words in 100 come from Tongues, the rest from the shared English words.
        if (rng.below(100) < 24)
            line += Tongues[rng.below(sizeof Tongues / sizeof *Tongues)];
        else
            line += Words[rng.below(sizeof Words / sizeof *Words)];
        line += rng.below(8) == 0 ? ", " : " ";
        if (rng.below(8) == 0)
            line += "id=" + std::to_string(rng.below(1000000)) + ' ';
    }
    // The loop runs at least once and every append ends with a space, so this drops that trailing
    // space; after ", " the comma stays.
    line.pop_back();
    return line;
}

// One LF file of a vocabulary; prints what it wrote.
int writeVocabulary(const std::string &vocab, uint64_t seed, const std::string &file, uint64_t size)
{
    // An unknown vocabulary yields nullptr and returns 2 before any file is created.
    std::string (*make)(Rng &, uint64_t) = vocab == "app" ? makeLine : vocab == "web" ? webLine
                                         : vocab == "mixed" ? mixedLine : nullptr;
    if (!make) {
        std::fprintf(stderr, "gencorpus: the vocabularies are app, web and mixed\n");
        return 2;
    }
    FILE *out = std::fopen(file.c_str(), "wb");
    if (!out) {
        std::perror(file.c_str());
        return 1;
    }
    Rng rng(seed);
    uint64_t written = 0, lines = 0, nonAscii = 0, nonAsciiLines = 0;
    // Lines are written until at least size bytes are out, so the last line can overshoot; with
    // size 0 no line is written.
    while (written < size) {
        std::string line = make(rng, lines++);
        size_t high = 0;
        // Every byte at or above 0x80 counts, so a three-byte character adds 3 to nonAscii but one
        // line to nonAsciiLines.
        for (const char c : line)
            high += static_cast<unsigned char>(c) >= 0x80;
        nonAscii += high;
        nonAsciiLines += high > 0;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
        written += line.size();
    }
    if (std::fclose(out) != 0) {
        std::perror(file.c_str());
        return 1;
    }
    std::printf("%s: %llu lines, %.1f MiB, %.1f %% of bytes and %.1f %% of lines non-ASCII\n", file.c_str(),
                (unsigned long long)lines, double(written) / 1048576.0, 100.0 * double(nonAscii) / double(written),
                100.0 * double(nonAsciiLines) / double(lines));
    return 0;
}

// Decodes UTF-8 by its lead byte and appends UTF-16LE units, low byte first; code points from
// 0x10000 become surrogate pairs, e.g. 0x1F600 gives 0xD83D then 0xDE00. Continuation bytes are
// read without checking the string's end, so the input must end on a whole character, which
// makeLine's trimming gives.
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
    if (argc > 1 && std::string(argv[1]) == "--vocab") {
        if (argc < 5) {
            std::fprintf(stderr, "usage: %s --vocab <app|web|mixed> [--seed n] <file> <size in MiB>\n", argv[0]);
            return 2;
        }
        // This default is the corpus seed, so "app" without --seed writes the same lines as
        // corpus-lf.txt of the same size.
        uint64_t seed = 0x9E3779B97F4A7C15ull;
        int a = 3;
        // The test needs argv[5] present; base 0 lets the seed be given in hex with 0x or octal
        // with a leading 0.
        if (std::string(argv[a]) == "--seed" && a + 3 < argc + 1) {
            seed = std::strtoull(argv[a + 1], nullptr, 0);
            a += 2;
        }
        if (a + 1 >= argc) {
            std::fprintf(stderr, "usage: %s --vocab <app|web|mixed> [--seed n] <file> <size in MiB>\n", argv[0]);
            return 2;
        }
        // The size in MiB is shifted by 20 into bytes: 64 becomes 67,108,864.
        return writeVocabulary(argv[2], seed, argv[a], uint64_t(std::strtoull(argv[a + 1], nullptr, 10)) << 20);
    }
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
    // u16bytes starts at 2 to count the byte-order mark written next.
    uint64_t written = 0, lines = 0, u16bytes = 2, u16lines = 0;
    std::fwrite("\xFF\xFE", 1, 2, u16);
    std::string buf;
    while (written < size) {
        const std::string line = makeLine(rng, lines++);
        std::fwrite(line.data(), 1, line.size(), lf);
        std::fputc('\n', lf);
        std::fwrite(line.data(), 1, line.size(), crlf);
        std::fwrite("\r\n", 1, 2, crlf);
        // written tracks only the LF file; the CR LF file grows one byte more per line.
        written += line.size() + 1;
        // The UTF-16 file stops once it reaches size, so, at two or more bytes per character, it
        // holds fewer lines than the other two, counted in u16lines.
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
    // corpus.lines records each file's line count; the LF and CR LF files share one count.
    FILE *meta = std::fopen((dir + "/corpus.lines").c_str(), "w");
    std::fprintf(meta, "lf %llu\ncrlf %llu\nutf16 %llu\n", (unsigned long long)lines, (unsigned long long)lines,
                 (unsigned long long)u16lines);
    std::fclose(meta);
    return 0;
}
