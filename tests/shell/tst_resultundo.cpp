// Taking back removals from the result list: narrowing passes and "Clear
// List" undone step by step, rows back in place with their origins, and a
// new run forgetting them.
#include "core/base/MemoryGuard.h"
#include "shell/Form1.h"
#include "support/NamedChild.h"
#include "support/ScriptedDialogPort.h"
#include "support/TempFiles.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QtTest>

namespace {

// Each row as "text name:line", its origin's file by name.
QStringList rowsWithOrigins(Form1 &form)
{
    QStringList out;
    ListModel &list = form.resultList();
    for (qsizetype i = 1; i <= list.count(); ++i) {
        const Origins::Origin o = list.store().origin(i);
        out << list.text(i) + QLatin1Char(' ') + QFileInfo(o.source).fileName() + QLatin1Char(':')
                   + (o.line ? QString::number(o.line->value) : QStringLiteral("?"));
    }
    return out;
}

// The Undo item of the menu of the first row (of the empty area when the
// list is empty).
QAction *undoItem(Form1 &form, std::unique_ptr<QMenu> &menu)
{
    menu.reset(form.resultMenu(form.resultList().count() ? 1 : 0));
    return menu->actions().constLast();
}

// Runs one step: "containing X", "not containing X", "clear", "undo" (by
// Ctrl+Z in the list), "sort" (by text, descending) or "run".
void act(Form1 &form, ScriptedDialogPort &port, const QString &step)
{
    if (step.startsWith(QLatin1String("containing "))) {
        port.inputs << step.mid(11);
        form.removeResultsContaining();
    } else if (step.startsWith(QLatin1String("not containing "))) {
        port.inputs << step.mid(15);
        form.removeResultsNotContaining();
    } else if (step == QLatin1String("sort")) {
        form.resultList().sortBy(ListModel::Column::Text, Qt::DescendingOrder);
    } else if (step == QLatin1String("clear")) {
        form.clearResults();
    } else if (step == QLatin1String("undo")) {
        auto *view = namedChild<QWidget>(form, "ListView2");
        view->setFocus();
        QTest::keySequence(view, QKeySequence::Undo);
    } else {
        QCOMPARE(step, QStringLiteral("run"));
        form.startFiltering();
    }
}

} // namespace

class ResultUndoTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { port_.reset(); }
    void sequences_data();
    void sequences();
    void memoryShort_data();
    void memoryShort();

private:
    std::unique_ptr<ScriptedDialogPort> port_;
};

void ResultUndoTest::sequences_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<QStringList>>("rows");  // after each step
    QTest::addColumn<QStringList>("items");        // the Undo item after each step ("" disabled "Undo")
    QTest::addColumn<bool>("sortedAtEnd");         // the list shown as sorted after the last step

    const QStringList all = {"a1 a.txt:1", "b1 a.txt:2", "ab a.txt:3", "b2 b.txt:1", "a2 b.txt:3"};
    const QStringList noA = {"b1 a.txt:2", "b2 b.txt:1"};
    const QStringList none = {};
    const QString undoC = QStringLiteral("Undo Remove Results Containing X");
    const QString undoN = QStringLiteral("Undo Remove Results Not Containing X");
    const QString undoClear = QStringLiteral("Undo Clear List");

    QTest::newRow("prune, prune, undo, undo")
        << QStringList{"containing a", "not containing 2", "undo", "undo"}
        << QList<QStringList>{noA, {"b2 b.txt:1"}, noA, all} << QStringList{undoC, undoN, undoC, ""} << false;
    QTest::newRow("clear, undo") << QStringList{"clear", "undo"} << QList<QStringList>{none, all}
                                 << QStringList{undoClear, ""} << false;
    QTest::newRow("prune, clear, undo, undo, undo")
        << QStringList{"containing 1", "clear", "undo", "undo", "undo"}
        << QList<QStringList>{{"ab a.txt:3", "b2 b.txt:1", "a2 b.txt:3"}, none,
                              {"ab a.txt:3", "b2 b.txt:1", "a2 b.txt:3"}, all, all}
        << QStringList{undoC, undoClear, undoC, "", ""} << false;
    QTest::newRow("prune, new run, undo disabled")
        << QStringList{"containing a", "run", "undo"} << QList<QStringList>{noA, all, all}
        << QStringList{undoC, "", ""} << false;
    QTest::newRow("a pass that removes nothing is no step")
        << QStringList{"containing a", "containing zz", "undo"} << QList<QStringList>{noA, noA, all}
        << QStringList{undoC, undoC, ""} << false;
    QTest::newRow("clearing an empty list is no step")
        << QStringList{"clear", "clear", "undo"} << QList<QStringList>{none, none, all}
        << QStringList{undoClear, undoClear, ""} << false;
    // The list comes back as it was shown before the change, sorted or not.
    const QStringList sorted = {"b2 b.txt:1", "b1 a.txt:2", "ab a.txt:3", "a2 b.txt:3", "a1 a.txt:1"};
    QTest::newRow("sort, prune, undo") << QStringList{"sort", "containing a", "undo"}
                                       << QList<QStringList>{sorted, {"b2 b.txt:1", "b1 a.txt:2"}, sorted}
                                       << QStringList{"", undoC, ""} << true;
    QTest::newRow("prune, sort, undo") << QStringList{"containing a", "sort", "undo"}
                                       << QList<QStringList>{noA, {"b2 b.txt:1", "b1 a.txt:2"}, all}
                                       << QStringList{undoC, undoC, ""} << false;
}

