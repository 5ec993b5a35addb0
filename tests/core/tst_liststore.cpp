// The list store: the list operations, one-pass removal, an append the
// memory guard refuses, and text that keeps its every character in the
// store's UTF-8 form.
#include "core/base/FaultPoints.h"
#include "core/base/MemoryGuard.h"
#include "core/lists/ListSort.h"
#include "core/lists/ListStore.h"
#include "core/text/LocalFileName.h"

#include <QRandomGenerator>
#include <numeric>
#include <QtTest>

class ListStoreTest : public QObject {
    Q_OBJECT
private slots:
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
    void sortKeepsOriginsAndTies_data();
    void sortKeepsOriginsAndTies();
    void sortByTextMatchesByteOrder_data();
    void sortByTextMatchesByteOrder();
    void sortRefusedByTheGuardChangesNothing();
};

void ListStoreTest::operations()
{
    ListStore s;
    QCOMPARE(s.count(), 0);
    s.append(QStringLiteral("one"));
    s.append(QString::fromUtf8("d\xC3\xA9ux"));
    s.append(QString());
    s.append(QStringLiteral("one"));
    QCOMPARE(s.count(), 4);
    QCOMPARE(s.text(2), QString::fromUtf8("d\xC3\xA9ux"));
    QCOMPARE(s.text(3), QString());
    s.removeAt(2);
    QCOMPARE(s.count(), 3);
    QCOMPARE(s.text(2), QString());
    QCOMPARE(s.text(3), QStringLiteral("one"));
    s.truncate(1);
    QCOMPARE(s.count(), 1);
    QCOMPARE(s.text(1), QStringLiteral("one"));
    s.clear();
    QVERIFY(s.isEmpty());
    s.append(QString()); // an empty entry in a store with no bytes at all
    s.removeAt(1);
    QVERIFY(s.isEmpty());
}

void ListStoreTest::positionErrors_data()
{
    QTest::addColumn<int>("position");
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
    QVERIFY_THROWS_EXCEPTION(ListPositionError, s.text(position));
    QVERIFY_THROWS_EXCEPTION(ListPositionError, s.removeAt(position));
    QCOMPARE(s.count(), 2); // left as the failed operation found it
}

void ListStoreTest::removeWhereMatchesOneByOne()
{
    QRandomGenerator rng(7);
    ListStore bulk, single;
    for (int i = 0; i < 2000; ++i) {
        const QString t = QString::number(rng.bounded(50));
        bulk.append(t);
        single.append(t);
    }
    auto drop = [](QByteArrayView b) { return b.contains('3'); };
    QList<qsizetype> positions;
    for (qsizetype p = 1; p <= single.count(); ++p)
        if (drop(single.bytes(p - 1)))
            positions << p;
    for (qsizetype k = positions.size() - 1; k >= 0; --k)
        single.removeAt(positions[k]);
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
        if (b == "boom")
            throw std::runtime_error("failure");
        return b.startsWith("x");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.removeWhere(drop));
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
    const qsizetype full = qsizetype(64) << 17; // the offsets fill 64 MiB exactly
    for (qsizetype i = 0; i < full; ++i)
        s.appendBytes("", 0);
    auto probe = MemoryGuard::useProbe([] { return size_t(0); });
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, s.appendBytes("lost", 4));
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, s.append(QStringLiteral("lost too")));
    probe.restore();
    QCOMPARE(s.count(), full);
    s.appendBytes("next", 4);
    QCOMPARE(s.text(full + 1), QStringLiteral("next"));
    QCOMPARE(s.byteSize(), size_t(4));
}

void ListStoreTest::loneSurrogateSurvives()
{
    ListStore s;
    const QString t = QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b") + QChar(0xD800);
    s.append(t);
    QCOMPARE(s.text(1), t);
}

// A U+FEFF at the start of an entry or of a piece of a file name is a
// character, not a byte-order mark.
void ListStoreTest::leadingMarkIsACharacter_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << QString(QChar(0xFEFF));
    QTest::newRow("two marks, then text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx")
                                          << (QString(2, QChar(0xFEFF)) + QLatin1Char('x'));
    QTest::newRow("mark after a byte that is not UTF-8") << QByteArray("\xFF\xEF\xBB\xBF")
                                                         << (QString(QChar(0xDCFF)) + QChar(0xFEFF));
}

void ListStoreTest::leadingMarkIsACharacter()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(LocalFileName::decode(bytes), text);
    if (bytes.startsWith('\xFF'))
        return; // not the store's UTF-8 form
    ListStore s;
    s.appendBytes(bytes.constData(), size_t(bytes.size()));
    s.append(text);
    QCOMPARE(s.text(1), text);
    QCOMPARE(s.text(2), text);
}

// The rows sorted below: source ("" when not known), line, text. Rows 1
// and 5 share an origin (a file listed twice), rows 0 and 3 their text;
// rows 7 and 8 differ only past their first eight bytes.
struct SortRow {
    const char *source;
    quint64 line;
    const char16_t *text;
};
constexpr SortRow SortRows[] = {
    {"/b", 2, u"beta"}, {"/a", 5, u"alpha"},       {"", 0, u"zeta"},
    {"/a", 1, u"beta"}, {"/b", 1, u"Beta"},        {"/a", 5, u"alpha2"},
    {"/c", 6, u""},     {"/c", 3, u"alphabet-zz"}, {"/c", 4, u"alphabet-aa"},
    {"/c", 1, u"\u00E9t"},
};

