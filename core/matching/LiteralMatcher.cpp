#include "core/matching/LiteralMatcher.h"

#include "core/matching/WholeTextSearch.h"
#include "core/text/AsciiFold.h"
#include "core/text/TextDecoders.h"
#include "core/text/Wtf8.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The candidate scan's adapting (see LiteralMatcher.h): the first text sampled,
// what is sampled again on a review, how often reviews come, and how many
// misses a review lets pass (one in MissBudget bytes scanned). A review
// that finds nothing better waits twice as long for the next, up to
// LongestReview.
constexpr quint64 SampleBytes = 64 * 1024;
constexpr size_t ResampleBytes = 32 * 1024;
constexpr quint64 ReviewBytes = 1024 * 1024;
constexpr quint64 LongestReview = 64 * ReviewBytes;
constexpr quint64 MissBudget = 4096;
// A review comes early once the misses reach one in MissesPerReview of the
// bytes between reviews (1024 misses at first).
constexpr quint64 MissesPerReview = 1024;

// For each ASCII character, the UTF-8 forms of the non-ASCII characters
// that fold onto it under the case folding that QString's case-insensitive
// search uses (the Kelvin sign onto "k", the long s onto "s").
const std::array<QList<QByteArray>, 128> &asciiFoldSources()
{
    static const std::array<QList<QByteArray>, 128> sources = [] {
        std::array<QList<QByteArray>, 128> t;
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const char32_t f = QChar::toCaseFolded(c);
            if (f < 0x80)
                t[asciiLower(static_cast<unsigned char>(f))].append(QString(QChar(char16_t(c))).toUtf8());
        }
        return t;
    }();
    return sources;
}

// The characters of the Basic Multilingual Plane whose case folding
// (QChar::toCaseFolded) is another character, by that folding: about 1,400
// pairs, sorted, made once.
const std::vector<std::pair<char16_t, char16_t>> &foldedOthers()
{
    static const std::vector<std::pair<char16_t, char16_t>> others = [] {
        std::vector<std::pair<char16_t, char16_t>> v;
        for (char32_t c = 0; c <= 0xFFFF; ++c)
            if (c < 0xD800 || c >= 0xE000)
                if (const char32_t f = QChar::toCaseFolded(c); f != c)
                    v.emplace_back(char16_t(f), char16_t(c));
        std::sort(v.begin(), v.end());
        return v;
    }();
    return others;
}

// The characters that fold to `folded`, itself among them, in order; empty
// when it is the only one.
QList<char16_t> foldClass(char16_t folded)
{
    const auto &others = foldedOthers();
    auto [from, to] = std::equal_range(others.begin(), others.end(), std::pair<char16_t, char16_t>(folded, 0),
                                       [](const auto &a, const auto &b) { return a.first < b.first; });
    if (from == to)
        return {};
    QList<char16_t> members{folded};
    for (; from != to; ++from)
        members.append(from->second);
    std::sort(members.begin(), members.end());
    return members;
}

// The needle as an expression in RE2's syntax that matches, compared
// exactly, what the reference's case-insensitive search matches: each
// character a class of those folding alike. Empty when the needle holds a
// character outside the Basic Multilingual Plane.
std::string foldedExpression(const QString &needle)
{
    QString e;
    for (const QChar c : needle) {
        if (c.isSurrogate())
            return {};
        const QList<char16_t> members = foldClass(char16_t(c.toCaseFolded().unicode()));
        if (members.isEmpty()) {
            e += QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
            continue;
        }
        e += u'[';
        for (const char16_t m : members)
            e += QStringLiteral("\\x{%1}").arg(m, 0, 16);
        e += u']';
    }
    const QByteArray utf8 = e.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

// The needle's case forms for the candidate scan: its UTF-8 bytes OR-ed
// with masks, the bits in which the forms of each character (those that
// fold alike) of the same length differ, so that every such form agrees
// with them. The forms of another length (the Kelvin sign for "k", the
// Cyrillic narrow o for "о") go to `others`: the scan stops at them, and a
// line holding one has the reference test. False when the scan could not
// stop at those cheaply (more than two beginnings, see chooseLeads), or a
// character lies outside the Basic Multilingual Plane.
bool caseFormBytes(const QString &needle, QByteArray &bytes, QByteArray &masks, QList<QByteArray> &others)
{
    QList<QByteArray> beginnings;
    for (const QChar c : needle) {
        if (c.isSurrogate())
            return false;
        const QByteArray own = QString(c).toUtf8();
        QByteArray mask(own.size(), '\0');
        for (const char16_t m : foldClass(char16_t(c.toCaseFolded().unicode()))) {
            const QByteArray form = QString(QChar(m)).toUtf8();
            if (form.size() == own.size()) {
                for (qsizetype k = 0; k < own.size(); ++k)
                    mask[k] = char(mask[k] | (form[k] ^ own[k]));
                continue;
            }
            if (form.size() < 2)
                return false;
            if (!beginnings.contains(form.left(2)))
                beginnings.append(form.left(2));
            if (!others.contains(form))
                others.append(form);
        }
        for (qsizetype k = 0; k < own.size(); ++k)
            bytes += char(own[k] | mask[k]);
        masks += mask;
    }
    return beginnings.size() <= 2;
}

// A needle's piece of ASCII shorter than this is too common to look for
// alone.
constexpr qsizetype ShortestAsciiPiece = 3;

QString longestAsciiPiece(const QString &needle)
{
    QStringView longest;
    for (qsizetype i = 0; i < needle.size();) {
        qsizetype j = i;
        while (j < needle.size() && needle.at(j).unicode() < 0x80)
            ++j;
        if (j - i > longest.size())
            longest = QStringView(needle).sliced(i, j - i);
        i = j + 1;
    }
    return longest.toString();
}

// True when the lines holding the needle are found alike in a UTF-8
// text's bytes as read (see LiteralMatcher.h): an ASCII needle; or, with
// match case, one none of whose characters is what a stray byte decodes to.
bool foundInRawBytes(const QString &needle, bool matchCase)
{
    if (needle.isEmpty())
        return false;
    if (isAscii(needle))
        return true;
    if (!matchCase || Wtf8::hasLoneSurrogate(needle))
        return false;
    for (const QChar c : needle)
        if (TextDecoders::isWindows1252Character(c.unicode()))
            return false;
    return true;
}

} // namespace

