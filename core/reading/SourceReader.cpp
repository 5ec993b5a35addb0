#include "core/reading/SourceReader.h"

#include "core/base/FaultPoints.h"
#include "core/base/SourceError.h"
#include "core/reading/ArchiveMembers.h"
#include "core/reading/BlockFiller.h"
#include "core/reading/ReadAhead.h"
#include "core/reading/decompression/Decompressor.h"
#include "core/text/LocalFileName.h"
#include "core/text/Wtf8.h"

#include <cerrno>
#include <algorithm>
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

// A member's first bytes, looked at before its reading is chosen, then read
// again as if they had not been.
class HeadInput : public ByteInput {
public:
    explicit HeadInput(ByteInput &in) : in_(in) {}
    // Up to n (at most Length) first bytes; how many there are.
    size_t peek(size_t n)
    {
        while (have_ < n) {
            const size_t r = in_.read(head_ + have_, n - have_);
            if (r == 0)
                break;
            have_ += r;
        }
        return have_;
    }
    const unsigned char *head() const { return head_; }
    size_t read(unsigned char *to, size_t n) override
    {
        if (pos_ < have_) {
            const size_t m = qMin(n, have_ - pos_);
            std::memcpy(to, head_ + pos_, m);
            pos_ += m;
            return m;
        }
        return in_.read(to, n);
    }
    qint64 position() const override { return in_.position(); }
    static constexpr size_t Length = ArchiveMembers::SignatureLength;

private:
    ByteInput &in_;
    unsigned char head_[Length];
    size_t have_ = 0, pos_ = 0;
};

// A decompressor's text as an input, for the archive it holds.
class DecompressedInput : public ByteInput {
public:
    explicit DecompressedInput(Decompressor &d) : d_(d) {}
    size_t read(unsigned char *to, size_t n) override { return d_.read(reinterpret_cast<char *>(to), n); }
    qint64 position() const override { return d_.compressedRead(); }

private:
    Decompressor &d_;
};

static_assert(Decompressor::HeadLength >= ArchiveMembers::SignatureLength);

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
        unsigned char head[qMax(Decompressor::SignatureLength, ArchiveMembers::SignatureLength)];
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
    const size_t signature = qMax(Decompressor::SignatureLength, ArchiveMembers::SignatureLength);
    const size_t want = size_t(qMin<qint64>(size, qint64(qMax(blockSize_, signature))));
    first.raw.resize(BlockFiller::Room + want);
    auto *head = reinterpret_cast<unsigned char *>(first.raw.data() + BlockFiller::Room);
    have = readHead(fd, path, head, want);
    first.early = have;
    return head;
}

// A compressed file's text is decoded by its own first bytes, and an empty
// stream is an empty file. An archive, or a compressed one, is read as its
// members.
SourceReader::Status SourceReader::readDetected(int fd, const QString &path, ChunkSink &sink,
                                                const Progress &progress, qint64 size, const unsigned char *head,
                                                size_t have)
{
    if (const ArchiveMembers::Kind kind = ArchiveMembers::detect(head, have); kind != ArchiveMembers::Kind::None) {
        compressed_ = true; // its text is not its bytes
        FileInput input(fd, path, size);
        readArchive(int(kind), input, &input, path, {}, sink, progress, size, 1);
        return wanted_ && !found_ ? Status::Missing : Status::Read;
    }
    const Decompressor::Format format = Decompressor::detect(head, have);
    if (wanted_) {
        if (format == Decompressor::Format::None)
            return Status::Missing; // not an archive
    } else if (format == Decompressor::Format::None) {
        encoding_ = detect(head, have);
        pump(fd, path, sink, progress, size, nullptr,
             readAhead_ && size != Decompressor::UnknownSize && size > qint64(blockSize_));
        return Status::Read;
    }
    compressed_ = true;
    FileInput input(fd, path, size);
    const std::unique_ptr<Decompressor> source = Decompressor::open(format, input, path);
    source->setMemoryAllowance(largestDecoder_);
    unsigned char text[Decompressor::HeadLength];
    const size_t got = source->head(text, Decompressor::HeadLength);
    if (const ArchiveMembers::Kind kind = ArchiveMembers::detect(text, got); kind != ArchiveMembers::Kind::None) {
        DecompressedInput archive(*source);
        readArchive(int(kind), archive, nullptr, path, {}, sink, progress, size, 1);
        return wanted_ && !found_ ? Status::Missing : Status::Read;
    }
    if (wanted_)
        return Status::Missing;
    if (got == 0)
        return Status::Empty;
    encoding_ = detect(text, got);
    pump(fd, path, sink, progress, size, source.get(), readAhead_);
    return Status::Read;
}

bool SourceReader::wanted(const QStringList &chain, bool exactly) const
{
    if (!wanted_)
        return true;
    if (chain.size() > wanted_->size() || (exactly && chain.size() != wanted_->size()))
        return false;
    return std::equal(chain.begin(), chain.end(), wanted_->begin());
}

