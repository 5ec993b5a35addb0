#pragma once
#include "core/base/GrowBuffer.h"
#include "core/reading/FileStamp.h"
#include "core/reading/decompression/Decompressor.h"

#include <QtGlobal>

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

// Receives the decoded text of one source file, in chunks of UTF-8 bytes
// (see Wtf8.h). Chunk boundaries fall anywhere, even inside a character.
class ChunkSink {
public:
    virtual ~ChunkSink() = default;
    // n is never 0.
    virtual void chunk(const char *p, size_t n) = 0;
    // The same chunk, with the line feeds it holds counted already (by the
    // thread that read it, while its bytes were at hand): all of them, and
    // those before each step of LineFeedMarkStride bytes (marks[i]: before
    // p + i * LineFeedMarkStride, for each such point from p to p + n, both
    // included).
    // asRead: the chunk is a UTF-8 file's bytes as read, not yet decoded
    // (only for a sink that takes them so, see takesRawUtf8).
    struct LineFeeds {
        uint64_t total;
        const uint32_t *marks;
    };
    virtual void countedChunk(const char *p, size_t n, LineFeeds lineFeeds, bool asRead)
    {
        (void)lineFeeds;
        (void)asRead;
        chunk(p, n);
    }
    // Asked before the chunks of a UTF-8 file, and again after each: true
    // when the sink takes the blocks read from then on as read, those
    // outside valid UTF-8 not yet decoded (it decodes what it keeps). The
    // blocks read ahead keep the form they were read in: each chunk tells
    // which it has, and a chunk as read ends where a character may begin,
    // as a decoded one does. Not asked for a UTF-16 file.
    virtual bool takesRawUtf8() { return false; }
    // Around the text of each member of an archive that gives text: chain
    // names the member, outermost first (a member of an archive inside the
    // file's archive is {"logs/inner.zip", "app.log"}). Its chunks come in
    // between; `empty`: it gave no bytes, and its text is EmptyFileText.
    virtual void memberBegins(const QStringList &chain) { (void)chain; }
    virtual void memberEnds(bool empty) { (void)empty; }
};

// How a source file's bytes are decoded, decided by its first bytes. Both
// UTF-8 forms read each byte that is not part of a valid UTF-8 sequence as
// its Windows-1252 character, so a Windows-1252 file reads as it did on
// Windows and a UTF-8 file with a stray byte keeps every valid character.
enum class SourceEncoding {
    Utf8,    // no mark
    Utf8Bom, // EF BB BF, the mark dropped
    Utf16LE, // FF FE, the mark dropped
    Utf16BE, // FE FF, the mark dropped
};

// Reads source files in large blocks into a few reused buffers (never a
// memory map: a log truncated by its writer must not kill the program) and
// hands their decoded text to a sink, each file once, from first byte to
// last. A file is read as long as it was when its reading began: what a
// writer appends meanwhile is left for the next run. Sizes are 64-bit
// throughout.
//
// A compressed file (gzip, xz, zstd, bzip2: see Decompressor.h) is read as
// the text it holds, decoded by the same rules; its progress counts the
// compressed bytes read against the file's size. Its decompression runs on
// the second thread, so the caller's thread only hands blocks to the sink.
//
// An archive (zip, 7z, tar, or a tar compressed as above: see
// ArchiveMembers.h), told by its content whatever its name, is read as its
// regular-file members one after the other in archive order, each between
// ChunkSink::memberBegins and memberEnds, each read as a file is (its own
// compression and encoding, EmptyFileText when it gives no bytes), and a
// member that is an archive as its own members, down to
// ArchiveMembers::DeepestNesting archives. Progress counts the bytes of the
// file on disk read. A member's failure (damaged, encrypted, nested too
// deep) fails the file's reading.
//
// A file of more than one block is read ahead: a second thread reads and
// decodes the next blocks (each while it is still in that core's cache)
// while the caller's thread hands the one before to the sink; the caller's
// thread, rather than wait for a block, reads one too. The sink and the
// progress callback are only ever called from the caller's thread, in file
// order, and what they see is the same as without reading ahead, errors
// included.
struct ReadBlock;

class SourceReader {
public:
    static constexpr size_t DefaultBlockSize = 256 * 1024;
    // Blocks read ahead of the one the sink has.
    static constexpr size_t ReadAheadBlocks = 4;

    enum class Status {
        Missing, // nothing there (no such file, a name on the way is a file, or
                 // the path ends in a separator): nothing delivered
        Empty,   // a file that gives no bytes: nothing delivered (its text is EmptyFileText)
        Read,    // the whole text was delivered
    };
    // Called after each block with the bytes read so far and the file's size.
    using Progress = std::function<void(qint64 bytesRead, qint64 fileSize)>;

    // The text of a file that gives no bytes, one line.
    static constexpr char EmptyFileText[] = "empty file";

    explicit SourceReader(size_t blockSize = DefaultBlockSize);
    ~SourceReader();

