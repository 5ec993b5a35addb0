// "Start Filtering" as the user runs it: messages, the busy pointer, the
// result list, and the error report with its continuation rules.
#include "core/base/CountText.h"
#include "core/base/FaultPoints.h"
#include "core/base/MemoryGuard.h"
#include "core/filtering/FilterEngine.h"
#include "shell/ErrorReport.h"
#include "shell/Form1.h"
#include "shell/StepTrap.h"
#include "support/CancelProgress.h"
#include "support/NamedChild.h"
#include "support/ScriptedDialogPort.h"
#include "support/TempFiles.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
// The message a run shows when it has read every source.
const QString Done = QStringLiteral("Done.");
// Builds what follows an error report's description: CR LF, the procedure name, "at line" with the
// given handler line, two CRs, and a closing request. reportTail(112) is the tail of a read
// failure.
QString reportTail(int line)
{
    return QStringLiteral("\r\nin Norvale11/7/2013.Form1.PushButton2_Click at line %1\r\r"
                          "Please email screenshot of this message to support@kestrum.example")
        .arg(line);
}
const QString Report112Tail = reportTail(112);

// The result list is 1-based, so indices run from 1 to count.
QStringList results(Form1 &f)
{
    QStringList out;
    for (qsizetype i = 1; i <= f.resultList().count(); ++i)
        out << f.resultList().text(i);
    return out;
}
} // namespace

// Lets CancelProgress::By serve as a data column.
Q_DECLARE_METATYPE(CancelProgress::By)

class FilteringRunTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FaultPoints::reset(); }
    void emptySourceList();
    void runAsWindowOpens();
    void messagesAndPointer();
    void optionsAndCase_data();
    void optionsAndCase();
    void refusedExpressionChangesNothing();
    void enterInASearchBoxStartsTheRun_data();
    void enterInASearchBoxStartsTheRun();
    void missingFileSkippedAndDuplicatesKept();
    void secondRunReplacesResults();
    void unreadableSourcesAreReportedAtLine112AndRunGoesOn();
    void outOfMemoryIsReportedOnceAndRunGoesOn();
    void errorReportText_data();
    void errorReportText();
    void continuation_data();
    void continuation();
    void cancelKeepsWhatWasKept_data();
    void cancelKeepsWhatWasKept();
    void resultMenuTellsWhereALineCameFrom();
    void archiveMembersInTheWindow();
};

void FilteringRunTest::emptySourceList()
{
    ScriptedDialogPort port;
    Form1 form(port);
    form.resultList().append(QStringLiteral("kept"));
    form.startFiltering();
    // With no sources there is one message, titled with the program's name, and nothing else
    // happens.
    QCOMPARE(port.shown.size(), 1);
    QCOMPARE(port.shown[0].text, QStringLiteral("No files added."));
    QCOMPARE(port.shown[0].title, QStringLiteral("Norvale"));
    QCOMPARE(port.shown[0].extra, QStringLiteral("Ok/None"));
    // Earlier results are not cleared when there is nothing to read.
    QCOMPARE(results(form), QStringList{"kept"});
    QCOMPARE(form.mousePointer(), 0);
}

void FilteringRunTest::runAsWindowOpens()
{
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    form.sourceList().append(dir.write("a.txt", "one\r\ntwo\r\n"));
    form.sourceList().append(dir.write("b.txt", "\n\nthree"));
    form.startFiltering();
    // CR LF and LF both end lines. Empty lines give no results, and a last line without a line
    // feed still counts.
    QCOMPARE(results(form), (QStringList{"one", "two", "three"}));
    QCOMPARE(port.messages(), QStringList{Done});
}

