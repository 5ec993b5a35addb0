#include "core/matching/RegexMatcher.h"

#include "core/matching/EngineOptions.h"
#include "core/matching/LiteralMatcher.h"
#include "core/matching/WholeTextSearch.h"
#include "core/matching/WordScan.h"
#include "core/reading/LineFeedCount.h"
#include "core/text/AsciiFold.h"
#include "core/text/Wtf8.h"

#include <re2/filtered_re2.h>
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Literals shorter than this find too many lines to be worth a scan.
constexpr int ShortestLiteral = 2;
// More literals than this, any of which may begin a match, are not worth
// scanning for one by one: every line is matched instead.
constexpr size_t MostLiterals = 8;
// RE2's prefilter takes a time that grows with the square of the
// alternatives (a quarter of a second for 2,000 words), and past
// MostLiterals of them there is no scan to prepare: an expression with more
// alternatives than this goes to the engine over whole texts at once.
constexpr size_t MostAlternatives = 64;

std::string utf8Of(const QString &pattern)
{
    const QByteArray utf8 = Wtf8::encode(pattern);
    return std::string(utf8.constData(), size_t(utf8.size()));
}

QString notValid(const RE2 &re)
{
    return QStringLiteral("The regular expression is not valid: ") + QString::fromStdString(re.error());
}

// The literals whose candidate lines hold every match: one that every
// match holds, the longest, when there is one; else all of them, when any
// match holds one of them. Empty when no scan can help. RE2's prefilter
// gives the literals lower-cased, and tells which sets of them let a match
// be; it is monotone, so a literal without which nothing can match is
// required. A literal is scanned for case-insensitively (with the
// characters beyond ASCII that fold onto its letters), so a literal that
// is ASCII once folded stands for all its variants.
std::vector<QString> literalsToScan(const std::string &pattern, const RE2::Options &options)
{
    if (size_t(std::count(pattern.begin(), pattern.end(), '|')) >= MostAlternatives)
        return {};
    re2::FilteredRE2 filter(ShortestLiteral);
    int id = 0;
    if (filter.Add(pattern, options, &id) != RE2::NoError)
        return {};
    std::vector<std::string> atoms;
    filter.Compile(&atoms);
    std::vector<int> potentials;
    filter.AllPotentials({}, &potentials);
    if (atoms.empty() || !potentials.empty())
        return {}; // it may match with none of them
    std::vector<int> all(atoms.size());
    for (size_t i = 0; i < atoms.size(); ++i)
        all[i] = int(i);
    std::vector<QString> literals;
    int required = -1;
    for (size_t i = 0; i < atoms.size(); ++i) {
        std::vector<int> without = all;
        without.erase(without.begin() + qsizetype(i));
        potentials.clear();
        filter.AllPotentials(without, &potentials);
        if (potentials.empty() && (required < 0 || atoms[i].size() > atoms[size_t(required)].size()))
            required = int(i);
    }
    const auto folded = [](const std::string &atom) {
        return QString::fromUtf8(atom.data(), qsizetype(atom.size())).toCaseFolded();
    };
    if (required >= 0) {
        const QString literal = folded(atoms[size_t(required)]);
        return isAscii(literal) ? std::vector<QString>{literal} : std::vector<QString>{};
    }
    for (const std::string &atom : atoms) {
        const QString literal = folded(atom);
        if (!isAscii(literal))
            return {};
        if (std::find(literals.begin(), literals.end(), literal) == literals.end())
            literals.push_back(literal);
    }
    if (literals.size() > MostLiterals)
        return {};
    return literals;
}

re2::StringPiece piece(const char *p, size_t n) { return re2::StringPiece(p, n); }

