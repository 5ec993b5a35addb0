// The window's list model and view over a list store: the signals a view
// relies on, long entries shown cut, and the selected position; the view's
// rows: where they stand, clicks, keys and scrolling on a long list.
#include "core/base/FaultPoints.h"
#include "core/lists/ListStore.h"
#include "core/matching/Matcher.h"
#include "shell/ListView.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

class ListModelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a fault point armed in one test cannot fire in a later
    // one.
    void cleanup() { FaultPoints::reset(); }
    void modelSignalsAreConsistent();
    void longEntryShownCut();
    void selectedPosition();
    void columnsComeAndGo();
    void matchSpan_data();
    void matchSpan();
    void matchSpanOutlivesNarrowingAndSorting();
    void viewPlacesRowsByArithmetic();
    void viewKeys_data();
    void viewKeys();
};

void ListModelTest::modelSignalsAreConsistent()
{
    ListModel m;
    // From here the tester watches every signal the model sends, and fails the test if row counts
    // and the insert or remove notifications ever disagree.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.append(QStringLiteral("a"));
    m.append(QStringLiteral("b"));
    // Appending through store() bypasses the model, so these 100 rows stay unannounced until
    // sync() compares the store's count with the rows last shown.
    for (int i = 0; i < 100; ++i)
        m.store().append(QString::number(i));
    QCOMPARE(m.rowCount(), 2); // the view has not been told yet
    m.sync();
    QCOMPARE(m.rowCount(), 102);
    QCOMPARE(m.data(m.index(2, 0)).toString(), QStringLiteral("0"));
    // Truncating to 50 and syncing must announce the loss of rows 50 to 101 in a way the tester
    // accepts.
    m.store().truncate(50);
    m.sync();
    QCOMPARE(m.rowCount(), 50);
    // Positions are one-based: removeAt(1) drops "a", so "b" becomes the first entry.
    m.removeAt(1);
    QCOMPARE(m.text(1), QStringLiteral("b"));
    m.clear();
    QCOMPARE(m.rowCount(), 0);
    m.setHeading(QStringLiteral("Result(s)"));
    QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Result(s)"));

    // Growing in bulk, then shrinking: each sync shows the store as it is.
    for (qsizetype to : {10, 5000, 5001, 3, 9000}) {
        // Each size is reached from the one before it. A smaller size truncates, as with 3 after
        // 5001. A larger one appends "x" entries, as with 9000 after 3. qMin keeps truncate() from
        // being asked for more entries than the store holds.
        m.store().truncate(qMin(to, m.store().count()));
        while (m.store().count() < to)
            m.store().append(QStringLiteral("x"));
        m.sync();
        QCOMPARE(m.rowCount(), to);
    }
}

void ListModelTest::longEntryShownCut()
{
    ListModel m;
    // 100000 UTF-16 units of U+00E9, far more than a cell is given to show.
    const QString big = QString(100000, QChar(0xE9));
    m.append(big);
    const QString shown = m.data(m.index(0, 0)).toString();
    // The displayed text is cut below 5000 units and ends with U+2026.
    QVERIFY(shown.size() < 5000);
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QCOMPARE(m.text(1), big); // whole for pruning and saving
}

void ListModelTest::selectedPosition()
{
    ListModel list;
    ListView v(list);
    // With no current row there is no position to give, so the view throws instead of returning a
    // value.
    QVERIFY_THROWS_EXCEPTION(ListPositionError, v.selectedPosition());
    list.append(QStringLiteral("a"));
    list.append(QStringLiteral("b"));
    v.setCurrentIndex(v.model()->index(1, 0));
    // Row 1 comes back as position 2: selectedPosition() counts from one, like text().
    QCOMPARE(v.selectedPosition(), 2);
}

