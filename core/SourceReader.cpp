#include "core/SourceReader.h"

#include "core/LocalFileName.h"
#include "core/SourceError.h"
#include "core/TextDecoders.h"
#include "core/Wtf8.h"

#include <cerrno>
#include <atomic>
#include <cstring>
#include <cstdint>
#include <thread>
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

// One block of a file: the bytes read and, once filled, the text they give.
struct SourceReader::Block {
    GrowBuffer raw;     // bytes held back from the block before, then the bytes read
    GrowBuffer decoded; // the text, when it is not raw's bytes as they are
    const char *text = nullptr;
    size_t length = 0;
    size_t holdFrom = 0, held = 0; // an unfinished UTF-8 sequence at raw's end, for the next block
    qint64 total = 0;              // bytes of the file read up to this block's end
    int error = 0;                 // errno of a failed read; EarlyEnd: the file became shorter
    std::exception_ptr failure;    // decoding failed (memory ran out)
    static constexpr int EarlyEnd = -1;
};

namespace {

// Fills blocks with a file's text in order: each read continues where the
// one before stopped, and a UTF-8 sequence cut by a block's end is moved to
// the front of the next block, so every block size decodes the same way.
// It never throws: a failure is left in the block it struck, and no block
// follows that one.
class BlockFiller {
public:
    using Block = SourceReader::Block;
    BlockFiller(int fd, qint64 size, SourceEncoding encoding, size_t blockSize)
        : fd_(fd), size_(size), blockSize_(blockSize), encoding_(encoding), skip_(markLength(encoding)),
          utf16_(encoding == SourceEncoding::Utf16BE)
    {
    }

    // True once the last block, or one holding a failure, is filled.
    bool done() const { return total_ == size_ || failed_; }

    void fill(Block &b)
    {
        const size_t held = prev_ ? prev_->held : 0; // prev_ may be b itself
        const size_t holdFrom = prev_ ? prev_->holdFrom : 0;
        b.text = nullptr;
        b.length = 0;
        b.held = 0;
        b.error = 0;
        b.failure = nullptr;
        try {
            b.raw.resize(blockSize_ + MaxHeldBack);
            if (held)
                std::memmove(b.raw.data(), prev_->raw.data() + holdFrom, held);
            prev_ = &b;
            const size_t want = size_t(qMin<qint64>(qint64(blockSize_), size_ - total_));
            const ssize_t r = readSome(fd_, b.raw.data() + held, want);
            if (r <= 0) {
                b.error = r < 0 ? errno : Block::EarlyEnd;
                failed_ = true;
                return;
            }
            total_ += r;
            b.total = total_;
            const char *p = b.raw.data();
            size_t n = held + size_t(r);
            if (skip_) { // the mark comes first, so nothing is held back yet
                const size_t drop = qMin(skip_, n);
                p += drop;
                n -= drop;
                skip_ -= drop;
            }
            if (isUtf16(encoding_))
                decodeUtf16(b, p, n);
            else
                decodeUtf8(b, p, n);
        } catch (...) {
            b.failure = std::current_exception();
            failed_ = true;
        }
    }

private:
    void decodeUtf16(Block &b, const char *p, size_t n)
    {
        b.decoded.truncate(0);
        utf16_.feed(reinterpret_cast<const unsigned char *>(p), n, b.decoded);
        if (total_ == size_)
            utf16_.finish(b.decoded);
        b.text = b.decoded.data();
        b.length = b.decoded.size();
    }

    // The text of p[0..n) (inside b.raw), holding back an unfinished
    // sequence at its end unless the file ends there.
    void decodeUtf8(Block &b, const char *p, size_t n)
    {
        const auto *u = reinterpret_cast<const unsigned char *>(p);
        const size_t hold = total_ == size_ ? 0 : TextDecoders::unfinishedUtf8Tail(u, n);
        const size_t body = n - hold;
        const size_t valid = TextDecoders::validUtf8Length(u, body);
        if (valid == body) { // the common case: passed on as read
            b.text = p;
            b.length = body;
        } else {
            b.decoded.truncate(0);
            b.decoded.append(p, valid);
            TextDecoders::appendUtf8Or1252(u + valid, body - valid, b.decoded);
            b.text = b.decoded.data();
            b.length = b.decoded.size();
        }
        b.holdFrom = size_t(p + body - b.raw.data());
        b.held = hold;
    }

