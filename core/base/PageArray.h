#pragma once
#include "core/base/GrowBuffer.h"

#include <cstddef>
#include <type_traits>

// An array of plain records held in a GrowBuffer's anonymous pages, so that
// release() really gives its memory back to the system (memory a vector
// gives back to malloc may stay with the process).
template<typename T>
class PageArray {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));

public:
    size_t size() const { return buffer_.size() / sizeof(T); }
    bool empty() const { return buffer_.empty(); }
    // Storage in use, in bytes.
    size_t bytes() const { return buffer_.size(); }
    const T *begin() const { return reinterpret_cast<const T *>(buffer_.data()); }
    const T *end() const { return begin() + size(); }
    const T &operator[](size_t i) const { return begin()[i]; }

    // Throws std::bad_alloc when memory is refused.
    void push_back(const T &record) { buffer_.append(&record, sizeof(T)); }
    // Empties the array; its pages stay for the next records.
    void clear() { buffer_.truncate(0); }
    // Empties the array and gives its pages back.
    void release() { buffer_.release(); }
    bool mapped() const { return buffer_.data() != nullptr; }

private:
    GrowBuffer buffer_;
};
