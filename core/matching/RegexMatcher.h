#pragma once
#include "core/base/DescribedError.h"
#include "core/matching/Matcher.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace re2 {
class RE2;
}
class LiteralMatcher;
class WholeTextSearch;
class WordScan;

// An expression the regular-expression engine refuses. Its text is the
// message the user sees: "The regular expression is not valid: " and the
// engine's reason with where in the expression it is.
class RegexError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// The matcher of a regular expression, in RE2's syntax, run by RE2: the
// time to match is linear in the line for every expression (no
// backreferences, no look-around). A line is matched as its decoded text
// (UTF-8, "." one character); "^" and "$" are the line's ends. Without
// match case, letters compare by Unicode simple case folding.
//
// The lines that may match are found first by a scan for the literals
// every match must hold (as RE2's prefilter tells them): one required
// literal when there is one, else any of a few; only those lines are
// matched by the engine. Many plain words joined by "|" are looked for all
// at once (WordScan), and a word found settles its line. An expression
// without such literals runs the engine over the whole text at once
// (WholeTextSearch), and only the lines it finds a match in get the whole
// test; an expression that a whole text would not treat as its lines is
// matched on every line, and so is one anchored at a line's start or end
// when the lines are long.
class RegexMatcher final : public Matcher {
public:
    // Throws RegexError when the expression is not valid.
    RegexMatcher(Keep keep, const QString &pattern, bool matchCase);
    ~RegexMatcher() override;
    // The RegexError's text the constructor would throw, or "": the
    // expression alone compiled, without the scan it would prepare.
    static QString refusal(const QString &pattern, bool matchCase);

    bool contains(const char *p, size_t n) const override;
    void beginText() const override;
    const char *nextCandidate(const char *p, const char *e) const override;
    // True when the expression is an alternation of plain words (no class,
    // anchor or repetition) and one of them is at c, within the line: that
    // is a match. Otherwise a candidate never settles its line alone.
    bool matchesAt(const char *c, const char *e) const override;
    std::optional<Span> firstMatch(const char *p, size_t n) const override;
    ScanStats scanStats() const override;

    // The literals the candidate scan looks for (ASCII, lower case), for
    // the benches and tests; empty when every line is a candidate.
    const std::vector<QString> &scanLiterals() const { return literals_; }

private:
    std::unique_ptr<re2::RE2> re_;
    // The expression over whole texts (WholeTextSearch.h); none when it
    // is matched line by line or the literals or words are scanned for.
    std::unique_ptr<WholeTextSearch> overText_;
    // Many plain words, looked for all at once (WordScan.h).
    std::unique_ptr<WordScan> wordScan_;
    // An expression anchored at a line's start or end is settled by the
    // engine from that end, usually in a byte or two: a text of long lines
    // goes to it line by line instead (lineByLine_, judged at each text).
    bool linesMayGoAlone_ = false;
    mutable bool lineByLine_ = false;
    std::vector<QString> literals_;
    // One scan a literal, and where each found its next candidate in the
    // text being scanned (nullptr: not yet asked), whose end is end_.
    std::vector<std::unique_ptr<LiteralMatcher>> scans_;
    mutable std::vector<const char *> found_;
    mutable const char *end_ = nullptr;
    mutable quint64 candidates_ = 0; // given to the engine, for the benches
    // The words of an expression that is only words and "|", by length;
    // lower-cased (ASCII) when it is matched without case. Empty otherwise.
    std::map<size_t, std::unordered_set<std::string>> words_;
    bool matchCase_ = false;
};
