// `norvale [FILE|FOLDER]...`: the program's answers without a window, and
// the window's source list after the entries it was started with.
#include "core/base/FaultPoints.h"
#include "shell/CommandLine.h"
#include "shell/Form1.h"
#include "support/ListEntries.h"
#include "support/ScriptedDialogPort.h"
#include "support/TempFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

// Checks the command line two ways: the program itself, run as a separate process, for the answers
// it gives before any window exists; and ReadCommandLine with Form1::addCommandLineEntries for the
// entries a started window takes into its source list.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // Resets FaultPoints after each test function so that a fault armed in one test cannot fire in
    // the next.
    void cleanup() { FaultPoints::reset(); }

    // Run with no display at all: these answers must not need one.
    void answersWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // a pattern for standard output
        QTest::addColumn<QString>("err"); // a pattern for standard error
        // Patterns are matched with DotMatchesEverythingOption, so the `.*` here spans every line
        // between the usage line and the later mention of --version.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "^Usage: norvale \\[FILE\\|FOLDER\\]\\.\\.\\.\n.*--version"
                                << "^$";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "^Norvale [0-9]+(\\.[0-9]+)+\n$" << "^$";
        // The first argument settles the answer: `--bogus` after `--help` is never looked at, and
        // the status stays 0.
        QTest::newRow("the first decides") << QStringList{"--help", "--bogus"} << 0 << "^Usage:" << "^$";
        // An unknown option gives status 2 and nothing on standard output. Standard error names
        // the option in quotes and, on a later line, points to `norvale --help`.
        QTest::newRow("an unknown option") << QStringList{"-x"} << 2 << "^$" << "'-x'.*\n.*norvale --help";
        // A word that looks like an option is still refused after a file name; only `--` turns
        // such words into entries.
        QTest::newRow("after a file") << QStringList{"a.txt", "--nope"} << 2 << "^$" << "'--nope'";
        // A lone dash is refused as an option rather than taken as a name.
        QTest::newRow("a lone dash") << QStringList{"-"} << 2 << "^$" << "'-'";
    }

    void answersWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The child starts from the system environment with the display variables and
        // QT_QPA_PLATFORM removed, so it has no display and no forced platform. An answer that
        // tried to open a window would fail here instead of passing.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess program;
        program.setProcessEnvironment(env);
        // The program is expected beside the test binary.
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/norvale"), arguments);
        // A hang fails after sixty seconds instead of blocking the suite.
        QVERIFY(program.waitForFinished(60000));
        const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(program.readAllStandardError());
        // NormalExit is checked first, so a crash shows as a crash and not as a wrong exit code.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const auto matches = [](const QString &text, const QString &pattern) {
            // A pattern is searched for anywhere in the text unless it anchors itself; "^$"
            // therefore demands that the stream be empty.
            return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(text).hasMatch();
        };
        // On a mismatch the actual output is printed with the failure.
        QVERIFY2(matches(stdOut, out), qPrintable(stdOut));
        QVERIFY2(matches(stdErr, err), qPrintable(stdErr));
    }

    void everythingAfterTwoDashesIsAnEntry()
    {
        // Only the first `--` ends option reading. Everything after it, including a second `--`
        // and words such as `--help`, is kept as an entry in the given order.
        const CommandLine line = ReadCommandLine({"a", "--", "-b", "--help", "--"});
        QCOMPARE(int(line.action), int(CommandLine::Action::Start));
        QCOMPARE(line.entries, (QStringList{"a", "-b", "--help", "--"}));
    }

    void theWindowListsFilesAndFolderTrees()
    {
        TempFiles dir;
        const QString a = dir.write(QStringLiteral("a.txt"), "a\n");
        const QString b = dir.write(QStringLiteral("tree/b.txt"), "b\n");
        // A name beginning with `~` inside a folder is left out when the folder is expanded; it is
        // absent from the expected list.
        dir.write(QStringLiteral("tree/~scratch.txt"), "s\n");
        const QString c = dir.write(QStringLiteral("tree/sub/c.log"), "c\n");
        // A name starting with a dash, given here as an absolute path, is an ordinary entry.
        const QString dash = dir.write(QStringLiteral("-dash.txt"), "d\n");
        // Never written, so this name is missing on disk.
        const QString gone = dir.path() + QStringLiteral("/gone.txt");
        const QString before = QDir::currentPath();
        // Relative entries are resolved against the current folder, so the test moves into `tree`
        // and moves back before any check.
        QVERIFY(QDir::setCurrent(dir.path() + QStringLiteral("/tree")));

        ScriptedDialogPort port;
        Form1 form(port);
        // An entry already in the list stays first, and the command-line entries are appended
        // after it.
        form.sourceList().append(QStringLiteral("/already/there.txt"));
        // Four entries: a relative file, a folder given with a trailing slash, a missing file and
        // the dash file. The folder expands to b.txt and then sub/c.log.
        form.addCommandLineEntries({"../a.txt", dir.path() + QStringLiteral("/tree/"), "../gone.txt", dash});
        // The current folder is restored before the first check, so a failing check cannot leave
        // the process in `tree`.
        QDir::setCurrent(before);

        // ".." is left for the kernel: "tree/../a.txt" is a.txt.
        const QString aAsTyped = dir.path() + QStringLiteral("/tree/../a.txt");
        // A relative name is made absolute by prefixing the current folder, with `..` kept as
        // typed. The missing name adds nothing to the list.
        QCOMPARE(entries(form.sourceList()), (QStringList{"/already/there.txt", aAsTyped, b, c, dash}));
        // Each line of the message is separated by "\r". The missing name is shown in the same
        // unresolved absolute form, followed by its reason in parentheses.
        QCOMPARE(port.messages(), QStringList{QStringLiteral("1 name on the command line was not added:\r")
                                              + dir.path() + QStringLiteral("/tree/../gone.txt (not found)")});
    }

    // A name through a link to a folder elsewhere, then "..": the file the
    // shell and the kernel open, beside the link's target.
    void dotDotAfterALinkNamesTheFileTheKernelOpens()
    {
        TempFiles dir;
        const QString real = dir.write(QStringLiteral("real/x.txt"), "real\n");
        dir.write(QStringLiteral("real/sub/s.txt"), "s\n");
        dir.write(QStringLiteral("work/x.txt"), "decoy\n");
        // work/lnk points to real/sub, so the kernel takes work/lnk/.. to be `real`. Removing
        // `lnk/..` as text would instead give work/x.txt, the decoy.
        QCOMPARE(::symlink("../real/sub", QFile::encodeName(dir.path() + QStringLiteral("/work/lnk")).constData()), 0);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path() + QStringLiteral("/work")));
        ScriptedDialogPort port;
        Form1 form(port);
        // The second spelling adds `./` and a doubled slash. Both names come out identical, so `.`
        // and `//` are tidied away while `..` is kept.
        form.addCommandLineEntries({"lnk/../x.txt", "./lnk//../x.txt"});
        QDir::setCurrent(before);
        const QString typed = dir.path() + QStringLiteral("/work/lnk/../x.txt");
        QCOMPARE(entries(form.sourceList()), (QStringList{typed, typed}));
        // canonicalFilePath follows the link, which shows that the kept name opens real/x.txt.
        QCOMPARE(QFileInfo(typed).canonicalFilePath(), QFileInfo(real).canonicalFilePath());
        // Both names exist through the link, so no message is shown.
        QCOMPARE(port.messages(), QStringList());
    }

    void namesNotAddedAreReportedTogether_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("lead");
        QTest::newRow("one") << 1 << QStringLiteral("1 name on the command line was not added:");
        // Ten thousand missing names still give a single message, with the count written out and
        // the plural wording.
        QTest::newRow("ten thousand") << 10000 << QStringLiteral("10000 names on the command line were not added:");
    }

    // However many names are missing, one message says so, with each
    // name's true reason.
    void namesNotAddedAreReportedTogether()
    {
        QFETCH(int, count);
        QFETCH(QString, lead);
        TempFiles dir;
        const QString kept = dir.write(QStringLiteral("kept.txt"), "k\n");
        QStringList given{kept};
        // Every extra name lies under a folder that does not exist.
        for (int i = 1; i <= count; ++i)
            given << QStringLiteral("/nonexistent/%1").arg(i);
        ScriptedDialogPort port;
        Form1 form(port);
        form.addCommandLineEntries(given);
        QCOMPARE(entries(form.sourceList()), QStringList{kept});
        QCOMPARE(port.messages().size(), 1);
        // Only the first three names are listed, each with its reason; the rest are summed up. For
        // 10000 names the tail reads "and 9997 more.".
        QString told = lead + QStringLiteral("\r/nonexistent/1 (not found)");
        if (count > 1)
            told += QStringLiteral("\r/nonexistent/2 (not found)\r/nonexistent/3 (not found)\rand %1 more.").arg(count - 3);
        QCOMPARE(port.messages().first(), told);
    }

    void whyANameIsNotAdded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << QStringLiteral("gone.txt") << QStringLiteral("not found");
        // A path that goes through a regular file as if it were a folder is reported as not found,
        // the same as a missing name.
        QTest::newRow("a file on the way") << QStringLiteral("kept.txt/x") << QStringLiteral("not found");
        // A NUL cannot be passed to the file system inside a name, so the reason is about the
        // characters and not the file.
        QTest::newRow("a NUL") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")
                              << QStringLiteral("bad characters in the filename");
        // A lone high surrogate has no valid encoding as a file name.
        QTest::newRow("a lone surrogate") << QStringLiteral("a") + QChar(0xD800) << QStringLiteral("bad characters in the filename");
        // `loop` is a link to itself, created below, so resolving loop/x fails with the system's
        // text for too many levels of links.
        QTest::newRow("a loop") << QStringLiteral("loop/x") << QStringLiteral("Too many levels of symbolic links");
    }

    void whyANameIsNotAdded()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        TempFiles dir;
        dir.write(QStringLiteral("kept.txt"), "k\n");
        const QByteArray loop = QFile::encodeName(dir.path() + QStringLiteral("/loop"));
        QCOMPARE(::symlink(loop.constData(), loop.constData()), 0);
        ScriptedDialogPort port;
        Form1 form(port);
        // The name is made absolute, so the current folder plays no part in this check.
        form.addCommandLineEntries({dir.path() + u'/' + name});
        QCOMPARE(entries(form.sourceList()), QStringList());
        QCOMPARE(port.messages(), QStringList{QStringLiteral("1 name on the command line was not added:\r") + dir.path()
                                              + u'/' + name + QStringLiteral(" (") + why + u')'});
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
