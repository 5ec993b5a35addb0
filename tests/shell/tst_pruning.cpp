// Narrowing the result list: the lower-casing match against its reference,
// the one-pass removal against removal one by one from the highest position
// down, and the two removal handlers and "Clear List" as a user meets them.
#include "core/FaultPoints.h"
#include "core/ListStore.h"
#include "core/Pruning.h"
#include "core/Wtf8.h"
#include "shell/ErrorReport.h"
#include "shell/Form1.h"
#include "shell/StepTrap.h"
#include "support/ScriptedDialogPort.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Wraps a UTF-16 literal in a QString, so that rows can spell non-ASCII characters and lone
// surrogates unit by unit without relying on the source file's narrow encoding.
QString u(const char16_t *s) { return QString::fromUtf16(s); }

// The rule as stated: lower-case both texts, then search exactly.
bool referenceMatch(const QString &entry, const QString &search)
{
    // Both sides go through the same QString::toLower and then an exact search, so no fuller
    // folding is applied. For example, sharp s is never turned into ss, and the sharp s row relies
    // on that.
    return entry.toLower().indexOf(search.toLower()) >= 0;
}

// Positions run from 1 to count(), not from 0, as the ListModel and ListStore accessors do
// throughout these tests. The texts come out in display order.
QStringList entries(const ListModel &m)
{
    QStringList out;
    for (qsizetype i = 1; i <= m.count(); ++i)
        out << m.text(i);
    return out;
}

// Appends in the given order, so the first text ends up at position 1. The expected lists in the
// tables depend on this order.
void fill(ListModel &m, const QStringList &texts)
{
    for (const QString &t : texts)
        m.append(t);
}

// Builds the text the failing-steps test expects when an armed point fires. The handler's
// procedure text, the step value and "Injected fault" are passed to handlerErrorMessage, and its
// result is compared with the port's messages.
QString reportFor(const QString &handler, int line)
{
    return handlerErrorMessage(procedureText(handler), line, QStringLiteral("Injected fault"));
}

} // namespace

// Each slot builds its own ListStore or Form1 with a fresh ScriptedDialogPort. Nothing carries
// over between rows except the fault points, which cleanup clears.
class PruningTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function. Without the reset, a point armed in one table row could
    // still be armed when a later test starts.
    void cleanup() { FaultPoints::reset(); }

    void matcherAgreesWithReference_data();
    void matcherAgreesWithReference();
    void randomListsAgreeWithOneByOneRemoval();
    void searchTextAcrossScanWindows_data();
    void searchTextAcrossScanWindows();
    void searchTextLongerThanAWindow();

    void handlerPrunes_data();
    void handlerPrunes();
    void cancelOrEmptyAnswerChangesNothing_data();
    void cancelOrEmptyAnswerChangesNothing();
    void emptyListIsToldAfterTheAnswer_data();
    void emptyListIsToldAfterTheAnswer();
    void failingStepsContinueAsTheTableSays_data();
    void failingStepsContinueAsTheTableSays();
    void clearListEmptiesOnlyTheResults();
};

