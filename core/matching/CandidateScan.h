#pragma once
#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <array>
#include <cstddef>

// What the candidate scan of LiteralMatcher looks for: positions where the needle
// may start (two or three probe bytes at fixed offsets agree, then the
// whole needle is compared), carriage returns not followed by a line feed,
// and, when such lines need a close look, characters folding onto one of
// the needle's letters.
struct ScanPlan {
    const char *needle = nullptr; // ASCII-folded to lower case when !matchCase
    size_t length = 0;
    bool matchCase = true;
    // When set (with matchCase), a byte of the text agrees with the needle's
    // at j when it does once OR-ed with masks[j]: the needle holds the bytes
    // of its characters' case forms together (see LiteralMatcher), OR-ed
    // with the bits in which they differ.
    const unsigned char *masks = nullptr;
    size_t probe1 = 0, probe2 = 0, probe3 = 0;
    unsigned char probe1Byte = 0, probe2Byte = 0, probe3Byte = 0;
    unsigned char probe1Or = 0, probe2Or = 0, probe3Or = 0; // 0x20 folds an ASCII letter's case
    bool thirdProbe = false;
    // Two: stop where a character begins with lead1 next1 or lead2 next2
    // (the first two bytes of its UTF-8 form); AnyHigh: at every byte
    // beyond ASCII.
    enum class Leads { None, Two, AnyHigh } leads = Leads::None;
    char lead1 = 0, lead2 = 0;
    char next1 = 0, next2 = 0;
};

// How often each byte value occurs in the text sampled so far.
struct ByteCounts {
    std::array<quint32, 256> n{};
    quint64 total = 0;
    void add(const char *p, const char *e);
};

// Sets the probes to the needle's rarest bytes: rarest in counts, then,
// between bytes as rare there (all of them when nothing was counted), in
// ordinary text and logs. With !matchCase a letter counts as its two cases
// together. The second probe takes a byte other than the first's where the
// needle has one. A third probe is added when `third` asks for it, or when
// the counts say that the first two alone would agree more than once in
// 4096 bytes.
void chooseProbes(ScanPlan &plan, const ByteCounts &counts = {}, bool third = false);
// True when both plans probe the same places.
bool sameProbes(const ScanPlan &a, const ScanPlan &b);

// Makes the scan stop at each of `characters` (UTF-8 forms beyond ASCII):
// by their first two bytes when they have no more than two such beginnings,
// else at every byte beyond ASCII. None when there are no characters.
void chooseLeads(ScanPlan &plan, const QList<QByteArray> &characters);

// What one scan cost: misses are the places where the vector scan's probes
// agreed but the needle was not there, the close looks the probes cost in
// vain (the few bytes the scan finishes byte by byte are compared whole,
// and not counted). Once misses reach missLimit the scan pauses.
struct ScanCount {
    size_t misses = 0;
    size_t missLimit = size_t(-1);
    bool paused = false; // the scan stopped at the limit, before a candidate
};

// The first candidate in [p, e), or e when there is none; or, paused, the
// point the scan reached, with no candidate before it.
const char *findCandidate(const ScanPlan &plan, const char *p, const char *e, ScanCount &count);
inline const char *findCandidate(const ScanPlan &plan, const char *p, const char *e)
{
    ScanCount count;
    return findCandidate(plan, p, e, count);
}

// Scan [p, e) in whole vectors of 16 or 32 bytes. Returns the first
// candidate with found = true, or, with found = false, the point where fewer
// than a vector's worth of bytes is left for the caller to finish, or where
// the scan paused.
const char *scanCandidates16(const ScanPlan &plan, const char *p, const char *e, bool &found, ScanCount &count);
const char *scanCandidates32(const ScanPlan &plan, const char *p, const char *e, bool &found, ScanCount &count);
// True when the processor runs the 32-byte scan.
bool haveScan32();
// True when the needle starts at p (p has at least plan.length bytes).
bool needleAt(const ScanPlan &plan, const char *p);
