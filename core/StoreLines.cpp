/*
 * Keeps each offered line in the store, answering Refused when appending fails or KeepLine is
 * armed.
 */
#include "core/StoreLines.h"

#include "core/FaultPoints.h"

LineSink::Answer StoreLines::keep(const char *p, size_t n)
{
    if (FaultPoints::fails(FaultPoints::KeepLine)) [[unlikely]]
        return Answer::Refused;
    return store_.tryAppendBytes(p, n) ? Answer::Kept : Answer::Refused;
}
