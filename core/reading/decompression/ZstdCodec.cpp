#include "core/reading/decompression/Codecs.h"

#include <new>
// ZSTD_getFrameHeader, to read a frame's window size before the frame.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

namespace {

class Zstd : public Decompressor {
public:
    Zstd(ByteInput &input, const QString &path) : Decompressor(input, path), d_(ZSTD_createDStream())
    {
        if (!d_)
            throw std::bad_alloc();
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
            if (frameBegins_)
                admitFrame();
            ZSTD_inBuffer in{input(), inputLeft(), 0};
            ZSTD_outBuffer o{out, n, 0};
            // 0 once a frame is whole and flushed; the call ends there, and
            // the next frame, if any, follows in the same stream.
            pending_ = ZSTD_decompressStream(d_, &o, &in);
            take(in.pos);
            if (ZSTD_isError(pending_)) {
                if (ZSTD_getErrorCode(pending_) == ZSTD_error_memory_allocation)
                    throw std::bad_alloc();
                damaged("zstd");
            }
            frameBegins_ = pending_ == 0;
            if (o.pos)
                return o.pos;
            if (!more && pending_)
                damaged("zstd"); // the file ends inside a frame
        }
    }

    // The window a frame's header asks for (up to 2 GiB, with --long=31)
    // is admitted before the frame is fed, and the codec is held to it.
    // A header that does not parse, or that the file cuts short, is left
    // to the codec, which calls it damaged.
    void admitFrame()
    {
        frameBegins_ = false;
        ensure(ZSTD_FRAMEHEADERSIZE_MAX);
        ZSTD_frameHeader header;
        if (ZSTD_getFrameHeader(&header, input(), inputLeft()) != 0 || header.frameType != ZSTD_frame)
            return;
        admit(header.windowSize);
        int log = 10; // the smallest window log the codec takes
        while (log < 31 && (quint64(1) << log) < header.windowSize)
            ++log;
        ZSTD_DCtx_setParameter(d_, ZSTD_d_windowLogMax, log);
    }

    ZSTD_DStream *d_;
    size_t pending_ = 1;       // nonzero while a frame is unfinished
    bool frameBegins_ = true; // the input at hand begins a frame
};

} // namespace

std::unique_ptr<Decompressor> Codecs::zstd(ByteInput &input, const QString &path)
{
    return std::make_unique<Zstd>(input, path);
}