// Each row's found column is first checked against referenceMatch, so a wrong expectation fails
// before the matcher is tried. Rows whose lower-cased form is not written out take their
// expectation from referenceMatch itself.
void PruningTest::matcherAgreesWithReference_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("found");
    QTest::newRow("inside") << u(u"xabcx") << u(u"ABC") << true;
    QTest::newRow("same") << u(u"ABC") << u(u"ABC") << true;
    QTest::newRow("mixed case") << u(u"aBc") << u(u"ABC") << true;
    QTest::newRow("blank kept") << u(u"a x") << u(u" x") << true;
    QTest::newRow("blank missing") << u(u"ax") << u(u" x") << false;
    QTest::newRow("not there") << u(u"abd") << u(u"abc") << false;
    QTest::newRow("empty entry") << QString() << u(u"a") << false;
    QTest::newRow("punctuation") << u(u"[ERR]@x") << u(u"[err]") << true;
    // The letters before ABC take more than one byte each in the bytes from Wtf8::encode. The
    // match must still be found after them.
    QTest::newRow("non-ASCII entry, ASCII text") << u(u"Gr\u00FC\u00DFe ABC") << u(u"abc") << true;
    QTest::newRow("non-ASCII both") << u(u"\u00C4RGER") << u(u"\u00E4rg") << true;
    QTest::newRow("Cyrillic") << u(u"\u041E\u0428\u0418\u0411\u041A\u0410") << u(u"\u043E\u0448\u0438\u0431")
                              << true;
    // The Kelvin sign and a plain K both lower-case to k, so their raw bytes differ while the
    // lowered texts agree. Both directions are listed.
    QTest::newRow("Kelvin sign entry lowers to k") << u(u"\u212Aey") << u(u"key") << true;
    QTest::newRow("Kelvin sign text lowers to k") << u(u"key") << u(u"\u212Aey") << true;
    // The accented capital in the search text lowers to an accented small letter, which plain e
    // does not equal, so no match is expected.
    QTest::newRow("non-ASCII text in ASCII entry") << u(u"cafe") << u(u"caf\u00C9") << false;
    // toLower keeps sharp s as one character. STRASSE lowers to strasse, which does not contain
    // the search text.
    QTest::newRow("sharp s is not ss") << u(u"STRASSE") << u(u"stra\u00DFe") << false;
    // The expectation is computed rather than written out, so the matcher only has to agree with
    // whatever QString::toLower yields for this capital.
    QTest::newRow("dotted capital I") << u(u"\u0130stanbul") << u(u"istanbul") << referenceMatch(u(u"\u0130stanbul"), u(u"istanbul"));
    QTest::newRow("dotted capital I, dot kept") << u(u"\u0130x") << u(u"i\u0307") << referenceMatch(u(u"\u0130x"), u(u"i\u0307"));
    // Capital sigma at the end of the entry must lower to the same small sigma as the search text,
    // with no final-form choice made from its position.
    QTest::newRow("final sigma") << u(u"\u039F\u03A3") << u(u"\u03C3") << true;
    // Characters outside the BMP are surrogate pairs in QString. The pair must be lowered as one
    // code point, not unit by unit, for the small form to be found.
    QTest::newRow("outside the BMP") << u(u"\U00010400x") << u(u"\U00010428") << true;
    // A lone high surrogate before CD must not take the next unit with it, so cd is still found
    // right after it.
    QTest::newRow("lone surrogate entry") << (u(u"ab") + QChar(0xD800) + u(u"CD")) << u(u"cd") << true;
    // Qt may lower-case a lone surrogate to U+FFFD; the pass follows toLower.
    const QString loneEntry = u(u"ab") + QChar(0xDC00), loneText = u(u"B") + QChar(0xDC00);
    // Here the search text itself ends in a lone surrogate, so the matcher's treatment of the
    // search text must follow toLower as well.
    QTest::newRow("lone surrogate in text") << loneEntry << loneText << referenceMatch(loneEntry, loneText);
    const QString loneAfterUpper = u(u"\u00E9A\u0130") + QChar(0xD800);
    // The search text is a single lone surrogate placed after capitals that lower-casing rewrites.
    // The matcher must find it wherever the reference does.
    QTest::newRow("lone surrogate after a capital")
        << loneAfterUpper << QString(QChar(0xD800)) << referenceMatch(loneAfterUpper, QString(QChar(0xD800)));
    // A text found several times in one entry still gives a single yes.
    QTest::newRow("found twice") << u(u"a-a-a") << u(u"A") << true;
}

// PruneMatcher is built once from the search text and is then given the entry as Wtf8::encode
// bytes rather than as a QString.
void PruningTest::matcherAgreesWithReference()
{
    QFETCH(QString, entry);
    QFETCH(QString, search);
    QFETCH(bool, found);
    QCOMPARE(referenceMatch(entry, search), found);
    PruneMatcher matcher(search);
    QCOMPARE(matcher.matches(Wtf8::encode(entry)), found);
}

