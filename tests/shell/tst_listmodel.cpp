// The window's list model and view over a list store: the signals a view
// relies on, long entries shown cut, and the selected position.
#include "core/base/FaultPoints.h"
#include "core/lists/ListStore.h"
#include "core/matching/Matcher.h"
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
    void columnsComeAndGo();
    void matchSpan_data();
    void matchSpan();
    void matchSpanOutlivesNarrowingAndSorting();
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

void ListModelTest::columnsComeAndGo()
{
    using C = ListModel::Column;
    ListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setHeading(QStringLiteral("Result(s)"));
    m.append(QStringLiteral("typed")); // no origin known
    m.store().beginSource(QStringLiteral("/d/a.log"));
    QVERIFY(m.store().tryAppendLine("read", 4, LineNumber(12)));
    m.sync();
    auto row = [&](int r) {
        QStringList out;
        for (int c = 0; c < m.columnCount(); ++c)
            out << m.index(r, c).data().toString();
        return out;
    };
    auto heads = [&] {
        QStringList out;
        for (int c = 0; c < m.columnCount(); ++c)
            out << m.headerData(c, Qt::Horizontal).toString();
        return out;
    };
    QCOMPARE(heads(), QStringList{"Result(s)"});
    m.setColumns({C::Line, C::Text});
    m.setColumns({C::File, C::Line, C::Text});
    QCOMPARE(heads(), (QStringList{"File", "Line", "Result(s)"}));
    QCOMPARE(row(0), (QStringList{"", "", "typed"}));
    QCOMPARE(row(1), (QStringList{"/d/a.log", "12", "read"}));
    QCOMPARE(m.index(1).data().toString(), QStringLiteral("read")); // a row's index is its text's
    m.setColumns({C::File});                                       // the text stays, last
    QCOMPARE(heads(), (QStringList{"File", "Result(s)"}));
    m.setColumns({C::Text, C::File}); // another order: laid out anew
    QCOMPARE(heads(), (QStringList{"Result(s)", "File"}));
    m.setColumns({C::Text, C::Results});
    QCOMPARE(heads(), (QStringList{"Result(s)", "Results"}));
    m.setRowCounts({5});
    QCOMPARE(row(0), (QStringList{"typed", "5"}));
    QCOMPARE(row(1), (QStringList{"read", ""}));
    m.removeAt(1);
    QCOMPARE(row(0), (QStringList{"read", ""}));
}

namespace {
QString u(const char16_t *s) { return QString::fromUtf16(s); }
const QPoint None(-1, -1);
} // namespace

void ListModelTest::matchSpan_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QPoint>("span"); // first UTF-16 unit and length in the text shown; None for none
    const int containing = int(Matcher::Keep::Containing), notContaining = int(Matcher::Keep::NotContaining);
    QTest::newRow("literal, case ignored") << containing << "err" << false << false << "An ERROR, an error"
                                           << QPoint(3, 3);
    QTest::newRow("literal, case matched") << containing << "Err" << true << false << "ERR Err" << QPoint(4, 3);
    QTest::newRow("literal after non-ASCII")
        << containing << "err" << false << false << u(u"\u00E9\u00E9x ERR") << QPoint(4, 3);
    QTest::newRow("literal after a pair of surrogates")
        << containing << "x" << false << false << u(u"\U0001F600 x") << QPoint(3, 1);
    QTest::newRow("non-ASCII literal") << containing << u(u"\u00E9t\u00E9") << true << false
                                       << u(u"l'\u00E9t\u00E9 \u20AC") << QPoint(2, 3);
    QTest::newRow("expression") << containing << "\\d+" << false << true << "abc 123 45" << QPoint(4, 3);
    QTest::newRow("expression, case ignored") << containing << "w.rn" << false << true << "a WARN" << QPoint(2, 4);
    QTest::newRow("expression after non-ASCII")
        << containing << "b+" << false << true << u(u"\u65E5\u672C bbb") << QPoint(3, 3);
    QTest::newRow("not containing: nothing") << notContaining << "x" << false << false << "abc" << None;
    QTest::newRow("entry without the text") << containing << "zz" << false << false << "abc" << None;
    QTest::newRow("empty text: nothing") << containing << "" << false << false << "abc" << None;
    QTest::newRow("past the cut: nothing")
        << containing << "err" << false << false << QString(5000, QLatin1Char('a')) + "ERR" << None;
    QTest::newRow("across the cut: what is shown")
        << containing << "err" << false << false << QString(3998, QLatin1Char('a')) + "ERRx" + QString(50, 'b')
        << QPoint(3998, 2);
}

void ListModelTest::matchSpan()
{
    QFETCH(int, keep);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, regex);
    QFETCH(QString, entry);
    QFETCH(QPoint, span);
    ListModel m;
    m.append(entry);
    m.setMatch({Matcher::Keep(keep), text, matchCase, regex});
    const QVariant got = m.index(0, 0).data(ListModel::MatchSpanRole);
    QCOMPARE(got.isValid() ? got.toPoint() : None, span);
    if (got.isValid()) // the span lies in the text shown
        QVERIFY(got.toPoint().x() + got.toPoint().y() <= m.index(0, 0).data().toString().size());
}

void ListModelTest::matchSpanOutlivesNarrowingAndSorting()
{
    ListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char *t : {"c warn", "a WARN", "b none"})
        m.append(QString::fromLatin1(t));
    m.setMatch({Matcher::Keep::Containing, QStringLiteral("warn"), false, false});
    auto spans = [&] {
        QList<QPoint> out;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QVariant v = m.index(r, 0).data(ListModel::MatchSpanRole);
            out << (v.isValid() ? v.toPoint() : None);
        }
        return out;
    };
    QCOMPARE(spans(), (QList<QPoint>{{2, 4}, {2, 4}, None}));
    m.removeAt(1);
    m.sortBy(ListModel::Column::Text, Qt::AscendingOrder);
    QCOMPARE(m.text(1), QStringLiteral("a WARN"));
    QCOMPARE(spans(), (QList<QPoint>{{2, 4}, None}));
    m.clear(); // Undo may bring the entries back: the run's match stays
    m.append(QStringLiteral("a warn"));
    QCOMPARE(spans(), QList<QPoint>{QPoint(2, 4)});
}

QTEST_MAIN(ListModelTest)
#include "tst_listmodel.moc"
