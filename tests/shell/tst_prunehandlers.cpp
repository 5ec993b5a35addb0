// Narrowing the result list as a user meets it: the two removal handlers
// with their prompts, answers and failing steps, and "Clear List".
#include "core/base/FaultPoints.h"
#include "core/lists/ListStore.h"
#include "shell/ErrorReport.h"
#include "shell/Form1.h"
#include "shell/StepTrap.h"
#include "support/ListEntries.h"
#include "support/NamedChild.h"
#include "support/ScriptedDialogPort.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QtTest>

namespace {

QString reportFor(const QString &handler, int line)
{
    // The report expected when an injected fault fires at step `line` of `handler`, built from
    // that handler's procedure text.
    return handlerErrorMessage(procedureText(handler), line, QStringLiteral("Injected fault"));
}

} // namespace

class PruneHandlersTest : public QObject {
    Q_OBJECT
private slots:
    // Clears every armed fault point after each test function.
    void cleanup() { FaultPoints::reset(); }

    void handlerPrunes_data();
    void handlerPrunes();
    void cancelOrEmptyAnswerChangesNothing_data();
    void cancelOrEmptyAnswerChangesNothing();
    void emptyListIsToldAfterTheAnswer_data();
    void emptyListIsToldAfterTheAnswer();
    void failingStepsContinueAsTheTableSays_data();
    void failingStepsContinueAsTheTableSays();
    void clearListEmptiesOnlyTheResults();
    void expressionsNarrow_data();
    void expressionsNarrow();
    void refusedExpressionChangesNothing_data();
    void refusedExpressionChangesNothing();
};

void PruneHandlersTest::handlerPrunes_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("containing");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QStringList>("after");
    // Three entries contain "abc" in some case; "abd" does not.
    const QStringList abc = {"xabcx", "ABC", "aBc", "abd"};
    QTest::newRow("ABC ignores case") << abc << true << "ABC" << false << QStringList{"abd"};
    // With Match case ticked, the expected result is still "abd" alone, as in the row above.
    QTest::newRow("ABC ignores case with Match case ticked") << abc << true << "ABC" << true << QStringList{"abd"};
    // The leading blank belongs to the search, so "ax" is kept.
    QTest::newRow("blank then x") << QStringList{"a x", "ax"} << true << " x" << false << QStringList{"ax"};
    QTest::newRow("found in every entry") << abc << true << "a" << false << QStringList{};
    // Keeping only entries that contain a text found nowhere removes every entry.
    QTest::newRow("not containing, found in none") << abc << false << "zz" << false << QStringList{};
    // Nothing matches, so the list stays as it was.
    QTest::newRow("found in none") << abc << true << "zz" << false << abc;
    QTest::newRow("a1 b a2 a3 containing") << QStringList{"a1", "b", "a2", "a3"} << true << "a" << false
                                           << QStringList{"b"};
    QTest::newRow("a1 b a2 a3 not containing") << QStringList{"a1", "b", "a2", "a3"} << false << "a" << false
                                               << QStringList{"a1", "a2", "a3"};
    // Every "dup", in any case, is removed wherever it stands, and both "keep" entries stay.
    QTest::newRow("duplicates each on their own") << QStringList{"dup", "keep", "dup", "DUP", "keep"} << true
                                                  << "dup" << false << QStringList{"keep", "keep"};
    // With case ignored, only "x" contains "X", so every other entry goes.
    QTest::newRow("not containing keeps order") << QStringList{"c9", "x", "a7", "y", "b8"} << false << "X"
                                                << false << QStringList{"x"};
}