// Compares the one-pass removal functions with a slow reference that removes matching entries one
// at a time, on 300 generated lists of those pieces.
void PruningTest::randomListsAgreeWithOneByOneRemoval()
{
    // Pieces chosen to meet the rule's corners: case, characters that
    // lower-case to ASCII, characters outside the BMP, lone surrogates.
    const QStringList pieces = {u(u"a"), u(u"A"), u(u"b"), u(u"k"), u(u"K"), u(u"\u212A"), u(u"i"),
                                u(u"\u0130"), u(u"\u0307"), u(u"\u00E9"), u(u"\u00C9"), u(u" "),
                                u(u"\U00010400"), u(u"\U00010428"), QString(QChar(0xD800)), u(u"\u00DF"),
                                u(u"s")};
    // A fixed seed keeps every run on the same lists, so a failure reproduces.
    QRandomGenerator rng(4);
    for (int round = 0; round < 300; ++round) {
        auto randomText = [&](int maxLen) {
            QString s;
            // len runs from 0 to maxLen inclusive, so empty texts, and therefore empty entries,
            // occur.
            const int len = int(rng.bounded(maxLen + 1));
            for (int k = 0; k < len; ++k)
                s += pieces.at(int(rng.bounded(pieces.size())));
            return s;
        };
        QStringList texts;
        // n is 0 to 39, so some rounds start from an empty list.
        const int n = int(rng.bounded(40));
        for (int k = 0; k < n; ++k)
            texts << randomText(6);
        QString search;
        // The loop redraws until the search text is not empty; drawing from one or two pieces is
        // redone whenever zero pieces came up.
        while (search.isEmpty())
            search = randomText(2);
        // The same texts and search text go through both passes, so each round checks both the
        // removed set and its complement.
        for (bool containing : {true, false}) {
            // The reference: positions collected first, removed from the highest down.
            ListStore expected;
            for (const QString &t : texts)
                expected.append(t);
            QList<qsizetype> positions;
            for (qsizetype p = 1; p <= expected.count(); ++p)
                if (referenceMatch(expected.text(p), search) == containing)
                    positions << p;
            // Removing from the highest position down keeps the lower collected positions valid.
            // For example, with positions 2 and 4 in five entries, removing 4 and then 2 leaves
            // entries 1, 3 and 5. Going upward would shift entry 5 onto position 4 first.
            for (qsizetype k = positions.size() - 1; k >= 0; --k)
                expected.removeAt(positions.at(k));

            ListStore actual;
            for (const QString &t : texts)
                actual.append(t);
            if (containing)
                RemoveItemsContaining(actual, search);
            else
                RemoveItemsNotContaining(actual, search);

            // The count and then each text are compared position by position, so both the kept set
            // and its order must agree.
            QCOMPARE(actual.count(), expected.count());
            for (qsizetype p = 1; p <= actual.count(); ++p)
                QCOMPARE(actual.text(p), expected.text(p));
        }
    }
}

// The pass scans the entries' bytes window by window: a search text that
// crosses a window's end is found, inside one entry or at the start of the
// next, and one that only spans two entries is not.
void PruningTest::searchTextAcrossScanWindows_data()
{
    // The filler is before bytes shorter than PruneWindowBytes. Over the six values, the six-byte
    // search text starts at six different distances from a window's size.
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<qsizetype>("left");
    for (int before = 1; before <= 6; ++before) {
        const QByteArray filler(qsizetype(PruneWindowBytes) - before, 'x');
        // The mixed-case NeEdLe must still be found when it straddles the boundary. It is removed,
        // and the first and last entries stay.
        QTest::addRow("inside an entry, %d bytes before the end", before)
            << QByteArrayList{"first", filler + "NeEdLe" + "x", "last"} << qsizetype(2);
        QTest::addRow("next entry, %d bytes before the end", before)
            << QByteArrayList{filler, "needle", "last"} << qsizetype(2);
        // nee and dle sit in separate entries. The pass must not join them across the entry
        // boundary, so all three entries stay.
        QTest::addRow("across two entries, %d bytes before the end", before)
            << QByteArrayList{filler + "nee", "dle", "last"} << qsizetype(3);
    }
}

