#pragma once
#include "core/base/GrowBuffer.h"

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

// One block of a file: the bytes read and, once decoded, the text they give.
struct ReadBlock {
    GrowBuffer raw;     // room for bytes held back from the block before, then the bytes read (at Room)
    GrowBuffer decoded; // the text, when it is not raw's bytes as they are
    size_t got = 0;     // bytes read into raw, after the room
    size_t early = 0;   // bytes of the file's start read into raw (after the room)
                        // before its reading began: block 0 takes them as they are
    const char *text = nullptr;
    size_t length = 0;
    bool asRead = false;    // the text is a UTF-8 file's bytes as read, those outside valid UTF-8 not decoded
    uint64_t lineFeeds = 0; // in the text
    std::vector<uint32_t> lineFeedMarks; // see countLineFeedsMarked
    qint64 total = 0;           // bytes of the file up to this block's end (compressed bytes
                                // taken so far, for a compressed file)
    bool endsFile = false;      // the file ends here (its size was not known, or not true)
    int error = 0;              // errno of a failed read; EarlyEnd: the file became shorter
    std::exception_ptr failure; // decoding failed (memory ran out)
    static constexpr int EarlyEnd = -1;
};