void PruneHandlersTest::handlerPrunes()
{
    QFETCH(QStringList, before);
    QFETCH(bool, containing);
    QFETCH(QString, search);
    QFETCH(bool, matchCase);
    QFETCH(QStringList, after);

    // The port answers input boxes from `inputs` and records every dialog it shows in `shown`.
    ScriptedDialogPort port;
    Form1 form(port);
    ListModel &results = form.resultList();
    // Attached before the fill, so the tester sees both the fill and the removals.
    QAbstractItemModelTester tester(&results, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(results, before);
    // Check6 is the Match case box.
    namedChild<QCheckBox>(form, "Check6")->setChecked(matchCase);
    port.inputs << search;

    // Calls the handler directly, as its button would.
    containing ? form.removeResultsContaining() : form.removeResultsNotContaining();

    QCOMPARE(entries(results), after);
    // rowCount() must agree with the entries, showing that the view was told of each removal.
    QCOMPARE(results.rowCount(), int(after.size()));
    // After a run that asked and pruned, the pointer ends at the default.
    QCOMPARE(form.mousePointer(), int(Form1::PointerDefault));
    // One input box with the handler's prompt, and nothing said afterwards.
    QCOMPARE(port.shown.size(), 1);
    QCOMPARE(port.shown[0].kind, QStringLiteral("input"));
    QCOMPARE(port.shown[0].text, containing ? QStringLiteral("Remove results containing this text: ")
                                            : QStringLiteral("Remove results not containing this text: "));
    QCOMPARE(port.shown[0].title, QStringLiteral("Norvale"));
    // extra stays empty for the input box, while the no-results message carries "Ok/None" there.
    QCOMPARE(port.shown[0].extra, QString());
}

void PruneHandlersTest::expressionsNarrow_data()
{
    QTest::addColumn<bool>("containing");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("after");
    const QStringList lines = {"ERROR disk", "warn: FATAL", "lag=12345 ok", "lag=12 ok", "info"};
    // "ERROR" and "FATAL" match although the expression is lower case.
    QTest::newRow("alternation, any case") << true << "error|fatal" << QStringList{"lag=12345 ok", "lag=12 ok", "info"};
    // \d{5} followed by a blank matches only "12345 "; "lag=12 ok" has just two digits.
    QTest::newRow("a literal then a class") << true << "lag=\\d{5} " << QStringList{"ERROR disk", "warn: FATAL", "lag=12 ok", "info"};
    // Not matching the anchored expression removes every line except those that start with info or
    // warn.
    QTest::newRow("not matching, anchored") << false << "^(info|warn)" << QStringList{"warn: FATAL", "info"};
}

// With "Regular expression" ticked the narrowing passes take their text as
// an expression, letters compared folded as the literal passes compare them.
void PruneHandlersTest::expressionsNarrow()
{
    QFETCH(bool, containing);
    QFETCH(QString, expression);
    QFETCH(QStringList, after);
    ScriptedDialogPort port;
    Form1 form(port);
    fill(form.resultList(), {"ERROR disk", "warn: FATAL", "lag=12345 ok", "lag=12 ok", "info"});
    // Check7 is the Regular expression box.
    namedChild<QCheckBox>(form, "Check7")->setChecked(true);
    port.inputs << expression;
    containing ? form.removeResultsContaining() : form.removeResultsNotContaining();
    QCOMPARE(entries(form.resultList()), after);
    // A valid expression brings no message.
    QCOMPARE(port.messages(), QStringList());
}

void PruneHandlersTest::refusedExpressionChangesNothing_data()
{
    QTest::addColumn<bool>("containing");
    QTest::newRow("containing") << true;
    QTest::newRow("not containing") << false;
}

void PruneHandlersTest::refusedExpressionChangesNothing()
{
    QFETCH(bool, containing);
    ScriptedDialogPort port;
    Form1 form(port);
    fill(form.resultList(), {"(ERROR x", "b"});
    namedChild<QCheckBox>(form, "Check7")->setChecked(true);
    // "(ERROR" leaves a group unclosed, so it is not a valid expression, even though the first
    // entry contains it as plain text.
    port.inputs << QStringLiteral("(ERROR");
    containing ? form.removeResultsContaining() : form.removeResultsNotContaining();
    // The expression is refused before any entry is judged, so both entries stay.
    QCOMPARE(entries(form.resultList()), (QStringList{"(ERROR x", "b"}));
    // The message gives the reason and then the expression itself.
    QCOMPARE(port.messages(), QStringList{"The regular expression is not valid: missing ): (ERROR"});
    QCOMPARE(port.shown.last().title, QStringLiteral("Norvale"));
    QCOMPARE(form.mousePointer(), int(Form1::PointerDefault));
}

void PruneHandlersTest::cancelOrEmptyAnswerChangesNothing_data()
{
    QTest::addColumn<bool>("containing");
    QTest::addColumn<bool>("emptyList");
    QTest::newRow("containing, list") << true << false;
    QTest::newRow("not containing, list") << false << false;
    QTest::newRow("containing, empty list") << true << true;
    QTest::newRow("not containing, empty list") << false << true;
}

void PruneHandlersTest::cancelOrEmptyAnswerChangesNothing()
{
    QFETCH(bool, containing);
    QFETCH(bool, emptyList);
    ScriptedDialogPort port; // no scripted answer: Cancel, which answers ""
    Form1 form(port);
    const QStringList before = emptyList ? QStringList{} : QStringList{"one", "two"};
    fill(form.resultList(), before);
    // The handler must not touch the pointer at all: a value it never sets stays.
    form.setMousePointer(Form1::PointerHand);

    // Runs with an empty list too, to show that the empty answer is handled first.
    containing ? form.removeResultsContaining() : form.removeResultsNotContaining();

    QCOMPARE(entries(form.resultList()), before);
    // Still PointerHand: the empty answer ends the handler before it touches the pointer.
    QCOMPARE(form.mousePointer(), int(Form1::PointerHand));
    // Only the input box appears; even on an empty list, no no-results message follows an empty
    // answer.
    QCOMPARE(port.shown.size(), 1);
    QCOMPARE(port.shown[0].kind, QStringLiteral("input"));
}

void PruneHandlersTest::emptyListIsToldAfterTheAnswer_data()
{
    QTest::addColumn<bool>("containing");
    QTest::newRow("containing") << true;
    QTest::newRow("not containing") << false;
}

void PruneHandlersTest::emptyListIsToldAfterTheAnswer()
{
    QFETCH(bool, containing);
    ScriptedDialogPort port;
    Form1 form(port);
    // An answer is given, so the empty list is found only after the input box.
    port.inputs << QStringLiteral("x");
    int pointerDuringMessage = -1;
    // Records the pointer at the moment the message is shown.
    port.onMessage = [&](const QString &) { pointerDuringMessage = form.mousePointer(); };

    containing ? form.removeResultsContaining() : form.removeResultsNotContaining();

    QCOMPARE(port.shown.size(), 2);
    QCOMPARE(port.shown[0].kind, QStringLiteral("input"));
    QCOMPARE(port.shown[1].kind, QStringLiteral("message"));
    QCOMPARE(port.shown[1].text, QStringLiteral("There are no results to remove."));
    QCOMPARE(port.shown[1].title, QStringLiteral("Norvale"));
    QCOMPARE(port.shown[1].extra, QStringLiteral("Ok/None"));
    // Busy while the message is up, so the handler sets the pointer before it checks the list.
    QCOMPARE(pointerDuringMessage, int(Form1::PointerBusy));
    // It returns to the default once the handler ends.
    QCOMPARE(form.mousePointer(), int(Form1::PointerDefault));
    QCOMPARE(form.resultList().count(), 0);
}

void PruneHandlersTest::failingStepsContinueAsTheTableSays_data()
{
    // The step of the handler at which the injected fault fires.
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QStringList>("after");        // the list afterwards
    // Messages besides the report, which comes first unless "report" marks its place.
    QTest::addColumn<QStringList>("laterMessages");
    QTest::addColumn<int>("pointer");
    // With "A", the first handler removes "a1" and "a2"; with "B", the second keeps only "b"; both
    // leave {"b"}.
    const QStringList full = {"a1", "b", "a2"};
    const QStringList pruned = {"b"};
    const QString none = QStringLiteral("There are no results to remove.");
    // 100: the answer stays empty, so the handler ends.
    QTest::newRow("100") << 100 << false << full << QStringList{} << int(Form1::PointerHand);
    QTest::newRow("102 goes on") << 102 << false << pruned << QStringList{} << int(Form1::PointerDefault);
    QTest::newRow("104 goes on") << 104 << false << pruned << QStringList{} << int(Form1::PointerDefault);
    QTest::newRow("106 prunes") << 106 << false << pruned << QStringList{} << int(Form1::PointerDefault);
    // Even on an empty list, this row expects no message besides the report.
    QTest::newRow("106 on an empty list") << 106 << true << QStringList{} << QStringList{}
                                          << int(Form1::PointerDefault);
    // The handler goes on after the report, yet the list is left whole and the pointer ends at the
    // default.
    QTest::newRow("112 removes nothing") << 112 << false << full << QStringList{} << int(Form1::PointerDefault);
    // On an empty list this row expects only the report, with the pointer at the default.
    QTest::newRow("118 then 120") << 118 << true << QStringList{} << QStringList{} << int(Form1::PointerDefault);
    // The list is pruned, but the pointer stays busy.
    QTest::newRow("120 leaves busy") << 120 << false << pruned << QStringList{} << int(Form1::PointerBusy);
    // Here the no-results message comes first and the report follows it, so "report" marks where
    // the report belongs.
    QTest::newRow("120 after the message") << 120 << true << QStringList{} << QStringList{none, "report"}
                                           << int(Form1::PointerBusy);
}

void PruneHandlersTest::failingStepsContinueAsTheTableSays()
{
    QFETCH(int, line);
    QFETCH(bool, emptyList);
    QFETCH(QStringList, after);
    QFETCH(QStringList, laterMessages);
    QFETCH(int, pointer);
    // Every row runs both handlers, each with a fresh port and a fresh form.
    for (const QString &handler : {QStringLiteral("PushButton19_Click"), QStringLiteral("PushButton20_Click")}) {
        // PushButton19_Click drives the containing removal, and PushButton20_Click the
        // not-containing one.
        const bool containing = handler == QStringLiteral("PushButton19_Click");
        ScriptedDialogPort port;
        Form1 form(port);
        // A pointer value the handlers do not set, so a run that never reaches the pointer leaves
        // PointerHand.
        form.setMousePointer(Form1::PointerHand);
        if (!emptyList)
            fill(form.resultList(), {"a1", "b", "a2"});
        // "A" for containing and "B" for not containing leave the same list, since the search
        // ignores case.
        port.inputs << (containing ? QStringLiteral("A") : QStringLiteral("B"));
        // Clears the fault armed for the previous handler before this handler's fault is armed.
        FaultPoints::reset();
        // Arms the point for this handler's step with a count of 1.
        FaultPoints::arm(StepTrap::pointOf(handler, line), 1);

        containing ? form.removeResultsContaining() : form.removeResultsNotContaining();

        QStringList expectedMessages = laterMessages;
        // When laterMessages does not place the report, it goes first.
        if (!expectedMessages.contains(QStringLiteral("report")))
            expectedMessages.prepend(QStringLiteral("report"));
        // The anchored pattern swaps only entries that are exactly "report" for the expected
        // report text.
        expectedMessages.replaceInStrings(QRegularExpression(QStringLiteral("^report$")), reportFor(handler, line));
        QCOMPARE(port.messages(), expectedMessages);
        // "A" removed with the first handler and "B" kept with the second leave the same.
        QCOMPARE(entries(form.resultList()), after);
        // The expected pointer is the same for both handlers.
        QCOMPARE(form.mousePointer(), pointer);
    }
}

void PruneHandlersTest::clearListEmptiesOnlyTheResults()
{
    ScriptedDialogPort port;
    Form1 form(port);
    // Attached before the clear, so the tester checks the signals that clearing sends.
    QAbstractItemModelTester tester(&form.resultList(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The source list is filled so that a clear which touched it would show.
    fill(form.sourceList(), {"/tmp/a.txt", "/tmp/b.txt"});
    fill(form.resultList(), {"r1", "r2", "r3"});
    form.setMousePointer(Form1::PointerHand);

    form.clearResults();
    QCOMPARE(form.resultList().count(), 0);
    QCOMPARE(form.resultList().rowCount(), 0);
    form.clearResults(); // on an empty list: no visible effect

    QCOMPARE(form.resultList().count(), 0);
    QCOMPARE(entries(form.sourceList()), (QStringList{"/tmp/a.txt", "/tmp/b.txt"}));
    // No dialog is shown at all, not even a question or a message.
    QVERIFY(port.shown.isEmpty());
    // The pointer is never touched, so the PointerHand set before the clear remains.
    QCOMPARE(form.mousePointer(), int(Form1::PointerHand));
}

QTEST_MAIN(PruneHandlersTest)
#include "tst_prunehandlers.moc"
