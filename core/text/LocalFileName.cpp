#include "core/text/LocalFileName.h"

#include "core/text/TextDecoders.h"
#include "core/text/Wtf8.h"

namespace LocalFileName {

namespace {
constexpr char16_t EscapeBase = 0xDC00;

// Length of the run of valid UTF-8 (in the strict sense of TextDecoders.h)
// at the start of p[0..n).
qsizetype validRun(const uchar *p, qsizetype n)
{
    return qsizetype(TextDecoders::validUtf8Length(p, size_t(n)));
}
} // namespace

QString decode(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = validRun(p, n);
    if (i == n) // the common case: valid all through
        return Wtf8::fromUtf8(bytes);
    QString out = Wtf8::fromUtf8(bytes.first(i));
    while (i < n) {
        // p[i] begins no valid sequence: it is escaped, and the valid run
        // after it goes as it is.
        out += QChar(char16_t(EscapeBase + p[i]));
        ++i;
        const qsizetype len = validRun(p + i, n - i);
        if (len)
            out += Wtf8::fromUtf8(bytes.sliced(i, len));
        i += len;
    }
    return out;
}

QByteArray encode(QStringView text)
{
    QByteArray out;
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
        if (c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF) {
            out += char(c - EscapeBase);
        } else {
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
