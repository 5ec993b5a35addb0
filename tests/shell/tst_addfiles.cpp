// "Add Text File(s)": what the open-file dialog's picks put into the source
// list, what a name that fails the name test brings, and the "All Files"
// filter of both file dialogs.
#include "shell/DesktopDialogPort.h"
#include "shell/Form1.h"
#include "shell/StepTrap.h"
#include "support/ListEntries.h"
#include "support/ScriptedDialogPort.h"
#include "support/TempFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {
// Each not-added message is the rejected path followed by this text, so the tests compare against
// path + NotAdded and count these messages by this suffix.
const QString NotAdded = QStringLiteral("\r\rwas not added because it has bad characters in the filename.");
} // namespace

// Drives Form1's add-files handler through a ScriptedDialogPort, whose queued picks answer the
// open dialog and whose shown list records every dialog and message in order.
class TestAddFiles : public QObject {
    Q_OBJECT

private:
    // Clicks "Add Text File(s)" with the dialog answering `picks`; returns
    // the source list afterwards.
    QStringList pick(ScriptedDialogPort &port, Form1 &form, const QStringList &picks)
    {
        // The answer must be queued before addFiles, because the handler takes it from the port
        // when it shows its dialog.
        port.openPicks.enqueue(picks);
        form.addFiles();
        return entries(form.sourceList());
    }

private slots:
    // Disarms any fault point that failingSteps armed, so the next test runs every step normally.
    void cleanup() { FaultPoints::reset(); }

    // An empty pick list stands for a cancelled dialog: the entry already listed stays alone, and
    // the test expects the dialog's filter in the title field of the recorded entry.
    void dialogSettingsAndCancel()
    {
        ScriptedDialogPort port;
        Form1 form(port);
        form.sourceList().append(QStringLiteral("/already/there.txt"));
        QCOMPARE(pick(port, form, {}), QStringList{QStringLiteral("/already/there.txt")});
        QCOMPARE(port.shown.size(), 1); // the dialog, and no message
        QCOMPARE(port.shown.first().kind, QStringLiteral("open"));
        QCOMPARE(port.shown.first().text, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
        QCOMPARE(port.shown.first().title, QStringLiteral("All Files (*.*)"));
        // The pointer must be back at 0 once the handler returns, even after a cancel.
        QCOMPARE(form.mousePointer(), 0);
    }

    void onePickIsAppendedUntested_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("an existing file") << true;
        QTest::newRow("a typed name with no such file") << false;
    }

    // With exactly one pick the name test is skipped, so a typed name with no file behind it is
    // still appended and no message appears.
    void onePickIsAppendedUntested()
    {
        QFETCH(bool, exists);
        TempFiles files;
        const QString path = exists ? files.write(QStringLiteral("one.txt"), "x\n")
                                    : files.path() + QStringLiteral("/typed name.txt");
        ScriptedDialogPort port;
        Form1 form(port);
        QCOMPARE(pick(port, form, {path}), QStringList{path});
        QVERIFY(port.messages().isEmpty());
    }

    // The entries follow the dialog's order c, a, b, not the alphabetical one, after the entry
    // that was already there.
    void severalPicksInTheDialogsOrder()
    {
        TempFiles files;
        const QString c = files.write(QStringLiteral("c.txt"), "c\n");
        const QString a = files.write(QStringLiteral("a.txt"), "a\n");
        const QString b = files.write(QStringLiteral("b b.log"), "b\n");
        ScriptedDialogPort port;
        Form1 form(port);
        form.sourceList().append(a);
        // A file already listed joins again: the list keeps duplicates.
        QCOMPARE(pick(port, form, {c, a, b}), (QStringList{a, c, a, b}));
        QVERIFY(port.messages().isEmpty());
    }

    // With several picks each one is tested, so the missing middle name is dropped, a and c join,
    // and a single message box follows the dialog.
    void anUnreadableNameAmongSeveral()
    {
        TempFiles files;
        const QString a = files.write(QStringLiteral("a.txt"), "a\n");
        const QString gone = files.path() + QStringLiteral("/gone.txt");
        const QString c = files.write(QStringLiteral("c.txt"), "c\n");
        ScriptedDialogPort port;
        Form1 form(port);
        QCOMPARE(pick(port, form, {a, gone, c}), (QStringList{a, c}));
        QCOMPARE(port.shown.size(), 2);
        const ScriptedDialogPort::Shown &box = port.shown.at(1);
        QCOMPARE(box.kind, QStringLiteral("message"));
        QCOMPARE(box.text, gone + NotAdded);
        QCOMPARE(box.title, QStringLiteral("Norvale"));
        QCOMPARE(box.extra, QStringLiteral("Ok/None"));
    }

    // These folders exist on the test machine, while the missing name must not, which the check
    // below guards.
    void picksInTheRootFolder()
    {
        // Joining "/" and a name would double the separator; the entries
        // have one. Folders answer the name test like files.
        const QString missing = QStringLiteral("/norvale-test-no-such-file.txt");
        QVERIFY(!QFile::exists(missing));
        ScriptedDialogPort port;
        Form1 form(port);
        QCOMPARE(pick(port, form, {QStringLiteral("/tmp"), missing, QStringLiteral("/usr")}),
                 (QStringList{QStringLiteral("/tmp"), QStringLiteral("/usr")}));
        QCOMPARE(port.messages(), QStringList{missing + NotAdded});
    }

