/*
 * Holds bytes in anonymous mmap memory grown with mremap, doubling from 64 KiB and rounding to
 * whole pages. Growth of 64 MiB or more is checked against the system's available memory less a
 * 256 MiB margin: it throws bad_alloc when the request cannot fit, and trims the doubling when
 * only the request fits. The memory probe reads MemAvailable from /proc/meminfo and can be
 * replaced; a null probe restores it.
 */
#include "core/GrowBuffer.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {
size_t pageSize()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

size_t pageRound(size_t n) { return (n + pageSize() - 1) / pageSize() * pageSize(); }

size_t memAvailable()
{
    FILE *f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return SIZE_MAX;
    char line[256];
    size_t kib = SIZE_MAX;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long v;
        if (std::sscanf(line, "MemAvailable: %llu kB", &v) == 1) {
            kib = size_t(v);
            break;
        }
    }
    std::fclose(f);
    // SIZE_MAX, from an unreadable file or a missing line, stands for no limit.
    return kib == SIZE_MAX ? SIZE_MAX : kib * 1024;
}

GrowBuffer::AvailableMemory availableMemory = memAvailable;

// Growth below this is not checked against the memory left.
constexpr size_t CheckFrom = size_t(64) << 20;
// Memory left to the rest of the system and to the program's other needs.
constexpr size_t Margin = size_t(256) << 20;
} // namespace

void GrowBuffer::setAvailableMemory(AvailableMemory probe) { availableMemory = probe ? probe : memAvailable; }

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
    // For example, with size 100 MiB, n 129 MiB and 300 MiB available, want doubles to 256 MiB and
    // room is 44 MiB. The 29 MiB needed fits, but want is cut to 144 MiB.
    if (want - size_ >= CheckFrom) {
        // The new capacity will be filled: it must fit in what is left.
        const size_t avail = availableMemory();
        const size_t room = avail > Margin ? avail - Margin : 0;
        if (n - size_ > room)
            throw std::bad_alloc();
        if (want - size_ > room)
            want = pageRound(size_ + room);
    }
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

void GrowBuffer::giveBack(size_t keep)
{
    // Pages wholly past keep are advised away while the mapping and capacity stay; the kernel may
    // drop them, and they read back as zeros.
    const size_t from = pageRound(keep);
    if (from < capacity_)
        madvise(data_ + from, capacity_ - from, MADV_DONTNEED);
}

void GrowBuffer::release()
{
    if (data_)
        munmap(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}
