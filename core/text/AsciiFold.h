#pragma once
#include <QStringView>

// ASCII lower-casing, for the inner loops of matching and pruning: "A".."Z"
// become "a".."z", every other byte (the bytes of UTF-8 sequences included)
// stays as it is. Branchless, so that a loop over bytes vectorises.
//
// Internal linkage on purpose: CandidateScan32.cpp includes this with AVX2
// enabled, and an inline function of external linkage could let the linker
// keep that copy for every file, on processors without AVX2 too.
namespace {

constexpr unsigned char asciiLower(unsigned char c)
{
    return static_cast<unsigned char>(c + (unsigned(c - 'A') < 26u ? 0x20 : 0));
}

// True when every character of text is ASCII.
inline bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace
