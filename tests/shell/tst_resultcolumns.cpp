// The lists' optional columns: the header menus, the choice kept with the
// settings, the figures of the source list's Results column, and sorting the
// result list by a header click, after which pruning and saving work on the
// rows as shown; and the match a run highlights in the rows it kept.
#include "core/lists/ListStore.h"
#include "shell/Form1.h"
#include "shell/HomePage.h"
#include "support/IsolatedStart.h"
#include "support/ListEntries.h"
#include "support/NamedChild.h"
#include "support/ScriptedDialogPort.h"
#include "support/TempFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Reads the header captions in column order. The tests compare them with the captions ticked in
// the menus.
QStringList headings(const QAbstractItemModel &m)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.headerData(c, Qt::Horizontal).toString();
    return out;
}

// Ticks or unticks the item of a header menu with that caption.
void toggle(QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions())
        if (a->text() == caption) {
            // QAction::toggle flips the checked state and emits toggled. The menu is then closed
            // so that no popup stays open into the next step.
            a->toggle();
            menu->close();
            return;
        }
    // QFAIL returns from this helper only. The caller goes on, but the test is already marked as
    // failed.
    QFAIL(qPrintable(QStringLiteral("no menu item ") + caption));
}

// Reads one column's display texts, row 0 first.
QStringList column(const QAbstractItemModel &m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, c).data().toString();
    return out;
}

// A window started as the program starts it, with two files in its source
// list: a.txt and b.txt.
struct Started {
    ScriptedDialogPort port;
    // form is declared after port, so the port already exists when the form is built. The two
    // views are looked up by object name once the form exists.
    Form1 form{port};
    QTableView *results = namedChild<QTableView>(form, "ListView2");
    QTableView *sources = namedChild<QTableView>(form, "ListView1");
    // Every Started has already gone through startUp, so a second instance in the same test shows
    // whatever the first one left kept.
    Started() { form.startUp(); }

    void run(const QString &text)
    {
        // Sets the search box and starts a run, which refills the result list.
        namedChild<QLineEdit>(form, "Text1")->setText(text);
        form.startFiltering();
    }
    // A left click on the result list's header, on the column headed so.
    void clickHeader(const QString &heading)
    {
        QHeaderView *h = results->horizontalHeader();
        // The section is found by its heading, so the click lands on the right column whichever
        // optional columns are shown. QVERIFY returns from the helper if the heading is missing.
        const int section = int(headings(*results->model()).indexOf(heading));
        QVERIFY(section >= 0);
        // The point is the middle of the section in viewport coordinates, which is where
        // mouseClick on the header's viewport expects it.
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
};

} // namespace

// init and cleanup give each test function its own IsolatedStart and a fixed home page draw.
class TestResultColumns : public QObject {
    Q_OBJECT

    std::unique_ptr<IsolatedStart> start_;
    std::optional<ScopedSetting> draw_;

private slots:
    void init()
    {
        start_ = std::make_unique<IsolatedStart>();
        // The value UseHomePageDraw returns is kept in draw_, so its effect lasts for the whole
        // test function.
        draw_.emplace(UseHomePageDraw([] { return 0.5; }));
    }
    void cleanup()
    {
        // The draw setting is dropped before the isolated start, the reverse of the order in which
        // init made them.
        draw_.reset();
        start_.reset();
    }

    void headerMenuShowsAndKeepsColumns_data();
    void headerMenuShowsAndKeepsColumns();
    void sourceResultsColumn();
    void headerClickSorts_data();
    void headerClickSorts();
    void sortedRowsArePrunedAndSavedAsShown();
    void runHighlightsItsMatch();
};

// Captions are toggled in turn, so a caption listed twice ends up off again. File always comes
// before Line whatever the order of ticking, and Result(s) stays last.
void TestResultColumns::headerMenuShowsAndKeepsColumns_data()
{
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("none") << QStringList{} << QStringList{"Result(s)"};
    QTest::newRow("File") << QStringList{"File"} << QStringList{"File", "Result(s)"};
    QTest::newRow("Line") << QStringList{"Line"} << QStringList{"Line", "Result(s)"};
    QTest::newRow("Line then File: File first")
        << QStringList{"Line", "File"} << QStringList{"File", "Line", "Result(s)"};
    QTest::newRow("File off again") << QStringList{"File", "Line", "File"} << QStringList{"Line", "Result(s)"};
    QTest::newRow("both off again") << QStringList{"File", "Line", "Line", "File"} << QStringList{"Result(s)"};
}

void TestResultColumns::headerMenuShowsAndKeepsColumns()
{
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, shown);
    TempFiles dir;
    const QString a = dir.write(QStringLiteral("a.txt"), "x1\nskip\nx2\n");
    {
        Started s;
        QCOMPARE(headings(*s.results->model()), QStringList{"Result(s)"}); // as the window always was
        s.form.sourceList().append(a);
        s.run(QStringLiteral("x"));
        for (const QString &t : ticks)
            toggle(s.form.resultColumnsMenu(), t);
        QCOMPARE(headings(*s.results->model()), shown);
        const int file = int(shown.indexOf("File")), line = int(shown.indexOf("Line"));
        if (file >= 0)
            QCOMPARE(column(*s.results->model(), file), (QStringList{a, a}));
        if (line >= 0)
            QCOMPARE(column(*s.results->model(), line), (QStringList{"1", "3"}));
        // The text column is checked as the last one, with its index taken from the number of
        // shown columns.
        QCOMPARE(column(*s.results->model(), int(shown.size()) - 1), (QStringList{"x1", "x2"}));
        // The menu's items show what is shown.
        QMenu *menu = s.form.resultColumnsMenu();
        for (QAction *item : menu->actions())
            QCOMPARE(item->isChecked(), shown.contains(item->text()));
        menu->close();
    }
    Started again; // the next start shows the same columns
    QCOMPARE(headings(*again.results->model()), shown);
}

// With a, b and a missing path listed, the Results column must show each source's count from the
// latest run: 3, 0 and 0.
void TestResultColumns::sourceResultsColumn()
{
    TempFiles dir;
    const QString a = dir.write(QStringLiteral("a.txt"), "x1\nx2\nx3\n");
    const QString b = dir.write(QStringLiteral("b.txt"), "none\n");
    const QString gone = QDir(dir.path()).filePath(QStringLiteral("gone.txt"));
    {
        Started s;
        QCOMPARE(headings(*s.sources->model()), QStringList{"Text File(s)"});
        toggle(s.form.sourceColumnsMenu(), QStringLiteral("Results"));
        QCOMPARE(headings(*s.sources->model()), (QStringList{"Text File(s)", "Results"}));
        for (const QString &p : {a, b, gone})
            s.form.sourceList().append(p);
        QCOMPARE(column(*s.sources->model(), 1), (QStringList{"", "", ""})); // before a run
        s.run(QStringLiteral("x"));
        QCOMPARE(column(*s.sources->model(), 1), (QStringList{"3", "0", "0"}));
        // Appending a again and removing the third entry leaves a, b and the new a. The new entry
        // reads empty, so the figure belongs to the entry and not to the path.
        s.form.sourceList().append(a);
        s.form.sourceList().removeAt(2);
        QCOMPARE(column(*s.sources->model(), 1), (QStringList{"3", "0", ""})); // added since: empty
    }
    Started again;
    QCOMPARE(headings(*again.sources->model()), (QStringList{"Text File(s)", "Results"}));
    // Unticking in the second start is kept as well, as the third start shows.
    toggle(again.form.sourceColumnsMenu(), QStringLiteral("Results"));
    Started third;
    QCOMPARE(headings(*third.sources->model()), QStringList{"Text File(s)"});
}

// File is column 0 and Line is column 1 because both are ticked. b was added first, so in run
// order its rows come first.
void TestResultColumns::headerClickSorts_data()
{
    QTest::addColumn<QStringList>("clicks"); // headings clicked in turn
    QTest::addColumn<QStringList>("rows");   // "FILE:LINE TEXT" of each row, FILE a or b, after them
    QTest::addColumn<int>("arrow");          // the column of the sort arrow, -1 for none
    QTest::addColumn<int>("order");
    const QStringList asRun{"b:1 k3", "b:3 k1", "a:2 k2", "a:4 k1"};
    QTest::newRow("no click") << QStringList{} << asRun << -1 << int(Qt::AscendingOrder);
    QTest::newRow("File") << QStringList{"File"} << QStringList{"a:2 k2", "a:4 k1", "b:1 k3", "b:3 k1"} << 0
                          << int(Qt::AscendingOrder);
    QTest::newRow("File twice") << QStringList{"File", "File"}
                                << QStringList{"b:3 k1", "b:1 k3", "a:4 k1", "a:2 k2"} << 0
                                << int(Qt::DescendingOrder);
    QTest::newRow("Line") << QStringList{"Line"} << QStringList{"b:1 k3", "a:2 k2", "b:3 k1", "a:4 k1"} << 1
                          << int(Qt::AscendingOrder);
    // k1 occurs at b:3 and a:4. Sorting by text keeps b:3 before a:4 as in the run, so equal texts
    // are not reordered.
    QTest::newRow("text: equal texts keep their order")
        << QStringList{"Result(s)"} << QStringList{"b:3 k1", "a:4 k1", "a:2 k2", "b:1 k3"} << 2
        << int(Qt::AscendingOrder);
    // Descending by text gives k3, k2, k1, k1, with the two k1 rows still in run order rather than
    // flipped.
    QTest::newRow("text reversed: equal texts still keep it")
        << QStringList{"Result(s)", "Result(s)"} << QStringList{"b:1 k3", "a:2 k2", "b:3 k1", "a:4 k1"} << 2
        << int(Qt::DescendingOrder);
    // The Line sort first gives b:1, a:2, b:3, a:4. The two text clicks then end in the same rows
    // as the plain reversed text case.
    QTest::newRow("Line, text, then text: reversed from the text's order")
        << QStringList{"Line", "Result(s)", "Result(s)"} << QStringList{"b:1 k3", "a:2 k2", "b:3 k1", "a:4 k1"}
        << 2 << int(Qt::DescendingOrder);
}

void TestResultColumns::headerClickSorts()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, rows);
    QFETCH(int, arrow);
    QFETCH(int, order);
    TempFiles dir;
    const QString a = dir.write(QStringLiteral("a.txt"), "x\nk2\nx\nk1\n");
    const QString b = dir.write(QStringLiteral("b.txt"), "k3\nx\nk1\n");
    Started s;
    s.form.sourceList().append(b);
    s.form.sourceList().append(a);
    s.run(QStringLiteral("k"));
    toggle(s.form.resultColumnsMenu(), QStringLiteral("File"));
    toggle(s.form.resultColumnsMenu(), QStringLiteral("Line"));
    for (const QString &c : clicks)
        s.clickHeader(c);

    QStringList got;
    const ListModel &results = s.form.resultList();
    for (qsizetype p = 1; p <= results.count(); ++p) {
        // Each row's origin is read at the same 1-based position as its text, so the check shows
        // that origins move with their rows when sorting.
        const Origins::Origin o = results.store().origin(p);
        got << (o.source == a ? "a" : o.source == b ? "b" : "?") + QStringLiteral(":%1 ").arg(o.line->value)
                + results.text(p);
    }
    QCOMPARE(got, rows);
    QHeaderView *header = s.results->horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), arrow);
    if (arrow >= 0)
        QCOMPARE(int(header->sortIndicatorOrder()), order);
    QCOMPARE(s.form.mousePointer(), int(Form1::PointerDefault));
    QVERIFY(s.port.messages().size() == 1); // "Done." of the run, no error
}

