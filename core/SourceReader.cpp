#include "core/SourceReader.h"

#include "core/FaultPoints.h"
#include "core/LocalFileName.h"
#include "core/SourceError.h"
#include "core/TextDecoders.h"
#include "core/Wtf8.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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

// The size of a file that says 0 but gives bytes: blocks are read until
// one ends it.
constexpr qint64 UnknownSize = std::numeric_limits<qint64>::max();

// The longest unfinished UTF-8 sequence a block can end with.
constexpr size_t MaxHeldBack = 3;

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

// True for the file systems whose files the kernel makes up as they are
// read (procfs, sysfs and their kin): the sizes they report are not what a
// read gives (0 for /proc/cpuinfo, a page for most of /sys).
bool madeUpAsRead(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9fa0:     // procfs
    case 0x62656572: // sysfs
    case 0x64626720: // debugfs
    case 0x74726163: // tracefs
    case 0x73636673: // securityfs
    case 0x27e0eb:   // cgroup
    case 0x63677270: // cgroup2
    case 0x62656570: // configfs
    case 0xde5e81e4: // efivarfs
        return true;
    default:
        return false;
    }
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
    unsigned char head[3];
    if (st.st_size == 0) {
        // Empty, or made up as it is read (/proc): the read says which. The
        // descriptor stays non-blocking, so a file that waits for news
        // (/proc/kmsg) is a read error instead of a hang.
        const size_t have = readHead(file.fd, path, head, sizeof head);
        if (have == 0)
            return Status::Empty;
        encoding_ = detect(head, have);
        pump(file.fd, path, sink, progress, UnknownSize);
        return Status::Read;
    }
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);

    encoding_ = detect(head, readHead(file.fd, path, head, size_t(qMin<qint64>(sizeof head, st.st_size))));
    pump(file.fd, path, sink, progress, qint64(st.st_size));
    return Status::Read;
}

// One block of a file: the bytes read and, once decoded, the text they give.
struct SourceReader::Block {
    GrowBuffer raw;     // room for bytes held back from the block before, then the bytes read
    GrowBuffer decoded; // the text, when it is not raw's bytes as they are
    size_t got = 0;     // bytes read into raw, after the room
    const char *text = nullptr;
    size_t length = 0;
    qint64 total = 0;           // bytes of the file up to this block's end
    bool endsFile = false;      // the file ends here (its size was not known, or not true)
    int error = 0;              // errno of a failed read; EarlyEnd: the file became shorter
    std::exception_ptr failure; // decoding failed (memory ran out)
    static constexpr int EarlyEnd = -1;
};

namespace {

// Reads the blocks of a file and decodes them. Block k holds the file's
// bytes from k times the block size on, so blocks can be read in any order
// and by any thread; decoding goes in file order, one block after the
// other: a UTF-8 sequence cut by a block's end is held back and put before
// the next block's bytes, so every block size decodes the same way.
// Nothing here throws: a failure is left in the block it struck, and the
// blocks after it are not decoded.
class BlockFiller {
public:
    using Block = SourceReader::Block;
    BlockFiller(int fd, qint64 size, SourceEncoding encoding, size_t blockSize)
        : fd_(fd), size_(size), blockSize_(blockSize), encoding_(encoding), skip_(markLength(encoding)),
          utf16_(encoding == SourceEncoding::Utf16BE)
    {
    }

    // For a file of unknown size (UnknownSize) the count is not known
    // either: its blocks are read one after the other until one ends it.
    qint64 blockCount() const { return (size_ + qint64(blockSize_) - 1) / qint64(blockSize_); }

