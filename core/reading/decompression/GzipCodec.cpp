/*
 * Decompresses gzip input with zlib's inflate: produce() hands the buffered compressed bytes to
 * inflate, takes what it consumed and returns as soon as any text comes out. At a member's end the
 * inflater is reset when another gzip signature follows, so concatenated members read as one
 * stream; otherwise the stream is marked ended.
 */
#include "core/reading/decompression/Codecs.h"

#include <climits>
#include <new>
#include <zlib.h>

namespace {

class Gzip : public Decompressor {
public:
    Gzip(ByteInput &input, const QString &path) : Decompressor(input, path)
    {
        // 16 + window bits: the gzip wrapper, its header and CRC checked.
        if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    ~Gzip() override { inflateEnd(&z_); }

private:
    size_t produce(char *out, size_t n) override
    {
        // avail_in and avail_out are 32-bit uInt, so a larger request is cut to UINT_MAX bytes per
        // call.
        n = qMin<size_t>(n, UINT_MAX);
        while (!ended_) {
            // With no input left the codec may still have text to give.
            const bool more = refill();
            z_.next_in = const_cast<Bytef *>(input());
            z_.avail_in = uInt(qMin<size_t>(inputLeft(), UINT_MAX));
            z_.next_out = reinterpret_cast<Bytef *>(out);
            z_.avail_out = uInt(n);
            const uInt offered = z_.avail_in;
            const int rc = inflate(&z_, Z_NO_FLUSH);
            // Consumed bytes are taken before rc is judged, so a next member starts at the right
            // byte.
            take(offered - z_.avail_in);
            if (rc == Z_STREAM_END) {
                if (anotherFollows(Format::Gzip))
                    inflateReset(&z_);
                else
                    ended_ = true;
            } else if (rc == Z_MEM_ERROR) {
                throw std::bad_alloc();
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                damaged("gzip");
            }
            if (const size_t made = n - z_.avail_out)
                return made;
            if (!more && !ended_)
                damaged("gzip"); // the file ends inside a member
        }
        return 0;
    }

    z_stream z_{};
    bool ended_ = false;
};

} // namespace

std::unique_ptr<Decompressor> Codecs::gzip(ByteInput &input, const QString &path)
{
    return std::make_unique<Gzip>(input, path);
}
