/*
 * Implements the list store's edits over one byte arena, a table of 64-bit end offsets and the
 * rows' origins, keeping the three in step. The ends table gives the count, and each entry spans
 * from the previous end to its own. Origins undergo the same removals, truncations and reorders.
 * Appends roll back what they wrote when a later step fails.
 */
#include "core/lists/ListStore.h"

#include "core/text/Wtf8.h"

#include <cstring>
#include <new>

void ListStore::checkPosition(qsizetype position) const
{
    // With three entries, positions 1 to 3 pass; 0 and 4 throw.
    if (position < 1 || position > count())
        throw ListPositionError("Index out of bounds: there is no entry at position "
                                + std::to_string(position) + " (the list holds "
                                + std::to_string(count()) + ")");
}

QString ListStore::text(qsizetype position) const
{
    checkPosition(position);
    const QByteArrayView b = bytes(position - 1);
    return Wtf8::decode(b.data(), b.size());
}

void ListStore::append(const QString &text)
{
    const size_t at = arena_.size();
    const qsizetype row = count();
    try {
        Wtf8::append(text, arena_);
        pushEnd();
    } catch (...) {
        arena_.truncate(at);
        throw;
    }
    // Failing to record an origin removes the new entry again, so entries and origins stay equal
    // in count.
    if (!origins_.tryRecordUnknown(row)) {
        truncate(row);
        throw std::bad_alloc();
    }
}

Origins::Origin ListStore::origin(qsizetype position) const
{
    checkPosition(position);
    return origins_.at(position - 1);
}

void ListStore::copyFrom(const ListStore &other)
{
    arena_.append(other.arena_.data(), other.arena_.size());
    ends_.append(other.ends_.data(), other.ends_.size());
    origins_.copyFrom(other.origins_);
}

void ListStore::removeAt(qsizetype position)
{
    checkPosition(position);
    const qsizetype i = position - 1;
    const uint64_t b = begin(i), e = end(i), len = e - b;
    if (len) { // else nothing moves, and a store of empty entries has no arena (null data)
        char *a = arena_.data();
        std::memmove(a + b, a + e, arena_.size() - e);
        arena_.truncate(arena_.size() - len);
    }
    auto *ends = reinterpret_cast<uint64_t *>(ends_.data());
    const qsizetype n = count();
    // Later ends shift down by the removed length: ends 5, 8, 12 with the second entry removed
    // become 5, 9.
    for (qsizetype k = i + 1; k < n; ++k)
        ends[k - 1] = ends[k] - len;
    ends_.truncate(size_t(n - 1) * sizeof(uint64_t));
    origins_.removeAt(i);
}

void ListStore::clear()
{
    arena_.release();
    ends_.release();
    origins_.clear();
}

void ListStore::truncate(qsizetype n)
{
    if (n >= count())
        return;
    if (n <= 0) { // the sources named so far stay named
        arena_.release();
        ends_.release();
        origins_.truncate(0);
        return;
    }
    arena_.truncate(end(n - 1));
    ends_.truncate(size_t(n) * sizeof(uint64_t));
    origins_.truncate(n);
}

void ListStore::removeWhere(const std::function<bool(QByteArrayView)> &drop)
{
    const qsizetype n = count();
    auto *ends = reinterpret_cast<uint64_t *>(ends_.data());
    char *a = arena_.data();
    uint64_t write = 0, read = 0;
    qsizetype kept = 0;
    Origins::Compaction origins(origins_);
    // Moves entry i's bytes down to write and records its new end there; nothing moves until some
    // entry has been dropped.
    auto keep = [&](qsizetype i) {
        origins.keep(i);
        const uint64_t e = ends[i];
        if (write != read)
            std::memmove(a + write, a + read, e - read);
        write += e - read;
        ends[kept++] = write;
        read = e;
    };
    qsizetype i = 0;
    try {
        for (; i < n; ++i) {
            // write never passes read, so moving kept bytes down never touches an entry not yet
            // tested.
            if (drop(QByteArrayView(a + read, qsizetype(ends[i] - read))))
                read = ends[i];
            else
                keep(i);
        }
    } catch (...) {
        // A failing test ends the pass: what was dropped stays dropped, the
        // rest is kept whole.
        for (; i < n; ++i)
            keep(i);
        arena_.truncate(write);
        ends_.truncate(size_t(kept) * sizeof(uint64_t));
        origins.finish();
        throw;
    }
    arena_.truncate(write);
    ends_.truncate(size_t(kept) * sizeof(uint64_t));
    origins.finish();
}

void ListStore::reorder(const std::vector<qsizetype> &order)
{
    GrowBuffer arena, ends;
    // Both buffers are reserved at full size up front, and the old members are replaced only after
    // origins are rebuilt too, so a throw leaves the store unchanged.
    if (!arena.tryReserve(arena_.size()) || !ends.tryReserve(ends_.size()))
        throw std::bad_alloc();
    for (const qsizetype i : order) {
        const QByteArrayView b = bytes(i);
        if (!b.isEmpty())
            arena.append(b.data(), size_t(b.size()));
        const uint64_t e = arena.size();
        ends.append(&e, sizeof e);
    }
    Origins origins = origins_.reordered(order);
    arena_ = std::move(arena);
    ends_ = std::move(ends);
    origins_ = std::move(origins);
}
