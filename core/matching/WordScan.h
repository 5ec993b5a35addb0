#pragma once
#include "core/matching/WholeTextSearch.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The words of an expression that is only words joined by "|" found in a
// text all at once: for more words than are worth a scan each, in place of
// the regular-expression engine over the whole text.
//
// Every word is at least m bytes long, so every occurrence of one holds
// four-byte pieces at m - 3 places in a row. The text is tested one piece
// every m - 3 bytes, which lands within every occurrence; a piece is first
// looked for in a bitmap of the words' pieces, and one found there is
// checked against each word that holds it, at the offset where it does.
// Without match case (words of ASCII, lower-cased), pieces are compared
// with bit 0x20 of each byte set, which makes the two cases of a letter
// one, and a word is checked with its letters folded. The engine also
// finds a "k" written as the Kelvin sign and an "s" as the long s: where
// a word holds either letter, the scan stops at those characters too.
//
// The lines a run tests have lost the carriage returns that do not end a
// line, the text has not: the search stops at such a return and hands its
// line over for the close look, as WholeTextSearch does.
//
// Like a matcher it goes on from where it left off, so it serves one
// thread at a time.
class WordScan {
public:
    // ok() is false when the words do not suit: one shorter than four
    // bytes or longer than 64, or a piece that too many words share.
    WordScan(const std::vector<std::string> &words, bool matchCase);
    bool ok() const { return stride_ > 0; }

    // As Matcher::beginText and Matcher::nextCandidate: where a word
    // begins, or the next carriage return the lines lose (or Kelvin sign or
    // long s, see above), or e.
    void beginText() const
    {
        returns_.reset();
        kelvinSigns_.reset();
        longSs_.reset();
    }
    const char *next(const char *p, const char *e) const;

private:
    // Where, from the sampled piece at j, a word begins at or after p and
    // ends by e; nullptr when none does.
    const char *wordAround(const char *j, uint32_t piece, const char *p, const char *e) const;

    static uint32_t slotOf(uint32_t piece) { return (piece * 0x9E3779B1u) >> (32 - BitmapBits); }
    static constexpr int BitmapBits = 18; // 32 KiB

    struct Place {
        uint32_t offset; // where in the word the piece is
        uint32_t word;
    };
    uint32_t pieceAt(const char *p) const;
    bool isWordAt(const char *c, const std::string &word) const;

    std::vector<std::string> words_;
    uint32_t fold_ = 0; // OR-ed into every piece
    std::vector<uint64_t> bitmap_;
    std::unordered_map<uint32_t, std::vector<Place>> places_;
    size_t stride_ = 0;
    NextStop returns_;
    bool stopsAtFolds_ = false; // at Kelvin signs and long esses too
    NextStop kelvinSigns_;
    NextStop longSs_;
};