// The alternatives of an expression that is nothing but plain words
// joined by "|": letters, digits, and characters that mean nothing to the
// syntax. Empty when there is anything else in it (a class, an escape,
// a group, an anchor, a repetition, an empty alternative), or, without
// match case, anything beyond ASCII, whose folding only the engine knows.
std::vector<std::string> plainWords(const std::string &expression, bool matchCase)
{
    std::vector<std::string> words(1);
    for (const char ch : expression) {
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '|') {
            if (words.back().empty())
                return {};
            words.emplace_back();
        } else if (std::isalnum(u) || std::strchr(" _-:=/,@#%\"'<>!~`;&", ch) || (u >= 0x80 && matchCase)) {
            words.back() += matchCase ? ch : char(asciiLower(u));
        } else {
            return {};
        }
    }
    if (words.back().empty())
        return {};
    return words;
}

// The alternatives at the top of an expression, as [begin, end) offsets.
std::vector<std::pair<size_t, size_t>> topAlternatives(const std::string &expression)
{
    std::vector<std::pair<size_t, size_t>> alternatives;
    size_t begin = 0;
    int depth = 0;
    bool inClass = false;
    for (size_t i = 0; i < expression.size(); ++i) {
        const char ch = expression[i];
        if (ch == '\\') {
            ++i;
        } else if (inClass) {
            inClass = ch != ']';
        } else if (ch == '[') {
            inClass = true;
            // A "]" first in a class, or after its "^", is one of its characters.
            if (i + 1 < expression.size() && expression[i + 1] == '^')
                ++i;
            if (i + 1 < expression.size() && expression[i + 1] == ']')
                ++i;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            --depth;
        } else if (ch == '|' && depth == 0) {
            alternatives.emplace_back(begin, i);
            begin = i + 1;
        }
    }
    alternatives.emplace_back(begin, expression.size());
    return alternatives;
}

// True when the engine settles a line faster alone than within a whole
// text, provided the lines are long: every alternative at the top begins
// with "^", or every one ends with an unescaped "$", so the engine decides
// from one end of the line, mostly in a byte or two, where over a whole
// text it reads every byte. Not so when the expression begins with a plain
// character: over a whole text the engine skips to that byte by memchr.
// Judged on the text alone; a case missed costs only speed.
bool fasterLineByLine(const std::string &expression)
{
    const auto alternatives = topAlternatives(expression);
    const auto isPlain = [](char ch) { return !std::strchr("\\.[](){}*+?^$|", ch); };
    const auto isRepeat = [](char ch) { return std::strchr("*+?{", ch) != nullptr; };
    if (alternatives.size() == 1 && !expression.empty() && isPlain(expression[0])) {
        size_t next = 1; // past the first character, all its UTF-8 bytes
        while (next < expression.size() && (static_cast<unsigned char>(expression[next]) & 0xC0) == 0x80)
            ++next;
        if (next == expression.size() || !isRepeat(expression[next]))
            return false;
    }
    const auto beginsWithAnchor = [&](const auto &a) { return a.second > a.first && expression[a.first] == '^'; };
    const auto endsWithAnchor = [&](const auto &a) {
        const auto [b, e] = a;
        if (e == b || expression[e - 1] != '$')
            return false;
        size_t escapes = 0;
        while (e - 1 - escapes > b && expression[e - 2 - escapes] == '\\')
            ++escapes;
        return escapes % 2 == 0;
    };
    return std::all_of(alternatives.begin(), alternatives.end(), beginsWithAnchor)
           || std::all_of(alternatives.begin(), alternatives.end(), endsWithAnchor);
}

// Lines shorter than this on average are tested faster as a whole text,
// even when the expression suits lines alone: the engine's cost a call
// then outweighs its cost a byte. Judged on the first few KiB of a text.
constexpr size_t ShortestLineAlone = 48;
constexpr size_t LineLengthSample = 4096;

} // namespace