void FilteringRunTest::messagesAndPointer()
{
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    form.sourceList().append(dir.write("a.txt", "x\n"));
    int pointerDuringDone = -1;
    // The callback runs while the message is shown, so it records the pointer as it is during
    // "Done.".
    port.onMessage = [&](const QString &) { pointerDuringDone = form.mousePointer(); };
    form.startFiltering();
    QCOMPARE(port.shown.size(), 1);
    QCOMPARE(port.shown[0].text, Done);
    QCOMPARE(port.shown[0].title, QStringLiteral("Norvale"));
    QCOMPARE(port.shown[0].extra, QStringLiteral("Ok/None"));
    // The pointer holds 11 while "Done." shows and is back at 0 once the handler returns.
    QCOMPARE(pointerDuringDone, 11);
    QCOMPARE(form.mousePointer(), 0);
}

void FilteringRunTest::optionsAndCase_data()
{
    QTest::addColumn<bool>("option2");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QStringList>("want");
    QTest::addColumn<bool>("regex");
    // Case is ignored, so `a` keeps ABC and abc; empty.txt adds nothing here.
    QTest::newRow("containing, case ignored") << false << "a" << false << QStringList{"ABC", "abc"} << false;
    QTest::newRow("containing, match case") << false << "a" << true << QStringList{"abc"} << false;
    // The zero-byte file is represented by one line reading "empty file", and the rows below keep
    // or drop it like any other line.
    QTest::newRow("not containing") << true << "b" << false << QStringList{"xyz", "empty file"} << false;
    // Every line contains the empty text, so nothing is kept that lacks it.
    QTest::newRow("not containing empty text") << true << "" << false << QStringList{} << false;
    // With match case, no line contains `zzz`, so all four are kept.
    QTest::newRow("zero-byte file, not containing") << true << "zzz" << true
                                                    << QStringList{"ABC", "abc", "xyz", "empty file"} << false;
    // The expression matches either a leading `a` or a trailing `z`; ignoring case adds ABC.
    QTest::newRow("expression, case ignored") << false << "^a|z$" << false << QStringList{"ABC", "abc", "xyz"} << true;
    QTest::newRow("expression, match case") << false << "^a|z$" << true << QStringList{"abc", "xyz"} << true;
    QTest::newRow("expression, not containing") << true << "b|z" << false << QStringList{"empty file"} << true;
    // A dot matches any character, so `^e.p` matches "empty file".
    QTest::newRow("a dot is a character") << false << "^e.p" << true << QStringList{"empty file"} << true;
    // With Check7 off the same text is taken literally, and no line contains "^a|z$".
    QTest::newRow("the same text, unticked") << false << "^a|z$" << true << QStringList{} << false;
}

void FilteringRunTest::optionsAndCase()
{
    QFETCH(bool, option2);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(QStringList, want);
    QFETCH(bool, regex);
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    // Check7 switches the search text to a regular expression.
    namedChild<QCheckBox>(form, "Check7")->setChecked(regex);
    form.sourceList().append(dir.write("a.txt", "ABC\nabc\nxyz\n"));
    form.sourceList().append(dir.write("empty.txt", ""));
    namedChild<QRadioButton>(form, option2 ? "Option2" : "Option1")->setChecked(true);
    namedChild<QLineEdit>(form, option2 ? "Text2" : "Text1")->setText(text);
    // The other box must not be consulted.
    namedChild<QLineEdit>(form, option2 ? "Text1" : "Text2")->setText(QStringLiteral("never"));
    // Check6 turns on matching case.
    namedChild<QCheckBox>(form, "Check6")->setChecked(matchCase);
    form.startFiltering();
    QCOMPARE(results(form), want);
}

// An expression the engine refuses is named as the handler starts, with
// the engine's reason and where it is; nothing is cleared, and the pointer
// is never made busy.
void FilteringRunTest::refusedExpressionChangesNothing()
{
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    form.sourceList().append(dir.write("a.txt", "ERROR\n"));
    form.resultList().append(QStringLiteral("kept"));
    namedChild<QCheckBox>(form, "Check7")->setChecked(true);
    namedChild<QLineEdit>(form, "Text1")->setText(QStringLiteral("(ERROR"));
    QList<int> pointers;
    port.onMessage = [&](const QString &) { pointers << form.mousePointer(); };
    form.startFiltering();
    // The message gives the engine's reason, then a colon and the expression as typed.
    QCOMPARE(port.messages(), QStringList{"The regular expression is not valid: missing ): (ERROR"});
    QCOMPARE(port.shown[0].title, QStringLiteral("Norvale"));
    // The one message was shown with the pointer at 0, so the pointer was never made busy.
    QCOMPARE(pointers, QList<int>{0});
    QCOMPARE(results(form), QStringList{"kept"});
    QCOMPARE(form.mousePointer(), 0);
}