void ResultUndoTest::sequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, items);
    QFETCH(bool, sortedAtEnd);

    TempFiles dir;
    port_ = std::make_unique<ScriptedDialogPort>();
    Form1 form(*port_);
    form.sourceList().append(dir.write("a.txt", "a1\nb1\nab\nc1\n"));
    form.sourceList().append(dir.write("b.txt", "b2\nc2\na2\n"));
    namedChild<QRadioButton>(form, "Option2")->setChecked(true);
    namedChild<QLineEdit>(form, "Text2")->setText(QStringLiteral("c"));
    form.show(); // keys reach a window that is shown
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.startFiltering();
    QCOMPARE(rowsWithOrigins(form), QStringList({"a1 a.txt:1", "b1 a.txt:2", "ab a.txt:3", "b2 b.txt:1",
                                                 "a2 b.txt:3"}));
    std::unique_ptr<QMenu> menu;
    QCOMPARE(undoItem(form, menu)->isEnabled(), false);

    for (qsizetype i = 0; i < steps.size(); ++i) {
        act(form, *port_, steps[i]);
        QCOMPARE(rowsWithOrigins(form), rows[i]);
        QCOMPARE(form.resultList().rowCount(), int(rows[i].size()));
        QAction *item = undoItem(form, menu);
        QCOMPARE(item->text(), items[i].isEmpty() ? QStringLiteral("Undo") : items[i]);
        QCOMPARE(item->isEnabled(), !items[i].isEmpty());
    }
    QCOMPARE(form.resultList().sorted().has_value(), sortedAtEnd);
}

void ResultUndoTest::memoryShort_data()
{
    QTest::addColumn<int>("shortAnswers"); // the probe's first answers that say memory is short; -1: all
    QTest::addColumn<QList<int>>("missing"); // markers still out after each Undo that works
    QTest::newRow("short once: the oldest step goes") << 1 << QList<int>{2, 1};
    QTest::newRow("short throughout: the pass works in place") << -1 << QList<int>{};
}

// With memory short, a pass gives up the steps held before it, oldest
// first, rather than fail; with no room for a copy at all it narrows the
// list in place, and cannot be taken back. Undo then goes back as far as
// it can. The list is large enough for the guard to be asked.
void ResultUndoTest::memoryShort()
{
    QFETCH(int, shortAnswers);
    QFETCH(QList<int>, missing);
    TempFiles dir;
    port_ = std::make_unique<ScriptedDialogPort>();
    Form1 form(*port_);
    QByteArray text;
    const QByteArray filler(56, 'f');
    for (int i = 0; i < 1200000; ++i)
        text += filler + QByteArray::number(i % 1000) + '\n'; // about 72 MB of results
    text += "mark1\nmark2\nmark3\n";
    form.sourceList().append(dir.write("big.txt", text));
    text.clear();
    namedChild<QRadioButton>(form, "Option2")->setChecked(true);
    namedChild<QLineEdit>(form, "Text2")->setText(QStringLiteral("no such text"));
    form.startFiltering();
    const qsizetype all = form.resultList().count();
    QCOMPARE(all, 1200003);
    act(form, *port_, "containing mark1");
    act(form, *port_, "containing mark2");
    port_->clear();

    // Room for one more copy of the list but not for it and the steps, as
    // long as the probe says memory is short; plenty after.
    static int answers = 0;
    answers = shortAnswers;
    const ScopedSetting probe = MemoryGuard::useProbe([]() -> size_t {
        if (answers == 0)
            return size_t(64) << 30;
        if (answers > 0)
            --answers;
        return (size_t(256) + 40) << 20; // less than one list
    });
    act(form, *port_, "containing mark3");
    QCOMPARE(form.resultList().count(), all - 3);
    QCOMPARE(port_->messages(), QStringList());
    for (const int out : missing) {
        QVERIFY(form.undoResults());
        QCOMPARE(form.resultList().count(), all - out);
        QCOMPARE(form.resultList().text(all - out), QStringLiteral("mark3"));
    }
    QVERIFY(!form.undoResults());
    std::unique_ptr<QMenu> menu;
    QCOMPARE(undoItem(form, menu)->isEnabled(), false);
}

QTEST_MAIN(ResultUndoTest)
#include "tst_resultundo.moc"