RegexMatcher::RegexMatcher(Keep keep, const QString &pattern, bool matchCase)
    : Matcher(keep, pattern.isEmpty(), false)
{
    const std::string expression = utf8Of(pattern);
    const RE2::Options options = engineOptions(matchCase);
    re_ = std::make_unique<RE2>(expression, options);
    if (!re_->ok())
        throw RegexError(notValid(*re_));
    literals_ = literalsToScan(expression, options);
    for (const QString &literal : literals_)
        scans_.push_back(std::make_unique<LiteralMatcher>(Keep::Containing, literal, false));
    found_.assign(scans_.size(), nullptr);
    matchCase_ = matchCase;
    const std::vector<std::string> words = plainWords(expression, matchCase);
    for (const std::string &word : words)
        words_[word.size()].insert(word);
    if (literals_.empty() && !words.empty()) {
        wordScan_ = std::make_unique<WordScan>(words, matchCase);
        if (!wordScan_->ok())
            wordScan_.reset();
    }
    if (literals_.empty() && !wordScan_) {
        overText_ = std::make_unique<WholeTextSearch>(expression, matchCase);
        if (!overText_->ok())
            overText_.reset();
        else
            linesMayGoAlone_ = fasterLineByLine(expression);
    }
}

RegexMatcher::~RegexMatcher() = default;

QString RegexMatcher::refusal(const QString &pattern, bool matchCase)
{
    const RE2 re(utf8Of(pattern), engineOptions(matchCase));
    return re.ok() ? QString() : notValid(re);
}

bool RegexMatcher::contains(const char *p, size_t n) const { return RE2::PartialMatch(piece(p, n), *re_); }

void RegexMatcher::beginText() const
{
    std::fill(found_.begin(), found_.end(), nullptr);
    if (overText_)
        overText_->beginText();
    if (wordScan_)
        wordScan_->beginText();
}

const char *RegexMatcher::nextCandidate(const char *p, const char *e) const
{
    if (p >= e)
        return e;
    if (linesMayGoAlone_ && e != end_) {
        beginText();
        end_ = e;
        const char *sampleEnd = p + std::min(size_t(e - p), LineLengthSample);
        lineByLine_ = size_t(sampleEnd - p) >= ShortestLineAlone * (countLineFeeds(p, sampleEnd) + 1);
    }
    if (overText_ && !lineByLine_) {
        const char *c = overText_->next(p, e);
        candidates_ += c < e;
        return c;
    }
    if (wordScan_) {
        const char *c = wordScan_->next(p, e);
        candidates_ += c < e;
        return c;
    }
    if (scans_.empty()) { // every line goes to the engine
        ++candidates_;
        return p;
    }
    // Each literal's scan goes on from where it last found one, so that a
    // rare literal is not looked for again at each candidate of a common one.
    if (e != end_) {
        beginText();
        end_ = e;
    }
    const char *first = e;
    for (size_t i = 0; i < scans_.size(); ++i) {
        if (!found_[i] || found_[i] < p)
            found_[i] = scans_[i]->nextCandidate(p, e);
        first = std::min(first, found_[i]);
    }
    candidates_ += first < e;
    return first;
}

bool RegexMatcher::matchesAt(const char *c, const char *e) const
{
    std::string folded;
    for (const auto &[length, words] : words_) {
        if (size_t(e - c) < length)
            break;
        if (matchCase_) {
            if (words.count(std::string(c, length)))
                return true;
            continue;
        }
        folded.resize(length);
        for (size_t i = 0; i < length; ++i)
            folded[i] = char(asciiLower(static_cast<unsigned char>(c[i])));
        if (words.count(folded))
            return true;
    }
    return false;
}

std::optional<Matcher::Span> RegexMatcher::firstMatch(const char *p, size_t n) const
{
    re2::StringPiece match;
    if (!re_->Match(piece(p, n), 0, n, RE2::UNANCHORED, &match, 1))
        return std::nullopt;
    return Span{size_t(match.data() - p), match.size()};
}

Matcher::ScanStats RegexMatcher::scanStats() const
{
    ScanStats all;
    all.candidates = candidates_;
    for (const auto &scan : scans_) {
        const ScanStats s = scan->scanStats();
        all.bytes = std::max(all.bytes, s.bytes);
        all.misses += s.misses;
        all.replans += s.replans;
    }
    return all;
}
