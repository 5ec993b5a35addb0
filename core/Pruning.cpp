/*
 * Removes list entries by whether they contain a search text, compared after lower-casing both
 * sides. PruneMatcher lower-cases the search text once. For each entry it first folds ASCII
 * letters into a reused buffer and searches the bytes, and it falls back to decoding and
 * QString::toLower only when a byte is 0x80 or above. prune tests every entry before changing the
 * list, then removes the marked ones in one removeWhere pass.
 */
#include "core/Pruning.h"

#include "core/ListStore.h"
#include "core/Wtf8.h"

#include <cstring>
#include <vector>

PruneMatcher::PruneMatcher(const QString &searchText) : lowered_(searchText.toLower())
{
    // Set only when every lowered code unit is below 0x80, so toLatin1 gives exactly those bytes.
    asciiNeedle_ = true;
    for (QChar c : std::as_const(lowered_))
        if (c.unicode() >= 0x80)
            asciiNeedle_ = false;
    if (asciiNeedle_)
        asciiLowered_ = lowered_.toLatin1();
}

bool PruneMatcher::matches(QByteArrayView entry)
{
    const auto *p = reinterpret_cast<const unsigned char *>(entry.data());
    const size_t n = size_t(entry.size());
    scratch_.resize(n);
    char *out = scratch_.data();
    unsigned char seen = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        // OR of all bytes: its high bit is set exactly when some byte is 0x80 or above.
        seen |= c;
        // One compare tests A..Z, because values below 'A' wrap to large unsigned numbers. For
        // example, 'C' gives 2, which is under 26, so it becomes 'c'; 'a' gives 32, so it stays.
        out[i] = char(c + ((unsigned(c - 'A') < 26u) ? 32 : 0));
    }
    if (seen & 0x80) {
        // Lower-cased from a named string, not a temporary: Qt lower-cases a
        // temporary in place, and the two ways may treat a lone surrogate
        // differently.
        const QString text = Wtf8::decode(entry.data(), entry.size());
        return text.toLower().indexOf(lowered_) >= 0;
    }
    // An all-ASCII entry cannot hold a needle that is not ASCII.
    if (!asciiNeedle_)
        return false;
    return memmem(out, n, asciiLowered_.constData(), size_t(asciiLowered_.size())) != nullptr;
}

namespace {

void prune(ListStore &list, const QString &searchText, bool removeWhenFound, const PruneProgress &progress)
{
    const qsizetype n = list.count();
    PruneMatcher matcher(searchText);
    std::vector<bool> drop(size_t(n), false);
    qsizetype dropped = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // When removing matches, an entry goes when it matches; otherwise it goes when it does
        // not.
        if (matcher.matches(list.bytes(i)) == removeWhenFound) {
            drop[size_t(i)] = true;
            ++dropped;
        }
        // Reports once per 16384 entries. For example, at i = 16383 it reports 16384 done.
        if (progress && (i & 0x3FFF) == 0x3FFF)
            progress(i + 1, n);
    }
    if (dropped == 0)
        return;
    // removeWhere visits the entries once each, in order.
    size_t next = 0;
    // next counts visits, so each call reads the flag at that entry's position.
    list.removeWhere([&](QByteArrayView) { return bool(drop[next++]); });
}

} // namespace

void RemoveItemsContaining(ListStore &list, const QString &searchText, const PruneProgress &progress)
{
    prune(list, searchText, true, progress);
}

void RemoveItemsNotContaining(ListStore &list, const QString &searchText, const PruneProgress &progress)
{
    prune(list, searchText, false, progress);
}