void FilteringRunTest::enterInASearchBoxStartsTheRun_data()
{
    QTest::addColumn<bool>("inText2");
    QTest::addColumn<bool>("option2");
    QTest::addColumn<QStringList>("want");
    QTest::newRow("Text1, containing") << false << false << QStringList{"abc"};
    QTest::newRow("Text2, not containing") << true << true << QStringList{"xyz"};
    // As the button would: the chosen option decides, not the box.
    QTest::newRow("Text2 while containing is chosen") << true << false << QStringList{"abc"};
}

void FilteringRunTest::enterInASearchBoxStartsTheRun()
{
    QFETCH(bool, inText2);
    QFETCH(bool, option2);
    QFETCH(QStringList, want);
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    form.sourceList().append(dir.write("a.txt", "abc\nxyz\n"));
    namedChild<QRadioButton>(form, option2 ? "Option2" : "Option1")->setChecked(true);
    namedChild<QLineEdit>(form, "Text1")->setText(QStringLiteral("b"));
    namedChild<QLineEdit>(form, "Text2")->setText(QStringLiteral("b"));
    // Enter in a box starts the same run as the button.
    QTest::keyClick(namedChild<QLineEdit>(form, inText2 ? "Text2" : "Text1"), Qt::Key_Return);
    // QTRY_COMPARE waits for "Done.", since the run need not have ended when keyClick returns.
    QTRY_COMPARE(port.messages(), QStringList{Done});
    QCOMPARE(results(form), want);
}

void FilteringRunTest::missingFileSkippedAndDuplicatesKept()
{
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    const QString a = dir.write("a.txt", "1\n2\n");
    form.sourceList().append(a);
    // This file never existed. It is skipped without a message, while the file listed twice is
    // read twice.
    form.sourceList().append(dir.path() + "/deleted.txt");
    form.sourceList().append(a);
    form.startFiltering();
    QCOMPARE(results(form), (QStringList{"1", "2", "1", "2"}));
    QCOMPARE(port.messages(), QStringList{Done});
}

void FilteringRunTest::secondRunReplacesResults()
{
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    form.sourceList().append(dir.write("a.txt", "1\n2\n"));
    form.startFiltering();
    // The second run replaces the first run's results instead of adding to them, and the view's
    // model sees the same two rows.
    form.startFiltering();
    QCOMPARE(results(form), (QStringList{"1", "2"}));
    QCOMPARE(namedChild<ListView>(form, "ListView2")->model()->rowCount(), 2);
}

void FilteringRunTest::unreadableSourcesAreReportedAtLine112AndRunGoesOn()
{
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    const QString fifo = dir.path() + "/pipe";
    // A FIFO is reported as unreadable, one report per source.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    form.sourceList().append(fifo);
    // A folder given as a source gets a report of its own.
    form.sourceList().append(dir.path()); // a folder
    const QString loop = dir.path() + "/loop"; // its status cannot be read: not a missing file
    // QFile::link makes a symbolic link that points to itself.
    QVERIFY(QFile::link(loop, loop));
    form.sourceList().append(loop);
    form.sourceList().append(dir.write("ok.txt", "fine\n"));
    form.startFiltering();
    const QStringList msgs = port.messages();
    QCOMPARE(msgs.size(), 4);
    QVERIFY(msgs[0].endsWith(Report112Tail));
    QVERIFY(msgs[0].startsWith(QStringLiteral("Cannot read ") + fifo));
    QVERIFY(msgs[1].endsWith(Report112Tail));
    // The link's report ends its description with the system's text for ELOOP.
    QCOMPARE(msgs[2], QStringLiteral("Cannot read ") + loop + ": " + QString::fromLocal8Bit(std::strerror(ELOOP))
                          + Report112Tail);
    // Reports are titled "Application Error" with a warning icon, unlike ordinary messages, which
    // use no icon.
    QCOMPARE(port.shown[0].title, QStringLiteral("Application Error"));
    QCOMPARE(port.shown[0].extra, QStringLiteral("Ok/Warning"));
    // The run goes on after each report: "Done." comes last, and the readable file's line is kept.
    QCOMPARE(msgs[3], Done);
    QCOMPARE(results(form), QStringList{"fine"});
    QCOMPARE(form.mousePointer(), 0);
}