// Entries go in as raw bytes, so the filler keeps exactly the length it was built with. Checking
// that the last entry survives shows the pass reached the tail.
void PruningTest::searchTextAcrossScanWindows()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(qsizetype, left);
    ListStore list;
    for (const QByteArray &e : std::as_const(entries))
        list.appendBytes(e.constData(), size_t(e.size()));
    RemoveItemsContaining(list, QStringLiteral("needle"));
    QCOMPARE(list.count(), left);
    QCOMPARE(list.text(list.count()), QStringLiteral("last"));
}

// A search text longer than a scan window is still found, and the pass ends.
void PruningTest::searchTextLongerThanAWindow()
{
    // The search text is ten bytes longer than a window. The second entry holds it between two x's
    // and is removed. The third entry is one byte short of it and stays.
    const QByteArray text(qsizetype(PruneWindowBytes) + 10, 'q');
    ListStore list;
    for (const QByteArray &e : {QByteArray("short"), "x" + text + "x", text.left(text.size() - 1)})
        list.appendBytes(e.constData(), size_t(e.size()));
    RemoveItemsContaining(list, QString::fromLatin1(text));
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.text(1), QStringLiteral("short"));
    // Checking the byte length, not just the count, tells the one-short entry apart from the
    // removed one.
    QCOMPARE(list.bytes(1).size(), text.size() - 1);
}

// matchCase is set in some rows, but both Match case rows expect the same result as the plain one:
// the handlers lower-case whatever the box says.
void PruningTest::handlerPrunes_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("containing");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QStringList>("after");
    const QStringList abc = {"xabcx", "ABC", "aBc", "abd"};
    QTest::newRow("ABC ignores case") << abc << true << "ABC" << false << QStringList{"abd"};
    QTest::newRow("ABC ignores case with Match case ticked") << abc << true << "ABC" << true << QStringList{"abd"};
    QTest::newRow("blank then x") << QStringList{"a x", "ax"} << true << " x" << false << QStringList{"ax"};
    QTest::newRow("found in every entry") << abc << true << "a" << false << QStringList{};
    // When the search text is found in no entry, removing those not containing it removes all of
    // them.
    QTest::newRow("not containing, found in none") << abc << false << "zz" << false << QStringList{};
    QTest::newRow("found in none") << abc << true << "zz" << false << abc;
    // On the same list, the two handlers split it between b alone and the three a entries, with
    // their order kept.
    QTest::newRow("a1 b a2 a3 containing") << QStringList{"a1", "b", "a2", "a3"} << true << "a" << false
                                           << QStringList{"b"};
    QTest::newRow("a1 b a2 a3 not containing") << QStringList{"a1", "b", "a2", "a3"} << false << "a" << false
                                               << QStringList{"a1", "a2", "a3"};
    // Duplicates are judged one by one, with no merging: every dup entry goes and both keep
    // entries stay.
    QTest::newRow("duplicates each on their own") << QStringList{"dup", "keep", "dup", "DUP", "keep"} << true
                                                  << "dup" << false << QStringList{"keep", "keep"};
    QTest::newRow("not containing keeps order") << QStringList{"c9", "x", "a7", "y", "b8"} << false << "X"
                                                << false << QStringList{"x"};
}