LiteralMatcher::~LiteralMatcher() = default;

LiteralMatcher::LiteralMatcher(Keep keep, const QString &needle, bool matchCase)
    : Matcher(keep, needle.isEmpty(), foundInRawBytes(needle, matchCase)), needleText_(needle),
      matchCase_(matchCase)
{
    needle_ = Wtf8::encode(needle);
    const bool ascii = isAscii(needle);
    if (Wtf8::hasLoneSurrogate(needle)) {
        // A lone surrogate can match half of a pair, which bytes cannot show.
        referenceEveryLine_ = true;
    } else if (!matchCase_) {
        if (!ascii) {
            referenceEveryLine_ = true;
            QByteArray bytes, masks;
            QList<QByteArray> others;
            if (caseFormBytes(needle, bytes, masks, others)) {
                piece_.reset(new LiteralMatcher(bytes, masks, others));
                for (const QChar c : needle)
                    formChars_.push_back({int(QString(c).toUtf8().size()), c.toCaseFolded().unicode()});
            } else if (const QString piece = longestAsciiPiece(needle); piece.size() >= ShortestAsciiPiece) {
                piece_ = std::make_unique<LiteralMatcher>(Keep::Containing, piece, false);
            } else if (const std::string e = foldedExpression(needle); !e.empty()) {
                foldedSearch_ = std::make_unique<WholeTextSearch>(e, true);
                if (!foldedSearch_->ok())
                    foldedSearch_.reset();
            }
        } else {
            for (char &c : needle_)
                c = char(asciiLower(static_cast<unsigned char>(c)));
            for (unsigned char c : std::as_const(needle_))
                for (const QByteArray &source : asciiFoldSources()[c])
                    if (!foldSources_.contains(source))
                        foldSources_.append(source);
            referenceNonAscii_ = !foldSources_.isEmpty();
        }
    }

    const size_t n = size_t(needle_.size());
    plan_.needle = needle_.constData();
    plan_.length = n;
    plan_.matchCase = matchCase_;
    chooseLeads(plan_, foldSources_); // none unless lines holding them need the reference test
    chooseProbes(plan_);
    plainMatch_ = n && !referenceEveryLine_ && !needle_.contains('\r') && !needle_.contains('\n');
}

LiteralMatcher::LiteralMatcher(const QByteArray &bytes, const QByteArray &masks, const QList<QByteArray> &stops)
    : Matcher(Keep::Containing, bytes.isEmpty(), false), needle_(bytes), masks_(masks), matchCase_(true)
{
    plan_.needle = needle_.constData();
    plan_.length = size_t(needle_.size());
    plan_.masks = reinterpret_cast<const unsigned char *>(masks_.constData());
    chooseLeads(plan_, stops);
    chooseProbes(plan_);
}