    // Reads block k into b. Safe to call from several threads at once for
    // different blocks. A block that meets the file's end before its own
    // ends the file when the size was not known or is made up (madeUpAsRead);
    // otherwise the file became shorter.
    void read(Block &b, qint64 k) const
    {
        b.text = nullptr;
        b.length = 0;
        b.error = 0;
        b.endsFile = false;
        b.failure = nullptr;
        b.got = 0;
        const qint64 from = k * qint64(blockSize_);
        const size_t want = size_t(qMin<qint64>(qint64(blockSize_), size_ - from));
        b.total = from + qint64(want);
        try {
            b.raw.resize(MaxHeldBack + want);
        } catch (...) {
            b.failure = std::current_exception();
            return;
        }
        while (b.got < want) {
            const ssize_t r = ::pread(fd_, b.raw.data() + MaxHeldBack + b.got, want - b.got, off_t(from) + off_t(b.got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0) {
                b.error = errno;
                return;
            }
            if (r == 0) {
                if (size_ == UnknownSize || madeUpAsRead(fd_)) {
                    b.endsFile = true;
                    b.total = from + qint64(b.got);
                } else {
                    b.error = Block::EarlyEnd;
                }
                return;
            }
            b.got += size_t(r);
        }
        b.endsFile = b.total == size_;
    }

    // Decodes b, the block after the one decoded last.
    void decode(Block &b)
    {
        if (failed_)
            return;
        if (b.error || b.failure) {
            failed_ = true;
            return;
        }
        try {
            const bool last = b.endsFile;
            // The bytes held back from the block before go just before these.
            char *p = b.raw.data() + MaxHeldBack - held_;
            std::memcpy(p, tail_, held_);
            size_t n = held_ + b.got;
            held_ = 0;
            if (skip_) { // the mark comes first, so nothing was held back
                const size_t drop = qMin(skip_, n);
                p += drop;
                n -= drop;
                skip_ -= drop;
            }
            if (isUtf16(encoding_))
                decodeUtf16(b, p, n, last);
            else
                decodeUtf8(b, p, n, last);
        } catch (...) {
            b.failure = std::current_exception();
            failed_ = true;
        }
    }

private:
    void decodeUtf16(Block &b, const char *p, size_t n, bool last)
    {
        b.decoded.truncate(0);
        utf16_.feed(reinterpret_cast<const unsigned char *>(p), n, b.decoded);
        if (last)
            utf16_.finish(b.decoded);
        b.text = b.decoded.data();
        b.length = b.decoded.size();
    }

    // The text of p[0..n), holding back an unfinished sequence at its end
    // unless the file ends there.
    void decodeUtf8(Block &b, const char *p, size_t n, bool last)
    {
        const auto *u = reinterpret_cast<const unsigned char *>(p);
        const size_t hold = last ? 0 : TextDecoders::unfinishedUtf8Tail(u, n);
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
        std::memcpy(tail_, p + body, hold);
        held_ = hold;
    }

    int fd_;
    qint64 size_;
    size_t blockSize_;
    SourceEncoding encoding_;
    // The decoding's state, carried from block to block.
    size_t skip_;
    bool failed_ = false;
    char tail_[MaxHeldBack] = {};
    size_t held_ = 0;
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

// Fills a ring of blocks ahead of the caller, who takes them in order and
// gives each back when the sink is done with it. A second thread claims
// the next block to read, reads it and decodes it when its turn comes; the
// caller, instead of waiting for a block, claims and reads one too, so the
// copying out of the page cache runs on both cores. Going out of scope
// stops the thread, also when the caller leaves by an exception part-way.
// The counters count blocks and only grow; they are compared modulo 2^32,
// which keeps them right as long as they are never more than a ring apart.
// A slot is free to be claimed once the caller has given its block back.
class ReadAhead {
public:
    using Block = SourceReader::Block;
    ReadAhead(BlockFiller &filler, std::vector<Block *> ring)
        : filler_(filler), ring_(std::move(ring)), blocks_(filler.blockCount()), worker_([this] { run(); })
    {
    }
    ~ReadAhead()
    {
        stop_.store(true);
        consumed_.fetch_add(1); // wakes the thread if it waits for room
        consumed_.notify_all();
        decoded_.fetch_add(1); // or for its turn to decode
        decoded_.notify_all();
        worker_.join();
    }
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The next block in file order, once it is decoded.
    const Block &next()
    {
        const uint32_t c = consumed_.load(std::memory_order_relaxed); // only this thread stores it
        for (uint32_t d; (d = decoded_.load(std::memory_order_acquire)) == c;)
            if (!work())
                awaitChange(decoded_, d);
        return *ring_[c % ring_.size()];
    }
    // Gives the block next() returned back to be filled again.
    void done()
    {
        consumed_.fetch_add(1, std::memory_order_release);
        consumed_.notify_all();
    }

private:
    void run()
    {
        while (!stop_.load()) {
            if (!work()) {
                if (claimed_.load() >= blocks_ || failed_.load())
                    return;
                const uint32_t c = consumed_.load(std::memory_order_acquire);
                if (!stop_.load() && uint32_t(claimed_.load()) - c >= ring_.size())
                    awaitChange(consumed_, c);
            }
        }
    }

    // Claims the next block if there is one and a slot for it, reads it and
    // decodes it in its turn. False when there was nothing to do.
    bool work()
    {
        qint64 k = claimed_.load();
        for (;;) {
            if (k >= blocks_ || failed_.load()
                || uint32_t(k) - consumed_.load(std::memory_order_acquire) >= ring_.size())
                return false;
            if (claimed_.compare_exchange_weak(k, k + 1))
                break;
        }
        Block &b = *ring_[size_t(k) % ring_.size()];
        filler_.read(b, k);
        for (uint32_t d; (d = decoded_.load(std::memory_order_acquire)) != uint32_t(k);) {
            if (stop_.load())
                return true;
            awaitChange(decoded_, d);
        }
        if (stop_.load())
            return true;
        filler_.decode(b);
        if (b.error || b.failure || b.endsFile)
            failed_.store(true);
        decoded_.store(uint32_t(k) + 1, std::memory_order_release);
        decoded_.notify_all();
        return true;
    }

    BlockFiller &filler_;
    std::vector<Block *> ring_;
    const qint64 blocks_;
    std::atomic<qint64> claimed_{0};    // blocks claimed for reading
    std::atomic<uint32_t> decoded_{0};  // blocks decoded, in file order
    std::atomic<uint32_t> consumed_{0}; // blocks given back by the caller
    std::atomic<bool> failed_{false};   // a block holds a failure or the end: none after it is read
    std::atomic<bool> stop_{false};
    std::thread worker_; // last: it starts once everything above is ready
};

} // namespace

SourceReader::~SourceReader() = default;

// Reads the file's size bytes (its size when it was opened) in blocks, or,
// when it is UnknownSize, up to its end on this thread alone.
void SourceReader::pump(int fd, const QString &path, ChunkSink &sink, const Progress &progress, qint64 size)
{
    BlockFiller filler(fd, size, encoding_, blockSize_);
    const bool ahead = readAhead_ && size != UnknownSize && size > qint64(blockSize_);
    const size_t count = ahead ? ReadAheadBlocks : 1;
    while (blocks_.size() < count)
        blocks_.push_back(std::make_unique<Block>());
    std::optional<ReadAhead> reader;
    if (ahead) {
        std::vector<Block *> ring;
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
        Block &b = *blocks_.front();
        for (qint64 k = 0;; ++k) {
            filler.read(b, k);
            filler.decode(b);
            deliver(b, path, sink, progress, size);
            if (b.endsFile)
                return;
        }
    }
    for (;;) {
        const Block &b = reader->next();
        deliver(b, path, sink, progress, size);
        const bool last = b.endsFile;
        reader->done();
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
        progress(b.total, size == UnknownSize ? 0 : size);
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
