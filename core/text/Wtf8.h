#pragma once
#include <QString>
#include <QStringView>
#include <cstring>

class GrowBuffer;

// Entries are kept as UTF-8 bytes. A lone surrogate (only a broken UTF-16
// source can produce one) is kept as its three-byte form, so no code unit is
// lost between reading a line and showing, pruning or saving it.
namespace Wtf8 {

// Appends the bytes of text to out.
void append(QStringView text, GrowBuffer &out);
QByteArray encode(QStringView text);
// QString::fromUtf8, except that a U+FEFF at the start is kept: fromUtf8
// takes it for a byte-order mark and drops it, but a slice of text (an entry,
// a line, a piece of a name) has no mark; its U+FEFF is a character.
QString fromUtf8(QByteArrayView bytes);
// Decodes bytes that append() or the source decoders produced.
QString decode(const char *p, qsizetype n);
// Where the first lone surrogate (ED A0..BF ..) in [p, end) begins, or end
// when there is none; every other ED byte begins an ordinary character. The
// form may be cut short by end. Inline: saving runs it on every entry.
inline const char *findSurrogate(const char *p, const char *end)
{
    while (p < end) {
        const void *hit = std::memchr(p, 0xED, size_t(end - p));
        if (!hit)
            return end;
        p = static_cast<const char *>(hit);
        if (p + 1 < end && (static_cast<unsigned char>(p[1]) & 0xE0) == 0xA0)
            return p;
        ++p;
    }
    return end;
}
// True when the bytes hold a lone surrogate (ED A0..BF ..).
bool hasSurrogate(const char *p, qsizetype n);
// True when the text holds a code unit that is a lone surrogate.
bool hasLoneSurrogate(QStringView text);
// Appends one code point (or lone surrogate) to out.
void appendCodePoint(char32_t cp, GrowBuffer &out);

} // namespace Wtf8
