#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

// A growable byte buffer backed by anonymous pages. Growth remaps the pages
// (no copy), and capacity that was never written costs no memory, so the
// buffer can hold gigabytes of text with a resident size close to its content.
class GrowBuffer {
public:
    GrowBuffer() = default;
    ~GrowBuffer();
    GrowBuffer(GrowBuffer &&other) noexcept;
    GrowBuffer &operator=(GrowBuffer &&other) noexcept;
    GrowBuffer(const GrowBuffer &) = delete;
    GrowBuffer &operator=(const GrowBuffer &) = delete;

    char *data() { return data_; }
    const char *data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // For a buffer filled from end to end that may grow large: once it holds
    // PrepareFrom bytes, the pages beyond what it has written are faulted in
    // ahead of the writer on another thread (PagesAhead).
    void prepareAhead()
    {
        prepareAhead_ = true;
        aheadAt_ = size_ + PrepareFrom;
    }

    // Makes room for at least n bytes in all; throws std::bad_alloc when the
    // memory guard (MemoryGuard) refuses the growth, so that the work is
    // refused with a message instead of the program being killed when memory
    // runs out.
    void reserve(size_t n)
    {
        if (n > capacity_ && !tryReserve(n))
            throw std::bad_alloc();
    }
    // The same, answering false instead of throwing: a caller that meets a
    // refusal line after line (memory has run out) pays no exception each.
    bool tryReserve(size_t n);
    // Appends unless the memory is refused; false then, the buffer as it was.
    bool tryAppend(const void *p, size_t n)
    {
        if (size_ + n > capacity_ && !tryReserve(size_ + n))
            return false;
        if (n)
            std::memcpy(data_ + size_, p, n);
        size_ += n;
        if (size_ >= aheadAt_) [[unlikely]]
            askAhead();
        return true;
    }
    // Sets the size; new bytes are uninitialised.
    void resize(size_t n)
    {
        if (n > capacity_)
            reserve(n);
        size_ = n;
    }
    void append(const void *p, size_t n)
    {
        if (size_ + n > capacity_)
            reserve(size_ + n);
        if (n)
            std::memcpy(data_ + size_, p, n);
        size_ += n;
        if (size_ >= aheadAt_) [[unlikely]]
            askAhead();
    }
    void push(char c)
    {
        if (size_ == capacity_)
            reserve(size_ + 1);
        data_[size_++] = c;
    }
    // Keeps the first n bytes; a large tail's memory goes back to the system.
    void truncate(size_t n)
    {
        if (n < size_) {
            if (size_ - n >= GiveBackFrom)
                giveBack(n);
            size_ = n;
            if (prepareAhead_)
                aheadAt_ = n + PrepareFrom;
        }
    }
    // Empties the buffer and gives its memory back.
    void release();

    // n rounded up to whole pages of the system: what n bytes of a buffer
    // hold once written.
    static size_t pageRound(size_t n);

private:
    static constexpr size_t GiveBackFrom = size_t(16) << 20;
    // A buffer that prepares ahead asks first when it holds this much: on
    // a virtual machine a fresh page costs the writer some microseconds,
    // so a run keeping a few megabytes already pays milliseconds.
    static constexpr size_t PrepareFrom = size_t(256) << 10;
    void giveBack(size_t keep);
    void askAhead();

    char *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool prepareAhead_ = false;
    size_t aheadAt_ = SIZE_MAX; // the size at which to ask for pages ahead next
};
