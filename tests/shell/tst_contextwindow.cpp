// A result shown among the lines of its file: the window a run's result
// opens (menu or Enter), its lines, the result's row and match, the notice
// for a file changed since the run, and the messages for a file gone or
// locked.
#include "shell/ContextWindow.h"
#include "shell/Form1.h"
#include "support/NamedChild.h"
#include "support/ScriptedDialogPort.h"
#include "support/TempFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

// Encodes the text as UTF-16 little-endian, starting with the byte-order mark. Each QChar is
// written as its low byte and then its high byte, so an ASCII letter becomes its own code followed
// by a zero byte.
QByteArray utf16le(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

// A zip holding a first member, then `bytes` as logs/app.log.
QByteArray zipped(const QByteArray &bytes)
{
    // Builds the zip with python3's zipfile, passing the member's bytes on standard input.
    // first.txt is written first, so a window showing app.log's lines proves that it follows the
    // result's own member. An empty result means python3 failed, and the caller turns that into a
    // skip.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import io, sys, zipfile\n"
                            "b = io.BytesIO()\n"
                            "with zipfile.ZipFile(b, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                            "    z.writestr('first.txt', 'first member, disk and needle\\n')\n"
                            "    z.writestr('logs/app.log', sys.stdin.buffer.read())\n"
                            "sys.stdout.buffer.write(b.getvalue())\n")});
    // The write channel is closed after the bytes so that the script's read() sees the end of its
    // input.
    p.write(bytes);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // A non-zero exit gives an empty array; a python3 that never started also leaves the output
    // empty.
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// A run over one file keeping lines containing (not containing) `text`.
void runOver(Form1 &form, const QString &path, const QString &text, bool containing = true)
{
    // Clearing the list first makes this file the only source, so result 1 is this file's first
    // kept line.
    form.sourceList().clear();
    form.sourceList().append(path);
    // Option1 with Text1 keeps lines containing the text, and Option2 with Text2 keeps lines
    // without it; the chosen radio button decides which box is read.
    if (containing) {
        namedChild<QRadioButton>(form, "Option1")->setChecked(true);
        namedChild<QLineEdit>(form, "Text1")->setText(text);
    } else {
        namedChild<QRadioButton>(form, "Option2")->setChecked(true);
        namedChild<QLineEdit>(form, "Text2")->setText(text);
    }
    // The callers read the results right after this call, so the run has finished by the time
    // startFiltering returns.
    form.startFiltering();
}

// Waits until the window shows the result's row and the whole file.
void settle(ContextWindow &w)
{
    // The found row comes first. Then the window's first QTimer must be idle, which is taken as
    // the whole file having been loaded. Each wait gives up after sixty seconds.
    QTRY_VERIFY_WITH_TIMEOUT(w.foundShown(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<QTimer *>()->isActive(), 60000);
}

} // namespace

// Opens result windows from runs over real files and checks their rows, their titles, the found
// row, its match span, the changed-file notice, and the messages shown when no window opens.
class ContextWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheFileAroundTheResult_data();
    void showsTheFileAroundTheResult();
    void changedSinceTheRun_data();
    void changedSinceTheRun();
    void goneOrLockedIsAMessage();
    void menuEnterAndEscape();
};

void ContextWindowTest::showsTheFileAroundTheResult_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("pack"); // "", "gzip", or "zip": the file as a member of a zip
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("containing");
    QTest::addColumn<QStringList>("lines");  // every line the window shows
    QTest::addColumn<int>("found");          // the first result's line
    QTest::addColumn<QPoint>("match");       // (start, length) in its text; (-1, -1): none

    // "café" with a precomposed é, used to build the expected lines.
    const QString e = QStringLiteral("caf\u00e9");
    // Case is ignored by default, so `needle` finds `Needle`. The match starts at offset 4 of "the
    // Needle here" and is 6 long. The empty line and the last line without a line feed are both
    // still shown.
    QTest::newRow("UTF-8, any case") << QByteArray("one\nthe Needle here\n\nlast") << "" << "needle" << true
                                     << QStringList{"one", "the Needle here", "", "last"} << 2 << QPoint(4, 6);
    // CR LF ends each line, and the final CR LF adds no empty line. Offsets count QChars: "café au
    // lait" has 8 before `lait`, so the span is (8, 4).
    QTest::newRow("UTF-16 LE with CR LF") << utf16le("x\r\n" + e + " au lait\r\n") << "" << "lait" << true
                                          << QStringList{"x", e + " au lait"} << 2 << QPoint(8, 4);
    // These bytes are not valid UTF-8, so the file is read as Windows-1252. In "café été" the text
    // `ét` starts after "café " at offset 5 and is 2 long.
    QTest::newRow("Windows-1252 bytes") << QByteArray("\x80 5\ncaf\xE9 \xE9t\xE9\n") << "" << "\u00e9t" << true
                                        << QStringList{"\u20ac 5", e + " \u00e9t\u00e9"} << 2 << QPoint(5, 2);
    // The file is compressed before it is written but is still named app.log, so the title and the
    // lines are those of the uncompressed text. `disk` sits at offset 7 in "error: disk".
    QTest::newRow("gzip") << QByteArray("a\nb\nerror: disk\n") << "gzip" << "disk" << true
                          << QStringList{"a", "b", "error: disk"} << 3 << QPoint(7, 4);
    // The result of the second member: its lines alone, under its name.
    QTest::newRow("a member of a zip") << QByteArray("a\nb\nerror: disk\n") << "zip" << "error" << true
                                       << QStringList{"a", "b", "error: disk"} << 3 << QPoint(0, 5);
    QTest::newRow("a run of lines not containing: no match shown")
        << QByteArray("skip\nkept\n") << "" << "skip" << false << QStringList{"skip", "kept"} << 2
        << QPoint(-1, -1);
}

