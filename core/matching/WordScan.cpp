/*
 * Builds from the words a bitmap over hashed four-byte pieces and a map from each piece to where
 * the words hold it. next() samples the text every stride_ bytes up to the nearest stop, looks up
 * only the pieces whose bit is set, and then checks the words at their offsets. When the
 * constructor meets words that do not suit, it returns early with stride_ still zero, which ok()
 * reports.
 */
#include "core/matching/WordScan.h"

#include "core/text/AsciiFold.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t Piece = 4;
constexpr size_t LongestWord = 64;
// A piece that more words hold than this would have each of them checked
// wherever the text holds it: such a list goes to the engine instead.
constexpr size_t MostPlaces = 8;

// The next place in [p, e) where `form` (UTF-8, beyond ASCII) begins, or e:
// by its lead byte, which memchr finds fast and ASCII text never holds.
const char *nextForm(const char *p, const char *e, std::string_view form)
{
    // After a lead byte that does not begin form, the search resumes one byte on, so overlapping
    // candidates are not missed.
    for (const char *at = p;; ++at) {
        at = static_cast<const char *>(std::memchr(at, form[0], size_t(e - at)));
        if (!at)
            return e;
        if (size_t(e - at) >= form.size() && std::memcmp(at, form.data(), form.size()) == 0)
            return at;
    }
}

} // namespace

WordScan::WordScan(const std::vector<std::string> &words, bool matchCase)
    : words_(words), fold_(matchCase ? 0 : 0x20202020u)
{
    if (words_.empty())
        return;
    size_t shortest = SIZE_MAX;
    for (const std::string &w : words_) {
        // Returning here leaves stride_ at zero, so ok() is false.
        if (w.size() < Piece || w.size() > LongestWord)
            return;
        stopsAtFolds_ = stopsAtFolds_ || (!matchCase && w.find_first_of("ks") != std::string::npos);
        shortest = std::min(shortest, w.size());
    }
    // One bit per slot: 2^18 bits kept in 2^12 words of 64.
    bitmap_.assign(size_t(1) << (BitmapBits - 6), 0);
    for (uint32_t i = 0; i < words_.size(); ++i) {
        const std::string &w = words_[i];
        for (uint32_t at = 0; at + Piece <= w.size(); ++at) {
            const uint32_t piece = pieceAt(w.data() + at);
            std::vector<Place> &places = places_[piece];
            // A ninth place for one piece gives up the same way, leaving ok() false.
            if (places.size() == MostPlaces)
                return;
            places.push_back({at, i});
            const uint32_t slot = slotOf(piece);
            bitmap_[slot >> 6] |= uint64_t(1) << (slot & 63);
        }
    }
    // Each occurrence of the shortest word holds pieces at shortest - 3 starts in a row. For a
    // 6-byte word these are starts q, q+1 and q+2, so sampling every 3 bytes lands on one of them.
    stride_ = shortest - (Piece - 1);
}

uint32_t WordScan::pieceAt(const char *p) const
{
    uint32_t v;
    // memcpy reads the four bytes from any alignment.
    std::memcpy(&v, p, sizeof v);
    return v | fold_;
}

bool WordScan::isWordAt(const char *c, const std::string &word) const
{
    if (!fold_)
        return std::memcmp(c, word.data(), word.size()) == 0;
    for (size_t i = 0; i < word.size(); ++i)
        if (asciiLower(static_cast<unsigned char>(c[i])) != static_cast<unsigned char>(word[i]))
            return false;
    return true;
}

const char *WordScan::wordAround(const char *j, uint32_t piece, const char *p, const char *e) const
{
    const auto found = places_.find(piece);
    if (found == places_.end())
        return nullptr;
    for (const Place &place : found->second) {
        // Skipped, so that no match begins before p.
        if (size_t(j - p) < place.offset)
            continue;
        const char *c = j - place.offset;
        const std::string &w = words_[place.word];
        if (size_t(e - c) >= w.size() && isWordAt(c, w))
            return c;
    }
    return nullptr;
}

const char *WordScan::next(const char *p, const char *e) const
{
    if (p >= e)
        return e;
    // No word holds a carriage return, nor those two: none crosses the stop.
    const char *stop = returns_.from(p, e, [](const char *b, const char *t) { return nextLostReturn(b, t, false); });
    if (stopsAtFolds_) {
        const auto kelvinSign = [](const char *b, const char *t) { return nextForm(b, t, "\xE2\x84\xAA"); };
        const auto longS = [](const char *b, const char *t) { return nextForm(b, t, "\xC5\xBF"); };
        stop = std::min({stop, kelvinSigns_.from(p, e, kelvinSign), longSs_.from(p, e, longS)});
    }
    // Fewer than four bytes before the stop hold no piece to sample.
    if (size_t(stop - p) < Piece)
        return stop;
    const size_t last = size_t(stop - p) - Piece;
    // With 10 bytes before the stop and stride 3, last is 6 and pieces are sampled at 0, 3 and 6.
    for (size_t k = 0; k <= last; k += stride_) {
        const char *j = p + k;
        const uint32_t piece = pieceAt(j);
        const uint32_t slot = slotOf(piece);
        if (!(bitmap_[slot >> 6] >> (slot & 63) & 1))
            continue;
        if (const char *c = wordAround(j, piece, p, stop))
            return c;
    }
    return stop;
}
