// The list store and its model: the list operations, bulk appends, one-pass
// removal, and the signals a view relies on.
#include "core/ListStore.h"
#include "shell/ListView.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QtTest>

class ListStoreTest : public QObject {
    Q_OBJECT
private slots:
    void operations();
    void positionErrors_data();
    void positionErrors();
    void removeWhereMatchesOneByOne();
    void removeWhereFailingMidwayKeepsTheRest();
    void loneSurrogateSurvives();
    void modelSignalsAreConsistent();
    void longEntryShownCut();
    void selectedPosition();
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
    // Positions are one-based, so this drops "déux"; the empty entry moves to 2 and the second
    // "one" to 3, and the duplicate and empty entries stay separate.
    s.removeAt(2);
    QCOMPARE(s.count(), 3);
    QCOMPARE(s.text(2), QString());
    QCOMPARE(s.text(3), QStringLiteral("one"));
    // Keeps only the first entry.
    s.truncate(1);
    QCOMPARE(s.count(), 1);
    QCOMPARE(s.text(1), QStringLiteral("one"));
    s.clear();
    QVERIFY(s.isEmpty());
}

void ListStoreTest::positionErrors_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
    // With two entries the valid positions are 1 and 2, so each of these rows is out of range.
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
    // The fixed seed gives the same 2000 values, from 0 to 49, on every run.
    QRandomGenerator rng(7);
    ListStore bulk, single;
    for (int i = 0; i < 2000; ++i) {
        const QString t = QString::number(rng.bounded(50));
        bulk.append(t);
        single.append(t);
    }
    auto drop = [](QByteArrayView b) { return b.contains('3'); };
    QList<qsizetype> positions;
    // bytes() takes a zero-based index, so bytes(p - 1) reads the entry at position p.
    for (qsizetype p = 1; p <= single.count(); ++p)
        if (drop(single.bytes(p - 1)))
            positions << p;
    // Removing from the back keeps the positions still to be removed valid; going front first
    // would shift them.
    for (qsizetype k = positions.size() - 1; k >= 0; --k)
        single.removeAt(positions[k]);
    // The one-pass removal must leave the same entries, in the same order, as the one-by-one
    // removals.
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
    // The predicate throws on "boom": x1 and x2 were already judged and are gone, while "boom" and
    // everything after it stays, including x3, which a full pass would have dropped.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.removeWhere(drop));
    QCOMPARE(s.count(), 3);
    QCOMPARE(s.text(1), QStringLiteral("keep"));
    QCOMPARE(s.text(2), QStringLiteral("boom"));
    QCOMPARE(s.text(3), QStringLiteral("x3"));
}

void ListStoreTest::loneSurrogateSurvives()
{
    ListStore s;
    // A low surrogate with no high one before it and a high surrogate at the very end must come
    // back unchanged.
    const QString t = QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b") + QChar(0xD800);
    s.append(t);
    QCOMPARE(s.text(1), t);
}

void ListStoreTest::modelSignalsAreConsistent()
{
    ListModel m;
    // The tester checks every signal the model sends against its row counts and indexes.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.append(QStringLiteral("a"));
    m.append(QStringLiteral("b"));
    // Appending through store() sends no signals; only sync() tells the view about the new rows.
    for (int i = 0; i < 100; ++i)
        m.store().append(QString::number(i));
    QCOMPARE(m.rowCount(), 2); // the view has not been told yet
    m.sync();
    QCOMPARE(m.rowCount(), 102);
    QCOMPARE(m.data(m.index(2, 0)).toString(), QStringLiteral("0"));
    m.store().truncate(50);
    m.sync();
    QCOMPARE(m.rowCount(), 50);
    // This removes "a", so "b" becomes position 1.
    m.removeAt(1);
    QCOMPARE(m.text(1), QStringLiteral("b"));
    m.clear();
    QCOMPARE(m.rowCount(), 0);
    m.setHeading(QStringLiteral("Result(s)"));
    QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Result(s)"));
}

void ListStoreTest::longEntryShownCut()
{
    ListModel m;
    // 100000 copies of é: the displayed text is cut below 5000 characters and ends with an
    // ellipsis, while text() still gives the whole entry.
    const QString big = QString(100000, QChar(0xE9));
    m.append(big);
    const QString shown = m.data(m.index(0, 0)).toString();
    QVERIFY(shown.size() < 5000);
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QCOMPARE(m.text(1), big); // whole for pruning and saving
}

void ListStoreTest::selectedPosition()
{
    ListView v;
    // With no current item there is no position, so it throws.
    QVERIFY_THROWS_EXCEPTION(ListPositionError, v.selectedPosition());
    v.items().append(QStringLiteral("a"));
    v.items().append(QStringLiteral("b"));
    // Row 1, counted from zero, is position 2.
    v.setCurrentIndex(v.model()->index(1, 0));
    QCOMPARE(v.selectedPosition(), 2);
}

// The class is declared in this file, so its moc output is included here.
QTEST_MAIN(ListStoreTest)
#include "tst_liststore.moc"