// Results that would not fit in the memory left are refused with one report
// at the append step, not one per line; the lines that fitted stay and the
// run goes on. The program is not killed, and once memory has run out the
// rest of the run does not ask the system for its memory figures line by
// line (each time a dozen file reads).
namespace {
// Counts the calls to the memory probe during a run.
int memoryProbes = 0;
// Tells the guard that no memory is left at all.
size_t noMemoryLeft()
{
    ++memoryProbes;
    return 0;
}
} // namespace

void FilteringRunTest::outOfMemoryIsReportedOnceAndRunGoesOn()
{
    TempFiles dir;
    const QString big = dir.path() + "/big.log";
    QFile f(big);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Writes a line feed at each MiB from 1 to 100. The skipped gaps read as zero bytes, so the
    // file holds 100 lines of about 1 MiB of NULs each while taking little disk space.
    for (qint64 at = 1 << 20; at <= qint64(100) << 20; at += 1 << 20) { // sparse: NUL lines of 1 MiB
        QVERIFY(f.seek(at));
        QCOMPARE(f.write("\n"), 1);
    }
    f.close();
    ScriptedDialogPort port;
    Form1 form(port);
    form.sourceList().append(big);
    // 100000 short lines of "fine".
    form.sourceList().append(dir.write("small.txt", QByteArray("fine\n").repeated(100000)));
    const auto probe = MemoryGuard::useProbe(noMemoryLeft);
    // Reset after the probe is installed, so only the run's own calls are counted.
    memoryProbes = 0;
    form.startFiltering();
    // Over 100000 lines were read, yet fewer than 100 probes were made, so memory is not checked
    // line by line once it has run out.
    QVERIFY2(memoryProbes < 100, qPrintable(QString::number(memoryProbes))); // not one per line
    const QStringList msgs = port.messages();
    QCOMPARE(msgs.size(), 2);
    QCOMPARE(msgs[0], QStringLiteral("Out of memory") + reportTail(128));
    QCOMPARE(msgs[1], Done);
    const ListModel &res = form.resultList();
    // Between 2 and 100 lines are kept and the last is "fine", so lines from small.txt still got
    // in, though far fewer than its 100000.
    QVERIFY(res.count() > 1 && res.count() < 101);
    QCOMPARE(res.text(res.count()), QStringLiteral("fine"));
}

void FilteringRunTest::errorReportText_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("want");
    // Everything after the handler line: two CRs and the closing request.
    const QString tail = QStringLiteral("\r\rPlease email screenshot of this message to support@kestrum.example");
    QTest::newRow("ordinary") << "File not found" << 112
                              << "File not found\r\nin Norvale11/7/2013.Form1.PushButton2_Click at line 112" + tail;
    // An empty description leaves the report starting directly with CR LF.
    QTest::newRow("empty description") << "" << 100
                                       << "\r\nin Norvale11/7/2013.Form1.PushButton2_Click at line 100" + tail;
}

