#pragma once
#include <memory>
#include <string>

namespace re2 {
class RE2;
}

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
    void beginText() const;
    const char *next(const char *p, const char *e) const;

private:
    // Where the search of [p, e) must stop: the next carriage return the
    // lines lose, or e.
    const char *limit(const char *p, const char *e) const;

    std::unique_ptr<re2::RE2> re_;
    bool stopAtEveryReturn_ = false;
    mutable const char *end_ = nullptr;
    mutable const char *nextReturn_ = nullptr; // nullptr: not yet looked for
};
