// The list store and its model: the list operations, bulk appends, one-pass
// removal, the memory guard of its buffers, and the signals a view relies on.
#include "core/FaultPoints.h"
#include "core/GrowBuffer.h"
#include "core/ListStore.h"
#include "core/LocalFileName.h"
#include "shell/ListView.h"
#include "support/TempFiles.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QtTest>

class ListStoreTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so no armed fault point carries into the next function.
    void cleanup() { FaultPoints::reset(); }
    void operations();
    void positionErrors_data();
    void positionErrors();
    void removeWhereMatchesOneByOne();
    void removeWhereFailingMidwayKeepsTheRest();
    void failedAppendLeavesNoTrace();
    void loneSurrogateSurvives();
    void leadingMarkIsACharacter_data();
    void leadingMarkIsACharacter();
    void memoryGuardSeesCgroupLimits_data();
    void memoryGuardSeesCgroupLimits();
    void modelSignalsAreConsistent();
    void longEntryShownCut();
    void selectedPosition();
};

void ListStoreTest::operations()
{
    ListStore s;
    QCOMPARE(s.count(), 0);
    s.append(QStringLiteral("one"));
    // A non-ASCII entry, which must read back unchanged.
    s.append(QString::fromUtf8("d\xC3\xA9ux"));
    // Empty and duplicate entries each count as entries of their own.
    s.append(QString());
    s.append(QStringLiteral("one"));
    QCOMPARE(s.count(), 4);
    // text() is one-based: position 2 is the second entry appended.
    QCOMPARE(s.text(2), QString::fromUtf8("d\xC3\xA9ux"));
    QCOMPARE(s.text(3), QString());
    // Removing position 2 shifts the empty entry and the second "one" down to positions 2 and 3.
    s.removeAt(2);
    QCOMPARE(s.count(), 3);
    QCOMPARE(s.text(2), QString());
    QCOMPARE(s.text(3), QStringLiteral("one"));
    // truncate(1) keeps only the first entry.
    s.truncate(1);
    QCOMPARE(s.count(), 1);
    QCOMPARE(s.text(1), QStringLiteral("one"));
    s.clear();
    QVERIFY(s.isEmpty());
    s.append(QString()); // an empty entry in a store with no bytes at all
    // removeAt() must work on a store that holds an entry but no bytes.
    s.removeAt(1);
    QVERIFY(s.isEmpty());
}

void ListStoreTest::positionErrors_data()
{
    QTest::addColumn<int>("position");
    // With two entries the valid positions are 1 and 2; 0, -1 and 3 lie on either side of them.
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("past the end") << 3;
}

void ListStoreTest::positionErrors()
{
    QFETCH(int, position);
    ListStore s;
    s.append(QStringLiteral("a"));
    s.append(QStringLiteral("b"));
    // Reading and removing both check the position before acting.
    QVERIFY_THROWS_EXCEPTION(ListPositionError, s.text(position));
    QVERIFY_THROWS_EXCEPTION(ListPositionError, s.removeAt(position));
    QCOMPARE(s.count(), 2); // left as the failed operation found it
}

void ListStoreTest::removeWhereMatchesOneByOne()
{
    // A fixed seed gives the same 2000 entries on every run.
    QRandomGenerator rng(7);
    ListStore bulk, single;
    for (int i = 0; i < 2000; ++i) {
        // The numbers run from 0 to 49, so values repeat and several contain '3': 3, 13, 23, 30 to
        // 39 and 43.
        const QString t = QString::number(rng.bounded(50));
        bulk.append(t);
        single.append(t);
    }
    // Judges an entry by its raw bytes, as removeWhere() passes them.
    auto drop = [](QByteArrayView b) { return b.contains('3'); };
    QList<qsizetype> positions;
    // bytes() takes a zero-based index, so bytes(p - 1) reads the entry at one-based position p.
    for (qsizetype p = 1; p <= single.count(); ++p)
        if (drop(single.bytes(p - 1)))
            positions << p;
    // Removing from the highest position down keeps the lower positions collected above valid.
    for (qsizetype k = positions.size() - 1; k >= 0; --k)
        single.removeAt(positions[k]);
    // A single pass must leave the same entries, in the same order, as the removals made one at a
    // time.
    bulk.removeWhere(drop);
    QCOMPARE(bulk.count(), single.count());
    for (qsizetype p = 1; p <= bulk.count(); ++p)
        QCOMPARE(bulk.text(p), single.text(p));
}