    void picksFromDifferentFolders()
    {
        // Names typed with their own folders: each entry is still the path
        // the dialog gave.
        TempFiles files;
        const QString a = files.write(QStringLiteral("one/a.txt"), "a\n");
        const QString b = files.write(QStringLiteral("two/deeper/b.txt"), "b\n");
        ScriptedDialogPort port;
        Form1 form(port);
        QCOMPARE(pick(port, form, {a, b}), (QStringList{a, b}));
    }

    // Each row arms a fault at one step of PushButton1_Click. For example, row 136 fails appending
    // a and c, giving two reports and an empty list, while the missing name still brings its
    // not-added message. Row 140 fails at the loop's end after a has joined, so only a is listed.
    void failingSteps_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("picks"); // 1: one file; 3: a, a missing name, c
        QTest::addColumn<QStringList>("listed"); // names below the folder, "gone" the missing one
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("notAddedMessages");
        QTest::newRow("110 the dialog") << 110 << 3 << QStringList{} << 1 << 0;
        QTest::newRow("120 appending the one pick") << 120 << 1 << QStringList{} << 1 << 0;
        QTest::newRow("134 the name test: appended untested") << 134 << 3
                                                               << QStringList{"a.txt", "gone", "c.txt"} << 3 << 0;
        QTest::newRow("136 appending: the next still joins") << 136 << 3 << QStringList{} << 2 << 1;
        QTest::newRow("138 the message") << 138 << 3 << QStringList{"a.txt", "c.txt"} << 1 << 0;
        QTest::newRow("140 the loop's end ends the handler") << 140 << 3 << QStringList{"a.txt"} << 1 << 0;
    }

    void failingSteps()
    {
        QFETCH(int, line);
        QFETCH(int, picks);
        QFETCH(QStringList, listed);
        QFETCH(int, reports);
        QFETCH(int, notAddedMessages);

        TempFiles files;
        const QString a = files.write(QStringLiteral("a.txt"), "a\n");
        const QString gone = files.path() + QStringLiteral("/gone");
        const QString c = files.write(QStringLiteral("c.txt"), "c\n");
        // One pick takes the untested single-file path, and three picks take the loop with the
        // name test.
        const QStringList answer = picks == 1 ? QStringList{a} : QStringList{a, gone, c};

        // The fault is armed before the form exists and stays armed for every hit, which is what
        // the rows' report counts assume.
        FaultPoints::arm(StepTrap::pointOf(QStringLiteral("PushButton1_Click"), line), -1);
        ScriptedDialogPort port;
        Form1 form(port);
        pick(port, form, answer);

        QStringList expected;
        for (const QString &name : listed)
            expected << files.path() + QLatin1Char('/') + name;
        QCOMPARE(entries(form.sourceList()), expected);

        // Error reports are told apart by their title and must name the armed line. Any other
        // message ending in NotAdded counts as a rejected name.
        int reportCount = 0, notAdded = 0;
        for (const ScriptedDialogPort::Shown &s : std::as_const(port.shown)) {
            if (s.kind != QLatin1String("message"))
                continue;
            if (s.title == QLatin1String("Application Error")) {
                ++reportCount;
                QVERIFY2(s.text.contains(QStringLiteral("Form1.PushButton1_Click at line %1").arg(line)),
                         qPrintable(s.text));
            } else if (s.text.endsWith(NotAdded)) {
                ++notAdded;
            }
        }
        QCOMPARE(reportCount, reports);
        QCOMPARE(notAdded, notAddedMessages);
    }

    // "All Files" in both file dialogs lists every file, also a name with
    // no dot, so a user sees the file they are about to overwrite.
    void allFilesListsNamesWithoutADot_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }

    void allFilesListsNamesWithoutADot()
    {
        QFETCH(bool, save);
        TempFiles dir;
        dir.write(QStringLiteral("README"), "x");
        dir.write(QStringLiteral("a.txt"), "x");
        QStringList listed;
        // The file dialogs block until they close, so this single shot runs inside the modal
        // dialog's own event loop and inspects it there.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->setDirectory(dir.path());
            // The filter is selected by the name "All Files (*)", not the "*.*" form the port was
            // given, so README with no dot must appear.
            dialog->selectNameFilter(QStringLiteral("All Files (*)"));
            const auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            // The file model fills in the background. The wait gives it up to five seconds, and
            // its result is ignored because the comparison below reports any shortfall.
            const auto bothListed = [&] { return view && view->model()->rowCount(view->rootIndex()) == 2; };
            [[maybe_unused]] const bool listedInTime = QTest::qWaitFor(bothListed, 5000);
            for (int r = 0; view && r < view->model()->rowCount(view->rootIndex()); ++r)
                listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
            // Rejecting the dialog returns control to openFiles or saveFile below.
            dialog->reject();
        });
        DesktopDialogPort port;
        const QString filter = QStringLiteral("Text Files (*.txt);;All Files (*.*)");
        if (save)
            port.saveFile(QStringLiteral("Save"), filter);
        else
            port.openFiles(QStringLiteral("Open"), filter);
        // The model's row order is not assumed, so the names are sorted before comparing.
        listed.sort();
        QCOMPARE(listed, QStringList({"README", "a.txt"}));
    }
};

QTEST_MAIN(TestAddFiles)
#include "tst_addfiles.moc"
