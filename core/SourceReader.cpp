#include "core/SourceReader.h"

#include "core/LocalFileName.h"
#include "core/SourceError.h"
#include "core/TextDecoders.h"
#include "core/Wtf8.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Closes the descriptor on every way out.
struct FileHandle {
    int fd = -1;
    ~FileHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The decoding switches to another one part-way through a file.
struct Redecode {
    SourceEncoding next;
};

ssize_t readSome(int fd, void *buf, size_t n)
{
    for (;;) {
        const ssize_t r = ::read(fd, buf, n);
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

SourceEncoding detect(int fd, const QString &path)
{
    unsigned char head[3] = {0, 0, 0};
    size_t have = 0;
    while (have < 3) {
        const ssize_t r = ::pread(fd, head + have, 3 - have, off_t(have));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw SourceError(QStringLiteral("Cannot read %1: %2").arg(path, systemError(errno)));
        if (r == 0)
            break;
        have += size_t(r);
    }
    if (have >= 2 && head[0] == 0xFF && head[1] == 0xFE)
        return SourceEncoding::Utf16LE;
    if (have >= 2 && head[0] == 0xFE && head[1] == 0xFF)
        return SourceEncoding::Utf16BE;
    if (have >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        return SourceEncoding::Utf8Bom;
    return SourceEncoding::Utf8;
}

size_t markLength(SourceEncoding enc)
{
    switch (enc) {
    case SourceEncoding::Utf16LE:
    case SourceEncoding::Utf16BE:
        return 2;
    case SourceEncoding::Utf8Bom:
    case SourceEncoding::Utf8BomLossy:
        return 3;
    default:
        return 0;
    }
}

} // namespace

bool FileExists(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return false;
    struct stat st;
    return ::stat(LocalFileName::encode(path).constData(), &st) == 0;
}

SourceReader::SourceReader(size_t blockSize) { setBlockSize(blockSize); }

void SourceReader::setBlockSize(size_t bytes) { blockSize_ = bytes ? bytes : 1; }

SourceReader::Status SourceReader::read(const QString &path, ChunkSink &sink, const Progress &progress)
{
    if (!FileExists(path))
        return Status::Missing;
    FileHandle file;
    // Non-blocking open, so that a pipe without a writer cannot hang us
    // before the type check below refuses it.
    file.fd = ::open(LocalFileName::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0)
        throw SourceError(QStringLiteral("Cannot open %1: %2").arg(path, systemError(errno)));
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        throw SourceError(QStringLiteral("Cannot read %1: %2").arg(path, systemError(errno)));
    if (S_ISDIR(st.st_mode))
        throw SourceError(QStringLiteral("Cannot read %1: it is a folder, not a file").arg(path));
    if (!S_ISREG(st.st_mode))
        throw SourceError(
            QStringLiteral("Cannot read %1: it is not a regular file (a pipe, socket or device)").arg(path));
    if (st.st_size == 0)
        return Status::Empty;
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);

    SourceEncoding enc = detect(file.fd, path);
    for (;;) {
        try {
            encoding_ = enc;
            pump(file.fd, path, enc, sink, progress, qint64(st.st_size));
            return Status::Read;
        } catch (const Redecode &r) {
            sink.restart();
            enc = r.next;
        }
    }
}

void SourceReader::pump(int fd, const QString &path, SourceEncoding enc, ChunkSink &sink,
                        const Progress &progress, qint64 size)
{
    if (::lseek(fd, 0, SEEK_SET) < 0)
        throw SourceError(QStringLiteral("Cannot read %1: %2").arg(path, systemError(errno)));
    raw_.resize(blockSize_);
    size_t skip = markLength(enc);
    qint64 total = 0;
    TextDecoders::Utf8Validator validator;
    TextDecoders::Utf16Decoder utf16(enc == SourceEncoding::Utf16BE);
    GrowBuffer lossyCarry; // bytes after the last line feed, in the lossy mode

    for (;;) {
        const ssize_t r = readSome(fd, raw_.data(), blockSize_);
        if (r < 0)
            throw SourceError(QStringLiteral("Cannot read %1: %2").arg(path, systemError(errno)));
        if (r == 0)
            break;
        total += r;
        const auto *p = reinterpret_cast<const unsigned char *>(raw_.data());
        size_t n = size_t(r);
        const size_t drop = qMin(skip, n);
        p += drop;
        n -= drop;
        skip -= drop;
        switch (enc) {
        case SourceEncoding::Utf8:
        case SourceEncoding::Utf8Bom:
            if (!validator.feed(p, n))
                throw Redecode{enc == SourceEncoding::Utf8 ? SourceEncoding::Windows1252
                                                           : SourceEncoding::Utf8BomLossy};
            if (n)
                sink.chunk(reinterpret_cast<const char *>(p), n);
            break;
        case SourceEncoding::Windows1252:
            decoded_.truncate(0);
            TextDecoders::appendWindows1252(p, n, decoded_);
            sink.chunk(decoded_.data(), decoded_.size());
            break;
        case SourceEncoding::Utf16LE:
        case SourceEncoding::Utf16BE:
            decoded_.truncate(0);
            utf16.feed(p, n, decoded_);
            sink.chunk(decoded_.data(), decoded_.size());
            break;
        case SourceEncoding::Utf8BomLossy: {
            // A line feed always ends a character, so decoding up to the
            // last one gives what decoding the whole text would.
            lossyCarry.append(p, n);
            const void *lf = memrchr(lossyCarry.data(), '\n', lossyCarry.size());
            if (lf) {
                const size_t upto = size_t(static_cast<const char *>(lf) - lossyCarry.data()) + 1;
                decoded_.truncate(0);
                Wtf8::append(QString::fromUtf8(lossyCarry.data(), qsizetype(upto)), decoded_);
                sink.chunk(decoded_.data(), decoded_.size());
                const size_t rest = lossyCarry.size() - upto;
                std::memmove(lossyCarry.data(), lossyCarry.data() + upto, rest);
                lossyCarry.truncate(rest);
            }
            break;
        }
        }
        if (progress)
            progress(total, size);
    }
    decoded_.truncate(0);
    switch (enc) {
    case SourceEncoding::Utf8:
    case SourceEncoding::Utf8Bom:
        if (!validator.finish())
            throw Redecode{enc == SourceEncoding::Utf8 ? SourceEncoding::Windows1252
                                                       : SourceEncoding::Utf8BomLossy};
        break;
    case SourceEncoding::Utf16LE:
    case SourceEncoding::Utf16BE:
        utf16.finish(decoded_);
        break;
    case SourceEncoding::Utf8BomLossy:
        Wtf8::append(QString::fromUtf8(lossyCarry.data(), qsizetype(lossyCarry.size())), decoded_);
        break;
    case SourceEncoding::Windows1252:
        break;
    }
    if (decoded_.size())
        sink.chunk(decoded_.data(), decoded_.size());
}

namespace {
class WholeText : public ChunkSink {
public:
    void chunk(const char *p, size_t n) override { bytes.append(p, n); }
    void restart() override { bytes.truncate(0); }
    GrowBuffer bytes;
};
} // namespace

QString ReadWholeFile(const QString &path)
{
    SourceReader reader;
    WholeText text;
    switch (reader.read(path, text)) {
    case SourceReader::Status::Missing:
        return QString();
    case SourceReader::Status::Empty:
        return QStringLiteral("empty file");
    case SourceReader::Status::Read:
        break;
    }
    return Wtf8::decode(text.bytes.data(), qsizetype(text.bytes.size()));
}