void SourceReader::readArchive(int kind, ByteInput &input, FileInput *seekable, const QString &path,
                               const QStringList &outer, ChunkSink &sink, const Progress &progress, qint64 size,
                               int depth)
{
    if (depth > ArchiveMembers::DeepestNesting)
        throw SourceError(QStringLiteral("Cannot read %1: the member %2 is an archive nested more than %3 deep")
                              .arg(path, ArchiveMembers::chainText(outer))
                              .arg(ArchiveMembers::DeepestNesting));
    ArchiveMembers members(ArchiveMembers::Kind(kind), input, seekable, path, outer);
    while (members.next()) {
        QStringList chain = outer;
        chain.append(members.name());
        if (!wanted(chain, false))
            continue;
        readOneMember(members.data(), members.size(), path, chain, sink, progress, size, depth);
        if (found_)
            return;
        // Between members too, so that an archive of many small ones is
        // followed (and stopped) as it goes.
        if (progress)
            progress(input.position(), size == Decompressor::UnknownSize ? 0 : size);
    }
}

// A member is read as a file is: an archive as its members, a compressed
// one as its text, and its text by its own first bytes.
void SourceReader::readOneMember(ByteInput &input, qint64 memberSize, const QString &path,
                                 const QStringList &chain, ChunkSink &sink, const Progress &progress, qint64 size,
                                 int depth)
{
    const QString shown = path + QLatin1Char('!') + ArchiveMembers::chainText(chain);
    HeadInput head(input);
    const size_t have = head.peek(HeadInput::Length);
    if (const ArchiveMembers::Kind kind = ArchiveMembers::detect(head.head(), have);
        kind != ArchiveMembers::Kind::None) {
        readArchive(int(kind), head, nullptr, path, chain, sink, progress, size, depth + 1);
        return;
    }
    const Decompressor::Format format = Decompressor::detect(head.head(), have);
    std::unique_ptr<Decompressor> source =
        format == Decompressor::Format::None ? Decompressor::stored(head, shown) : Decompressor::open(format, head, shown);
    source->setMemoryAllowance(largestDecoder_);
    unsigned char text[Decompressor::HeadLength];
    const size_t got = source->head(text, Decompressor::HeadLength);
    if (format != Decompressor::Format::None) {
        if (const ArchiveMembers::Kind kind = ArchiveMembers::detect(text, got); kind != ArchiveMembers::Kind::None) {
            DecompressedInput archive(*source);
            readArchive(int(kind), archive, nullptr, path, chain, sink, progress, size, depth + 1);
            return;
        }
    }
    if (!wanted(chain, true))
        return;
    found_ = wanted_ != nullptr;
    sink.memberBegins(chain);
    if (got == 0) {
        sink.memberEnds(true);
        return;
    }
    encoding_ = detect(text, got);
    // A second thread for a member that may fill more than a block; not
    // for each of many small ones.
    pump(-1, shown, sink, progress, size, source.get(),
         readAhead_ && (memberSize < 0 || memberSize > qint64(blockSize_) || format != Decompressor::Format::None));
    sink.memberEnds(false);
}

SourceReader::Status SourceReader::readMember(const QString &path, const QStringList &members, ChunkSink &sink)
{
    if (members.isEmpty())
        return Status::Missing;
    wanted_ = &members;
    found_ = false;
    struct Reset {
        SourceReader &r;
        ~Reset()
        {
            r.wanted_ = nullptr;
            r.found_ = false;
        }
    } reset{*this};
    return read(path, sink);
}

SourceReader::~SourceReader() = default;

// Reads the file's size bytes (its size when it was opened) in blocks, or,
// when it is Decompressor::UnknownSize, up to its end on this thread alone;
// or a compressed file's or a member's text (source) to its end. `ahead`:
// with a second thread (a compressed file is read ahead whatever its size,
// its text being unknown).
void SourceReader::pump(int fd, const QString &path, ChunkSink &sink, const Progress &progress, qint64 size,
                        Decompressor *source, bool ahead)
{
    BlockFiller filler(fd, size, encoding_, blockSize_, source);
    const bool utf8 = encoding_ == SourceEncoding::Utf8 || encoding_ == SourceEncoding::Utf8Bom;
    // The sink may change its mind after each block it takes.
    const auto askRaw = [&] {
        if (utf8)
            filler.setRawUtf8(sink.takesRawUtf8());
    };
    askRaw();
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
            askRaw();
        }
    }
    for (;;) {
        const ReadBlock &b = reader->next();
        deliver(b, path, sink, progress, size);
        const bool last = b.endsFile;
        askRaw(); // before the block is given back to be filled anew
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
        sink.countedChunk(b.text, b.length, ChunkSink::LineFeeds{b.lineFeeds, b.lineFeedMarks.data()}, b.asRead);
    if (progress)
        progress(b.total, size == Decompressor::UnknownSize ? 0 : size);
}

namespace {
// An archive's members one after the other, each ending its last line, so
// that cutting the text at line feeds gives each member's lines.
class WholeText : public ChunkSink {
public:
    void chunk(const char *p, size_t n) override { bytes.append(p, n); }
    void memberEnds(bool empty) override
    {
        if (empty)
            bytes.append(SourceReader::EmptyFileText, sizeof SourceReader::EmptyFileText - 1);
        if (bytes.size() && bytes.data()[bytes.size() - 1] != '\n')
            bytes.append("\n", 1);
    }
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

QString ReadWholeMember(const QString &path, const QStringList &members)
{
    SourceReader reader;
    WholeText text;
    if (reader.readMember(path, members, text) == SourceReader::Status::Missing)
        return QString();
    return Wtf8::decode(text.bytes.data(), qsizetype(text.bytes.size()));
}
