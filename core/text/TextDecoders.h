#pragma once
#include <cstddef>
#include <cstdint>

class GrowBuffer;

// The byte-level decoders of source files. Each turns raw bytes into the
// store's UTF-8 form (see Wtf8.h), keeping every character.
namespace TextDecoders {

// UTF-8 in the strict sense: no overlong forms, no surrogates, nothing
// above U+10FFFF. A byte belongs to a valid sequence or it does not; since
// no valid sequence can start inside another, scanning from the left finds
// every one of them.

// Length of the whole valid sequences at the start of p[0..n): the scan
// stops before the first byte that does not begin one (an invalid byte, or a
// sequence cut short by the end of the range).
size_t validUtf8Length(const unsigned char *p, size_t n);

// Length (0..3) of the sequence at the end of p[0..n) that is cut short but
// may still be completed by the bytes that follow. Everything before it is
// decided whatever follows: a reader that holds these bytes back and puts
// them before the next block decodes as if it had the whole text at once.
size_t unfinishedUtf8Tail(const unsigned char *p, size_t n);

// The text of a file without a UTF-16 mark: the valid sequences as they
// are, each other byte read as its Windows-1252 character. A sequence cut
// short at the end of p[0..n) is bytes of the second kind.
void appendUtf8Or1252(const unsigned char *p, size_t n, GrowBuffer &out);

// Windows-1252: every byte maps to one character; the five bytes the code
// page leaves undefined map to the control characters of the same number.
char16_t windows1252(unsigned char b);
// True when c is what some byte beyond ASCII reads as in Windows-1252: the
// only characters that decoding a stray byte can bring into a text.
bool isWindows1252Character(char32_t c);

// UTF-16 in either byte order. Pairs and surrogate pairs may span feed()
// calls; finish() writes what is left: an odd last byte becomes U+FFFD and a
// lone surrogate is kept as it is. Carriage returns between a high surrogate
// and the low one that follows it are deleted and the halves form one
// character: the run deletes every carriage return, and the character that
// this leaves must be the one matched, shown and saved, whatever the block
// size. Carriage returns after a high surrogate that stays lone are kept.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
    void feed(const unsigned char *p, size_t n, GrowBuffer &out);
    void finish(GrowBuffer &out);

private:
    void unit(char16_t u, GrowBuffer &out);
    void flushHigh(GrowBuffer &out);
    bool bigEndian_;
    bool haveByte_ = false;
    unsigned char byte_ = 0;
    char16_t high_ = 0;       // pending high surrogate, 0 when none
    size_t crsAfterHigh_ = 0; // carriage returns held back since high_
};

} // namespace TextDecoders
