#pragma once
#include <cstddef>
#include <cstdint>

class GrowBuffer;

// The byte-level decoders of source files. Each turns raw bytes into the
// store's UTF-8 form (see Wtf8.h), keeping every character.
namespace TextDecoders {

// Streaming check that bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF). Sequences may span feed() calls.
class Utf8Validator {
public:
    bool feed(const unsigned char *p, size_t n);
    bool finish() const { return need_ == 0; }
    void reset() { need_ = 0; lo_ = 0x80; hi_ = 0xBF; }

private:
    int need_ = 0;
    unsigned char lo_ = 0x80, hi_ = 0xBF;
};

// Windows-1252: every byte maps to one character; the five bytes the code
// page leaves undefined map to the control characters of the same number.
char16_t windows1252(unsigned char b);
void appendWindows1252(const unsigned char *p, size_t n, GrowBuffer &out);

// UTF-16 in either byte order. Pairs and surrogate pairs may span feed()
// calls; finish() writes what is left: an odd last byte becomes U+FFFD and a
// lone surrogate is kept as it is.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
    void feed(const unsigned char *p, size_t n, GrowBuffer &out);
    void finish(GrowBuffer &out);

private:
    void unit(char16_t u, GrowBuffer &out);
    bool bigEndian_;
    bool haveByte_ = false;
    unsigned char byte_ = 0;
    char16_t high_ = 0; // pending high surrogate, 0 when none
};

} // namespace TextDecoders