void ListStoreTest::removeWhereFailingMidwayKeepsTheRest()
{
    ListStore s;
    for (const char *t : {"x1", "keep", "x2", "boom", "x3"})
        s.append(QString::fromLatin1(t));
    auto drop = [](QByteArrayView b) {
        // Throws on the fourth entry, after "x1" and "x2" have been judged.
        if (b == "boom")
            throw std::runtime_error("failure");
        return b.startsWith("x");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.removeWhere(drop));
    // "x1" and "x2", judged before the throw, are gone. "boom" and everything after it stay,
    // including "x3", which the predicate would have dropped.
    QCOMPARE(s.count(), 3);
    QCOMPARE(s.text(1), QStringLiteral("keep"));
    QCOMPARE(s.text(2), QStringLiteral("boom"));
    QCOMPARE(s.text(3), QStringLiteral("x3"));
}

// An entry whose offset cannot be stored (out of memory) must not leave its
// bytes behind, where the next entry would take them in.
void ListStoreTest::failedAppendLeavesNoTrace()
{
    ListStore s;
    // 64 << 17 is 8388608 entries; at eight bytes per offset that is 67108864 bytes, or 64 MiB.
    const qsizetype full = qsizetype(64) << 17; // the offsets fill 64 MiB exactly
    // Empty entries add offsets but no text bytes, so byteSize() is still 0 when the loop ends.
    for (qsizetype i = 0; i < full; ++i)
        s.appendBytes("", 0);
    // With no memory reported as left, the next growth of the offsets is refused.
    GrowBuffer::setAvailableMemory([] { return size_t(0); });
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, s.appendBytes("lost", 4));
    // The QString path fails the same way as the raw byte path.
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, s.append(QStringLiteral("lost too")));
    // nullptr gives the guard back its own reckoning of the memory left.
    GrowBuffer::setAvailableMemory(nullptr);
    QCOMPARE(s.count(), full);
    s.appendBytes("next", 4);
    // "next" reads back alone, with neither "lost" nor "lost too" in front of it.
    QCOMPARE(s.text(full + 1), QStringLiteral("next"));
    // Only the four bytes of "next" are stored; the failed appends kept nothing.
    QCOMPARE(s.byteSize(), size_t(4));
}

void ListStoreTest::loneSurrogateSurvives()
{
    ListStore s;
    // A low surrogate with no high one before it, and a high surrogate at the very end: neither is
    // part of a pair.
    const QString t = QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b") + QChar(0xD800);
    s.append(t);
    // Both unpaired units come back exactly as they went in, not replaced.
    QCOMPARE(s.text(1), t);
}

// A U+FEFF at the start of an entry or of a piece of a file name is a
// character, not a byte-order mark.
void ListStoreTest::leadingMarkIsACharacter_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The three bytes alone decode to a single U+FEFF, not to an empty string.
    QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << QString(QChar(0xFEFF));
    // Both marks are kept; the second is not dropped either.
    QTest::newRow("two marks, then text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx")
                                          << (QString(2, QChar(0xFEFF)) + QLatin1Char('x'));
    // A byte that is not UTF-8 comes first, so the mark is not at the start of the input.
    QTest::newRow("mark after a byte that is not UTF-8") << QByteArray("\xFF\xEF\xBB\xBF")
                                                         << (QString(QChar(0xDCFF)) + QChar(0xFEFF));
}

void ListStoreTest::leadingMarkIsACharacter()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The file-name decoder keeps every U+FEFF as text.
    QCOMPARE(LocalFileName::decode(bytes), text);
    if (bytes.startsWith('\xFF'))
        return; // not the store's UTF-8 form
    ListStore s;
    // The same bytes appended raw, and the text appended as a QString, must both read back as the
    // same text.
    s.appendBytes(bytes.constData(), size_t(bytes.size()));
    s.append(text);
    QCOMPARE(s.text(1), text);
    QCOMPARE(s.text(2), text);
}