void FilteringRunTest::errorReportText()
{
    QFETCH(QString, description);
    QFETCH(int, line);
    QFETCH(QString, want);
    ScriptedDialogPort port;
    // The report is built straight from the procedure text, the handler line and the description,
    // without a run.
    ReportHandlerError(port, procedureText(QStringLiteral("PushButton2_Click")), line, description);
    QCOMPARE(port.shown.size(), 1);
    QCOMPARE(port.shown[0].text, want);
    QCOMPARE(port.shown[0].title, QStringLiteral("Application Error"));
    QCOMPARE(port.shown[0].extra, QStringLiteral("Ok/Warning"));
}

// Each row makes one step fail (once, or every time) on the run's real path
// and states the lines reported and the results that follow from the
// continuation rules. An append fails as out of memory would.
void FilteringRunTest::continuation_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("emptySources");
    QTest::addColumn<bool>("keepNot");
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<QStringList>("want");
    QTest::addColumn<QString>("lastMessage");
    const QString done = QStringLiteral("Done.");
    const QStringList all{"a1", "a2", "b1"};
    // A fault at 100 is reported and the run then goes on as if sources were present. There are
    // none, so the results end empty and "Done." still shows.
    QTest::newRow("100 on empty list runs as if not empty")
        << 100 << 1 << true << false << QList<int>{100} << QStringList{} << done;
    QTest::newRow("102 busy pointer") << 102 << 1 << false << false << QList<int>{102} << all << done;
    // A failed clearing step leaves "old" ahead of the new results.
    QTest::newRow("106 clearing fails: old results stay")
        << 106 << 1 << false << false << QList<int>{106} << (QStringList{"old"} + all) << done;
    // The path step fails for a.txt, so that file is read under the previous, still empty path and
    // adds nothing; b.txt is read normally.
    QTest::newRow("110 keeps the previous (empty) path")
        << 110 << 1 << false << false << QList<int>{110} << QStringList{"b1"} << done;
    QTest::newRow("112 read fails: file adds nothing")
        << 112 << 1 << false << false << QList<int>{112} << QStringList{"b1"} << done;
    // Two failures hit both files, each with its own report, and no lines are kept.
    QTest::newRow("two read failures, two reports")
        << 112 << 2 << false << false << QList<int>{112, 112} << QStringList{} << done;
    // The first append fails, so a1 is dropped and the run goes on with a2.
    QTest::newRow("128 append fails: next piece")
        << 128 << 1 << false << false << QList<int>{128} << QStringList{"a2", "b1"} << done;
    // Keeping lines without `zzz` keeps every line through the other append step, with the same
    // outcome.
    QTest::newRow("134 append fails: next piece")
        << 134 << 1 << false << true << QList<int>{134} << QStringList{"a2", "b1"} << done;
    // Arming with -1 makes every append fail, yet only one report is shown.
    QTest::newRow("appends keep failing: one report")
        << 128 << -1 << false << false << QList<int>{128} << QStringList{} << done;
    // The "Done." step itself fails, so no final message with the program's title appears.
    QTest::newRow("140 Done fails") << 140 << 1 << false << false << QList<int>{140} << all << QString();
}

void FilteringRunTest::continuation()
{
    QFETCH(int, line);
    QFETCH(int, times);
    QFETCH(bool, emptySources);
    QFETCH(bool, keepNot);
    QFETCH(QList<int>, reported);
    QFETCH(QStringList, want);
    QFETCH(QString, lastMessage);
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    form.resultList().append(QStringLiteral("old"));
    if (!emptySources) {
        form.sourceList().append(dir.write("a.txt", "a1\r\na2\r\n"));
        form.sourceList().append(dir.write("b.txt", "b1"));
    }
    if (keepNot) {
        namedChild<QRadioButton>(form, "Option2")->setChecked(true);
        namedChild<QLineEdit>(form, "Text2")->setText(QStringLiteral("zzz"));
    }
    // Appends fail through the KeepLine point, while every other step fails through StepTrap's
    // point for that handler line.
    const bool append = line == 128 || line == 134;
    if (append)
        FaultPoints::arm(FaultPoints::KeepLine, times);
    else
        FaultPoints::arm(StepTrap::pointOf(QStringLiteral("PushButton2_Click"), line), times);
    form.startFiltering();
    QList<int> lines;
    QString last;
    for (const auto &s : port.shown) {
        if (s.title == QLatin1String("Application Error")) {
            // Injected faults describe themselves as "Injected fault", and failed appends as "Out
            // of memory".
            QVERIFY(s.text.startsWith(append ? QStringLiteral("Out of memory\r\n") : QStringLiteral("Injected fault\r\n")));
            // The handler line is the text between "at line " and the next CR.
            lines << s.text.section(QStringLiteral("at line "), 1).section(QLatin1Char('\r'), 0, 0).toInt();
        }
        // Only messages titled with the program's name update `last`, so it holds the final one of
        // them, or stays empty if there was none.
        last = s.title == QLatin1String("Norvale") ? s.text : last;
    }
    QCOMPARE(lines, reported);
    QCOMPARE(results(form), want);
    QCOMPARE(last, lastMessage);
    QCOMPARE(form.mousePointer(), 0);
}

