#include "core/lists/ListSort.h"

#include "core/lists/ListStore.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// The first eight bytes of an entry as a big-endian number (zeros after a
// shorter entry's end): most comparisons are settled by these alone.
quint64 prefixOf(QByteArrayView b)
{
    unsigned char bytes[8] = {};
    if (!b.isEmpty())
        std::memcpy(bytes, b.data(), size_t(qMin<qsizetype>(b.size(), 8)));
    quint64 v = 0;
    for (unsigned char c : bytes)
        v = (v << 8) | c;
    return v;
}

// Each source's place among the sources' names in order, from 1; sources of
// equal names share a place, and an unknown source (Origins::UnknownSource)
// has place 0.
std::vector<quint32> sourceRanks(const Origins &origins)
{
    const QStringList &names = origins.sources();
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
    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), qsizetype(0));
    auto sortBy = [&](auto less) {
        if (descending)
            std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return less(b, a); });
        else
            std::stable_sort(order.begin(), order.end(), less);
    };

    if (key == SortKey::Text) {
        std::vector<quint64> prefix(static_cast<size_t>(n));
        for (qsizetype i = 0; i < n; ++i)
            prefix[size_t(i)] = prefixOf(list.bytes(i));
        sortBy([&](qsizetype a, qsizetype b) {
            if (prefix[size_t(a)] != prefix[size_t(b)])
                return prefix[size_t(a)] < prefix[size_t(b)];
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
