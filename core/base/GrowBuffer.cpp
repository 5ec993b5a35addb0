#include "core/base/GrowBuffer.h"

#include "core/base/MemoryGuard.h"
#include "core/base/PagesAhead.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {
size_t pageSize()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

constexpr size_t HugePagesFrom = size_t(8) << 20;
} // namespace

// Saturates: a size within a page of SIZE_MAX (a bound meaning "all")
// rounds down to the last whole page rather than wrapping round to 0.
size_t GrowBuffer::pageRound(size_t n)
{
    const size_t page = pageSize();
    return n > SIZE_MAX - (page - 1) ? SIZE_MAX / page * page : (n + page - 1) / page * page;
}

GrowBuffer::~GrowBuffer() { release(); }

GrowBuffer::GrowBuffer(GrowBuffer &&other) noexcept : prepareAhead_(other.prepareAhead_) { *this = std::move(other); }

GrowBuffer &GrowBuffer::operator=(GrowBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        // The pages change hands: the request made in the other's name goes.
        const PagesAhead::Remapping quiet(&other, other.prepareAhead_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        // Whether a buffer prepares pages ahead goes with its role, not with
        // its pages: each keeps its own.
        aheadAt_ = prepareAhead_ ? size_ + PrepareFrom : SIZE_MAX;
        other.aheadAt_ = other.prepareAhead_ ? PrepareFrom : SIZE_MAX;
    }
    return *this;
}

bool GrowBuffer::tryReserve(size_t n)
{
    if (n <= capacity_)
        return true;
    // Doubling keeps appends amortised O(1); untouched pages stay unbacked.
    size_t want = capacity_ ? capacity_ : 64 * 1024;
    while (want < n)
        want *= 2;
    want = pageRound(want);
    if (want - size_ >= MemoryGuard::CheckFrom) {
        // The new capacity will be filled: it must fit in what is left.
        const size_t granted = MemoryGuard::grantGrowth(n - size_, want - size_);
        if (granted == 0)
            return false;
        want = pageRound(size_ + granted);
    }
    void *p;
    const PagesAhead::Remapping quiet(this, prepareAhead_ && data_);
#ifdef NORVALE_TSAN
    // ThreadSanitizer does not know that mremap moves the memory (nor its
    // record of who wrote it last): its build grows the buffer by mapping,
    // copying and unmapping, which it follows.
    p = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    if (data_) {
        std::memcpy(p, data_, size_);
        munmap(data_, capacity_);
    }
#else
    if (data_)
        p = mremap(data_, capacity_, want, MREMAP_MAYMOVE);
    else
        p = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
#endif
    // A large buffer is filled from end to end: backing it with huge pages
    // where the system allows it saves a page fault per 4 KiB, which on some
    // machines costs more than writing the page.
    if (want >= HugePagesFrom)
        madvise(p, want, MADV_HUGEPAGE);
    data_ = static_cast<char *>(p);
    capacity_ = want;
    // What was prepared stopped at the old end: the next write asks for the
    // pages beyond it, before the writer reaches them.
    if (prepareAhead_ && size_ >= PrepareFrom)
        aheadAt_ = std::min(aheadAt_, size_);
    return true;
}

void GrowBuffer::giveBack(size_t keep)
{
    const size_t from = pageRound(keep);
    if (from < capacity_) {
        const PagesAhead::Remapping quiet(this, prepareAhead_);
        madvise(data_ + from, capacity_ - from, MADV_DONTNEED);
        MemoryGuard::memoryGivenBack();
    }
}

void GrowBuffer::release()
{
    if (data_) {
        const PagesAhead::Remapping quiet(this, prepareAhead_);
        munmap(data_, capacity_);
        if (capacity_ >= HugePagesFrom) // small buffers come and go all the time
            MemoryGuard::memoryGivenBack();
    }
    data_ = nullptr;
    size_ = capacity_ = 0;
    if (prepareAhead_)
        aheadAt_ = PrepareFrom;
}

void GrowBuffer::askAhead()
{
    // As far ahead as an eighth of what is written, so that the pages
    // prepared and not yet written stay a small share of the buffer.
    const size_t distance =
        pageRound(std::clamp(size_ / 8, PagesAhead::ShortestDistance, PagesAhead::LongestDistance));
    aheadAt_ = size_ + distance / 4;
    const size_t from = pageRound(size_);
    const size_t to = std::min(capacity_, from + distance);
    if (from < to)
        PagesAhead::request(this, data_, from, to);
}
