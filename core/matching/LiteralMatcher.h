#pragma once
#include "core/matching/CandidateScan.h"
#include "core/matching/Matcher.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

class WholeTextSearch;

// The matcher of one literal text.
//
// With match case the test compares code units exactly, which for UTF-8 is a
// byte comparison. Without it the reference is QString::indexOf(needle, 0,
// Qt::CaseInsensitive); the byte-level fast path is used only where it gives
// the same answer: an ASCII needle, on lines where no character outside ASCII
// could fold onto one of the needle's letters (the Kelvin sign folds to "k").
//
// An ASCII needle kept by "containing" is found alike in a UTF-8 text's bytes
// as read (findsInRawBytes): the bytes outside valid UTF-8 decode to
// characters outside ASCII, so they neither make nor break a match of such a
// needle, nor a line's end, nor a character folding onto one of its letters
// (always a valid sequence). So is a needle with match case none of whose
// characters is one a stray byte decodes to (Windows-1252's, beyond ASCII):
// Cyrillic, Greek, CJK. Its bytes found as read begin where a character
// does (a lead byte cannot continue another's sequence) and are whole
// sequences, which decoding keeps; and a match in the decoded text holds
// no character of a stray byte, so its bytes were all there as read.
//
// A needle outside ASCII without match case needs the reference test, but
// only on the lines that may hold it. Where the forms that fold alike of
// each of its characters (those of QChar::toCaseFolded, the reference's
// folding) are mostly of one UTF-8 length (Greek, Cyrillic, the accented
// Latin letters and most scripts), the candidate scan finds them on the
// needle's bytes OR-ed with the bits in which the forms differ
// (ScanPlan::masks): in Greek 'λ' and 'Λ' differ in one bit of their
// second byte. A candidate holding a form of each character in turn
// settles its line (matchesAt); the scan also stops at the rare forms of
// another length (Cyrillic 'о' has a 3-byte narrow form), whose lines have
// the reference test. Else the lines holding its longest piece of ASCII,
// when that is long enough to be rare (found by the scan of a needle of its
// own, which knows the characters outside ASCII that fold onto ASCII
// letters); else those RE2 finds over the whole text (WholeTextSearch), the
// needle written as a class of the forms of each of its characters.
//
// The candidate scan adapts to the text it is given, so nextCandidate
// changes state though it is const: it counts the bytes of the first 64 KiB
// it sees and probes the needle's bytes rarest there; and when the probes
// then agree in vain more than once in 4 KiB (the text changed, or a new
// file is unlike the first), it counts the bytes of the next 32 KiB and chooses
// anew, with a third probe.
class LiteralMatcher final : public Matcher {
public:
    LiteralMatcher(Keep keep, const QString &needle, bool matchCase);
    ~LiteralMatcher() override;

    bool contains(const char *p, size_t n) const override;

    // Where the needle may occur, a carriage return not followed by a line
    // feed, or (when such lines need the reference test) the first byte of
    // a character that folds onto one of the needle's letters.
    const char *nextCandidate(const char *p, const char *e) const override;
    void beginText() const override;

    // True when the needle's bytes are at c and they compare exactly as the
    // whole test would (not a needle that needs the reference test on every
    // line), and the needle holds no carriage return or line feed, so the
    // match lies within the line and survives the deleting of carriage
    // returns.
    // Without match case, the same when the needle's case forms are found
    // by the scan: a form of each of its characters in turn at c.
    bool matchesAt(const char *c, const char *e) const override
    {
        if (plainMatch_)
            return size_t(e - c) >= plan_.length && needleAt(plan_, c);
        return !formChars_.empty() && formsAt(c, e);
    }

    std::optional<Span> firstMatch(const char *p, size_t n) const override;

    ScanStats scanStats() const override { return stats_; }

private:
    // The scan of `bytes` with `masks` (see ScanPlan::masks), alone, that
    // also stops at each of `stops` (UTF-8 forms of characters).
    LiteralMatcher(const QByteArray &bytes, const QByteArray &masks, const QList<QByteArray> &stops);
    bool containsAsciiFolded(const char *p, size_t n) const;
    bool formsAt(const char *c, const char *e) const;
    bool holdsFoldSource(const char *p, size_t n) const;
    // Adapts plan_ to the text ahead, [p, e).
    void adaptTo(const char *p, const char *e) const;

    QString needleText_;
    QByteArray needle_;      // UTF-8 bytes; ASCII-folded to lower case when !matchCase_
    QByteArray masks_;       // for the scan of a needle's case forms together
    bool matchCase_;
    bool referenceEveryLine_ = false; // the needle needs the reference test on every line
    bool referenceNonAscii_ = false;  // lines holding a fold source need the reference test
    bool plainMatch_ = false;         // a byte match of the needle settles a line (matchesAt)
    QList<QByteArray> foldSources_;   // UTF-8 of non-ASCII characters folding onto the needle's letters
    // The needle's characters, when its case forms are scanned for: the
    // UTF-8 length of each and its case folding.
    struct FormChar {
        int length;
        char16_t folded;
    };
    std::vector<FormChar> formChars_;
    // Find the lines that need the reference test, when they are not all:
    // by a piece of ASCII or by the case forms' bytes together.
    std::unique_ptr<LiteralMatcher> piece_;
    std::unique_ptr<WholeTextSearch> foldedSearch_;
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