void ListModelTest::columnsComeAndGo()
{
    using C = ListModel::Column;
    ListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setHeading(QStringLiteral("Result(s)"));
    // Its File and Line cells come out empty in every layout below.
    m.append(QStringLiteral("typed")); // no origin known
    m.store().beginSource(QStringLiteral("/d/a.log"));
    QVERIFY(m.store().tryAppendLine("read", 4, LineNumber(12)));
    m.sync();
    // Collects the display text of every column of row r, so a whole row compares in one QCOMPARE.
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
    // An intermediate layout, so the next call must rebuild from a layout other than the first.
    m.setColumns({C::Line, C::Text});
    m.setColumns({C::File, C::Line, C::Text});
    // The Text column's header is the heading set earlier, not the word "Text".
    QCOMPARE(heads(), (QStringList{"File", "Line", "Result(s)"}));
    QCOMPARE(row(0), (QStringList{"", "", "typed"}));
    QCOMPARE(row(1), (QStringList{"/d/a.log", "12", "read"}));
    // Text is column 2 in this layout, yet index(1) still gives "read".
    QCOMPARE(m.index(1).data().toString(), QStringLiteral("read")); // a row's index is its text's
    m.setColumns({C::File});                                       // the text stays, last
    QCOMPARE(heads(), (QStringList{"File", "Result(s)"}));
    m.setColumns({C::Text, C::File}); // another order: laid out anew
    QCOMPARE(heads(), (QStringList{"Result(s)", "File"}));
    // Results shows the counts given to setRowCounts().
    m.setColumns({C::Text, C::Results});
    QCOMPARE(heads(), (QStringList{"Result(s)", "Results"}));
    m.setRowCounts({5});
    // The list holds one count, so only the first entry gets one; entries past its end show an
    // empty cell.
    QCOMPARE(row(0), (QStringList{"typed", "5"}));
    QCOMPARE(row(1), (QStringList{"read", ""}));
    m.removeAt(1);
    // The 5 leaves with "typed", and "read" keeps its empty cell: counts stay with the entries
    // they were set for.
    QCOMPARE(row(0), (QStringList{"read", ""}));
}

namespace {
// Builds a QString from a char16_t literal, so rows can spell non-Latin-1 characters and surrogate
// pairs as written.
QString u(const char16_t *s) { return QString::fromUtf16(s); }
// (-1, -1) marks "no span", since a real span never starts at a negative unit.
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
    // Held as int because the data column is int; matchSpan() casts back to Matcher::Keep.
    const int containing = int(Matcher::Keep::Containing), notContaining = int(Matcher::Keep::NotContaining);
    // "An " takes three units, so "ERROR" starts at 3, and the span covers the three units "err"
    // matched.
    QTest::newRow("literal, case ignored") << containing << "err" << false << false << "An ERROR, an error"
                                           << QPoint(3, 3);
    // With case matched, the "ERR" at 0 is passed over and "Err" is found at 4.
    QTest::newRow("literal, case matched") << containing << "Err" << true << false << "ERR Err" << QPoint(4, 3);
    // Each U+00E9 is one UTF-16 unit, so with "x" and the blank "ERR" starts at 4: spans count
    // UTF-16 units, not UTF-8 bytes.
    QTest::newRow("literal after non-ASCII")
        << containing << "err" << false << false << u(u"\u00E9\u00E9x ERR") << QPoint(4, 3);
    // U+1F600 takes two UTF-16 units, plus one for the blank, so "x" is at 3.
    QTest::newRow("literal after a pair of surrogates")
        << containing << "x" << false << false << u(u"\U0001F600 x") << QPoint(3, 1);
    // "l'" takes two units, so the three-unit word starts at 2.
    QTest::newRow("non-ASCII literal") << containing << u(u"\u00E9t\u00E9") << true << false
                                       << u(u"l'\u00E9t\u00E9 \u20AC") << QPoint(2, 3);
    // The first match is the one marked: "123" at 4, not "45".
    QTest::newRow("expression") << containing << "\\d+" << false << true << "abc 123 45" << QPoint(4, 3);
    QTest::newRow("expression, case ignored") << containing << "w.rn" << false << true << "a WARN" << QPoint(2, 4);
    // The two CJK characters take one unit each, so "bbb" starts at 3 and b+ takes all three.
    QTest::newRow("expression after non-ASCII")
        << containing << "b+" << false << true << u(u"\u65E5\u672C bbb") << QPoint(3, 3);
    // Entries kept for not containing the text have nothing in them to mark.
    QTest::newRow("not containing: nothing") << notContaining << "x" << false << false << "abc" << None;
    QTest::newRow("entry without the text") << containing << "zz" << false << false << "abc" << None;
    QTest::newRow("empty text: nothing") << containing << "" << false << false << "abc" << None;
    // The match starts at unit 5000, beyond the cut text, so no span is given.
    QTest::newRow("past the cut: nothing")
        << containing << "err" << false << false << QString(5000, QLatin1Char('a')) + "ERR" << None;
    // "ERR" starts at 3998, but only its first two units fall inside the shown text, so the span
    // is clipped to length 2.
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
    // An invalid variant means no span and compares as None.
    QCOMPARE(got.isValid() ? got.toPoint() : None, span);
    if (got.isValid()) // the span lies in the text shown
        QVERIFY(got.toPoint().x() + got.toPoint().y() <= m.index(0, 0).data().toString().size());
}

