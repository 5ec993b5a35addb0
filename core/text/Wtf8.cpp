#include "core/text/Wtf8.h"

#include "core/base/GrowBuffer.h"

#include <QStringDecoder>
#include <cstring>

namespace Wtf8 {

namespace {
// Writes cp's bytes at b; returns the end of them.
char *put(char32_t cp, char *b)
{
    if (cp < 0x80) {
        *b++ = char(cp);
    } else if (cp < 0x800) {
        *b++ = char(0xC0 | (cp >> 6));
        *b++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *b++ = char(0xE0 | (cp >> 12));
        *b++ = char(0x80 | ((cp >> 6) & 0x3F));
        *b++ = char(0x80 | (cp & 0x3F));
    } else {
        *b++ = char(0xF0 | (cp >> 18));
        *b++ = char(0x80 | ((cp >> 12) & 0x3F));
        *b++ = char(0x80 | ((cp >> 6) & 0x3F));
        *b++ = char(0x80 | (cp & 0x3F));
    }
    return b;
}
} // namespace

void appendCodePoint(char32_t cp, GrowBuffer &out)
{
    char b[4];
    out.append(b, size_t(put(cp, b) - b));
}

void append(QStringView text, GrowBuffer &out)
{
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    // Room for the most a UTF-16 unit takes (three bytes; a pair takes
    // four), written in place: a list of file names is appended by the
    // hundred thousand.
    const size_t at = out.size();
    out.resize(at + size_t(n) * 3);
    char *const start = out.data() + at;
    char *b = start;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = u[i];
        if (c < 0x80) {
            *b++ = char(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        b = put(c, b);
    }
    out.resize(at + size_t(b - start));
}

QByteArray encode(QStringView text)
{
    if (!hasLoneSurrogate(text))
        return text.toUtf8();
    GrowBuffer b;
    append(text, b);
    return QByteArray(b.data(), qsizetype(b.size()));
}

bool hasSurrogate(const char *p, qsizetype n) { return findSurrogate(p, p + n) != p + n; }

bool hasLoneSurrogate(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

QString fromUtf8(QByteArrayView bytes)
{
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes); // the faster call
    QStringDecoder keepingMark(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return keepingMark(bytes);
}

QString decode(const char *p, qsizetype n)
{
    if (!hasSurrogate(p, n))
        return fromUtf8(QByteArrayView(p, n));
    // Slow path: the bytes are well formed by construction, so each lead
    // byte tells the length of its sequence.
    QString s;
    s.reserve(n);
    const auto *b = reinterpret_cast<const uchar *>(p);
    qsizetype i = 0;
    while (i < n) {
        uchar c = b[i];
        char32_t cp;
        int len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c < 0xE0) {
            cp = c & 0x1F;
            len = 2;
        } else if (c < 0xF0) {
            cp = c & 0x0F;
            len = 3;
        } else {
            cp = c & 0x07;
            len = 4;
        }
        if (i + len > n) { // cut short: cannot come from our own encoders
            s.append(QChar(QChar::ReplacementCharacter));
            break;
        }
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (b[i + k] & 0x3F);
        if (cp >= 0x10000)
            s.append(QChar::fromUcs4(cp));
        else
            s.append(QChar(char16_t(cp)));
        i += len;
    }
    return s;
}

} // namespace Wtf8
