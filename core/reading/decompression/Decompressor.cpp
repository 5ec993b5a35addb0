#include "core/reading/decompression/Decompressor.h"

#include "core/base/MemoryGuard.h"
#include "core/base/SourceError.h"
#include "core/reading/decompression/Codecs.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
// ZSTD_getFrameHeader, to tell a frame header from text.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

static_assert(Decompressor::SignatureLength >= ZSTD_FRAMEHEADERSIZE_MAX);

namespace {
// Compressed bytes asked of the file at a time.
constexpr size_t InputSize = 128 * 1024;
} // namespace

// A signature counts only with a valid header after it: a text that
// happens to begin with "BZh9" or with zstd's magic is text. A file shorter
// than the header it would need is text too.
Decompressor::Format Decompressor::detect(const unsigned char *h, size_t have)
{
    // Deflate (8), and none of the flag byte's reserved bits.
    if (have >= 10 && h[0] == 0x1F && h[1] == 0x8B && h[2] == 8 && (h[3] & 0xE0) == 0)
        return Format::Gzip;
    // The stream flags: a zero byte, then a check type (0 to 15).
    if (have >= 12 && std::memcmp(h, "\xFD" "7zXZ\0", 6) == 0 && h[6] == 0 && h[7] <= 0x0F)
        return Format::Xz;
    // A frame header that parses, or a skippable frame's (magic 0x184D2A50
    // to 0x184D2A5F: pzstd puts one at the start of every file).
    if (have >= 4
        && (std::memcmp(h, "\x28\xB5\x2F\xFD", 4) == 0
            || ((h[0] & 0xF0) == 0x50 && std::memcmp(h + 1, "\x2A\x4D\x18", 3) == 0))) {
        ZSTD_frameHeader header;
        return ZSTD_getFrameHeader(&header, h, have) == 0 ? Format::Zstd : Format::None;
    }
    // A block size, then the magic of a block (the digits of pi) or of the
    // stream's end (those of the square root of pi).
    if (have >= 10 && std::memcmp(h, "BZh", 3) == 0 && h[3] >= '1' && h[3] <= '9'
        && (std::memcmp(h + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0
            || std::memcmp(h + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0))
        return Format::Bzip2;
    return Format::None;
}

std::unique_ptr<Decompressor> Decompressor::open(Format format, ByteInput &input, const QString &path)
{
    switch (format) {
    case Format::Gzip:
        return Codecs::gzip(input, path);
    case Format::Xz:
        return Codecs::xz(input, path);
    case Format::Zstd:
        return Codecs::zstd(input, path);
    case Format::Bzip2:
        return Codecs::bzip2(input, path);
    case Format::None:
        break;
    }
    return nullptr;
}

namespace {
class Stored : public Decompressor {
public:
    Stored(ByteInput &input, const QString &path) : Decompressor(input, path) {}

private:
    // Straight from the input: no buffer of its own, as an archive may
    // hold many small members.
    size_t produce(char *out, size_t n) override { return source().read(reinterpret_cast<unsigned char *>(out), n); }
};
} // namespace

std::unique_ptr<Decompressor> Decompressor::stored(ByteInput &input, const QString &path)
{
    return std::make_unique<Stored>(input, path);
}

Decompressor::Decompressor(ByteInput &input, const QString &path) : input_(input), path_(path) {}

size_t FileInput::read(unsigned char *to, size_t n)
{
    for (;;) {
        const size_t want = size_t(qMin<qint64>(qint64(n), size_ - offset_));
        if (want == 0)
            return 0;
        const ssize_t r = ::pread(fd_, to, want, off_t(offset_));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw SourceError(
                QStringLiteral("Cannot read %1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
        if (r == 0 && size_ != UnknownSize)
            throw SourceError(QStringLiteral("Cannot read %1: it became shorter while it was read").arg(path_));
        offset_ += r;
        return size_t(r);
    }
}

size_t Decompressor::head(unsigned char *out, size_t n)
{
    n = qMin(n, HeadLength);
    headPos_ = 0;
    headEnd_ = read(head_, n);
    std::memcpy(out, head_, headEnd_);
    return headEnd_;
}

size_t Decompressor::read(char *out, size_t n)
{
    size_t got = qMin(n, headEnd_ - headPos_);
    std::memcpy(out, head_ + headPos_, got);
    headPos_ += got;
    while (got < n) {
        const size_t r = produce(out + got, n - got);
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

bool Decompressor::ensure(size_t n)
{
    if (inEnd_ - inPos_ >= n)
        return true;
    if (in_.empty())
        in_.resize(qMax(InputSize, n));
    std::memmove(in_.data(), in_.data() + inPos_, inEnd_ - inPos_);
    inEnd_ -= inPos_;
    inPos_ = 0;
    while (inEnd_ < n) {
        const size_t r = input_.read(in_.data() + inEnd_, in_.size() - inEnd_);
        if (r == 0)
            return false;
        inEnd_ += r;
    }
    return true;
}

bool Decompressor::anotherFollows(Format format)
{
    // gzip's 1F 8B, or bzip2's "BZh" and a block size digit.
    const bool gzip = format == Format::Gzip;
    const size_t length = gzip ? 2 : 4;
    const auto fits = [&](size_t i, unsigned char c) {
        if (gzip)
            return c == (i == 0 ? 0x1F : 0x8B);
        return i < 3 ? c == "BZh"[i] : c >= '1' && c <= '9';
    };
    ensure(length);
    const size_t have = qMin(inputLeft(), length);
    size_t match = 0;
    while (match < have && fits(match, input()[match]))
        ++match;
    if (match == length)
        return true;
    if (match && match == inputLeft()) // all the file has left
        damaged(gzip ? "gzip" : "bzip2");
    return false;
}

void Decompressor::damaged(const char *format) const
{
    throw SourceError(QStringLiteral("Cannot read %1: the %2 data is damaged or cut short")
                          .arg(path_, QLatin1String(format)));
}

namespace {
// bytes as whole MiB, the nearest, with a comma between thousands: "2,048".
QString mebibytes(quint64 bytes)
{
    QString digits = QString::number((bytes + (quint64(1) << 19)) >> 20);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}
} // namespace

void Decompressor::admit(quint64 bytes) const
{
    if (bytes > allowance_)
        throw TooLarge{};
    if (bytes > std::numeric_limits<size_t>::max() || !MemoryGuard::grants(size_t(bytes)))
        throw SourceError(QStringLiteral("Cannot read %1: decompressing it needs %2 MiB of memory")
                              .arg(path_, mebibytes(bytes)));
}