// The guard that refuses growth beyond the memory left sees the limits of
// the program's memory cgroups (a container's), v2 and v1, read from a fake
// tree of real files. "want" is the memory left in MiB; growing by 64 MiB
// is refused when that does not leave the guard's margin.
void ListStoreTest::memoryGuardSeesCgroupLimits_data()
{
    QTest::addColumn<QString>("cgroup");   // /proc/self/cgroup
    QTest::addColumn<QStringList>("files"); // "path under sys/fs/cgroup=contents"
    QTest::addColumn<qint64>("want");
    QTest::addColumn<bool>("refused");
    // A single v2 line, placing the program in /box/app.
    const QString v2 = QStringLiteral("0::/box/app\n");
    // n MiB written as a decimal byte count, the form the cgroup files use.
    auto mib = [](qint64 n) { return QString::number(n << 20); };
    // With no cgroup files, MemAvailable decides: 8388608 kB is 8192 MiB.
    QTest::newRow("no cgroup limit: MemAvailable") << v2 << QStringList{} << qint64(8192) << false;
    // 1024 - 700 = 324 MiB left, which still allows 64 MiB of growth.
    QTest::newRow("v2 limit") << v2
                              << QStringList{"box/app/memory.max=" + mib(1024), "box/app/memory.current=" + mib(700)}
                              << qint64(324) << false;
    // 1024 - 900 = 124 MiB left; growing by 64 MiB would leave only 60, and the guard refuses.
    QTest::newRow("v2 limit nearly used") << v2
                                          << QStringList{"box/app/memory.max=" + mib(1024),
                                                         "box/app/memory.current=" + mib(900)}
                                          << qint64(124) << true;
    // "max" means this level sets no limit, so MemAvailable decides.
    QTest::newRow("v2 no limit") << v2 << QStringList{"box/app/memory.max=max", "box/app/memory.current=" + mib(900)}
                                 << qint64(8192) << false;
    // The parent group box has 124 MiB left, which is tighter than app's "max", so the levels
    // above the program's own group count too.
    QTest::newRow("v2 parent's limit") << v2
                                       << QStringList{"box/memory.max=" + mib(1024), "box/memory.current=" + mib(900),
                                                      "box/app/memory.max=max", "box/app/memory.current=" + mib(10)}
                                       << qint64(124) << true;
    // 1024 MiB in use minus 512 MiB of inactive_file counts as 512 used, leaving 512.
    QTest::newRow("v2 inactive file cache is not used")
        << v2
        << QStringList{"box/app/memory.max=" + mib(1024), "box/app/memory.current=" + mib(1024),
                       "box/app/memory.stat=anon 1\ninactive_file " + mib(512) + "\n"}
        << qint64(512) << false;
    // Usage above the limit gives 0 left, not a negative or wrapped value.
    QTest::newRow("v2 usage over the limit") << v2
                                             << QStringList{"box/app/memory.max=" + mib(100),
                                                            "box/app/memory.current=" + mib(200)}
                                             << qint64(0) << true;
    // The memory controller's v1 line names /docker/c1, whose files lie under memory/docker/c1;
    // the v2 line at / has no files here.
    const QString v1 = QStringLiteral("5:cpu,memory:/docker/c1\n0::/\n");
    // 2048 - 1536 = 512 MiB left.
    QTest::newRow("v1 limit") << v1
                              << QStringList{"memory/docker/c1/memory.limit_in_bytes=" + mib(2048),
                                             "memory/docker/c1/memory.usage_in_bytes=" + mib(1536)}
                              << qint64(512) << false;
    // This v1 figure counts as no limit, so MemAvailable's 8192 MiB applies.
    QTest::newRow("v1 no limit") << v1
                                 << QStringList{"memory/docker/c1/memory.limit_in_bytes=9223372036854771712",
                                                "memory/docker/c1/memory.usage_in_bytes=" + mib(1536)}
                                 << qint64(8192) << false;
    // total_inactive_file is the figure subtracted, not inactive_file: 2048 - (2000 - 200) = 248
    // MiB, and growth is refused.
    QTest::newRow("v1 inactive file cache is not used")
        << v1
        << QStringList{"memory/docker/c1/memory.limit_in_bytes=" + mib(2048),
                       "memory/docker/c1/memory.usage_in_bytes=" + mib(2000),
                       "memory/docker/c1/memory.stat=inactive_file 1\ntotal_inactive_file " + mib(200) + "\n"}
        << qint64(248) << true;
    // v1 leaves 2048 - 1024 = 1024 MiB and v2 leaves 1024 - 600 = 424 MiB; the smaller of the two
    // is the memory left.
    QTest::newRow("the smaller of v1 and v2") << QStringLiteral("4:memory:/m\n0::/u\n")
                                              << QStringList{"memory/m/memory.limit_in_bytes=" + mib(2048),
                                                             "memory/m/memory.usage_in_bytes=" + mib(1024),
                                                             "u/memory.max=" + mib(1024),
                                                             "u/memory.current=" + mib(600)}
                                              << qint64(424) << false;
}

