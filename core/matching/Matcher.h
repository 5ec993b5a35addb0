#pragma once
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

struct MatchOptions;

// The test a filtering run puts to each line, prepared once per run: the
// matcher role. The engine, the candidate scan's caller and the workers
// that read files ahead know only this interface; make() chooses the
// member of the family from the options, in one place.
//
// Lines are UTF-8 bytes (see Wtf8.h), carriage returns already deleted.
// A matcher may adapt to the text it sees (its candidate scan does), so it
// serves one thread at a time: each thread that filters makes its own from
// the same options. The answers never depend on that state, only the time.
class Matcher {
public:
    enum class Keep { Containing, NotContaining, Nothing };

    // Throws RegexError (RegexMatcher.h) for an expression that is not valid.
    static std::unique_ptr<Matcher> make(const MatchOptions &options);
    // Why make() would refuse the options: the message for the user, or
    // "" when it would not.
    static QString refusal(const MatchOptions &options);
    virtual ~Matcher() = default;
    Matcher(const Matcher &) = delete;
    Matcher &operator=(const Matcher &) = delete;

    Keep keep() const { return keep_; }
    // True when no line can pass (keep nothing, or keep lines not containing "").
    bool rejectsAll() const { return keep_ == Keep::Nothing || (keep_ == Keep::NotContaining && matchesEveryLine_); }
    // True when every non-empty line passes (keep lines containing "").
    bool acceptsAll() const { return keep_ == Keep::Containing && matchesEveryLine_; }
    // True when the lines that pass are found alike in a UTF-8 text's
    // bytes as read, before the bytes outside valid UTF-8 are decoded
    // (see LiteralMatcher). A line found so must still be decoded before
    // the whole test or keeping.
    bool findsInRawBytes() const { return keep_ == Keep::Containing && findsInRawBytes_; }

    // The whole test for one non-empty line without carriage returns.
    bool accepts(const char *p, size_t n) const
    {
        return keep_ != Keep::Nothing && contains(p, n) == (keep_ == Keep::Containing);
    }
    // True when what the matcher looks for is in the line.
    virtual bool contains(const char *p, size_t n) const = 0;

    // The first position in [p, e) that needs a close look. Every line of
    // [p, e) before that position's line holds no match, and no carriage
    // return but the one before its line feed. Returns e when there is none.
    virtual const char *nextCandidate(const char *p, const char *e) const = 0;
    // Tells the matcher that the calls of nextCandidate from now on are
    // about another text: between two calls of this, the calls are about one
    // text [p, e), with the same e and p growing, so that a matcher may go
    // on from where it left off. Called before the first, too.
    virtual void beginText() const {}

    // True when a match begins at the candidate c (c < e, e the line's
    // line feed) and that alone settles that the line around c contains
    // it. False tells nothing: the line gets the whole test.
    virtual bool matchesAt(const char *c, const char *e) const = 0;

    // Where the first match in a line is, in its bytes, for drawing it
    // highlighted; none when the line holds none.
    struct Span {
        size_t at = 0;
        size_t length = 0;
        bool operator==(const Span &) const = default;
    };
    virtual std::optional<Span> firstMatch(const char *p, size_t n) const = 0;

    // What the candidate scan has done so far, for the benches: the bytes
    // it passed over, the candidates it gave, and the probe hits it looked
    // at closely in vain.
    struct ScanStats {
        quint64 bytes = 0;
        quint64 candidates = 0;
        quint64 misses = 0;
        quint64 replans = 0; // probes chosen anew after too many misses
    };
    virtual ScanStats scanStats() const { return {}; }

protected:
    // matchesEveryLine: every line contains what is looked for (an empty
    // literal); findsInRawBytes: see findsInRawBytes().
    Matcher(Keep keep, bool matchesEveryLine, bool findsInRawBytes)
        : keep_(keep), matchesEveryLine_(matchesEveryLine), findsInRawBytes_(findsInRawBytes)
    {
    }

private:
    const Keep keep_;
    const bool matchesEveryLine_;
    const bool findsInRawBytes_;
};

// What the user asked for: which lines to keep, the text, and how it is
// compared.
struct MatchOptions {
    Matcher::Keep keep = Matcher::Keep::Containing;
    QString text;
    bool matchCase = false;
    bool regex = false; // the text is a regular expression (RegexMatcher.h)
};
