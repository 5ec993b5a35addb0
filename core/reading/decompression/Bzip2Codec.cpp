/*
 * Decompresses bzip2 data for Decompressor. Each produce() pass hands the codec the buffered
 * compressed bytes, marks the ones it consumed as taken, and returns whatever text it made. When a
 * stream ends and another bzip2 signature follows, a fresh stream begins, so concatenated streams
 * read as one text.
 */
#include "core/reading/decompression/Codecs.h"

#include <bzlib.h>
#include <climits>
#include <new>

namespace {

class Bzip2 : public Decompressor {
public:
    Bzip2(ByteInput &input, const QString &path) : Decompressor(input, path) { begin(); }
    ~Bzip2() override { BZ2_bzDecompressEnd(&s_); }

private:
    void begin()
    {
        s_ = bz_stream{};
        if (BZ2_bzDecompressInit(&s_, 0, 0) != BZ_OK)
            throw std::bad_alloc();
    }

    size_t produce(char *out, size_t n) override
    {
        // The codec counts in unsigned int, so each pass asks for at most UINT_MAX bytes, and
        // avail_in is clipped the same way.
        n = qMin<size_t>(n, UINT_MAX);
        while (!ended_) {
            // With no input left the codec may still have text to give.
            const bool more = refill();
            s_.next_in = const_cast<char *>(reinterpret_cast<const char *>(input()));
            s_.avail_in = unsigned(qMin<size_t>(inputLeft(), UINT_MAX));
            s_.next_out = out;
            s_.avail_out = unsigned(n);
            const unsigned offered = s_.avail_in;
            const int rc = BZ2_bzDecompress(&s_);
            // Only the consumed bytes are taken; the rest stay for the next pass or stream.
            take(offered - s_.avail_in);
            const size_t made = n - s_.avail_out;
            if (rc == BZ_STREAM_END) {
                BZ2_bzDecompressEnd(&s_);
                if (anotherFollows(Format::Bzip2))
                    begin();
                else
                    ended_ = true;
            } else if (rc == BZ_MEM_ERROR) {
                throw std::bad_alloc();
            } else if (rc != BZ_OK) {
                damaged("bzip2");
            }
            // A pass that makes no text loops instead of returning 0, which read() treats as the
            // end.
            if (made)
                return made;
            if (!more && !ended_)
                damaged("bzip2"); // the file ends inside a stream
        }
        return 0;
    }

    bz_stream s_{};
    bool ended_ = false;
};

} // namespace

std::unique_ptr<Decompressor> Codecs::bzip2(ByteInput &input, const QString &path)
{
    return std::make_unique<Bzip2>(input, path);
}
