/*
 * Converts between file-name bytes and QString text so that bytes which are not valid UTF-8
 * survive the trip. decode copies valid UTF-8 sequences as text and turns each byte that starts no
 * valid sequence into one lone low-surrogate code unit. encode reverses this: it writes ordinary
 * text and surrogate pairs with toUtf8, turns those escape units back into their bytes, and writes
 * any other lone surrogate in the three-byte form.
 */
#include "core/LocalFileName.h"

#include "core/Wtf8.h"

namespace LocalFileName {

namespace {
// A byte b that cannot be decoded becomes U+DC00+b. Bytes below 0x80 always decode, so escapes
// fall in U+DC80..U+DCFF.
constexpr char16_t EscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at p (at most n bytes), or 0.
qsizetype validSequence(const uchar *p, qsizetype n)
{
    const uchar b = p[0];
    if (b < 0x80)
        return 1;
    qsizetype len;
    char32_t min, cp;
    // C0 and C1 can only start overlong two-byte forms, and F5 and above would pass U+10FFFF, so
    // they fall to the invalid case.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, min = 0x80, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, min = 0x800, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, min = 0x10000, cp = b & 0x07;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (qsizetype i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and encoded surrogates. For example, E0 80 80
    // builds cp 0, which is below 0x800, so it gives 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
        return 0;
    return len;
}
} // namespace

QString decode(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) { // the common case: valid all through
        const qsizetype len = validSequence(p + i, n - i);
        if (!len)
            break;
        i += len;
    }
    if (i == n)
        return Wtf8::fromUtf8(bytes);
    // The first loop already proved bytes [0, i) valid.
    QString out = Wtf8::fromUtf8(bytes.first(i));
    while (i < n) {
        const qsizetype len = validSequence(p + i, n - i);
        if (len) {
            out += Wtf8::fromUtf8(bytes.sliced(i, len));
            i += len;
        } else {
            // For example, byte 0xFF becomes U+DCFF.
            out += QChar(char16_t(EscapeBase + p[i]));
            ++i;
        }
    }
    return out;
}

QByteArray encode(QStringView text)
{
    QByteArray out;
    // A single UTF-16 unit takes at most 3 bytes, and a pair of two takes 4.
    out.reserve(text.size() * 3);
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    qsizetype run = 0; // start of the text not yet written
    auto flush = [&](qsizetype to) {
        if (to > run)
            out += text.sliced(run, to - run).toUtf8();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0xD800 || c >= 0xE000)
            continue;
        if (c < 0xDC00 && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
            ++i; // a pair: toUtf8 writes it
            continue;
        }
        flush(i);
        // Only escapes of bytes 0x80..0xFF give back a raw byte, so U+DCFF becomes 0xFF.
        if (c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF) {
            out += char(c - EscapeBase);
        } else {
            // Any other lone surrogate is written as E0|top bits. For example, U+D800 becomes ED
            // A0 80.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        run = i + 1;
    }
    flush(n);
    return out;
}

} // namespace LocalFileName