// port.inputs holds the answer the scripted input box returns. The handler reads it, prunes the
// result list in place and records each dialog in port.shown.
void PruningTest::handlerPrunes()
{
    QFETCH(QStringList, before);
    QFETCH(bool, containing);
    QFETCH(QString, search);
    QFETCH(bool, matchCase);
    QFETCH(QStringList, after);

    ScriptedDialogPort port;
    Form1 form(port);
    ListModel &results = form.resultList();
    // The tester checks every row signal the handler emits against the model's contents, and
    // reports any mismatch as a QtTest failure.
    QAbstractItemModelTester tester(&results, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(results, before);
    form.matchCaseBox->setChecked(matchCase);
    port.inputs << search;

    containing ? form.removeResultsContaining() : form.removeResultsNotContaining();

    QCOMPARE(entries(results), after);
    QCOMPARE(results.rowCount(), int(after.size()));
    // After a successful pruning, the pointer must be back at the default.
    QCOMPARE(form.mousePointer(), int(Form1::PointerDefault));
    // One input box with the handler's prompt, and nothing said afterwards.
    QCOMPARE(port.shown.size(), 1);
    QCOMPARE(port.shown[0].kind, QStringLiteral("input"));
    QCOMPARE(port.shown[0].text, containing ? QStringLiteral("Remove results containing this text: ")
                                            : QStringLiteral("Remove results not containing this text: "));
    QCOMPARE(port.shown[0].title, QStringLiteral("Norvale"));
    QCOMPARE(port.shown[0].extra, QString());
}

void PruningTest::cancelOrEmptyAnswerChangesNothing_data()
{
    QTest::addColumn<bool>("containing");
    QTest::addColumn<bool>("emptyList");
    QTest::newRow("containing, list") << true << false;
    QTest::newRow("not containing, list") << false << false;
    QTest::newRow("containing, empty list") << true << true;
    QTest::newRow("not containing, empty list") << false << true;
}

void PruningTest::cancelOrEmptyAnswerChangesNothing()
{
    QFETCH(bool, containing);
    QFETCH(bool, emptyList);
    ScriptedDialogPort port; // no scripted answer: Cancel, which answers ""
    Form1 form(port);
    const QStringList before = emptyList ? QStringList{} : QStringList{"one", "two"};
    // The rows with an empty list check that Cancel is handled the same way whether or not there
    // is anything to remove.
    fill(form.resultList(), before);
    // The handler must not touch the pointer at all: a value it never sets stays.
    form.setMousePointer(Form1::PointerHand);

    containing ? form.removeResultsContaining() : form.removeResultsNotContaining();

    QCOMPARE(entries(form.resultList()), before);
    QCOMPARE(form.mousePointer(), int(Form1::PointerHand));
    // Exactly one dialog confirms that nothing is said after the cancelled input, even on an empty
    // list.
    QCOMPARE(port.shown.size(), 1);
    QCOMPARE(port.shown[0].kind, QStringLiteral("input"));
}

void PruningTest::emptyListIsToldAfterTheAnswer_data()
{
    QTest::addColumn<bool>("containing");
    QTest::newRow("containing") << true;
    QTest::newRow("not containing") << false;
}

// With an empty list, the answer is still asked for first, and only then is the user told there is
// nothing to remove.
void PruningTest::emptyListIsToldAfterTheAnswer()
{
    QFETCH(bool, containing);
    ScriptedDialogPort port;
    Form1 form(port);
    port.inputs << QStringLiteral("x");
    int pointerDuringMessage = -1;
    // onMessage runs while the message is being shown, so it captures the pointer as it is at that
    // moment.
    port.onMessage = [&](const QString &) { pointerDuringMessage = form.mousePointer(); };

    containing ? form.removeResultsContaining() : form.removeResultsNotContaining();

    QCOMPARE(port.shown.size(), 2);
    QCOMPARE(port.shown[0].kind, QStringLiteral("input"));
    QCOMPARE(port.shown[1].kind, QStringLiteral("message"));
    QCOMPARE(port.shown[1].text, QStringLiteral("There are no results to remove."));
    QCOMPARE(port.shown[1].title, QStringLiteral("Norvale"));
    QCOMPARE(port.shown[1].extra, QStringLiteral("Ok/None"));
    QCOMPARE(pointerDuringMessage, int(Form1::PointerBusy));
    QCOMPARE(form.mousePointer(), int(Form1::PointerDefault));
    QCOMPARE(form.resultList().count(), 0);
}

// Each row arms a fault at one step of the handler. The other columns give the list, the messages
// and the pointer after the handler goes on from the failure.
void PruningTest::failingStepsContinueAsTheTableSays_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QStringList>("after");        // the list afterwards
    // Messages besides the report, which comes first unless "report" marks its place.
    QTest::addColumn<QStringList>("laterMessages");
    QTest::addColumn<int>("pointer");
    const QStringList full = {"a1", "b", "a2"};
    const QStringList pruned = {"b"};
    const QString none = QStringLiteral("There are no results to remove.");
    // 100: the answer stays empty, so the handler ends.
    QTest::newRow("100") << 100 << false << full << QStringList{} << int(Form1::PointerHand);
    QTest::newRow("102 goes on") << 102 << false << pruned << QStringList{} << int(Form1::PointerDefault);
    QTest::newRow("104 goes on") << 104 << false << pruned << QStringList{} << int(Form1::PointerDefault);
    QTest::newRow("106 prunes") << 106 << false << pruned << QStringList{} << int(Form1::PointerDefault);
    // Every row with emptyList set starts with no entries, so any pruning step has nothing to act
    // on.
    QTest::newRow("106 on an empty list") << 106 << true << QStringList{} << QStringList{}
                                          << int(Form1::PointerDefault);
    QTest::newRow("112 removes nothing") << 112 << false << full << QStringList{} << int(Form1::PointerDefault);
    QTest::newRow("118 then 120") << 118 << true << QStringList{} << QStringList{} << int(Form1::PointerDefault);
    QTest::newRow("120 leaves busy") << 120 << false << pruned << QStringList{} << int(Form1::PointerBusy);
    // Here the "report" marker places the report after the empty-list message instead of first.
    QTest::newRow("120 after the message") << 120 << true << QStringList{} << QStringList{none, "report"}
                                           << int(Form1::PointerBusy);
}