bool LiteralMatcher::formsAt(const char *c, const char *e) const
{
    // The text is valid UTF-8 here (decoded), and every form of a needle's
    // character has that character's length.
    const auto *p = reinterpret_cast<const unsigned char *>(c);
    const auto *end = reinterpret_cast<const unsigned char *>(e);
    for (const FormChar &f : formChars_) {
        if (end - p < f.length)
            return false;
        char32_t u;
        switch (f.length) {
        case 1:
            u = p[0];
            break;
        case 2:
            if ((p[0] & 0xE0) != 0xC0 || (p[1] & 0xC0) != 0x80)
                return false;
            u = char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
            break;
        default:
            if ((p[0] & 0xF0) != 0xE0 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
                return false;
            u = char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        }
        if (QChar::toCaseFolded(u) != f.folded)
            return false;
        p += f.length;
    }
    return true;
}

bool LiteralMatcher::containsAsciiFolded(const char *p, size_t n) const
{
    const size_t m = size_t(needle_.size());
    if (m > n)
        return false;
    const auto *h = reinterpret_cast<const unsigned char *>(p);
    const auto *k = reinterpret_cast<const unsigned char *>(needle_.constData());
    for (size_t i = 0; i + m <= n; ++i) {
        size_t j = 0;
        while (j < m && asciiLower(h[i + j]) == k[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

bool LiteralMatcher::contains(const char *p, size_t n) const
{
    if (needle_.isEmpty())
        return true;
    if (referenceEveryLine_ || (referenceNonAscii_ && holdsFoldSource(p, n))) {
        const QString line = Wtf8::decode(p, qsizetype(n));
        return line.indexOf(needleText_, 0, matchCase_ ? Qt::CaseSensitive : Qt::CaseInsensitive) >= 0;
    }
    if (matchCase_)
        return memmem(p, n, needle_.constData(), size_t(needle_.size())) != nullptr;
    return containsAsciiFolded(p, n);
}

std::optional<Matcher::Span> LiteralMatcher::firstMatch(const char *p, size_t n) const
{
    if (needle_.isEmpty())
        return Span{0, 0};
    if (matchCase_ && !referenceEveryLine_) {
        const void *at = memmem(p, n, needle_.constData(), size_t(needle_.size()));
        if (!at)
            return std::nullopt;
        return Span{size_t(static_cast<const char *>(at) - p), size_t(needle_.size())};
    }
    // The reference finds it in the decoded line; its place in the bytes is
    // the length of the text before it, encoded again.
    const QString line = Wtf8::decode(p, qsizetype(n));
    const qsizetype at = line.indexOf(needleText_, 0, matchCase_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const size_t before = size_t(Wtf8::encode(QStringView(line).first(at)).size());
    const size_t length = size_t(Wtf8::encode(QStringView(line).sliced(at, needleText_.size())).size());
    return Span{before, length};
}

bool LiteralMatcher::holdsFoldSource(const char *p, size_t n) const
{
    for (const QByteArray &source : foldSources_)
        if (memmem(p, n, source.constData(), size_t(source.size())))
            return true;
    return false;
}

void LiteralMatcher::beginText() const
{
    if (foldedSearch_)
        foldedSearch_->beginText();
}

const char *LiteralMatcher::nextCandidate(const char *p, const char *e) const
{
    if (piece_)
        return piece_->nextCandidate(p, e);
    if (foldedSearch_)
        return foldedSearch_->next(p, e);
    if (referenceEveryLine_)
        return p < e ? p : e;
    // Shorter needles are probed whole: a probe hit is a match.
    const bool adapt = plan_.length > 2;
    for (;;) {
        ScanCount count;
        if (adapt) {
            adaptTo(p, e);
            const quint64 allowed = adapting_.reviewEvery / MissesPerReview;
            if (allowed) // pause for a review once the misses reach it
                count.missLimit = size_t(allowed - std::min(allowed - 1, adapting_.windowMisses));
        }
        const char *c = findCandidate(plan_, p, e, count);
        stats_.bytes += quint64(c - p);
        stats_.misses += count.misses;
        adapting_.windowBytes += quint64(c - p);
        adapting_.windowMisses += count.misses;
        if (!count.paused) {
            stats_.candidates += c < e;
            return c;
        }
        p = c;
    }
}

void LiteralMatcher::adaptTo(const char *p, const char *e) const
{
    Adapting &a = adapting_;
    if (a.sampled < SampleBytes) {
        const size_t n = size_t(std::min<quint64>(quint64(e - p), SampleBytes - a.sampled));
        if (!n)
            return;
        a.counts.add(p, p + n);
        a.sampled += n;
        chooseProbes(plan_, a.counts);
        a.reviewEvery = ReviewBytes;
        a.windowBytes = a.windowMisses = 0;
        return;
    }
    if ((a.windowBytes < a.reviewEvery && a.windowMisses * MissesPerReview < a.reviewEvery) || p >= e)
        return;
    const bool costly = a.windowMisses * MissBudget > a.windowBytes;
    a.windowBytes = a.windowMisses = 0;
    if (!costly) {
        a.reviewEvery = ReviewBytes;
        return;
    }
    a.counts = {}; // the text ahead alone: it is where the probes failed
    a.counts.add(p, p + std::min(size_t(e - p), ResampleBytes));
    ScanPlan next = plan_;
    chooseProbes(next, a.counts, true);
    if (sameProbes(next, plan_)) {
        a.reviewEvery = std::min(a.reviewEvery * 2, LongestReview);
        return;
    }
    plan_ = next;
    ++stats_.replans;
    a.reviewEvery = ReviewBytes;
}
