#pragma once
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <limits>

// Bytes read one piece after the other, from the first on: a file, the
// text a decompressor gives, or a member of an archive. Reading is on one
// thread at a time, which may change between reads.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    // Reads up to n bytes to `to`; how many, 0 only at the end. Throws
    // SourceError naming the file when its reading fails.
    virtual size_t read(unsigned char *to, size_t n) = 0;
    // Bytes of the file on disk read so far, what progress is counted in.
    virtual qint64 position() const = 0;
};

// A file's bytes by pread from its descriptor (which outlives this), up to
// `size` bytes (its size when it was opened; a file that becomes shorter
// is a failed read), or to its end when the size is UnknownSize. Reads go
// on from where the last ended, or from where seek() put them.
class FileInput : public ByteInput {
public:
    // A size of a file that says 0 but gives bytes (/proc/config.gz).
    static constexpr qint64 UnknownSize = std::numeric_limits<qint64>::max();

    FileInput(int fd, const QString &path, qint64 size) : fd_(fd), path_(path), size_(size) {}
    size_t read(unsigned char *to, size_t n) override;
    qint64 position() const override { return offset_; }
    qint64 size() const { return size_; }
    // Reads go on from `offset` (0 to size()).
    void seek(qint64 offset) { offset_ = offset; }

private:
    int fd_;
    QString path_;
    qint64 size_;
    qint64 offset_ = 0;
};
