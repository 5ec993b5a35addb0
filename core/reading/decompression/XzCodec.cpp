#include "core/reading/decompression/Codecs.h"

#include <cstdint>
#include <lzma.h>
#include <new>

namespace {

class Xz : public Decompressor {
public:
    Xz(ByteInput &input, const QString &path) : Decompressor(input, path)
    {
        // The limit starts as low as it goes: each raise (a block's
        // dictionary, up to 4 GiB for a file of a few kilobytes) is asked
        // of admit() first, when the codec stops at the limit.
        const lzma_ret rc = lzma_stream_decoder(&s_, 1, LZMA_CONCATENATED);
        if (rc == LZMA_MEM_ERROR)
            throw std::bad_alloc();
        if (rc != LZMA_OK)
            damaged("xz");
    }
    ~Xz() override { lzma_end(&s_); }

private:
    size_t produce(char *out, size_t n) override
    {
        while (!ended_) {
            // Concatenated streams end only where the file says it ends.
            const lzma_action action = refill() ? LZMA_RUN : LZMA_FINISH;
            s_.next_in = input();
            s_.avail_in = inputLeft();
            s_.next_out = reinterpret_cast<uint8_t *>(out);
            s_.avail_out = n;
            const lzma_ret rc = lzma_code(&s_, action);
            take(inputLeft() - s_.avail_in);
            if (rc == LZMA_STREAM_END)
                ended_ = true;
            else if (rc == LZMA_MEMLIMIT_ERROR)
                raiseLimit();
            else if (rc == LZMA_MEM_ERROR)
                throw std::bad_alloc();
            else if (rc != LZMA_OK)
                damaged("xz"); // LZMA_BUF_ERROR: the file ends inside a stream
            if (const size_t made = n - s_.avail_out)
                return made;
        }
        return 0;
    }

    // The codec stopped at its memory limit and may go on from there once
    // the limit is what it says it needs.
    void raiseLimit()
    {
        const uint64_t need = lzma_memusage(&s_);
        admit(need);
        if (lzma_memlimit_set(&s_, need) != LZMA_OK)
            damaged("xz");
    }

    lzma_stream s_ = LZMA_STREAM_INIT;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<Decompressor> Codecs::xz(ByteInput &input, const QString &path)
{
    return std::make_unique<Xz>(input, path);
}
