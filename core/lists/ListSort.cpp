#include "core/lists/ListSort.h"

#include "core/base/MemoryGuard.h"
#include "core/lists/ListStore.h"

#include <new>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Sorting by text goes eight bytes at a time, most significant first: the
// rows are sorted by the eight bytes at one depth (as a big-endian number,
// zeros after an entry's end) and by how many bytes are left there, capped
// at nine; rows that tie with more than eight bytes left are then sorted
// by the next eight, and so on. Every comparison reads two numbers of one
// contiguous array, where comparing the entries themselves would read the
// store at random. A small group, or one whose rows are all alike from its
// depth on, is settled at once, and eight bytes that all rows of a group
// share are passed over without sorting.
struct TextItem {
    quint64 chunk; // eight bytes of the entry at the group's depth
    quint32 left;  // the entry's bytes from that depth, at most 9
    quint32 row;
};

constexpr quint32 MoreThanAChunk = 9;
constexpr size_t SmallGroup = 32;

void readChunk(const ListStore &list, TextItem &item, size_t depth)
{
    const QByteArrayView b = list.bytes(item.row);
    const size_t size = size_t(b.size());
    const size_t left = size > depth ? size - depth : 0;
    unsigned char bytes[8] = {};
    if (left)
        std::memcpy(bytes, b.data() + depth, qMin<size_t>(left, 8));
    quint64 v = 0;
    for (unsigned char c : bytes)
        v = (v << 8) | c;
    item.chunk = v;
    item.left = quint32(qMin<size_t>(left, MoreThanAChunk));
}

// Entries compared byte by byte from `depth` on.
int compareFrom(const ListStore &list, quint32 a, quint32 b, size_t depth)
{
    QByteArrayView x = list.bytes(a), y = list.bytes(b);
    x = x.sliced(qMin(qsizetype(depth), x.size()));
    y = y.sliced(qMin(qsizetype(depth), y.size()));
    const size_t common = size_t(qMin(x.size(), y.size()));
    const int c = common ? std::memcmp(x.data(), y.data(), common) : 0;
    return c != 0 ? c : x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

void sortByText(const ListStore &list, std::vector<qsizetype> &order, bool descending)
{
    const size_t n = order.size();
    std::vector<TextItem> items(n);
    for (size_t i = 0; i < n; ++i)
        items[i].row = quint32(i);
    struct Group {
        size_t begin, end, depth;
    };
    std::vector<Group> todo{{0, n, 0}};
    while (!todo.empty()) {
        const Group g = todo.back();
        todo.pop_back();
        const auto first = items.begin() + qsizetype(g.begin), last = items.begin() + qsizetype(g.end);
        // Rows that tie keep their order by their row number as the last
        // key, which makes std::sort (which needs no buffer of its own, and
        // so touches no fresh memory for each group) as stable as a stable sort.
        if (g.end - g.begin <= SmallGroup) {
            std::sort(first, last, [&](const TextItem &a, const TextItem &b) {
                const int c = compareFrom(list, a.row, b.row, g.depth);
                return c != 0 ? (descending ? c > 0 : c < 0) : a.row < b.row;
            });
            continue;
        }
        if (g.depth > 0) { // rows alike to their ends need no more work (many copies of one long line)
            bool alike = true;
            for (auto it = first + 1; it != last && alike; ++it)
                alike = compareFrom(list, first->row, it->row, g.depth) == 0;
            if (alike)
                continue;
        }
        bool same = true; // one chunk for all (a beginning all share): nothing to sort here
        for (auto it = first; it != last; ++it) {
            readChunk(list, *it, g.depth);
            same = same && it->chunk == first->chunk && it->left == first->left;
        }
        if (same) {
            if (first->left == MoreThanAChunk)
                todo.push_back({g.begin, g.end, g.depth + 8});
            continue;
        }
        std::sort(first, last, [descending](const TextItem &a, const TextItem &b) {
            if (a.chunk != b.chunk)
                return descending ? a.chunk > b.chunk : a.chunk < b.chunk;
            if (a.left != b.left)
                return descending ? a.left > b.left : a.left < b.left;
            return a.row < b.row;
        });
        for (size_t i = g.begin; i < g.end;) {
            size_t j = i + 1;
            while (j < g.end && items[j].chunk == items[i].chunk && items[j].left == items[i].left)
                ++j;
            if (j - i > 1 && items[i].left == MoreThanAChunk)
                todo.push_back({i, j, g.depth + 8});
            i = j;
        }
    }
    for (size_t i = 0; i < n; ++i)
        order[i] = items[i].row;
}

// Each source's place among the sources' names in order, from 1; sources of
// equal names share a place, and an unknown source (Origins::UnknownSource)
// has place 0.
std::vector<quint32> sourceRanks(const Origins &origins)
{
    const QStringList names = origins.shownSources();
    std::vector<quint32> byName(size_t(names.size()));
    std::iota(byName.begin(), byName.end(), 0u);
    std::sort(byName.begin(), byName.end(),
              [&](quint32 a, quint32 b) { return QString::compare(names[a], names[b], Qt::CaseSensitive) < 0; });
    std::vector<quint32> rank(byName.size());
    quint32 place = 0;
    for (size_t k = 0; k < byName.size(); ++k) {
        if (k == 0 || names[byName[k - 1]] != names[byName[k]])
            ++place;
        rank[byName[k]] = place;
    }
    return rank;
}

} // namespace

void SortList(ListStore &list, SortKey key, bool descending)
{
    const qsizetype n = list.count();
    if (n < 2)
        return;
    // What the sort holds at its peak: the index and the keys, the entries
    // and their ends copied, and the new origins at worst a run a row (a
    // sort by text mixes the sources). Asked once, before anything is taken.
    const size_t perRow = sizeof(qsizetype) + 16 + sizeof(quint64) + 4 + 16;
    if (!MemoryGuard::grants(size_t(n) * perRow + list.byteSize()))
        throw std::bad_alloc();
    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), qsizetype(0));
    auto sortBy = [&](auto less) {
        if (descending)
            std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return less(b, a); });
        else
            std::stable_sort(order.begin(), order.end(), less);
    };

    if (key == SortKey::Text && quint64(n) <= 0xFFFFFFFFu) {
        sortByText(list, order, descending);
    } else if (key == SortKey::Text) {
        sortBy([&](qsizetype a, qsizetype b) {
            const QByteArrayView x = list.bytes(a), y = list.bytes(b);
            const size_t common = size_t(qMin(x.size(), y.size()));
            const int c = common ? std::memcmp(x.data(), y.data(), common) : 0;
            return c != 0 ? c < 0 : x.size() < y.size();
        });
    } else {
        std::vector<quint32> source;
        std::vector<quint64> line;
        list.origins().rowKeys(n, source, line);
        const std::vector<quint32> rank = sourceRanks(list.origins());
        for (quint32 &s : source)
            s = s == Origins::UnknownSource ? 0 : rank[s];
        if (key == SortKey::File)
            sortBy([&](qsizetype a, qsizetype b) {
                return source[size_t(a)] != source[size_t(b)] ? source[size_t(a)] < source[size_t(b)]
                                                              : line[size_t(a)] < line[size_t(b)];
            });
        else
            sortBy([&](qsizetype a, qsizetype b) {
                return line[size_t(a)] != line[size_t(b)] ? line[size_t(a)] < line[size_t(b)]
                                                          : source[size_t(a)] < source[size_t(b)];
            });
    }
    list.reorder(order);
}
