#pragma once
#include "core/matching/CandidateScan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <string>

class ListStore;

// The test of a pruning pass: an entry matches when its lower-cased text
// contains the lower-cased search text, compared code unit by code unit
// (QString::toLower on both sides, then an exact indexOf). This is not the
// filtering run's case-insensitive comparison.
//
// Characters beyond ASCII lower-case to characters beyond ASCII, with two
// exceptions (the Kelvin sign to "k", U+0130 to "i" and U+0307). So in an
// entry that holds neither, the ASCII letters lower-case on their own and
// every other character stays out of an ASCII search text's way: such an
// entry is lower-cased and searched as bytes. Any other entry is decoded
// and goes through toLower and indexOf. A search text that is not ASCII
// once lower-cased cannot occur in an entry of ASCII bytes only.
class PruneMatcher {
public:
    // searchText must not be empty.
    explicit PruneMatcher(const QString &searchText);

    // True when the entry (bytes as a ListStore keeps them) holds the text.
    bool matches(QByteArrayView entry);

    // The first position of [p, e) where a matching entry may be: the
    // search text as bytes with ASCII letters in either case, or a byte
    // that needs the close look (any byte beyond ASCII for a search text
    // that is not ASCII, else the first byte of the two exceptions). An
    // entry of [p, e) that lies wholly before it does not match. e when
    // there is none.
    const char *nextCandidate(const char *p, const char *e) const;
    // The scan points at every entry that may match.
    bool testsEvery() const { return false; }
    // How far a search that starts before a range's end may reach past it.
    size_t overlap() const { return plan_.length ? plan_.length - 1 : 0; }

private:
    bool matchesAscii(const char *p, size_t n);

    QString lowered_;
    QByteArray asciiLowered_; // lowered_ as bytes, when it is ASCII
    bool asciiNeedle_ = false;
    ScanPlan plan_;           // what nextCandidate looks for; points into asciiLowered_
    std::string scratch_;     // the entry lower-cased, reused between entries
};

// The scan of a pruning pass reads the entries' bytes in windows of this
// size, telling its progress in between.
constexpr size_t PruneWindowBytes = size_t(4) << 20;

// Called during the scan with the entries checked so far and the total, no
// more often than every few thousand entries.
using PruneProgress = std::function<void(qsizetype done, qsizetype total)>;

// Remove every entry whose lower-cased text contains (does not contain) the
// lower-cased search text. The entries to go are all chosen before the first
// one is removed, and the rest keep their order: the same result as
// removing them one by one from the highest position down, in one pass.
// The list is not changed during the scan, so progress may let the window
// paint it. A failure during the scan removes nothing. searchText must not
// be empty.
void RemoveItemsContaining(ListStore &list, const QString &searchText,
                           const PruneProgress &progress = {});
void RemoveItemsNotContaining(ListStore &list, const QString &searchText,
                              const PruneProgress &progress = {});

// The same by a regular expression (RegexMatcher.h): remove every entry in
// whose text the expression matches somewhere (nowhere), letters compared
// by Unicode simple case folding. Throws RegexError, before anything is
// removed, when the expression is not valid.
void RemoveItemsMatching(ListStore &list, const QString &expression, const PruneProgress &progress = {});
void RemoveItemsNotMatching(ListStore &list, const QString &expression, const PruneProgress &progress = {});
