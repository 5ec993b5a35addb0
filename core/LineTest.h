#pragma once
#include "core/CandidateScan.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>

// The test a filtering run puts to each line, prepared once per run.
//
// Lines are UTF-8 bytes (see Wtf8.h), carriage returns already deleted.
// With match case the test compares code units exactly, which for UTF-8 is a
// byte comparison. Without it the reference is QString::indexOf(needle, 0,
// Qt::CaseInsensitive); the byte-level fast path is used only where it gives
// the same answer: an ASCII needle, on lines where no character outside ASCII
// could fold onto one of the needle's letters (the Kelvin sign folds to "k").
//
// The candidate scan adapts to the text it is given, so nextCandidate
// changes state though it is const: it counts the bytes of the first 64 KiB
// it sees and probes the needle's bytes rarest there; and when the probes
// then agree in vain more than once in 4 KiB (the text changed, or a new
// file is unlike the first), it counts the bytes of the next 32 KiB and chooses
// anew, with a third probe. The answers never depend on that state, only
// the time. A LineTest therefore serves one thread at a time: each thread
// that filters builds its own from the same options.
class LineTest {
public:
    enum class Keep { Containing, NotContaining, Nothing };

    LineTest(Keep keep, const QString &needle, bool matchCase);
    LineTest(const LineTest &) = delete; // plan_ points into needle_
    LineTest &operator=(const LineTest &) = delete;

    Keep keep() const { return keep_; }
    // True when no line can pass (keep nothing, or keep lines not containing "").
    bool rejectsAll() const { return keep_ == Keep::Nothing || (keep_ == Keep::NotContaining && needle_.isEmpty()); }
    // True when every non-empty line passes (keep lines containing "").
    bool acceptsAll() const { return keep_ == Keep::Containing && needle_.isEmpty(); }
    // True when the lines that can pass are found alike in a UTF-8 text's
    // bytes as read, before the bytes outside valid UTF-8 are decoded: an
    // ASCII needle, keeping the lines that contain it. Those bytes decode
    // to characters outside ASCII, so they neither make nor break a match
    // of such a needle, nor a line's end, nor a character folding onto one
    // of its letters (always a valid sequence). A line found so must still
    // be decoded before the whole test or keeping.
    bool findsInRawBytes() const { return keep_ == Keep::Containing && !needle_.isEmpty() && rawFinds_; }

    // The whole test for one non-empty line without carriage returns.
    bool accepts(const char *p, size_t n) const
    {
        return keep_ != Keep::Nothing && contains(p, n) == (keep_ == Keep::Containing);
    }
    bool contains(const char *p, size_t n) const;

    // The first position in [p, e) that needs a close look: where the needle
    // may occur, a carriage return not followed by a line feed, or (when
    // such lines need the reference test) the first byte of a character
    // that folds onto one of the needle's letters.
    // Every line of [p, e) before that position's line holds none of these.
    // Returns e when there is none.
    const char *nextCandidate(const char *p, const char *e) const;

    // True when the needle's bytes are at c (c < e) and that alone settles
    // that the line around c contains the needle: the bytes compare exactly
    // as the whole test would (not a needle that needs the reference test
    // on every line), and the needle holds no carriage return or line feed,
    // so the match lies within the line and survives the deleting of
    // carriage returns. False tells nothing.
    bool matchesAt(const char *c, const char *e) const
    {
        return plainMatch_ && size_t(e - c) >= plan_.length && needleAt(plan_, c);
    }

    // What nextCandidate has done so far, for the benches: the bytes it
    // passed over, the candidates it gave, and the probe hits it looked at
    // closely in vain (see findCandidate).
    struct ScanStats {
        quint64 bytes = 0;
        quint64 candidates = 0;
        quint64 misses = 0;
        quint64 replans = 0; // probes chosen anew after too many misses
    };
    ScanStats scanStats() const { return stats_; }

private:
    bool containsAsciiFolded(const char *p, size_t n) const;
    bool holdsFoldSource(const char *p, size_t n) const;
    // Adapts plan_ to the text ahead, [p, e).
    void adaptTo(const char *p, const char *e) const;

    Keep keep_;
    QString needleText_;
    QByteArray needle_;      // UTF-8 bytes; ASCII-folded to lower case when !matchCase_
    bool matchCase_;
    bool referenceEveryLine_ = false; // the needle needs the reference test on every line
    bool referenceNonAscii_ = false;  // lines holding a fold source need the reference test
    bool plainMatch_ = false;         // a byte match of the needle settles a line (matchesAt)
    bool rawFinds_ = false;           // an ASCII needle bytes can find (findsInRawBytes)
    QList<QByteArray> foldSources_;   // UTF-8 of non-ASCII characters folding onto the needle's letters
    // What nextCandidate looks for; points into needle_. Its probes adapt.
    mutable ScanPlan plan_;
    mutable ScanStats stats_;
    struct Adapting {
        ByteCounts counts;         // of the text sampled
        quint64 sampled = 0;       // bytes sampled from the first text seen
        quint64 windowBytes = 0;   // scanned since the last review
        quint64 windowMisses = 0;  // misses since the last review
        quint64 reviewEvery = 0;   // bytes between reviews; 0 until the first
    };
    mutable Adapting adapting_;
};