void TestResultColumns::sortedRowsArePrunedAndSavedAsShown()
{
    TempFiles dir;
    const QString a = dir.write(QStringLiteral("a.txt"), "k c\nk b drop\nk a\n");
    Started s;
    s.form.sourceList().append(a);
    s.run(QStringLiteral("k"));
    // Without a column beside the text, a header click changes nothing.
    s.clickHeader(QStringLiteral("Result(s)"));
    QCOMPARE(entries(s.form.resultList()), (QStringList{"k c", "k b drop", "k a"}));
    QCOMPARE(s.results->horizontalHeader()->sortIndicatorSection(), -1);

    toggle(s.form.resultColumnsMenu(), QStringLiteral("Line"));
    s.clickHeader(QStringLiteral("Result(s)"));
    // entries reads the model by position and now gives the sorted order, so the sort rearranges
    // the model's rows, not only the view.
    QCOMPARE(entries(s.form.resultList()), (QStringList{"k a", "k b drop", "k c"}));
    s.port.inputs << QStringLiteral("drop");
    // Pruning works on the rows as sorted. It keeps their order, and the sort arrow stays.
    s.form.removeResultsContaining();
    QCOMPARE(entries(s.form.resultList()), (QStringList{"k a", "k c"}));
    // Line is the only optional column ticked, so it is column 0: 3 for k a and 1 for k c.
    QCOMPARE(column(*s.results->model(), 0), (QStringList{"3", "1"}));
    QCOMPARE(s.results->horizontalHeader()->sortIndicatorSection(), 1); // still sorted

    // The context menu names the origin of the row as shown.
    QMenu *menu = s.form.resultMenu(1);
    QCOMPARE(menu->actions().first()->text(), a + QStringLiteral(":3"));
    menu->close();

    const QString path = QDir(dir.path()).filePath(QStringLiteral("sorted.csv"));
    // The scripted save dialog returns this path and this file type. The file type selects the CSV
    // form that carries File and Line.
    s.port.savePicks << path;
    s.port.saveTypes << QStringLiteral("CSV With File And Line (*.csv)");
    s.form.saveResults();
    const QByteArray pa = a.toUtf8();
    // The file starts with the UTF-8 byte order mark, uses CRLF line ends, and lists the rows in
    // the sorted order shown, each row with its own file and line.
    QCOMPARE(TempFiles::read(path),
             "\xEF\xBB\xBF" "File,Line,Text\r\n" + pa + ",3,k a\r\n" + pa + ",1,k c\r\n");

    // A new run lists its lines in file order again, with no arrow.
    s.run(QStringLiteral("k"));
    QCOMPARE(entries(s.form.resultList()), (QStringList{"k c", "k b drop", "k a"}));
    QCOMPARE(s.results->horizontalHeader()->sortIndicatorSection(), -1);
}

void TestResultColumns::runHighlightsItsMatch()
{
    TempFiles dir;
    const QString a = dir.write(QStringLiteral("a.txt"), "id 42 ok\nnone\nx 7 drop\n");
    Started s;
    s.form.sourceList().append(a);
    auto spans = [&] {
        QList<QPoint> out;
        const QAbstractItemModel &m = *s.results->model();
        for (int r = 0; r < m.rowCount(); ++r)
        {
            // The span is read from the last column, the text, as a point: the match's start and
            // its length. For example, 42 in "id 42 ok" gives (3, 2). A row without a span reads
            // as -1, -1.
            const QVariant v = m.index(r, m.columnCount() - 1).data(ListModel::MatchSpanRole);
            out << (v.isValid() ? v.toPoint() : QPoint(-1, -1));
        }
        return out;
    };
    // With Check7 ticked, the run for \d+ finds digits: 42 at 3 for 2 and 7 at 2 for 1.
    namedChild<QCheckBox>(s.form, "Check7")->setChecked(true);
    s.run(QStringLiteral("\\d+"));
    QCOMPARE(spans(), (QList<QPoint>{{3, 2}, {2, 1}}));
    toggle(s.form.resultColumnsMenu(), QStringLiteral("File"));
    namedChild<QCheckBox>(s.form, "Check7")->setChecked(false); // the run's options hold, not the boxes'
    s.port.inputs << QStringLiteral("drop");
    s.form.removeResultsContaining();
    // After the drop row is removed, the remaining span is unchanged, even though File now sits
    // before the text; spans() always reads the last column.
    QCOMPARE(spans(), (QList<QPoint>{{3, 2}}));

    // Check7 is now unticked, so this run takes the boxes as they stand.
    namedChild<QRadioButton>(s.form, "Option2")->setChecked(true);
    namedChild<QLineEdit>(s.form, "Text2")->setText(QStringLiteral("42"));
    s.form.startFiltering();
    QCOMPARE(entries(s.form.resultList()), (QStringList{"none", "x 7 drop"}));
    QCOMPARE(spans(), (QList<QPoint>{{-1, -1}, {-1, -1}})); // nothing for lines kept for lacking it
}

QTEST_MAIN(TestResultColumns)
#include "tst_resultcolumns.moc"
