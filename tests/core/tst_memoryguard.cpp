// The memory guard of the list store's buffers: the memory it sees left,
// under the limits of the program's memory cgroups; and the pages the
// buffers have prepared ahead of their writer.
#include "core/base/FaultPoints.h"
#include "core/base/GrowBuffer.h"
#include "core/base/MemoryGuard.h"
#include "core/base/PagesAhead.h"
#include "support/TempFiles.h"

#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

class MemoryGuardTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FaultPoints::reset(); }
    void memoryGuardSeesCgroupLimits_data();
    void memoryGuardSeesCgroupLimits();
    void probeIsPutBackWhenItsGuardEnds();
    void pagesArePreparedAheadOfTheWriter();
};

namespace {
// How many of the system's pages of [p, p + n) are in memory.
size_t residentPages(const char *p, size_t n)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((n + page - 1) / page);
    if (mincore(const_cast<char *>(p), n, in.data()) != 0)
        return SIZE_MAX;
    return size_t(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
}

// Appends `n` bytes of a pattern that depends on where they go.
void fill(GrowBuffer &b, std::string &copy, size_t n)
{
    std::string piece(size_t(1) << 16, '\0');
    while (n) {
        for (size_t i = 0; i < piece.size(); ++i)
            piece[i] = char((copy.size() + i) * 2654435761u >> 13);
        const size_t k = std::min(n, piece.size());
        b.append(piece.data(), k);
        copy.append(piece.data(), k);
        n -= k;
    }
}
} // namespace

// The guard that refuses growth beyond the memory left sees the limits of
// the program's memory cgroups (a container's), v2 and v1, read from a fake
// tree of real files. "want" is the memory left in MiB; growing by 64 MiB
// is refused when that does not leave the guard's margin.
void MemoryGuardTest::memoryGuardSeesCgroupLimits_data()
{
    QTest::addColumn<QString>("cgroup");   // /proc/self/cgroup
    QTest::addColumn<QStringList>("files"); // "path under sys/fs/cgroup=contents"
    QTest::addColumn<qint64>("want");
    QTest::addColumn<bool>("refused");
    const QString v2 = QStringLiteral("0::/box/app\n");
    auto mib = [](qint64 n) { return QString::number(n << 20); };
    QTest::newRow("no cgroup limit: MemAvailable") << v2 << QStringList{} << qint64(8192) << false;
    QTest::newRow("v2 limit") << v2
                              << QStringList{"box/app/memory.max=" + mib(1024), "box/app/memory.current=" + mib(700)}
                              << qint64(324) << false;
    QTest::newRow("v2 limit nearly used") << v2
                                          << QStringList{"box/app/memory.max=" + mib(1024),
                                                         "box/app/memory.current=" + mib(900)}
                                          << qint64(124) << true;
    QTest::newRow("v2 no limit") << v2 << QStringList{"box/app/memory.max=max", "box/app/memory.current=" + mib(900)}
                                 << qint64(8192) << false;
    QTest::newRow("v2 parent's limit") << v2
                                       << QStringList{"box/memory.max=" + mib(1024), "box/memory.current=" + mib(900),
                                                      "box/app/memory.max=max", "box/app/memory.current=" + mib(10)}
                                       << qint64(124) << true;
    QTest::newRow("v2 inactive file cache is not used")
        << v2
        << QStringList{"box/app/memory.max=" + mib(1024), "box/app/memory.current=" + mib(1024),
                       "box/app/memory.stat=anon 1\ninactive_file " + mib(512) + "\n"}
        << qint64(512) << false;
    QTest::newRow("v2 usage over the limit") << v2
                                             << QStringList{"box/app/memory.max=" + mib(100),
                                                            "box/app/memory.current=" + mib(200)}
                                             << qint64(0) << true;
    const QString v1 = QStringLiteral("5:cpu,memory:/docker/c1\n0::/\n");
    QTest::newRow("v1 limit") << v1
                              << QStringList{"memory/docker/c1/memory.limit_in_bytes=" + mib(2048),
                                             "memory/docker/c1/memory.usage_in_bytes=" + mib(1536)}
                              << qint64(512) << false;
    QTest::newRow("v1 no limit") << v1
                                 << QStringList{"memory/docker/c1/memory.limit_in_bytes=9223372036854771712",
                                                "memory/docker/c1/memory.usage_in_bytes=" + mib(1536)}
                                 << qint64(8192) << false;
    QTest::newRow("v1 inactive file cache is not used")
        << v1
        << QStringList{"memory/docker/c1/memory.limit_in_bytes=" + mib(2048),
                       "memory/docker/c1/memory.usage_in_bytes=" + mib(2000),
                       "memory/docker/c1/memory.stat=inactive_file 1\ntotal_inactive_file " + mib(200) + "\n"}
        << qint64(248) << true;
    QTest::newRow("the smaller of v1 and v2") << QStringLiteral("4:memory:/m\n0::/u\n")
                                              << QStringList{"memory/m/memory.limit_in_bytes=" + mib(2048),
                                                             "memory/m/memory.usage_in_bytes=" + mib(1024),
                                                             "u/memory.max=" + mib(1024),
                                                             "u/memory.current=" + mib(600)}
                                              << qint64(424) << false;
}

