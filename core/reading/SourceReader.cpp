#include "core/reading/SourceReader.h"

#include "core/base/FaultPoints.h"
#include "core/base/SourceError.h"
#include "core/reading/BlockFiller.h"
#include "core/reading/ReadAhead.h"
#include "core/reading/decompression/Decompressor.h"
#include "core/text/LocalFileName.h"
#include "core/text/Wtf8.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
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

// True when the status of path can be read, false when there is no such
// file. Any other failure is an error: the file may be there, and skipping
// it as missing would lose its lines without a word.
bool sourceExists(const QString &path, const QByteArray &name)
{
    struct stat st;
    if (::stat(name.constData(), &st) == 0)
        return true;
    // ENOTDIR: a name on the way is a file, not a folder.
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    failRead(path, errno);
}

// Reads up to want bytes from the start of the file; how many there were.
size_t readHead(int fd, const QString &path, unsigned char *head, size_t want)
{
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
    return have;
}

// The first bytes decide.
SourceEncoding detect(const unsigned char *head, size_t have)
{
    if (have >= 2 && head[0] == 0xFF && head[1] == 0xFE)
        return SourceEncoding::Utf16LE;
    if (have >= 2 && head[0] == 0xFE && head[1] == 0xFF)
        return SourceEncoding::Utf16BE;
    if (have >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        return SourceEncoding::Utf8Bom;
    return SourceEncoding::Utf8;
}

} // namespace

SourceReader::SourceReader(size_t blockSize) { setBlockSize(blockSize); }

void SourceReader::setBlockSize(size_t bytes) { blockSize_ = bytes ? bytes : 1; }

SourceReader::Status SourceReader::read(const QString &path, ChunkSink &sink, const Progress &progress)
{
    if (!blocks_.empty())
        blocks_.front()->early = 0; // bytes of another file
    stamp_ = {};
    compressed_ = false;
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return Status::Missing;
    const QByteArray name = LocalFileName::encode(path);
    FileHandle file;
    // Non-blocking, so that a pipe without a writer cannot hang us before
    // the type check below refuses it; reading a regular file does not
    // heed the flag, so it stays.
    file.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) {
        // Absent, or there and not to be opened: its status tells which.
        const int openError = errno;
        if (!sourceExists(path, name))
            return Status::Missing;
        throw SourceError(QStringLiteral("Cannot open %1: %2").arg(path, systemError(openError)));
    }
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        failRead(path, errno);
    stamp_ = {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec)};
    if (S_ISDIR(st.st_mode))
        throw SourceError(QStringLiteral("Cannot read %1: it is a folder, not a file").arg(path));
    if (!S_ISREG(st.st_mode))
        throw SourceError(
            QStringLiteral("Cannot read %1: it is not a regular file (a pipe, socket or device)").arg(path));
    if (largestFile_ >= 0 && qint64(st.st_size) > largestFile_)
        throw TooLarge{};
    if (st.st_size == 0) {
        // Empty, or made up as it is read (/proc): the read says which. A
        // file that waits for news (/proc/kmsg) is a read error, not a hang.
        unsigned char head[Decompressor::SignatureLength];
        const size_t have = readHead(file.fd, path, head, sizeof head);
        if (have == 0)
            return Status::Empty;
        return readDetected(file.fd, path, sink, progress, Decompressor::UnknownSize, head, have);
    }
    size_t have = 0;
    const unsigned char *head = readFirstBlock(file.fd, path, qint64(st.st_size), have);
    return readDetected(file.fd, path, sink, progress, qint64(st.st_size), head, have);
}

const unsigned char *SourceReader::readFirstBlock(int fd, const QString &path, qint64 size, size_t &have)
{
    if (blocks_.empty())
        blocks_.push_back(std::make_unique<ReadBlock>());
    ReadBlock &first = *blocks_.front();
    const size_t want = size_t(qMin<qint64>(size, qint64(qMax(blockSize_, Decompressor::SignatureLength))));
    first.raw.resize(BlockFiller::Room + want);
    auto *head = reinterpret_cast<unsigned char *>(first.raw.data() + BlockFiller::Room);
    have = readHead(fd, path, head, want);
    first.early = have;
    return head;
}