void ListStoreTest::sortKeepsOriginsAndTies_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<int>>("order"); // the rows' first places, in their new order
    const int text = int(SortKey::Text), file = int(SortKey::File), line = int(SortKey::Line);
    QTest::newRow("text") << text << false << QList<int>{6, 4, 1, 5, 8, 7, 0, 3, 2, 9};
    QTest::newRow("text, reversed") << text << true << QList<int>{9, 2, 0, 3, 7, 8, 5, 1, 4, 6};
    QTest::newRow("file then line") << file << false << QList<int>{2, 3, 1, 5, 4, 0, 9, 7, 8, 6};
    QTest::newRow("file then line, reversed") << file << true << QList<int>{6, 8, 7, 9, 0, 4, 1, 5, 3, 2};
    QTest::newRow("line then file") << line << false << QList<int>{2, 3, 4, 9, 0, 7, 8, 1, 5, 6};
    QTest::newRow("line then file, reversed") << line << true << QList<int>{6, 1, 5, 8, 7, 0, 9, 4, 3, 2};
}

void ListStoreTest::sortKeepsOriginsAndTies()
{
    QFETCH(int, key);
    QFETCH(bool, descending);
    QFETCH(QList<int>, order);
    ListStore s;
    for (const SortRow &r : SortRows) {
        const QByteArray b = QString::fromUtf16(r.text).toUtf8();
        if (*r.source) {
            s.beginSource(QString::fromLatin1(r.source));
            QVERIFY(s.tryAppendLine(b.constData(), size_t(b.size()), LineNumber(r.line)));
        } else {
            s.appendBytes(b.constData(), size_t(b.size()));
        }
    }

    SortList(s, SortKey(key), descending);

    QCOMPARE(s.count(), qsizetype(order.size()));
    for (qsizetype p = 1; p <= s.count(); ++p) {
        const SortRow &was = SortRows[order[p - 1]];
        QCOMPARE(s.text(p), QString::fromUtf16(was.text));
        const Origins::Origin o = s.origin(p);
        QCOMPARE(o.source, QString::fromLatin1(was.source));
        QCOMPARE(o.line ? o.line->value : 0, was.line);
    }
    // New lines join the reordered list with their origins.
    s.beginSource(QStringLiteral("/d"));
    QVERIFY(s.tryAppendLine("new", 3, LineNumber(7)));
    QCOMPARE(s.origin(s.count()).source, QStringLiteral("/d"));
    QCOMPARE(s.origin(s.count()).line->value, quint64(7));
}

void ListStoreTest::sortByTextMatchesByteOrder_data()
{
    QTest::addColumn<bool>("descending");
    QTest::newRow("ascending") << false;
    QTest::newRow("descending") << true;
}

// Many entries from few bytes, with long shared beginnings, copies, zero
// bytes, bytes beyond ASCII and entries that begin others: the order is
// that of the bytes compared as unsigned, and copies keep their order.
void ListStoreTest::sortByTextMatchesByteOrder()
{
    QFETCH(bool, descending);
    QRandomGenerator random(7);
    const QByteArray shared = QByteArray(20, 'p');
    std::vector<QByteArray> entries;
    for (int i = 0; i < 5000; ++i) {
        QByteArray e = random.bounded(3) == 0 ? shared.left(random.bounded(21)) : QByteArray();
        const int more = random.bounded(12);
        static const char alphabet[] = {'a', 'b', '\0', '\xC3', '\xFF', 'p'};
        for (int k = 0; k < more; ++k)
            e += alphabet[random.bounded(6)];
        entries.push_back(e);
    }
    entries.push_back(QByteArray(5000, 'x')); // copies of one long entry
    entries.push_back(QByteArray(5000, 'x'));
    ListStore s;
    s.beginSource(QStringLiteral("/s"));
    for (size_t i = 0; i < entries.size(); ++i)
        QVERIFY(s.tryAppendLine(entries[i].constData(), size_t(entries[i].size()), LineNumber(i + 1)));

    SortList(s, SortKey::Text, descending);

    std::vector<int> expected(entries.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const int c = QByteArrayView(entries[a]).compare(QByteArrayView(entries[b]));
        return descending ? c > 0 : c < 0;
    });
    QCOMPARE(s.count(), qsizetype(entries.size()));
    for (size_t k = 0; k < expected.size(); ++k) // each entry, copies in their first order
        QCOMPARE(s.originAt(qsizetype(k)).line->value, quint64(expected[k] + 1));
}

void ListStoreTest::sortRefusedByTheGuardChangesNothing()
{
    ListStore s;
    constexpr qsizetype Rows = 2'000'000; // the sort would hold more than the guard lets pass unasked
    for (qsizetype i = 0; i < Rows; ++i) {
        const char c = char('a' + (Rows - i) % 26);
        s.appendBytes(&c, 1);
    }
    {
        const auto noRoom = MemoryGuard::useProbe([] { return size_t(0); });
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, SortList(s, SortKey::Text, false));
    }
    QCOMPARE(s.count(), Rows);
    QCOMPARE(s.text(1), QStringLiteral("c")); // as appended: 2 000 000 % 26 == 2
    SortList(s, SortKey::Text, false); // with room it sorts
    QCOMPARE(s.text(1), QStringLiteral("a"));
}

QTEST_GUILESS_MAIN(ListStoreTest)
#include "tst_liststore.moc"
