#pragma once
#include "core/GrowBuffer.h"

#include <QString>
#include <cstddef>
#include <functional>

// Receives the decoded text of one source file, in chunks of UTF-8 bytes
// (see Wtf8.h). Chunk boundaries fall anywhere, even inside a character.
class ChunkSink {
public:
    virtual ~ChunkSink() = default;
    virtual void chunk(const char *p, size_t n) = 0;
    // Everything delivered so far is void: the file turned out to need
    // another decoding, and delivery starts again from its first character.
    virtual void restart() = 0;
};

// How a source file's bytes are decoded, decided for the file as a whole.
enum class SourceEncoding {
    Utf8,        // valid UTF-8 without a mark
    Utf8Bom,     // EF BB BF, the mark dropped
    Utf8BomLossy,// EF BB BF but not valid UTF-8: bad bytes become U+FFFD
    Utf16LE,     // FF FE, the mark dropped
    Utf16BE,     // FE FF, the mark dropped
    Windows1252, // anything else
};

// Reads source files in large blocks into one reused buffer (never a memory
// map: a log truncated by its writer must not kill the program) and hands
// their decoded text to a sink. Sizes are 64-bit throughout.
class SourceReader {
public:
    static constexpr size_t DefaultBlockSize = 256 * 1024;

    enum class Status {
        Missing, // no such file: nothing delivered
        Empty,   // a file of 0 bytes: nothing delivered (its text is "empty file")
        Read,    // the whole text was delivered
    };
    // Called after each block with the bytes read so far and the file's size.
    using Progress = std::function<void(qint64 bytesRead, qint64 fileSize)>;

    explicit SourceReader(size_t blockSize = DefaultBlockSize);

    // The block size; a test may set it as low as 1.
    void setBlockSize(size_t bytes);
    size_t blockSize() const { return blockSize_; }

    // Delivers the file's text to sink. Throws SourceError when the file
    // exists but cannot be opened or read, or is not a regular file (a
    // folder, pipe, socket or device, which could block for ever).
    Status read(const QString &path, ChunkSink &sink, const Progress &progress = {});

    // The decoding chosen for the last file read.
    SourceEncoding encoding() const { return encoding_; }

private:
    void pump(int fd, const QString &path, SourceEncoding enc, ChunkSink &sink, const Progress &progress,
              qint64 size);

    size_t blockSize_;
    GrowBuffer raw_;
    GrowBuffer decoded_;
    SourceEncoding encoding_ = SourceEncoding::Utf8;
};

// True when the date and time of last change of path can be read. False for
// an empty path, a missing file and a path that ends in a separator.
bool FileExists(const QString &path);

// The whole text of a source file: "" when it does not exist, "empty file"
// when it has 0 bytes, otherwise its decoded text with nothing removed but
// the byte-order mark. Throws SourceError when it cannot be read.
QString ReadWholeFile(const QString &path);
