#pragma once
#include <memory>
#include <string>

namespace re2 {
class RE2;
}

// The next place in a text where a search must stop, remembered while the
// search goes on through the same text: found again only once the search
// has passed it.
class NextStop {
public:
    void reset() const { end_ = next_ = nullptr; }
    // The stop for a search of [p, e), with e the text's end: find(p, e)
    // when it is not known yet.
    template<typename Find>
    const char *from(const char *p, const char *e, Find find) const
    {
        if (e != end_) {
            end_ = e;
            next_ = nullptr;
        }
        if (!next_ || next_ < p)
            next_ = find(p, e);
        return next_;
    }

private:
    mutable const char *end_ = nullptr;
    mutable const char *next_ = nullptr; // nullptr: not yet looked for
};

// The next carriage return in [p, e) that the lines lose (one not before a
// line feed, or, with every, each one), or e.
const char *nextLostReturn(const char *p, const char *e, bool every);

// An expression run by RE2 over a whole text of lines at once, each line
// its own line to it: wrapped as (?m:...) so that ^ and $ are a line's
// ends, and with line feeds kept out of every class so that no match
// crosses one. It finds the lines worth a close look in one pass of RE2's
// automaton instead of a call a line.
//
// The lines a run tests have lost their carriage returns, the text has
// not: the search stops at a carriage return the line loses (one not
// before a line feed; every one when the expression's $ would not match
// before a CR LF), and hands that line over for a close look.
//
// Like a matcher it goes on from where it left off, so it serves one
// thread at a time.
class WholeTextSearch {
public:
    // `expression` in RE2's syntax (UTF-8), matched by RE2's case folding
    // without matchCase. ok() is false when RE2 will not take the wrapped
    // form, or when the expression would read a whole text otherwise than
    // its lines one by one (\A, \z, \C, \Q, its own m flag), judged on
    // its text alone.
    WholeTextSearch(const std::string &expression, bool matchCase);
    ~WholeTextSearch();
    bool ok() const { return re_ != nullptr; }

    // As Matcher::beginText and Matcher::nextCandidate.
    void beginText() const { returns_.reset(); }
    const char *next(const char *p, const char *e) const;

private:
    std::unique_ptr<re2::RE2> re_;
    bool everyReturn_ = false; // stop at every carriage return
    NextStop returns_;
};
