// The window's list model and view over a list store: the signals a view
// relies on, long entries shown cut, and the selected position.
#include "core/base/FaultPoints.h"
#include "core/lists/ListStore.h"
#include "shell/ListView.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class ListModelTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FaultPoints::reset(); }
    void modelSignalsAreConsistent();
    void longEntryShownCut();
    void selectedPosition();
};

void ListModelTest::modelSignalsAreConsistent()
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
        m.syncGrowing();
        return qsizetype(m.rowCount());
    };
    QCOMPARE(grow(10), 10);
    QCOMPARE(grow(ListModel::QuietFrom), ListModel::QuietFrom);
    QCOMPARE(grow(ListModel::QuietFrom + 1), ListModel::QuietFrom);
    QCOMPARE(grow(2 * ListModel::QuietFrom - 1), ListModel::QuietFrom);
    QCOMPARE(grow(2 * ListModel::QuietFrom), 2 * ListModel::QuietFrom);
    m.store().truncate(5);
    m.syncGrowing();
    QCOMPARE(m.rowCount(), 5);
    grow(ListModel::QuietFrom + 10);
    grow(ListModel::QuietFrom + 20);
    QCOMPARE(m.rowCount(), ListModel::QuietFrom + 10);
    m.sync();
    QCOMPARE(m.rowCount(), ListModel::QuietFrom + 20);
}

void ListModelTest::longEntryShownCut()
{
    ListModel m;
    const QString big = QString(100000, QChar(0xE9));
    m.append(big);
    const QString shown = m.data(m.index(0, 0)).toString();
    QVERIFY(shown.size() < 5000);
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QCOMPARE(m.text(1), big); // whole for pruning and saving
}

void ListModelTest::selectedPosition()
{
    ListModel list;
    ListView v(list);
    QVERIFY_THROWS_EXCEPTION(ListPositionError, v.selectedPosition());
    list.append(QStringLiteral("a"));
    list.append(QStringLiteral("b"));
    v.setCurrentIndex(v.model()->index(1, 0));
    QCOMPARE(v.selectedPosition(), 2);
}

QTEST_MAIN(ListModelTest)
#include "tst_listmodel.moc"