void ListModelTest::matchSpanOutlivesNarrowingAndSorting()
{
    ListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // "c warn" and "a WARN" both contain "warn" at unit 2 when case is ignored; "b none" does not.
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
    // Position 1 is "c warn". Sorting then leaves "a WARN" first, and its span is still (2, 4):
    // spans follow entries, not row numbers.
    m.removeAt(1);
    m.sortBy(ListModel::Column::Text, Qt::AscendingOrder);
    QCOMPARE(m.text(1), QStringLiteral("a WARN"));
    QCOMPARE(spans(), (QList<QPoint>{{2, 4}, None}));
    m.clear(); // Undo may bring the entries back: the run's match stays
    m.append(QStringLiteral("a warn"));
    // An entry appended after clear() is marked with the match kept from before it.
    QCOMPARE(spans(), QList<QPoint>{QPoint(2, 4)});
}

namespace {

// A shown view of `rows` numbered entries, about ten rows high.
struct LongList {
    // Declared before view, so the model exists when the view is built on it, and it is destroyed
    // after the view.
    ListModel list;
    ListView view{list};
    explicit LongList(int rows)
    {
        // Filled through the store with a single sync() afterwards, so all rows are announced at
        // once.
        for (int i = 0; i < rows; ++i)
            list.store().append(QString::number(i));
        list.sync();
        // The height covers the header, ten rows, both frame edges and the horizontal scroll bar,
        // plus 5 pixels, so part of an eleventh row can show at the bottom.
        view.resize(300, view.horizontalHeader()->sizeHint().height() + 10 * view.rowHeight() + 2 * view.frameWidth() +
                             view.horizontalScrollBar()->sizeHint().height() + 5);
        view.setColumnWidth(0, 250);
        view.show();
    }
    bool rowInView(int row) const
    {
        // True only when the row's whole rectangle lies in the viewport; a row cut at the bottom
        // edge does not count.
        return view.viewport()->rect().contains(view.visualRect(list.index(row)));
    }
};

} // namespace

