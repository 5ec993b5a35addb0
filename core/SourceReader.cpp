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

[[noreturn]] void failRead(const QString &path, int err)
{
    throw SourceError(QStringLiteral("Cannot read %1: %2").arg(path, systemError(err)));
}

// Closes the descriptor on every way out.
struct FileHandle {
    int fd = -1;
    ~FileHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The longest unfinished UTF-8 sequence a block can end with.
constexpr size_t MaxHeldBack = 3;

ssize_t readSome(int fd, void *buf, size_t n)
{
    for (;;) {
        const ssize_t r = ::read(fd, buf, n);
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

// True when the status of path can be read, false when there is no such
// file. Any other failure is an error: the file may be there, and skipping
// it as missing would lose its lines without a word.
bool sourceExists(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return false;
    struct stat st;
    if (::stat(LocalFileName::encode(path).constData(), &st) == 0)
        return true;
    // ENOTDIR: a name on the way is a file, not a folder.
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    failRead(path, errno);
}

// The first bytes decide; only bytes within size count.
SourceEncoding detect(int fd, const QString &path, qint64 size)
{
    unsigned char head[3] = {0, 0, 0};
    const size_t want = size_t(qMin<qint64>(3, size));
    size_t have = 0;
    while (have < want) {
        const ssize_t r = ::pread(fd, head + have, want - have, off_t(have));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            failRead(path, errno);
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
        return 3;
    case SourceEncoding::Utf8:
        break;
    }
    return 0;
}

bool isUtf16(SourceEncoding enc) { return enc == SourceEncoding::Utf16LE || enc == SourceEncoding::Utf16BE; }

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
    if (!sourceExists(path))
        return Status::Missing;
    FileHandle file;
    // Non-blocking open, so that a pipe without a writer cannot hang us
    // before the type check below refuses it.
    file.fd = ::open(LocalFileName::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0)
        throw SourceError(QStringLiteral("Cannot open %1: %2").arg(path, systemError(errno)));
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        failRead(path, errno);
    if (S_ISDIR(st.st_mode))
        throw SourceError(QStringLiteral("Cannot read %1: it is a folder, not a file").arg(path));
    if (!S_ISREG(st.st_mode))
        throw SourceError(
            QStringLiteral("Cannot read %1: it is not a regular file (a pipe, socket or device)").arg(path));
    if (st.st_size == 0)
        return Status::Empty;
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);

    encoding_ = detect(file.fd, path, qint64(st.st_size));
    pump(file.fd, path, sink, progress, qint64(st.st_size));
    return Status::Read;
}

// Reads exactly size bytes (the file's size when it was opened) in blocks.
// For UTF-8, raw_ holds the bytes held back from the previous block followed
// by the new ones, so that a sequence split between two reads is whole.
void SourceReader::pump(int fd, const QString &path, ChunkSink &sink, const Progress &progress, qint64 size)
{
    raw_.resize(blockSize_ + MaxHeldBack);
    size_t skip = markLength(encoding_);
    size_t held = 0; // bytes at the start of raw_ from the previous block
    qint64 total = 0;
    TextDecoders::Utf16Decoder utf16(encoding_ == SourceEncoding::Utf16BE);

    while (total < size) {
        const size_t want = size_t(qMin<qint64>(qint64(blockSize_), size - total));
        const ssize_t r = readSome(fd, raw_.data() + held, want);
        if (r < 0)
            failRead(path, errno);
        if (r == 0)
            throw SourceError(
                QStringLiteral("Cannot read %1: it became shorter while it was read").arg(path));
        total += r;
        const char *p = raw_.data();
        size_t n = held + size_t(r);
        if (skip) { // the mark comes first, so nothing is held back yet
            const size_t drop = qMin(skip, n);
            p += drop;
            n -= drop;
            skip -= drop;
        }
        if (isUtf16(encoding_)) {
            decoded_.truncate(0);
            utf16.feed(reinterpret_cast<const unsigned char *>(p), n, decoded_);
            if (total == size)
                utf16.finish(decoded_);
            if (decoded_.size())
                sink.chunk(decoded_.data(), decoded_.size());
        } else {
            held = deliverUtf8(p, n, total == size, sink);
        }
        if (progress)
            progress(total, size);
    }
}

size_t SourceReader::deliverUtf8(const char *text, size_t n, bool fileEnds, ChunkSink &sink)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const size_t hold = fileEnds ? 0 : TextDecoders::unfinishedUtf8Tail(p, n);
    const size_t body = n - hold;
    const size_t valid = TextDecoders::validUtf8Length(p, body);
    if (valid == body) {
        if (body)
            sink.chunk(text, body); // the common case: passed on as read
    } else {
        decoded_.truncate(0);
        decoded_.append(text, valid);
        TextDecoders::appendUtf8Or1252(p + valid, body - valid, decoded_);
        sink.chunk(decoded_.data(), decoded_.size());
    }
    if (hold)
        std::memmove(raw_.data(), text + body, hold);
    return hold;
}

namespace {
class WholeText : public ChunkSink {
public:
    void chunk(const char *p, size_t n) override { bytes.append(p, n); }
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
