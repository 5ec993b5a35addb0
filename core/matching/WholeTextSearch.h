#pragma once
#include <memory>
#include <string>

namespace re2 {
class RE2;
}

// Where a search through a text of lines must stop: the next carriage
// return that the lines lose (one not before a line feed, or every one),
// or the text's end; remembered while the search goes on through the text.
class ReturnStops {
public:
    explicit ReturnStops(bool every = false) : every_(every) {}
    void setEvery(bool every) { every_ = every; }
    void reset() const { end_ = next_ = nullptr; }
    // The stop for a search of [p, e), with e the text's end.
    const char *from(const char *p, const char *e) const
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
    const char *find(const char *p, const char *e) const;
    bool every_;
    mutable const char *end_ = nullptr;
    mutable const char *next_ = nullptr; // nullptr: not yet looked for
};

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
    void beginText() const { stops_.reset(); }
    const char *next(const char *p, const char *e) const;

private:
    std::unique_ptr<re2::RE2> re_;
    ReturnStops stops_;
};
