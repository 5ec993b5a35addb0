#pragma once
#include "core/reading/decompression/ByteInput.h"

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

// The decompressed bytes of a compressed source file, or of a compressed
// member of an archive, read from its input one piece after the other, in
// order. The format is told by the
// file's first bytes; several gzip members, zstd frames (skippable ones,
// which hold no text, among them), xz or bzip2 streams one after another
// are one stream, as their own tools read them.
// A damaged or truncated stream throws SourceError naming the file; memory
// the system will not give throws std::bad_alloc. The memory a codec takes
// for a stream's window or dictionary (up to gigabytes for a file of a few
// kilobytes) is asked of the memory guard (MemoryGuard::grants) before the
// codec takes it: a stream that needs more than the guard grants throws
// SourceError saying how much, rather than the program being killed.
class Decompressor {
public:
    enum class Format { None, Gzip, Xz, Zstd, Bzip2 };
    // How many first bytes detect() wants: the longest header it checks
    // (a zstd frame's).
    static constexpr size_t SignatureLength = 18;
    // The format whose signature the first bytes hold, followed by a valid
    // header; None for anything else, which is read as text.
    static Format detect(const unsigned char *head, size_t have);

    // A size of a file that says 0 but gives bytes (/proc/config.gz).
    static constexpr qint64 UnknownSize = FileInput::UnknownSize;
    // Reads the input from where it stands (a file from its first byte, see
    // FileInput) to its end; `path` names it in the messages of failures.
    // The input outlives this.
    static std::unique_ptr<Decompressor> open(Format format, ByteInput &input, const QString &path);
    // The input's bytes as they are, for a member of an archive that is not
    // compressed: its text then takes the same path as a compressed one's.
    static std::unique_ptr<Decompressor> stored(ByteInput &input, const QString &path);
    virtual ~Decompressor() = default;

    // Thrown, before the memory is taken, for a stream whose codec needs
    // more than setMemoryAllowance() allows: for another reader to take.
    struct TooLarge {};
    // The most a codec may take for a window or dictionary, whatever the
    // guard would grant; no limit unless set.
    void setMemoryAllowance(quint64 bytes) { allowance_ = bytes; }

    // Writes up to n decompressed bytes to out; how many. Less than n only
    // at the end of the stream.
    size_t read(char *out, size_t n);
    // The first n (at most HeadLength) decompressed bytes, which read()
    // then gives again; fewer when the stream holds fewer. HeadLength holds
    // the header of a tar archive, which a compressed file may be.
    static constexpr size_t HeadLength = 512;
    size_t head(unsigned char *out, size_t n);
    // Bytes of the file on disk read so far (the input's position).
    qint64 compressedRead() const { return input_.position(); }

protected:
    Decompressor(ByteInput &input, const QString &path);
    // Fills out[0..n) as far as the stream goes from the input at hand
    // (refilling it as it runs out); how many bytes, 0 only at its end.
    virtual size_t produce(char *out, size_t n) = 0;

    // The input itself, for a codec that reads it without the buffer below.
    ByteInput &source() { return input_; }
    // The compressed bytes read but not yet taken by the codec.
    const unsigned char *input() const { return in_.data() + inPos_; }
    size_t inputLeft() const { return inEnd_ - inPos_; }
    void take(size_t n) { inPos_ += n; }
    // Reads more compressed bytes when fewer than n are left; false when
    // the file ends first (what there is stays at hand).
    bool ensure(size_t n);
    bool refill() { return ensure(1); }
    // After a gzip member or bzip2 stream: true when the bytes that follow
    // begin with the whole signature of another (1F 8B; "BZh" and a digit
    // 1 to 9), damaged or not. Throws as damaged when the file ends in a
    // part of that signature (a stream cut after its first bytes). False
    // at the file's end, and for anything else, which the tools of gzip
    // and bzip2 ignore as trailing garbage (with a warning, the text
    // before it whole): so are they here.
    bool anotherFollows(Format format);
    [[noreturn]] void damaged(const char *format) const;
    // Before the codec takes `bytes` for a window or dictionary: throws
    // TooLarge above the allowance, and SourceError when the memory guard
    // does not grant them.
    void admit(quint64 bytes) const;

private:
    ByteInput &input_;
    QString path_;
    quint64 allowance_ = std::numeric_limits<quint64>::max();
    std::vector<unsigned char> in_;
    size_t inPos_ = 0, inEnd_ = 0;
    char head_[HeadLength] = {}; // decompressed by head(), not yet read()
    size_t headPos_ = 0, headEnd_ = 0;
};