void ContextWindowTest::showsTheFileAroundTheResult()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, pack);
    QFETCH(QString, search);
    QFETCH(bool, containing);
    QFETCH(QStringList, lines);
    QFETCH(int, found);
    QFETCH(QPoint, match);
    // The assignment inside the condition replaces the bytes with their packed form. An empty
    // array means the tool is missing, and the row is skipped.
    if (pack == QLatin1String("gzip") && (file = TempFiles::gzip(file)).isEmpty())
        QSKIP("gzip is not installed");
    if (pack == QLatin1String("zip") && (file = zipped(file)).isEmpty())
        QSKIP("python3 is not installed");
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    // The file is always named app.log, whatever the packing, so the expected title can be built
    // from it alone.
    runOver(form, dir.write(QStringLiteral("app.log"), file), search, containing);
    QVERIFY(form.resultList().count() >= 1);
    // Clearing the port drops the run's own message, so the check below sees only what opening the
    // window shows.
    port.clear();

    // QPointer becomes null if the window is deleted, which the checks rely on instead of a
    // dangling pointer.
    QPointer<ContextWindow> w = form.showInContext(1);
    QVERIFY(w);
    settle(*w);
    // The title is the file's name, a colon, and the found line's 1-based number.
    QCOMPARE(w->windowTitle(), QStringLiteral("app.log:%1 - Norvale").arg(found));
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QVERIFY(!w->notice().isVisible());
    const ContextModel &m = w->model();
    QCOMPARE(m.rowCount(), int(lines.size()));
    for (int r = 0; r < m.rowCount(); ++r) {
        // Column 0 holds the 1-based line number and column 1 the line's text.
        QCOMPARE(m.index(r, 0).data().toString(), QString::number(r + 1));
        QCOMPARE(m.index(r, 1).data().toString(), lines.at(r));
    }
    // Rows are 0-based, so the found line N is row N-1, and it is both current and selected.
    QCOMPARE(w->view().currentIndex().row(), found - 1);
    QVERIFY(w->view().selectionModel()->isRowSelected(found - 1));
    // MatchRole holds QPoint(start, length) and is invalid when nothing was matched; the invalid
    // case is mapped to (-1, -1) to compare with the column.
    const QVariant span = m.index(found - 1, 1).data(ContextModel::MatchRole);
    QCOMPARE(span.isValid() ? span.toPoint() : QPoint(-1, -1), match);
    // Another row (row 1 when the found line is the first, otherwise row 0) carries no match.
    QVERIFY(!m.index(found == 1 ? 1 : 0, 1).data(ContextModel::MatchRole).isValid());
    QCOMPARE(port.messages(), QStringList());
    // Rendering the window runs the painting of the match at least once; the image itself is not
    // compared.
    w->grab(); // paints the match
}

void ContextWindowTest::changedSinceTheRun_data()
{
    QTest::addColumn<QByteArray>("after"); // what the file holds when the window opens; empty: as it was
    QTest::newRow("unchanged") << QByteArray();
    // The second line keeps its text, but the file is longer than at the run, so the notice is
    // still expected.
    QTest::newRow("grown") << QByteArray("a\nb target\nc\nmore\n");
    // The size is unchanged, so only the newer modification time can tell that the file was
    // rewritten.
    QTest::newRow("rewritten, same size") << QByteArray("A\nB target\nC\n");
}

