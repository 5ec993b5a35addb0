#include "core/Codecs.h"

#include <new>
#include <zstd.h>
#include <zstd_errors.h>

namespace {

class Zstd : public Decompressor {
public:
    Zstd(int fd, const QString &path, qint64 size) : Decompressor(fd, path, size), d_(ZSTD_createDStream())
    {
        if (!d_)
            throw std::bad_alloc();
        // Frames made with --long (windows up to 2 GiB) read too; the
        // window fills only as the text comes out.
        ZSTD_DCtx_setParameter(d_, ZSTD_d_windowLogMax, 31);
    }
    ~Zstd() override { ZSTD_freeDStream(d_); }

private:
    size_t produce(char *out, size_t n) override
    {
        for (;;) {
            // With no input left the codec may still have text to give.
            const bool more = refill();
            if (!more && !pending_)
                return 0;
            ZSTD_inBuffer in{input(), inputLeft(), 0};
            ZSTD_outBuffer o{out, n, 0};
            // 0 once a frame is whole and flushed; the next frame, if any,
            // follows in the same stream.
            pending_ = ZSTD_decompressStream(d_, &o, &in);
            take(in.pos);
            if (ZSTD_isError(pending_)) {
                if (ZSTD_getErrorCode(pending_) == ZSTD_error_memory_allocation)
                    throw std::bad_alloc();
                damaged("zstd");
            }
            if (o.pos)
                return o.pos;
            if (!more && pending_)
                damaged("zstd"); // the file ends inside a frame
        }
    }

    ZSTD_DStream *d_;
    size_t pending_ = 1; // nonzero while a frame is unfinished
};

} // namespace

std::unique_ptr<Decompressor> Codecs::zstd(int fd, const QString &path, qint64 size)
{
    return std::make_unique<Zstd>(fd, path, size);
}
