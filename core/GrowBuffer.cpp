#include "core/GrowBuffer.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {
size_t pageRound(size_t n)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}
} // namespace

GrowBuffer::~GrowBuffer() { release(); }

GrowBuffer::GrowBuffer(GrowBuffer &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

GrowBuffer &GrowBuffer::operator=(GrowBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void GrowBuffer::reserve(size_t n)
{
    if (n <= capacity_)
        return;
    // Doubling keeps appends amortised O(1); untouched pages stay unbacked.
    size_t want = capacity_ ? capacity_ : 64 * 1024;
    while (want < n)
        want *= 2;
    want = pageRound(want);
    void *p;
    if (data_)
        p = mremap(data_, capacity_, want, MREMAP_MAYMOVE);
    else
        p = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<char *>(p);
    capacity_ = want;
}

void GrowBuffer::release()
{
    if (data_)
        munmap(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}
