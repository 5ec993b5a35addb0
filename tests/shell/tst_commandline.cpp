// `norvale [FILE|FOLDER]...`: the program's answers without a window, and
// the window's source list after the entries it was started with.
#include "core/FaultPoints.h"
#include "shell/CommandLine.h"
#include "shell/Form1.h"
#include "support/ListEntries.h"
#include "support/ScriptedDialogPort.h"
#include "support/TempFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { FaultPoints::reset(); }

    // Run with no display at all: these answers must not need one.
    void answersWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // a pattern for standard output
        QTest::addColumn<QString>("err"); // a pattern for standard error
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "^Usage: norvale \\[FILE\\|FOLDER\\]\\.\\.\\.\n.*--version"
                                << "^$";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "^Norvale [0-9]+(\\.[0-9]+)+\n$" << "^$";
        QTest::newRow("the first decides") << QStringList{"--help", "--bogus"} << 0 << "^Usage:" << "^$";
        QTest::newRow("an unknown option") << QStringList{"-x"} << 2 << "^$" << "'-x'.*\n.*norvale --help";
        QTest::newRow("after a file") << QStringList{"a.txt", "--nope"} << 2 << "^$" << "'--nope'";
        QTest::newRow("a lone dash") << QStringList{"-"} << 2 << "^$" << "'-'";
    }

    void answersWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/norvale"), arguments);
        QVERIFY(program.waitForFinished(60000));
        const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const auto matches = [](const QString &text, const QString &pattern) {
            return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(text).hasMatch();
        };
        QVERIFY2(matches(stdOut, out), qPrintable(stdOut));
        QVERIFY2(matches(stdErr, err), qPrintable(stdErr));
    }

    void everythingAfterTwoDashesIsAnEntry()
    {
        const CommandLine line = ReadCommandLine({"a", "--", "-b", "--help", "--"});
        QCOMPARE(int(line.action), int(CommandLine::Action::Start));
        QCOMPARE(line.entries, (QStringList{"a", "-b", "--help", "--"}));
    }

    void theWindowListsFilesAndFolderTrees()
    {
        TempFiles dir;
        const QString a = dir.write(QStringLiteral("a.txt"), "a\n");
        const QString b = dir.write(QStringLiteral("tree/b.txt"), "b\n");
        dir.write(QStringLiteral("tree/~scratch.txt"), "s\n");
        const QString c = dir.write(QStringLiteral("tree/sub/c.log"), "c\n");
        const QString dash = dir.write(QStringLiteral("-dash.txt"), "d\n");
        const QString gone = dir.path() + QStringLiteral("/gone.txt");
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path() + QStringLiteral("/tree")));

        ScriptedDialogPort port;
        Form1 form(port);
        form.sourceList().append(QStringLiteral("/already/there.txt"));
        form.addCommandLineEntries({"../a.txt", dir.path() + QStringLiteral("/tree/"), "../gone.txt", dash});
        QDir::setCurrent(before);

        QCOMPARE(entries(form.sourceList()), (QStringList{"/already/there.txt", a, b, c, dash}));
        QCOMPARE(port.messages(),
                 QStringList{gone + QStringLiteral("\r\rwas not added because it has bad characters in the filename.")});
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