    // The block size; a test may set it as low as 1.
    void setBlockSize(size_t bytes);
    size_t blockSize() const { return blockSize_; }
    // Reading ahead is on unless turned off (to compare the two ways).
    // When the system will not start the second thread, the file is read
    // on the caller's thread alone (fault point StartReadAhead).
    void setReadAhead(bool on) { readAhead_ = on; }
    // A file larger than this is not read: read() throws TooLarge once it
    // has the file's size (for another reader to take).
    using TooLarge = Decompressor::TooLarge;
    void setLargestFile(qint64 bytes) { largestFile_ = bytes; }
    // Nor is a compressed file whose decompressor needs more memory than
    // this for a window or dictionary: read() throws TooLarge before the
    // memory is taken, at the stream that needs it (chunks of the text may
    // have gone to the sink). Without it, the memory guard alone judges.
    void setLargestDecoder(quint64 bytes) { largestDecoder_ = bytes; }

    // Delivers the file's text to sink. Throws SourceError when the file
    // exists but cannot be opened or read, when its status cannot be read
    // for another reason than its absence (a loop of symbolic links, a
    // folder on the way that cannot be searched), when it is not a regular
    // file (a folder, pipe, socket or device, which could block for ever),
    // when it becomes shorter while it is read, when its compressed data
    // is damaged or cut short, and when decompressing it needs more memory
    // than the memory guard grants. What the sink received before the
    // error is then not the file's text. A file whose size reads
    // as 0 but that gives bytes (as those of /proc do) is read to its end,
    // and a file of a system that makes its files up as they are read
    // (/proc, /sys) ends where its reading ends, whatever size it claimed.
    Status read(const QString &path, ChunkSink &sink, const Progress &progress = {});
    // Delivers the text of one member of the archive at `path` (members:
    // its chain, outermost first), the other members passed over: Missing
    // when there is no such file or member. Throws as read() does.
    Status readMember(const QString &path, const QStringList &members, ChunkSink &sink);

    // The decoding chosen for the last file read.
    SourceEncoding encoding() const { return encoding_; }
    // The last file read as it was when it was opened (its status read
    // once, with no cost per block); not known when it could not be opened.
    FileStamp stamp() const { return stamp_; }
    // Whether the last file read was compressed (its text decompressed).
    bool compressed() const { return compressed_; }

private:
    // Reads the file whose first bytes are head[0..have).
    Status readDetected(int fd, const QString &path, ChunkSink &sink, const Progress &progress, qint64 size,
                        const unsigned char *head, size_t have);
    // Reads the first bytes of a file of `size` bytes (a whole block, or
    // all the file) into the block that block 0 is read into, which takes
    // them as they are; returns where they are.
    const unsigned char *readFirstBlock(int fd, const QString &path, qint64 size, size_t &have);
    void pump(int fd, const QString &path, ChunkSink &sink, const Progress &progress, qint64 size,
              Decompressor *source, bool ahead);
    // The members of an archive `depth` archives deep, read from `input`
    // (seekable: the file on disk itself). size is the file's, for progress.
    void readArchive(int kind, ByteInput &input, FileInput *seekable, const QString &path, const QStringList &outer,
                     ChunkSink &sink, const Progress &progress, qint64 size, int depth);
    void readOneMember(ByteInput &input, qint64 memberSize, const QString &path, const QStringList &chain,
                       ChunkSink &sink, const Progress &progress, qint64 size, int depth);
    // True when the member `chain` is, or may hold, the one readMember wants.
    bool wanted(const QStringList &chain, bool exactly) const;
    // Hands one filled block to the sink, or throws the failure it holds.
    static void deliver(const ReadBlock &block, const QString &path, ChunkSink &sink, const Progress &progress,
                        qint64 size);

    size_t blockSize_;
    bool readAhead_ = true;
    qint64 largestFile_ = -1;
    quint64 largestDecoder_ = std::numeric_limits<quint64>::max();
    std::vector<std::unique_ptr<ReadBlock>> blocks_; // reused from file to file
    SourceEncoding encoding_ = SourceEncoding::Utf8;
    FileStamp stamp_;
    bool compressed_ = false;
    const QStringList *wanted_ = nullptr; // readMember's member, while it reads
    bool found_ = false;
};

// The whole text of a source file: "" when it does not exist, "empty file"
// when it has 0 bytes, otherwise its decoded text with nothing removed but
// the byte-order mark (and the carriage returns between the two halves of a
// UTF-16 surrogate pair, see TextDecoders.h). An archive's text is its
// members' one after the other, each ending in a line feed ("empty file"
// for an empty one). Throws SourceError as SourceReader::read does.
QString ReadWholeFile(const QString &path);
// The same for one member of an archive (see SourceReader::readMember): ""
// when there is no such file or member; its text ends in a line feed.
QString ReadWholeMember(const QString &path, const QStringList &members);