// "Cancel" in the progress window, or Escape, stops the run: the lines
// kept so far stay, in order, and the run says how far it got instead of
// "Done.".
void FilteringRunTest::cancelKeepsWhatWasKept_data()
{
    QTest::addColumn<CancelProgress::By>("by");
    QTest::newRow("the Cancel button") << CancelProgress::By::Button;
    QTest::newRow("Escape") << CancelProgress::By::Escape;
}

void FilteringRunTest::cancelKeepsWhatWasKept()
{
    QFETCH(CancelProgress::By, by);
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    constexpr int Files = 60;
    QStringList all;
    for (int f = 1; f <= Files; ++f) {
        // Each file has two lines, "fN a" and "fN b", so `all` lists every line in the order of
        // the run.
        form.sourceList().append(dir.write(QStringLiteral("f%1.log").arg(f), QStringLiteral("f%1 a\nf%1 b\n").arg(f).toUtf8()));
        all << QStringLiteral("f%1 a").arg(f) << QStringLiteral("f%1 b").arg(f);
    }
    form.show();
    // Set up before the run starts, so the key or button press is ready when the progress window
    // appears.
    CancelProgress cancel(by);
    form.startFiltering();
    // Confirms that the cancel really was pressed.
    QVERIFY(cancel.pressed());
    const QStringList got = results(form);
    // The kept lines are a prefix of all the lines, in order.
    QCOMPARE(got, all.mid(0, got.size()));
    // The stop may land between a file's two lines, or after a file was
    // begun and before its first: the message then names it in part.
    const QStringList msgs = port.messages();
    QCOMPARE(msgs.size(), 1);
    const bool inPart = msgs[0].endsWith(QLatin1String(" in part)."));
    // Files begun are the whole files kept plus the one in part. For example, 7 lines in part
    // gives 3 + 1 = 4 files; 6 lines in part means the fourth was begun before any of its lines.
    const qsizetype begun = got.size() / 2 + (inPart ? 1 : 0);
    QVERIFY2(begun > 0 && begun < Files, qPrintable(msgs[0]));
    // Without "in part", only whole files are kept, so the count is even.
    QVERIFY2(inPart || got.size() % 2 == 0, qPrintable(msgs[0]));
    // The message gives the lines kept, counted by CountText, and the files begun out of 60,
    // naming the one in part by its ordinal.
    QCOMPARE(msgs[0], QStringLiteral("Stopped. ") + CountText::of(got.size(), "line", "lines") + QStringLiteral(" kept from ")
                          + CountText::number(begun) + QStringLiteral(" of 60 files")
                          + (inPart ? QStringLiteral(" (the ") + CountText::ordinal(begun) + QStringLiteral(" in part)")
                                    : QString())
                          + QLatin1Char('.'));
    QCOMPARE(form.mousePointer(), 0);
}