// A compressed file's text is decoded by its own first bytes, and an empty
// stream is an empty file.
SourceReader::Status SourceReader::readDetected(int fd, const QString &path, ChunkSink &sink,
                                                const Progress &progress, qint64 size, const unsigned char *head,
                                                size_t have)
{
    const Decompressor::Format format = Decompressor::detect(head, have);
    if (format == Decompressor::Format::None) {
        encoding_ = detect(head, have);
        pump(fd, path, sink, progress, size, nullptr);
        return Status::Read;
    }
    compressed_ = true;
    const std::unique_ptr<Decompressor> source = Decompressor::open(format, fd, path, size);
    source->setMemoryAllowance(largestDecoder_);
    unsigned char text[Decompressor::HeadLength];
    const size_t got = source->head(text, 3);
    if (got == 0)
        return Status::Empty;
    encoding_ = detect(text, got);
    pump(fd, path, sink, progress, size, source.get());
    return Status::Read;
}

SourceReader::~SourceReader() = default;

// Reads the file's size bytes (its size when it was opened) in blocks, or,
// when it is Decompressor::UnknownSize, up to its end on this thread alone; a compressed
// file (source) is read ahead whatever its size, its text being unknown.
void SourceReader::pump(int fd, const QString &path, ChunkSink &sink, const Progress &progress, qint64 size,
                        Decompressor *source)
{
    BlockFiller filler(fd, size, encoding_, blockSize_, source);
    if (encoding_ == SourceEncoding::Utf8 || encoding_ == SourceEncoding::Utf8Bom)
        filler.setRawUtf8(sink.takesRawUtf8());
    const bool ahead = readAhead_ && (source || (size != Decompressor::UnknownSize && size > qint64(blockSize_)));
    const size_t count = ahead ? ReadAheadBlocks : 1;
    while (blocks_.size() < count)
        blocks_.push_back(std::make_unique<ReadBlock>());
    std::optional<ReadAhead> reader;
    if (ahead) {
        std::vector<ReadBlock *> ring;
        for (size_t i = 0; i < count; ++i)
            ring.push_back(blocks_[i].get());
        try {
            if (FaultPoints::fails(FaultPoints::StartReadAhead))
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            reader.emplace(filler, std::move(ring));
        } catch (const std::system_error &) {
            // No second thread to be had (a limit on processes): the file
            // is read on this one, as a small file is.
        }
    }
    if (!reader) {
        ReadBlock &b = *blocks_.front();
        for (qint64 k = 0;; ++k) {
            filler.read(b, k);
            filler.decode(b);
            deliver(b, path, sink, progress, size);
            if (b.endsFile)
                return;
        }
    }
    for (;;) {
        const ReadBlock &b = reader->next();
        deliver(b, path, sink, progress, size);
        const bool last = b.endsFile;
        reader->done();
        if (last)
            return;
    }
}

void SourceReader::deliver(const ReadBlock &b, const QString &path, ChunkSink &sink, const Progress &progress,
                           qint64 size)
{
    if (b.failure)
        std::rethrow_exception(b.failure);
    if (b.error == ReadBlock::EarlyEnd)
        throw SourceError(QStringLiteral("Cannot read %1: it became shorter while it was read").arg(path));
    if (b.error)
        failRead(path, b.error);
    if (b.length)
        sink.countedChunk(b.text, b.length, b.lineFeeds);
    if (progress)
        progress(b.total, size == Decompressor::UnknownSize ? 0 : size);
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
        return QString::fromLatin1(SourceReader::EmptyFileText);
    case SourceReader::Status::Read:
        break;
    }
    return Wtf8::decode(text.bytes.data(), qsizetype(text.bytes.size()));
}
