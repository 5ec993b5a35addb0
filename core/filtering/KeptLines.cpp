/*
 * Tracks and empties the buffers a KeptLines holds between files. For each buffer, a reach records
 * the most bytes of pages filled since the buffer was mapped. pagesHeld() adds each reach, or the
 * current fill if larger, and recycle() releases a buffer only once its reach passes keep rounded
 * to pages.
 */
#include "core/filtering/KeptLines.h"

#include <algorithm>

namespace {

// Empties one buffer, giving its pages back once it has reached past keep.
template<typename Buffer>
void recycleOne(Buffer &buffer, size_t filled, size_t &reach, size_t keep)
{
    reach = std::max(reach, GrowBuffer::pageRound(filled));
    if (reach > GrowBuffer::pageRound(keep)) {
        buffer.release();
        reach = 0;
    }
}

} // namespace

size_t KeptLines::memberBytes(const QStringList &chain)
{
    size_t n = sizeof(Member) + 64; // and the list's and the strings' heads
    for (const QString &name : chain)
        n += size_t(name.size()) * sizeof(QChar) + 32;
    return n;
}

size_t KeptLines::pagesHeld() const
{
    return std::max(GrowBuffer::pageRound(text.size()), textReach_)
           + std::max(GrowBuffer::pageRound(lines.bytes()), linesReach_)
           + std::max(GrowBuffer::pageRound(marks.bytes()), marksReach_) + GrowBuffer::pageRound(membersBytes_);
}

void KeptLines::recycle(size_t keep)
{
    recycleOne(text, text.size(), textReach_, keep);
    recycleOne(lines, lines.bytes(), linesReach_, keep);
    recycleOne(marks, marks.bytes(), marksReach_, keep);
    text.truncate(0);
    lines.clear();
    marks.clear();
    // Members live in a std::vector, so swapping with an empty one is what frees its storage;
    // clear() alone would keep the capacity.
    if (membersBytes_ > keep)
        std::vector<Member>().swap(members);
    members.clear();
    membersBytes_ = 0;
    end = End::Declined;
    failure = nullptr;
    stamp = {};
}