    int fd_;
    qint64 size_;
    size_t blockSize_;
    SourceEncoding encoding_;
    size_t skip_;
    qint64 total_ = 0;
    bool failed_ = false;
    const Block *prev_ = nullptr;
    TextDecoders::Utf16Decoder utf16_;
};

// Waits until counter no longer holds seen. The other side usually
// answers within microseconds, so it looks a while before it sleeps.
void awaitChange(const std::atomic<uint32_t> &counter, uint32_t seen)
{
    for (int i = 0; i < 2000; ++i) {
        if (counter.load(std::memory_order_acquire) != seen)
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    counter.wait(seen, std::memory_order_acquire);
}

// A thread that fills a ring of blocks ahead of the caller, who takes
// them in order and gives each back when the sink is done with it. Going
// out of scope stops the thread, also when the caller leaves by an
// exception part-way. The two counters only grow (modulo 2^32): a block is
// the filler's from when the caller gives it back until it is filled.
class ReadAhead {
public:
    using Block = SourceReader::Block;
    ReadAhead(BlockFiller &filler, std::vector<Block *> ring)
        : ring_(std::move(ring)), worker_([this, &filler] { run(filler); })
    {
    }
    ~ReadAhead()
    {
        stop_.store(true);
        consumed_.fetch_add(1); // wakes the filler if it waits for room
        consumed_.notify_one();
        worker_.join();
    }
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The next block in file order, waiting until it is filled.
    const Block &next()
    {
        const uint32_t c = consumed_.load(std::memory_order_relaxed);
        for (uint32_t p; (p = produced_.load(std::memory_order_acquire)) == c;)
            awaitChange(produced_, p);
        return *ring_[c % ring_.size()];
    }
    // Gives the block next() returned back to be filled again.
    void done()
    {
        consumed_.fetch_add(1, std::memory_order_release);
        consumed_.notify_one();
    }

private:
    void run(BlockFiller &filler)
    {
        for (uint32_t p = 0;; ++p) {
            for (;;) {
                const uint32_t c = consumed_.load(std::memory_order_acquire);
                if (stop_.load())
                    return;
                if (p - c < ring_.size())
                    break;
                awaitChange(consumed_, c);
            }
            filler.fill(*ring_[p % ring_.size()]);
            produced_.store(p + 1, std::memory_order_release);
            produced_.notify_one();
            if (filler.done())
                return;
        }
    }

    std::vector<Block *> ring_;
    std::atomic<uint32_t> produced_{0}, consumed_{0};
    std::atomic<bool> stop_{false};
    std::thread worker_; // last: it starts once everything above is ready
};

} // namespace

SourceReader::~SourceReader() = default;

// Reads exactly size bytes (the file's size when it was opened) in blocks.
void SourceReader::pump(int fd, const QString &path, ChunkSink &sink, const Progress &progress, qint64 size)
{
    BlockFiller filler(fd, size, encoding_, blockSize_);
    const bool ahead = readAhead_ && size > qint64(blockSize_);
    const size_t count = ahead ? ReadAheadBlocks : 1;
    while (blocks_.size() < count)
        blocks_.push_back(std::make_unique<Block>());
    if (!ahead) {
        Block &b = *blocks_.front();
        while (!filler.done()) {
            filler.fill(b);
            deliver(b, path, sink, progress, size);
        }
        return;
    }
    std::vector<Block *> ring;
    for (size_t i = 0; i < count; ++i)
        ring.push_back(blocks_[i].get());
    ReadAhead reader(filler, std::move(ring));
    for (;;) {
        const Block &b = reader.next();
        deliver(b, path, sink, progress, size);
        const bool last = b.total == size;
        reader.done();
        if (last)
            return;
    }
}

void SourceReader::deliver(const Block &b, const QString &path, ChunkSink &sink, const Progress &progress,
                           qint64 size)
{
    if (b.failure)
        std::rethrow_exception(b.failure);
    if (b.error == Block::EarlyEnd)
        throw SourceError(QStringLiteral("Cannot read %1: it became shorter while it was read").arg(path));
    if (b.error)
        failRead(path, b.error);
    if (b.length)
        sink.chunk(b.text, b.length);
    if (progress)
        progress(b.total, size);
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
