#include "core/matching/WordScan.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t Piece = 4;
constexpr size_t LongestWord = 64;
// A piece that more words hold than this would have each of them checked
// wherever the text holds it: such a list goes to the engine instead.
constexpr size_t MostPlaces = 8;

uint32_t pieceAt(const char *p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

WordScan::WordScan(const std::vector<std::string> &words) : words_(words)
{
    if (words_.empty())
        return;
    size_t shortest = SIZE_MAX;
    for (const std::string &w : words_) {
        if (w.size() < Piece || w.size() > LongestWord)
            return;
        shortest = std::min(shortest, w.size());
    }
    bitmap_.assign(size_t(1) << (BitmapBits - 6), 0);
    for (uint32_t i = 0; i < words_.size(); ++i) {
        const std::string &w = words_[i];
        for (uint32_t at = 0; at + Piece <= w.size(); ++at) {
            const uint32_t piece = pieceAt(w.data() + at);
            std::vector<Place> &places = places_[piece];
            if (places.size() == MostPlaces)
                return;
            places.push_back({at, i});
            const uint32_t slot = slotOf(piece);
            bitmap_[slot >> 6] |= uint64_t(1) << (slot & 63);
        }
    }
    stride_ = shortest - (Piece - 1);
}

const char *WordScan::wordAround(const char *j, uint32_t piece, const char *p, const char *e) const
{
    const auto found = places_.find(piece);
    if (found == places_.end())
        return nullptr;
    for (const Place &place : found->second) {
        if (size_t(j - p) < place.offset)
            continue;
        const char *c = j - place.offset;
        const std::string &w = words_[place.word];
        if (size_t(e - c) >= w.size() && std::memcmp(c, w.data(), w.size()) == 0)
            return c;
    }
    return nullptr;
}

const char *WordScan::next(const char *p, const char *e) const
{
    if (p >= e)
        return e;
    // No word holds a carriage return: none crosses the stop.
    const char *stop = stops_.from(p, e);
    if (size_t(stop - p) < Piece)
        return stop;
    const size_t last = size_t(stop - p) - Piece;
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
