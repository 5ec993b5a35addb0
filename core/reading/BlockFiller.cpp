#include "core/reading/BlockFiller.h"

#include "core/reading/LineFeedCount.h"

#include <cerrno>
#include <cstring>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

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

BlockFiller::BlockFiller(int fd, qint64 size, SourceEncoding encoding, size_t blockSize, Decompressor *source)
    : fd_(fd), size_(source ? Decompressor::UnknownSize : size), blockSize_(blockSize), encoding_(encoding), source_(source),
      skip_(markLength(encoding)), utf16_(encoding == SourceEncoding::Utf16BE)
{
}

void BlockFiller::read(Block &b, qint64 k) const
{
    b.text = nullptr;
    b.length = 0;
    b.error = 0;
    b.endsFile = false;
    b.failure = nullptr;
    b.got = 0;
    if (source_) {
        readDecompressed(b);
        return;
    }
    const qint64 from = k * qint64(blockSize_);
    const size_t want = size_t(qMin<qint64>(qint64(blockSize_), size_ - from));
    b.total = from + qint64(want);
    try {
        b.raw.resize(Room + want); // keeps what was read early
    } catch (...) {
        b.failure = std::current_exception();
        return;
    }
    if (k == 0 && b.early) // read already, into this very block
        b.got = qMin(want, b.early);
    b.early = 0;
    while (b.got < want) {
        const ssize_t r = ::pread(fd_, b.raw.data() + Room + b.got, want - b.got, off_t(from) + off_t(b.got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            b.error = errno;
            return;
        }
        if (r == 0) {
            if (size_ == Decompressor::UnknownSize || madeUpAsRead(fd_)) {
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

void BlockFiller::readDecompressed(Block &b) const
{
    b.early = 0;
    try {
        b.raw.resize(Room + blockSize_);
        b.got = source_->read(b.raw.data() + Room, blockSize_);
    } catch (...) {
        b.failure = std::current_exception();
        return;
    }
    b.total = source_->compressedRead();
    b.endsFile = b.got < blockSize_;
}

void BlockFiller::decode(Block &b)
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
        char *p = b.raw.data() + Room - held_;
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
        // Counted here, on the thread that read the block, while it is in
        // that core's cache: lines are numbered from these counts.
        b.lineFeeds = countLineFeedsMarked(b.text, b.length, b.lineFeedMarks);
    } catch (...) {
        b.failure = std::current_exception();
        failed_ = true;
    }
}

void BlockFiller::decodeUtf16(Block &b, const char *p, size_t n, bool last)
{
    b.decoded.truncate(0);
    b.asRead = false;
    utf16_.feed(reinterpret_cast<const unsigned char *>(p), n, b.decoded);
    if (last)
        utf16_.finish(b.decoded);
    b.text = b.decoded.data();
    b.length = b.decoded.size();
}

void BlockFiller::decodeUtf8(Block &b, const char *p, size_t n, bool last)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    const size_t hold = last ? 0 : TextDecoders::unfinishedUtf8Tail(u, n);
    const size_t body = n - hold;
    b.asRead = raw_.load(std::memory_order_relaxed);
    const size_t valid = b.asRead ? body : TextDecoders::validUtf8Length(u, body);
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
