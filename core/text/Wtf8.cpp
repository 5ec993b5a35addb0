#include "core/text/Wtf8.h"

#include "core/base/GrowBuffer.h"

#include <QStringDecoder>
#include <cstring>

namespace Wtf8 {

void appendCodePoint(char32_t cp, GrowBuffer &out)
{
    char b[4];
    size_t n;
    if (cp < 0x80) {
        b[0] = char(cp);
        n = 1;
    } else if (cp < 0x800) {
        b[0] = char(0xC0 | (cp >> 6));
        b[1] = char(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = char(0xE0 | (cp >> 12));
        b[1] = char(0x80 | ((cp >> 6) & 0x3F));
        b[2] = char(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = char(0xF0 | (cp >> 18));
        b[1] = char(0x80 | ((cp >> 12) & 0x3F));
        b[2] = char(0x80 | ((cp >> 6) & 0x3F));
        b[3] = char(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.append(b, n);
}

void append(QStringView text, GrowBuffer &out)
{
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        appendCodePoint(c, out);
    }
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