void MemoryGuardTest::memoryGuardSeesCgroupLimits()
{
    QFETCH(QString, cgroup);
    QFETCH(QStringList, files);
    QFETCH(qint64, want);
    QFETCH(bool, refused);
    TempFiles root;
    root.write(QStringLiteral("proc/meminfo"), "MemTotal: 16777216 kB\nMemAvailable: 8388608 kB\n");
    root.write(QStringLiteral("proc/self/cgroup"), cgroup.toUtf8());
    for (const QString &file : files)
        root.write(QStringLiteral("sys/fs/cgroup/") + file.section(QLatin1Char('='), 0, 0),
                   file.section(QLatin1Char('='), 1).toUtf8() + '\n');
    const auto system = MemoryGuard::useSystemRoot(QFile::encodeName(root.path()).constData());
    QCOMPARE(qint64(MemoryGuard::memoryLeft()), want << 20);
    GrowBuffer b;
    bool threw = false;
    try {
        b.reserve(size_t(64) << 20); // address space only: nothing is written
    } catch (const std::bad_alloc &) {
        threw = true;
    }
    QCOMPARE(threw, refused);
}

// A probe a test set is put back when its guard ends, nested ones in the
// reverse order, and a refusal made under the inner probe does not stand
// over the outer one. A guard that was moved from puts nothing back.
void MemoryGuardTest::probeIsPutBackWhenItsGuardEnds()
{
    const size_t growth = size_t(100) << 20; // address space only: nothing is written
    const auto outer = MemoryGuard::useProbe([] { return size_t(1) << 30; });
    QVERIFY(MemoryGuard::grants(growth));
    {
        auto inner = MemoryGuard::useProbe([] { return size_t(0); });
        GrowBuffer refused;
        QVERIFY(!refused.tryReserve(growth));
        QVERIFY(!MemoryGuard::grants(growth));
        const ScopedSetting moved(std::move(inner));
        inner.restore();
        QVERIFY(!MemoryGuard::grants(growth));
    }
    QVERIFY(MemoryGuard::grants(growth));
    GrowBuffer b;
    QVERIFY(b.tryReserve(growth));
}

// A buffer filled from end to end finds the pages just beyond what it wrote
// already in memory, and not far beyond, also just after it grows; its
// contents are the same through growth, a move and shrinking; and the
// pages it gives back stay given back.
void MemoryGuardTest::pagesArePreparedAheadOfTheWriter()
{
    if (madvise(nullptr, 0, 23 /* MADV_POPULATE_WRITE */) != 0 && errno == EINVAL)
        QSKIP("the system cannot fault pages in ahead");
    GrowBuffer b;
    b.prepareAhead();
    std::string copy;
    const size_t mib = size_t(1) << 20;
    fill(b, copy, 40 * mib);
    PagesAhead::settle();
    const char *end = b.data() + GrowBuffer::pageRound(b.size());
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    QCOMPARE(residentPages(end, 4 * mib), 4 * mib / page);
    QCOMPARE(residentPages(end + 20 * mib, 2 * mib), size_t(0));
    QVERIFY(std::memcmp(b.data(), copy.data(), copy.size()) == 0);

    // Shrunk while pages are still to be prepared (the thread is held back
    // while the buffer is written): what was given back is not faulted in
    // again.
    {
        const PagesAhead::Remapping holdTheThread(&copy);
        fill(b, copy, 20 * mib);
    }
    b.truncate(mib);
    copy.resize(mib);
    PagesAhead::settle();
    QCOMPARE(residentPages(b.data() + 2 * mib, 62 * mib), size_t(0)); // of 64 MiB mapped
    QVERIFY(std::memcmp(b.data(), copy.data(), copy.size()) == 0);

    GrowBuffer moved(std::move(b));
    fill(moved, copy, 30 * mib);
    b.append("x", 1);
    PagesAhead::settle();
    QCOMPARE(moved.size(), copy.size());
    QVERIFY(std::memcmp(moved.data(), copy.data(), copy.size()) == 0);
    QCOMPARE(b.size(), size_t(1));

    // Just past the point where a buffer doubled (at 32 MiB), the pages
    // beyond its old end are prepared too: what was asked before stopped
    // at that end.
    GrowBuffer grown;
    grown.prepareAhead();
    copy.clear();
    fill(grown, copy, 32 * mib + 64 * 1024);
    PagesAhead::settle();
    QCOMPARE(residentPages(grown.data() + GrowBuffer::pageRound(grown.size()), 4 * mib), 4 * mib / page);
}

QTEST_GUILESS_MAIN(MemoryGuardTest)
#include "tst_memoryguard.moc"