void ContextWindowTest::changedSinceTheRun()
{
    QFETCH(QByteArray, after);
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    const QString path = dir.write(QStringLiteral("f.txt"), "a\nb target\nc\n");
    runOver(form, path, QStringLiteral("target"));
    if (!after.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(after);
        f.flush();
        // A rewrite within the same tick of the clock still shows as a new time.
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        f.close();
    }
    QPointer<ContextWindow> w = form.showInContext(1);
    QVERIFY(w);
    settle(*w);
    // The notice shows exactly when the file was rewritten after the run.
    QCOMPARE(w->notice().isVisible(), !after.isEmpty());
    if (!after.isEmpty())
        QCOMPARE(w->notice().text(),
                 QStringLiteral("This file has changed since the run; the lines shown may not be those found."));
    QCOMPARE(w->model().index(1, 1).data().toString(), QString::fromLatin1(after.isEmpty() ? "b target" : after.split('\n')[1]));
}

void ContextWindowTest::goneOrLockedIsAMessage()
{
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    const QString gone = dir.write(QStringLiteral("gone.log"), "x target\n");
    runOver(form, gone, QStringLiteral("target"));
    // The file is removed after the run, so the result's origin names a file that is gone.
    QFile::remove(gone);
    port.clear();
    // No window opens: showInContext returns null and a single message names the path.
    QVERIFY(!form.showInContext(1));
    QCOMPARE(port.messages(), QStringList{QStringLiteral("Cannot show %1: the file is no longer there.").arg(gone)});
    QCOMPARE(port.shown.constLast().title, QStringLiteral("Norvale"));
    // A refused file leaves no ContextWindow behind as a child of the form.
    QVERIFY(form.findChildren<ContextWindow *>().isEmpty());

    // Root ignores permission bits, so the locked half would open; it is only checked for other
    // users.
    if (::geteuid() == 0)
        return; // permissions do not stop root
    const QString locked = dir.write(QStringLiteral("locked.log"), "y target\n");
    runOver(form, locked, QStringLiteral("target"));
    // An empty permission set removes every read bit, so opening the file fails.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    port.clear();
    QVERIFY(!form.showInContext(1));
    QCOMPARE(port.messages().size(), 1);
    // "ermission" matches both "Permission" and "permission", whichever the system's error text
    // uses.
    QVERIFY2(port.messages()[0].contains(locked) && port.messages()[0].contains(QLatin1String("ermission")),
             qPrintable(port.messages()[0]));
    QVERIFY(form.findChildren<ContextWindow *>().isEmpty());
}

// The menu item (disabled without an origin), Enter in the result list,
// several windows at once, and Escape.
void ContextWindowTest::menuEnterAndEscape()
{
    TempFiles dir;
    ScriptedDialogPort port;
    Form1 form(port);
    // A row typed into the list has no file behind it.
    form.resultList().append(QStringLiteral("no origin"));
    // resultMenu hands back a menu that the caller deletes; unique_ptr does that here and again on
    // reset.
    std::unique_ptr<QMenu> menu(form.resultMenu(1));
    // Finds the item by its text and gives null when the menu has none.
    const auto item = [&]() -> QAction * {
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String("Show in Context"))
                return a;
        return nullptr;
    };
    QVERIFY(item());
    QVERIFY(!item()->isEnabled());
    QVERIFY(!form.showInContext(1));

    runOver(form, dir.write(QStringLiteral("k.txt"), "1 hit\n2\n3 hit\n"), QStringLiteral("hit"));
    menu.reset(form.resultMenu(2));
    QVERIFY(item()->isEnabled());
    item()->trigger();
    QCOMPARE(form.findChildren<ContextWindow *>().size(), 1);
    QCOMPARE(form.findChildren<ContextWindow *>()[0]->windowTitle(), QStringLiteral("k.txt:3 - Norvale"));

    // Real key events need a shown, exposed window.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *results = namedChild<ListView>(form, "ListView2");
    results->setFocus();
    results->selectRow(0);
    // Enter on the selected first row opens a second window; the one from the menu stays open.
    QTest::keyClick(results, Qt::Key_Return);
    const QList<ContextWindow *> open = form.findChildren<ContextWindow *>();
    QCOMPARE(open.size(), 2);
    QPointer<ContextWindow> first = open[0]->windowTitle().endsWith(QLatin1String(":1 - Norvale")) ? open[0] : open[1];
    QCOMPARE(first->windowTitle(), QStringLiteral("k.txt:1 - Norvale"));
    settle(*first);
    QVERIFY(first->isVisible());
    QTest::keyClick(&first->view(), Qt::Key_Escape);
    // QTRY_VERIFY keeps running the event loop until the window is gone, so deletion may come
    // after the key event.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(form.findChildren<ContextWindow *>().size(), 1);
}

QTEST_MAIN(ContextWindowTest)
#include "tst_contextwindow.moc"