void ListModelTest::viewPlacesRowsByArithmetic()
{
    LongList l(200000);
    // Row geometry and the scroll range are only settled once the window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&l.view));
    ListView &v = l.view;
    // The vertical header has no sections, so rows are placed from the row height alone.
    QCOMPARE(v.verticalHeader()->count(), 0); // nothing kept per row
    // Integer division, so only whole rows make up a page.
    const int page = v.viewport()->height() / v.rowHeight();
    QVERIFY(page >= 5);
    // One scroll step per row: at the maximum, the last page of whole rows ends with row 199999.
    QCOMPARE(v.verticalScrollBar()->maximum(), 200000 - page);

    // Every row in view is found where it is drawn, after scrolling too.
    for (int top : {0, 12345, 200000 - page}) {
        v.verticalScrollBar()->setValue(top);
        // Checks each row of the page: indexAt() at a row's centre must map back to that same row.
        for (int row = top; row < top + page; ++row) {
            QVERIFY(l.rowInView(row));
            QCOMPARE(v.indexAt(v.visualRect(l.list.index(row)).center()), l.list.index(row));
        }
        // Row top + page may show partly in the spare pixels, so the first row checked as hidden
        // is the one after it. On the last page that row does not exist, so a row two above the
        // top is used instead.
        QVERIFY(!v.viewport()->rect().intersects(v.visualRect(l.list.index(top + page + 1 < 200000 ? top + page + 1 : top - 2))));
    }

    // A click selects the row under the pointer; one below the last row
    // selects nothing new.
    const QRect third = v.visualRect(l.list.index(200000 - page + 2));
    // Clicks the centre of row 200000 - page + 2, on the last page.
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, third.center());
    // That row's one-based position is 200000 - page + 3.
    QCOMPARE(v.selectedPosition(), 200000 - page + 3);

    // Rows added past the view and rows taken away move the scroll range.
    for (int i = 0; i < 1000; ++i)
        l.list.store().append(QStringLiteral("more"));
    l.list.sync();
    // QTRY_COMPARE polls with the event loop running, since the scroll range may update after
    // sync() returns.
    QTRY_COMPARE(v.verticalScrollBar()->maximum(), 201000 - page);
    l.list.store().truncate(3);
    l.list.sync();
    // Three rows fit in one page, so there is nothing to scroll.
    QTRY_COMPARE(v.verticalScrollBar()->maximum(), 0);
    QVERIFY(l.rowInView(2));
    // Two pixels below the last row's bottom edge is empty viewport, which maps to no index.
    QVERIFY(!v.indexAt(QPoint(5, v.visualRect(l.list.index(2)).bottom() + 2)).isValid());

    // selectRow() makes the row current, selected and seen.
    l.list.clear();
    for (int i = 0; i < 5000; ++i)
        l.list.store().append(QString::number(i));
    l.list.sync();
    // Row 4321 is far below the first page, so it is in view only if selectRow() scrolled to it.
    v.selectRow(4321);
    QCOMPARE(v.selectedPosition(), 4322);
    QCOMPARE(v.currentIndex().row(), 4321);
    QVERIFY(l.rowInView(4321));
    // Rows run from 0 to 4999, so 5000 is one past the end.
    v.selectRow(5000); // out of range: nothing changes
    QCOMPARE(v.selectedPosition(), 4322);
}

void ListModelTest::viewKeys_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to"); // -1: a page below `from`; -2: a page above
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("down") << 10 << int(Qt::Key_Down) << none << 11;
    QTest::newRow("up at the top") << 0 << int(Qt::Key_Up) << none << 0;
    // viewKeys() builds 100000 rows, so 99999 is the last row and Down stays on it.
    QTest::newRow("down at the end") << 99999 << int(Qt::Key_Down) << none << 99999;
    QTest::newRow("page down") << 500 << int(Qt::Key_PageDown) << none << -1;
    QTest::newRow("page up") << 500 << int(Qt::Key_PageUp) << none << -2;
    // A page up from row 3 stops at row 0 instead of going negative.
    QTest::newRow("page up near the top") << 3 << int(Qt::Key_PageUp) << none << 0;
    QTest::newRow("ctrl+end") << 7 << int(Qt::Key_End) << ctrl << 99999;
    QTest::newRow("ctrl+home") << 77777 << int(Qt::Key_Home) << ctrl << 0;
    // Home without Ctrl leaves the current row where it was.
    QTest::newRow("home keeps the row") << 77777 << int(Qt::Key_Home) << none << 77777;
}

void ListModelTest::viewKeys()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    LongList l(100000);
    QVERIFY(QTest::qWaitForWindowExposed(&l.view));
    // The same whole-row page the view uses, so -1 and -2 become rows exactly one page away.
    const int page = l.view.viewport()->height() / l.view.rowHeight();
    if (to == -1)
        to = from + page;
    else if (to == -2)
        to = from - page;
    // Focus first, so that keyClick() reaches the view's key handling.
    l.view.setFocus();
    l.view.selectRow(from);
    // selectRow() must already have scrolled `from` into view before the key is pressed.
    QVERIFY(l.rowInView(from));
    QTest::keyClick(&l.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(l.view.currentIndex().row(), to);
    // The selection moves with the current row; the position is one-based.
    QCOMPARE(l.view.selectedPosition(), to + 1);
    QVERIFY(l.rowInView(to));
}

QTEST_MAIN(ListModelTest)
#include "tst_listmodel.moc"
