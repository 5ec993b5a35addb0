#pragma once
#include "core/base/GrowBuffer.h"
#include "core/reading/ReadBlock.h"
#include "core/reading/SourceReader.h"
#include "core/reading/decompression/Decompressor.h"
#include "core/text/TextDecoders.h"

#include <QtGlobal>
#include <atomic>
#include <cstddef>
#include <exception>


// Reads the blocks of a file and decodes them. Block k holds the file's
// bytes from k times the block size on, so blocks can be read in any order
// and by any thread; decoding goes in file order, one block after the
// other: a UTF-8 sequence cut by a block's end is held back and put before
// the next block's bytes, so every block size decodes the same way.
// Nothing here throws: a failure is left in the block it struck, and the
// blocks after it are not decoded.
//
// The blocks of a compressed file hold its decompressed bytes: they are
// read in order, by one thread at a time, and each but the last is full.
class BlockFiller {
public:
    using Block = ReadBlock;

    // The longest unfinished UTF-8 sequence a block can end with.
    static constexpr size_t MaxHeldBack = 3;
    // Where a block's bytes are read to in raw: room for those held back
    // before them, and a whole cache line, since the system copies a read
    // several times faster to an address so aligned.
    static constexpr size_t Room = 64;

    // With a source, the blocks are its bytes and size is not used.
    BlockFiller(int fd, qint64 size, SourceEncoding encoding, size_t blockSize, Decompressor *source = nullptr);

    // For a file of unknown size (Decompressor::UnknownSize: it says 0 but
    // gives bytes) the count is not known either (UnknownSize then): its
    // blocks are read one after the other until one ends it.
    qint64 blockCount() const
    {
        constexpr qint64 Unknown = Decompressor::UnknownSize;
        return size_ == Unknown ? Unknown : (size_ + qint64(blockSize_) - 1) / qint64(blockSize_);
    }
    bool compressed() const { return source_ != nullptr; }
    // A UTF-8 file's blocks decoded from now on hold its bytes as read (the
    // mark dropped), those outside valid UTF-8 left for the sink to decode
    // (ReadBlock::asRead); or, off, their decoded text. May be called from
    // another thread than the one decoding: a block takes the setting its
    // decoding finds. Either way a block ends where a character may begin,
    // so that the next can be of the other kind.
    void setRawUtf8(bool on) { raw_.store(on, std::memory_order_relaxed); }

    // Reads block k into b. Safe to call from several threads at once for
    // different blocks. A block that meets the file's end before its own
    // ends the file when the size was not known or is made up (as those of
    // /proc and /sys are); otherwise the file became shorter.
    void read(Block &b, qint64 k) const;

    // Decodes b, the block after the one decoded last.
    void decode(Block &b);

private:
    void readDecompressed(Block &b) const;
    void decodeUtf16(Block &b, const char *p, size_t n, bool last);
    // The text of p[0..n), holding back an unfinished sequence at its end
    // unless the file ends there.
    void decodeUtf8(Block &b, const char *p, size_t n, bool last);

    int fd_;
    qint64 size_;
    size_t blockSize_;
    SourceEncoding encoding_;
    Decompressor *source_;
    std::atomic<bool> raw_{false};
    // The decoding's state, carried from block to block.
    size_t skip_;
    bool failed_ = false;
    char tail_[MaxHeldBack] = {};
    size_t held_ = 0;
    TextDecoders::Utf16Decoder utf16_;
};
