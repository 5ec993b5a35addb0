/*
 * Appends each kept line to the store, answering Refused whenever the store or a fault point
 * refuses memory.
 */
#include "core/filtering/StoreLines.h"

#include "core/base/FaultPoints.h"

LineSink::Answer StoreLines::keep(const char *p, size_t n, LineNumber line)
{
    if (FaultPoints::fails(FaultPoints::KeepLine)) [[unlikely]]
        return Answer::Refused;
    return store_.tryAppendLine(p, n, line) ? Answer::Kept : Answer::Refused;
}