// A result's context menu names its file and line (line feeds before it,
// plus one) and copies or opens them; a right click on a row shows it.
void FilteringRunTest::resultMenuTellsWhereALineCameFrom()
{
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    const QString a = dir.write(QStringLiteral("a.log"), "one\r\n\r\ntwo\n");
    const QString b = dir.write(QStringLiteral("b.log"), "\n\nthree");
    form.sourceList().append(a);
    form.sourceList().append(b);
    form.startFiltering();
    QCOMPARE(results(form), QStringList({"one", "two", "three"}));
    const auto texts = [](QMenu *menu) {
        QStringList out;
        for (QAction *action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isEnabled() ? "" : " (off)"));
        return out;
    };
    QMenu *menu = form.resultMenu(2);
    // The first item is the origin, shown disabled, then the actions; Undo is disabled.
    QCOMPARE(texts(menu), QStringList({a + ":3 (off)", "-", "Show in Context", "Copy Line", "Open File",
                                       "Show in Folder", "-", "Undo (off)"}));
    // Item 3 is Copy Line, which puts the row's text on the clipboard.
    menu->actions().at(3)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("two"));
    menu->actions().at(4)->trigger();
    // Open File and Show in Folder reach the port as "openFile" with the file and "openFolder"
    // with its folder plus a trailing slash.
    menu->actions().at(5)->trigger();
    QCOMPARE(port.shown.at(port.shown.size() - 2).kind, QStringLiteral("openFile"));
    QCOMPARE(port.shown.at(port.shown.size() - 2).text, a);
    QCOMPARE(port.shown.last().kind, QStringLiteral("openFolder"));
    QCOMPARE(port.shown.last().text, dir.path() + QLatin1Char('/'));
    delete menu;
    QCOMPARE(texts(std::unique_ptr<QMenu>(form.resultMenu(3)).get()).first(), b + ":3 (off)");
    // A typed row has no origin: its label says so, Show in Context, Open File and Show in Folder
    // are disabled, and Copy Line stays enabled.
    form.resultList().append(QStringLiteral("typed in")); // no file behind it
    QCOMPARE(texts(std::unique_ptr<QMenu>(form.resultMenu(4)).get()),
             QStringList({"Where this line came from is not known (off)", "-", "Show in Context (off)", "Copy Line",
                          "Open File (off)", "Show in Folder (off)", "-", "Undo (off)"}));

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *const resultRows = namedChild<ListView>(form, "ListView2")->viewport();
    const QRect row = namedChild<ListView>(form, "ListView2")->visualRect(form.resultList().index(0));
    // Positions are in the viewport's coordinates, with the global point mapped from them, as a
    // real right click would give.
    QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(), resultRows->mapToGlobal(row.center()));
    QApplication::sendEvent(resultRows, &click);
    QMenu *shown = nullptr;
    // The menu opens through the event loop, so the test waits for it to become the active popup.
    QTRY_VERIFY((shown = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
    QCOMPARE(texts(shown).first(), a + ":1 (off)");
    shown->close();
}

// An archive's lines name their member in the result menu, the progress
// names the member being read, and a damaged archive is reported at line
// 112 with its lines taken back while the run goes on.
void FilteringRunTest::archiveMembersInTheWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 is not installed");
    TempFiles dir;
    QProcess make;
    make.setWorkingDirectory(dir.path());
    // The script makes bundle.tar.gz, holding 300 members with one `error` line each plus
    // logs/inner.zip, a nested zip with app.log. It also makes bad.zip, where 30 bytes after the
    // name b.log are zeroed inside random data, seeded so every run gets the same bytes.
    make.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import io, random, tarfile, zipfile
def zipbytes(members):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            z.writestr(name, data)
    return buf.getvalue()
inner = zipbytes([('app.log', b'fine\nerror in app\n')])
buf = io.BytesIO()
with tarfile.open(fileobj=buf, mode='w:gz') as t:
    for name, data in [('m%d.log' % i, b'error %d\n' % i) for i in range(300)] + [('logs/inner.zip', inner)]:
        info = tarfile.TarInfo(name)
        info.size = len(data)
        t.addfile(info, io.BytesIO(data))
open('bundle.tar.gz', 'wb').write(buf.getvalue())
bad = bytearray(zipbytes([('a.log', b'error a\n'), ('b.log', random.Random(1).randbytes(20000) + b'\nerror b\n')]))
at = bad.index(b'b.log') + 40
bad[at:at + 30] = bytes(30)
open('bad.zip', 'wb').write(bytes(bad))
)")});
    QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
    ScriptedDialogPort port;
    Form1 form(port);
    const QString bundle = dir.path() + QStringLiteral("/bundle.tar.gz");
    const QString bad = dir.path() + QStringLiteral("/bad.zip");
    form.sourceList().append(bundle);
    form.sourceList().append(bad);
    form.sourceList().append(dir.write(QStringLiteral("ok.log"), "error ok\n"));
    namedChild<QRadioButton>(form, "Option1")->setChecked(true);
    namedChild<QLineEdit>(form, "Text1")->setText(QStringLiteral("error"));
    form.show();
    // The labels the progress window shows, the clock moving on at each
    // look so that it shows within the archive.
    qint64 now = 0;
    // Each call moves the clock on by 100, so the progress label is refreshed within the archive;
    // the previous clock comes back with `clock`.
    const ScopedSetting clock = WorkFeedback::useClock([&] { return now += 100; });
    QStringList labels;
    QTimer look;
    // A zero-interval timer fires on each pass of the event loop and records the label of any
    // visible progress window.
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<QProgressDialog *>(w); progress && progress->isVisible())
                labels << progress->labelText();
    });
    look.start(0);
    form.startFiltering();
    look.stop();
    const QStringList got = results(form);
    // 300 tar members, plus "error in app" from the nested zip, plus "error ok" give 302. bad.zip
    // adds nothing, because "error a" is taken back.
    QCOMPARE(got.size(), 302);
    // Index 300 is the 301st result: the nested zip's line after the 300 members.
    QCOMPARE(got.at(300), QStringLiteral("error in app"));
    QCOMPARE(got.last(), QStringLiteral("error ok"));
    const QStringList msgs = port.messages();
    QCOMPARE(msgs.size(), 2);
    // The reason names the damaged member inside the archive.
    QVERIFY2(msgs[0].startsWith(QStringLiteral("Cannot read ") + bad + ": the member b.log is damaged or cut short ("),
             qPrintable(msgs[0]));
    QVERIFY(msgs[0].endsWith(Report112Tail));
    QCOMPARE(msgs[1], Done);
    // The label names the archive, then `!` and the member, and counts the sources, here 1 of 3.
    const QRegularExpression inMember(QStringLiteral("^Filtering bundle\\.tar\\.gz!m\\d+\\.log \\(1 of 3\\)$"));
    QVERIFY2(labels.indexOf(inMember) >= 0, qPrintable(labels.join(QLatin1Char('|'))));

    std::unique_ptr<QMenu> menu(form.resultMenu(301));
    // A nested member's origin joins every level with `!` and ends with ":" and the line.
    QCOMPARE(menu->actions().first()->text(), bundle + QStringLiteral("!logs/inner.zip!app.log:2"));
    QCOMPARE(form.resultList().store().origin(301).shownSource(), bundle + QStringLiteral("!logs/inner.zip!app.log"));
    for (QAction *a : menu->actions())
        if (a->text() == QLatin1String("Open File") || a->text() == QLatin1String("Show in Folder"))
            a->trigger();
    // Open File opens the outer archive on disk, and Show in Folder shows the folder that holds
    // it.
    QCOMPARE(port.shown.at(port.shown.size() - 2).kind, QStringLiteral("openFile"));
    QCOMPARE(port.shown.at(port.shown.size() - 2).text, bundle);
    QCOMPARE(port.shown.last().text, dir.path() + QLatin1Char('/'));
}

QTEST_MAIN(FilteringRunTest)
#include "tst_filteringrun.moc"