void ListStoreTest::memoryGuardSeesCgroupLimits()
{
    QFETCH(QString, cgroup);
    QFETCH(QStringList, files);
    QFETCH(qint64, want);
    QFETCH(bool, refused);
    TempFiles root;
    // 8388608 kB of MemAvailable is the 8192 MiB that the rows without a limit expect.
    root.write(QStringLiteral("proc/meminfo"), "MemTotal: 16777216 kB\nMemAvailable: 8388608 kB\n");
    root.write(QStringLiteral("proc/self/cgroup"), cgroup.toUtf8());
    // Each "path=contents" pair becomes a file under sys/fs/cgroup, its contents ending in a
    // newline.
    for (const QString &file : files)
        root.write(QStringLiteral("sys/fs/cgroup/") + file.section(QLatin1Char('='), 0, 0),
                   file.section(QLatin1Char('='), 1).toUtf8() + '\n');
    // Points the guard's reads at the temporary tree instead of the system's own /proc and /sys.
    GrowBuffer::setSystemRoot(QFile::encodeName(root.path()).constData());
    // want is in MiB, so shifting it left by 20 gives the bytes the guard reports.
    QCOMPARE(qint64(GrowBuffer::memoryLeft()), want << 20);
    GrowBuffer b;
    bool threw = false;
    try {
        b.reserve(size_t(64) << 20); // address space only: nothing is written
    } catch (const std::bad_alloc &) {
        threw = true;
    }
    QCOMPARE(threw, refused);
}

void ListStoreTest::modelSignalsAreConsistent()
{
    ListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.append(QStringLiteral("a"));
    m.append(QStringLiteral("b"));
    for (int i = 0; i < 100; ++i)
        m.store().append(QString::number(i));
    QCOMPARE(m.rowCount(), 2); // the view has not been told yet
    m.sync();
    QCOMPARE(m.rowCount(), 102);
    QCOMPARE(m.data(m.index(2, 0)).toString(), QStringLiteral("0"));
    m.store().truncate(50);
    m.sync();
    QCOMPARE(m.rowCount(), 50);
    m.removeAt(1);
    QCOMPARE(m.text(1), QStringLiteral("b"));
    m.clear();
    QCOMPARE(m.rowCount(), 0);
    m.setHeading(QStringLiteral("Result(s)"));
    QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Result(s)"));

    // Growing in bulk: every row while few, then only at each doubling;
    // a list that shrank, and a plain sync, show at once.
    auto grow = [&](qsizetype to) {
        while (m.store().count() < to)
            m.store().append(QStringLiteral("x"));
        // syncGrowing() may hold back new rows; rowCount() shows only what the view has been told.
        m.syncGrowing();
        return qsizetype(m.rowCount());
    };
    QCOMPARE(grow(10), 10);
    // Up to QuietFrom, every new row shows at once.
    QCOMPARE(grow(ListModel::QuietFrom), ListModel::QuietFrom);
    // One row past QuietFrom is held back, so QuietFrom rows are still shown.
    QCOMPARE(grow(ListModel::QuietFrom + 1), ListModel::QuietFrom);
    QCOMPARE(grow(2 * ListModel::QuietFrom - 1), ListModel::QuietFrom);
    // Reaching twice the shown count announces all the waiting rows.
    QCOMPARE(grow(2 * ListModel::QuietFrom), 2 * ListModel::QuietFrom);
    m.store().truncate(5);
    // A shrink shows at once, even through syncGrowing().
    m.syncGrowing();
    QCOMPARE(m.rowCount(), 5);
    // From 5 shown rows, QuietFrom + 10 is well past double and shows. The further 10 stay below
    // double and wait.
    grow(ListModel::QuietFrom + 10);
    grow(ListModel::QuietFrom + 20);
    QCOMPARE(m.rowCount(), ListModel::QuietFrom + 10);
    // A plain sync() shows the store whatever its size.
    m.sync();
    QCOMPARE(m.rowCount(), ListModel::QuietFrom + 20);
}

void ListStoreTest::longEntryShownCut()
{
    ListModel m;
    const QString big = QString(100000, QChar(0xE9));
    m.append(big);
    const QString shown = m.data(m.index(0, 0)).toString();
    // 100000 units go in, while the cell shows fewer than 5000, ending in U+2026.
    QVERIFY(shown.size() < 5000);
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QCOMPARE(m.text(1), big); // whole for pruning and saving
}

void ListStoreTest::selectedPosition()
{
    ListModel list;
    ListView v(list);
    // With no current row, asking for a position throws.
    QVERIFY_THROWS_EXCEPTION(ListPositionError, v.selectedPosition());
    list.append(QStringLiteral("a"));
    list.append(QStringLiteral("b"));
    v.setCurrentIndex(v.model()->index(1, 0));
    // Row 1 comes back as position 2, one-based.
    QCOMPARE(v.selectedPosition(), 2);
}

QTEST_MAIN(ListStoreTest)
#include "tst_liststore.moc"
