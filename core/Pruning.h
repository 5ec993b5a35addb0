#pragma once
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
// An entry of ASCII bytes only is lower-cased and searched as bytes: ASCII
// lower-cases to ASCII and nothing else does, so a search text that is not
// ASCII once lower-cased cannot occur in it. Any other entry is decoded and
// goes through toLower and indexOf, because characters beyond ASCII may
// lower-case to ASCII (the Kelvin sign to "k", U+0130 to "i" and U+0307).
class PruneMatcher {
public:
    // searchText must not be empty.
    explicit PruneMatcher(const QString &searchText);

    // True when the entry (bytes as a ListStore keeps them) holds the text.
    bool matches(QByteArrayView entry);

private:
    QString lowered_;
    QByteArray asciiLowered_; // lowered_ as bytes, when it is ASCII
    bool asciiNeedle_ = false;
    std::string scratch_;     // the entry lower-cased, reused between entries
};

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