// Each handler gets its own form and port, and the points are reset before arming, so nothing
// armed for the first handler is left for the second.
void PruningTest::failingStepsContinueAsTheTableSays()
{
    QFETCH(int, line);
    QFETCH(bool, emptyList);
    QFETCH(QStringList, after);
    QFETCH(QStringList, laterMessages);
    QFETCH(int, pointer);
    for (const QString &handler : {QStringLiteral("PushButton19_Click"), QStringLiteral("PushButton20_Click")}) {
        const bool containing = handler == QStringLiteral("PushButton19_Click");
        ScriptedDialogPort port;
        Form1 form(port);
        form.setMousePointer(Form1::PointerHand);
        if (!emptyList)
            fill(form.resultList(), {"a1", "b", "a2"});
        port.inputs << (containing ? QStringLiteral("A") : QStringLiteral("B"));
        FaultPoints::reset();
        // The point is keyed by handler name and step value, so the same value arms a different
        // point in each handler.
        FaultPoints::arm(FaultPoints::stepPoint(handler, line), 1);

        containing ? form.removeResultsContaining() : form.removeResultsNotContaining();

        QStringList expectedMessages = laterMessages;
        // Rows without the marker expect the report first. The anchored pattern then replaces only
        // the marker with the handler's report text and leaves other messages untouched.
        if (!expectedMessages.contains(QStringLiteral("report")))
            expectedMessages.prepend(QStringLiteral("report"));
        expectedMessages.replaceInStrings(QRegularExpression(QStringLiteral("^report$")), reportFor(handler, line));
        QCOMPARE(port.messages(), expectedMessages);
        // "A" removed with the first handler and "B" kept with the second leave the same.
        QCOMPARE(entries(form.resultList()), after);
        QCOMPARE(form.mousePointer(), pointer);
    }
}

// Clear List must empty the results without touching the sources. It must show no dialog and leave
// the pointer as it was, and the model tester checks its signals.
void PruningTest::clearListEmptiesOnlyTheResults()
{
    ScriptedDialogPort port;
    Form1 form(port);
    QAbstractItemModelTester tester(&form.resultList(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(form.sourceList(), {"/tmp/a.txt", "/tmp/b.txt"});
    fill(form.resultList(), {"r1", "r2", "r3"});
    form.setMousePointer(Form1::PointerHand);

    form.clearResults();
    QCOMPARE(form.resultList().count(), 0);
    QCOMPARE(form.resultList().rowCount(), 0);
    form.clearResults(); // on an empty list: no visible effect

    QCOMPARE(form.resultList().count(), 0);
    QCOMPARE(entries(form.sourceList()), (QStringList{"/tmp/a.txt", "/tmp/b.txt"}));
    QVERIFY(port.shown.isEmpty());
    QCOMPARE(form.mousePointer(), int(Form1::PointerHand));
}

QTEST_MAIN(PruningTest)
#include "tst_pruning.moc"
