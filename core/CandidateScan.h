#pragma once
#include <QByteArray>
#include <QList>
#include <cstddef>

// What the candidate scan of LineTest looks for: positions where the needle
// may start (two probe bytes at fixed offsets agree, then the whole needle
// is compared), carriage returns not followed by a line feed, and, when
// such lines need a close look, bytes that begin a character folding onto
// one of the needle's letters.
struct ScanPlan {
    const char *needle = nullptr; // ASCII-folded to lower case when !matchCase
    size_t length = 0;
    bool matchCase = true;
    size_t probe1 = 0, probe2 = 0;
    unsigned char probe1Byte = 0, probe2Byte = 0;
    unsigned char probe1Or = 0, probe2Or = 0; // 0x20 folds an ASCII letter's case
    enum class Leads { None, Two, AnyHigh } leads = Leads::None;
    char lead1 = 0, lead2 = 0;
};

// Sets the two probes to the needle's rarest bytes in ordinary text and
// logs (with !matchCase a letter counts as common as its two cases together).
void chooseProbes(ScanPlan &plan);

// Makes the scan stop at the first byte of each of `characters` (UTF-8
// forms beyond ASCII): at two lead bytes when they have no more, else at
// every byte beyond ASCII. None when there are no characters.
void chooseLeads(ScanPlan &plan, const QList<QByteArray> &characters);

// The first candidate in [p, e), or e when there is none. Adds to misses
// the places where the vector scan's probes agreed but the needle was not
// there: the close looks the probes cost in vain (the few bytes the scan
// finishes byte by byte are compared whole, and not counted).
const char *findCandidate(const ScanPlan &plan, const char *p, const char *e, size_t &misses);
inline const char *findCandidate(const ScanPlan &plan, const char *p, const char *e)
{
    size_t misses = 0;
    return findCandidate(plan, p, e, misses);
}

// Scan [p, e) in whole vectors of 16 or 32 bytes. Returns the first
// candidate with found = true, or, with found = false, the point where fewer
// than a vector's worth of bytes is left for the caller to finish. Counts
// the misses as findCandidate does.
const char *scanCandidates16(const ScanPlan &plan, const char *p, const char *e, bool &found, size_t &misses);
const char *scanCandidates32(const ScanPlan &plan, const char *p, const char *e, bool &found, size_t &misses);
// True when the processor runs the 32-byte scan.
bool haveScan32();
// True when the needle starts at p (p has at least plan.length bytes).
bool needleAt(const ScanPlan &plan, const char *p);
