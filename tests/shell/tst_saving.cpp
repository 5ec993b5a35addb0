// Saving the result list: the exact bytes of the file, the dialog and the
// overwrite question, the pointer, failures that must leave an old file
// whole, and a list that changes while the save lets events run.
#include "core/base/FaultPoints.h"
#include "core/lists/ListStore.h"
#include "core/lists/ResultWriter.h"
#include "core/text/Wtf8.h"
#include "shell/ErrorReport.h"
#include "shell/Form1.h"
#include "shell/StepTrap.h"
#include "support/ListEntries.h"
#include "support/NamedChild.h"
#include "support/ScriptedDialogPort.h"
#include "support/TempFiles.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// Builds a QString from a char16_t literal, so non-ASCII test text is spelled by code point rather
// than depending on how the source file is encoded.
QString u(const char16_t *s) { return QString::fromUtf16(s); }

// The save handler's name: it builds the expected report text and, through StepTrap::pointOf,
// picks the fault point for one of its numbered steps.
const QString Handler = QStringLiteral("PushButton4_Click");

QStringList folderListing(const QString &dir)
{
    // Hidden and system entries are listed too, sorted by name, so a temporary file left behind by
    // a save would show up in the comparisons.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                               QDir::Name);
}

// Ends every line with CR LF, the last one included: {"a", "b"} gives "a\r\nb\r\n", and an empty
// list gives no bytes.
QByteArray crlfLines(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

// The full report text expected when the handler stops at the given step; the default description
// is the text of an injected fault, not of a system error.
QString reportFor(int line, const QString &description = QStringLiteral("Injected fault"))
{
    return handlerErrorMessage(procedureText(Handler), line, description);
}

// The save dialog and the question, answered as the test says.
struct Saving {
    // Declared before form, so it is built first and outlives the form that holds a reference to
    // it.
    ScriptedDialogPort port;
    Form1 form{port};
    // Refers into the form's list, so it is valid only while form, declared above it, lives.
    ListModel &results = form.resultList();
};

} // namespace

class SavingTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Disarms every fault point after each test function, so a fault armed by one test cannot
        // fire in the next.
        FaultPoints::reset();
    }

    void savedBytes_data();
    void savedBytes();
    void csvBytes_data();
    void csvBytes();
    void csvAfterARun();
    void wholeJobFromUtf16Source();
    void nameWithoutExtensionStaysSo();
    void cancelWritesNothing();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void doneShowsWhileBusy();
    void targetThatCannotBeOpened_data();
    void targetThatCannotBeOpened();
    void failingWriteKeepsOldFile_data();
    void failingWriteKeepsOldFile();
    void fullFileSystemKeepsOldFile();
    void failingStepsContinueAsTheTableSays_data();
    void failingStepsContinueAsTheTableSays();
    void listChangedDuringSave_data();
    void listChangedDuringSave();
    void writerInManyPieces();
    void snapshotOutlivesChanges();
};

void SavingTest::savedBytes_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("three entries") << QStringList{"first", "second line", "third"}
                                   << QByteArray("first\r\nsecond line\r\nthird\r\n");
    QTest::newRow("empty list") << QStringList{} << QByteArray();
    QTest::newRow("one empty entry") << QStringList{""} << QByteArray("\r\n");
    // The plain types write UTF-8 with no byte-order mark, unlike the CSV type below.
    QTest::newRow("non-ASCII as UTF-8, no mark")
        << QStringList{u(u"Gr\u00FC\u00DFe \u20AC"), u(u"\u65E5\u672C")}
        << crlfLines({"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"});
    QTest::newRow("outside the BMP") << QStringList{u(u"a\U0001F600b")} << crlfLines({"a\xF0\x9F\x98\x80" "b"});
    QTest::newRow("lone surrogates as ?")
        << QStringList{u(u"a") + QChar(0xD800) + u(u"b"), QString(QChar(0xDFFF)), u(u"x") + QChar(0xDC00)}
        << crlfLines({"a?b", "?", "x?"});
    // U+D55C and U+D7FF encode as ED 95 9C and ED 9F BF; they share the lead byte of encoded
    // surrogates, but their second byte is below A0, so they are kept as they are, not turned into
    // ?.
    QTest::newRow("characters that begin with ED kept")
        << QStringList{u(u"\uD55C\uD7FF")} << crlfLines({"\xED\x95\x9C\xED\x9F\xBF"});
    // The plain types quote and escape nothing: tab, quotes and comma go out as typed.
    QTest::newRow("tab and quotes unescaped") << QStringList{"a\t\"b\",c"} << crlfLines({"a\t\"b\",c"});
}

void SavingTest::savedBytes()
{
    QFETCH(QStringList, list);
    QFETCH(QByteArray, bytes);
    // Both plain types write the same bytes.
    for (const QString &type : {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*.*)")}) {
        // A fresh folder and form for each pass, so the listing check sees only this pass's file.
        TempFiles dir;
        Saving s;
        fill(s.results, list);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("out.txt"));
        // The scripted port answers the save dialog with this path and this file type.
        s.port.savePicks << path;
        s.port.saveTypes << type;

        s.form.saveResults();

        QCOMPARE(TempFiles::read(path), bytes);
        QCOMPARE(QFileInfo(path).size(), qint64(bytes.size()));
        QCOMPARE(folderListing(dir.path()), QStringList{"out.txt"});
        // The dialog as set up, no question for a new file, then "Done.".
        QCOMPARE(s.port.shown.size(), 2);
        QCOMPARE(s.port.shown[0].kind, QStringLiteral("save"));
        QCOMPARE(s.port.shown[0].text, QStringLiteral("Save"));
        // The port records the dialog's filter list in the title field; the CSV type comes third.
        QCOMPARE(s.port.shown[0].title,
                 QStringLiteral("Text Files (*.txt);;All Files (*.*);;CSV With File And Line (*.csv)"));
        QCOMPARE(s.port.shown[1].text, QStringLiteral("Done."));
        QCOMPARE(s.port.shown[1].title, QStringLiteral("Norvale"));
        QCOMPARE(s.port.shown[1].extra, QStringLiteral("Ok/None"));
        QCOMPARE(entries(s.results), list); // the list is only read
    }
}

// One result for the CSV table: its source ("" for an unknown origin), its
// line number there, and its text.
struct CsvEntry {
    // Empty means the row is appended with no source; otherwise "|" parts the outer file from the
    // archive members, split in csvBytes.
    QString source;
    // Held in 64 bits so one row can use a line number past the 32-bit range.
    quint64 line;
    QString text;
};
using CsvEntries = QList<CsvEntry>;
// Registers the list type so QTest can carry it in a data column.
Q_DECLARE_METATYPE(CsvEntries)

void SavingTest::csvBytes_data()
{
    QTest::addColumn<CsvEntries>("list");
    QTest::addColumn<QByteArray>("bytes");
    // The CSV starts with a UTF-8 byte-order mark and the fixed header, even when no rows follow.
    const QByteArray head("\xEF\xBB\xBF" "File,Line,Text\r\n");
    QTest::newRow("empty list: mark and header") << CsvEntries{} << head;
    QTest::newRow("plain fields unquoted")
        << CsvEntries{{"/d/a.log", 3, "alpha beta"}, {"/d/a.log", 17, "gamma"}}
        << head + "/d/a.log,3,alpha beta\r\n/d/a.log,17,gamma\r\n";
    QTest::newRow("comma quoted") << CsvEntries{{"/d/a.log", 1, "a,b"}} << head + "/d/a.log,1,\"a,b\"\r\n";
    // A quote forces quoting and is doubled, so a text made of one quote becomes four quote
    // characters.
    QTest::newRow("quotes doubled")
        << CsvEntries{{"/d/a.log", 2, "say \"hi\""}, {"/d/a.log", 3, "\""}}
        << head + "/d/a.log,2,\"say \"\"hi\"\"\"\r\n/d/a.log,3,\"\"\"\"\r\n";
    // A lone CR or LF also forces quotes and is written raw inside them.
    QTest::newRow("CR and LF inside quoted")
        << CsvEntries{{"/d/a.log", 4, "one\rtwo"}, {"/d/a.log", 5, "x\ny"}}
        << head + "/d/a.log,4,\"one\rtwo\"\r\n/d/a.log,5,\"x\ny\"\r\n";
    QTest::newRow("tab and semicolon unquoted")
        << CsvEntries{{"/d/a.log", 6, "a\tb;c"}} << head + "/d/a.log,6,a\tb;c\r\n";
    QTest::newRow("empty text") << CsvEntries{{"/d/a.log", 7, ""}} << head + "/d/a.log,7,\r\n";
    QTest::newRow("non-ASCII as UTF-8, surrogate as ?")
        << CsvEntries{{u(u"/d/\u00E9t\u00E9.log"), 8, u(u"Gr\u00FC\u00DFe \u20AC") + QChar(0xD800)}}
        << head + "/d/\xC3\xA9t\xC3\xA9.log,8,Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC?\r\n";
    QTest::newRow("source with comma and quote quoted")
        << CsvEntries{{"/d/a,\"b\".log", 9, "t"}} << head + "\"/d/a,\"\"b\"\".log\",9,t\r\n";
    // A row with no origin leaves both the file and the line field empty, not 0.
    QTest::newRow("unknown origin: empty fields")
        << CsvEntries{{"", 0, "typed"}, {"/d/a.log", 10, "read"}, {"", 0, "a,b"}}
        << head + ",,typed\r\n/d/a.log,10,read\r\n,,\"a,b\"\r\n";
    QTest::newRow("sources change and come back")
        << CsvEntries{{"/d/a", 1, "x"}, {"/d/b", 1, "y"}, {"/d/a", 2, "z"}}
        << head + "/d/a,1,x\r\n/d/b,1,y\r\n/d/a,2,z\r\n";
    // "|" parts an archive from its member here; the file shows "!".
    QTest::newRow("a member of an archive")
        << CsvEntries{{"/d/b.zip|logs/in.tar|app.log", 12, "m"}} << head + "/d/b.zip!logs/in.tar!app.log,12,m\r\n";
    // 5000000000 is above 2^32 = 4294967296, so the line column must come from the full 64-bit
    // value.
    QTest::newRow("line beyond 32 bits")
        << CsvEntries{{"/d/a", 5000000000ULL, "far"}} << head + "/d/a,5000000000,far\r\n";
}

void SavingTest::csvBytes()
{
    QFETCH(CsvEntries, list);
    QFETCH(QByteArray, bytes);
    TempFiles dir;
    Saving s;
    ListStore &store = s.results.store();
    // Fills the store directly rather than through a run, so each origin is set exactly as the
    // table says.
    for (const CsvEntry &e : list) {
        if (e.source.isEmpty()) {
            store.append(e.text);
            continue;
        }
        // The first part is the file on disk; the rest are the archive members passed to
        // beginSource.
        QStringList members = e.source.split(u'|');
        const QString path = members.takeFirst();
        store.beginSource(path, members);
        // The text goes in as Wtf8 bytes, so a lone surrogate in the table reaches the store and
        // the writer must turn it into ?.
        const QByteArray b = Wtf8::encode(e.text);
        QVERIFY(store.tryAppendLine(b.constData(), size_t(b.size()), LineNumber(e.line)));
    }
    // Brings the model up to date with the rows appended straight to its store, as
    // snapshotOutlivesChanges also does after appendBytes.
    s.results.sync();
    const QString path = QDir(dir.path()).filePath(QStringLiteral("out.csv"));
    s.port.savePicks << path;
    s.port.saveTypes << QStringLiteral("CSV With File And Line (*.csv)");

    s.form.saveResults();

    QCOMPARE(TempFiles::read(path), bytes);
    // Only "Done.": a new target raises no overwrite question.
    QCOMPARE(s.port.messages(), QStringList{"Done."});
    QCOMPARE(folderListing(dir.path()), QStringList{"out.csv"});
}

void SavingTest::csvAfterARun()
{
    // A run's results, narrowed, saved as CSV: each row with its file and line.
    TempFiles dir;
    // The last line ends in CR LF; the expected CSV shows "keep, 2" without the CR, so the line
    // ending is not part of the text.
    const QString a = dir.write(QStringLiteral("a.txt"), "keep 1\nskip\nkeep, 2\r\n");
    const QString b = dir.write(QStringLiteral("b.txt"), "x\nkeep \"3\"\nkeep drop\n");
    Saving s;
    s.form.sourceList().append(a);
    s.form.sourceList().append(b);
    namedChild<QLineEdit>(s.form, "Text1")->setText(QStringLiteral("keep"));
    s.form.startFiltering();
    // The scripted input answers the prompt that asks for the text to remove.
    s.port.inputs << QStringLiteral("drop");
    s.form.removeResultsContaining();
    const QString path = QDir(dir.path()).filePath(QStringLiteral("run.csv"));
    s.port.savePicks << path;
    s.port.saveTypes << QStringLiteral("CSV With File And Line (*.csv)");

    s.form.saveResults();

    // The file column holds each source's full path as UTF-8.
    const QByteArray pa = a.toUtf8(), pb = b.toUtf8();
    QCOMPARE(TempFiles::read(path), "\xEF\xBB\xBF" "File,Line,Text\r\n" + pa + ",1,keep 1\r\n" + pa
                                        + ",3,\"keep, 2\"\r\n" + pb + ",2,\"keep \"\"3\"\"\"\r\n");
}

void SavingTest::wholeJobFromUtf16Source()
{
    // Add a file, filter, narrow, save: a UTF-16 source with a broken pair.
    TempFiles dir;
    // FF FE is the UTF-16 little-endian byte-order mark.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = u(u"Alpha one\r\nbeta two\r\nxyz\r\ngamm") + QChar(0xD800) + u(u"a\r\nZETA\r\n");
    // Low byte first, then high byte, for each code unit, so the lone 0xD800 is stored as an
    // unpaired unit.
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    const QString source = dir.write(QStringLiteral("source.txt"), utf16);
    Saving s;
    s.form.sourceList().append(source);
    namedChild<QRadioButton>(s.form, "Option1")->setChecked(true);
    namedChild<QLineEdit>(s.form, "Text1")->setText(QStringLiteral("a"));
    s.form.startFiltering();
    // Four of the five lines are kept, ZETA among them, so this match ignores case.
    QCOMPARE(s.results.count(), 4);

    // Removing "ONE" takes out "Alpha one", so the removal ignores case as well, leaving three
    // rows.
    s.port.inputs << QStringLiteral("ONE");
    s.form.removeResultsContaining();
    const QString target = QDir(dir.path()).filePath(QStringLiteral("job.txt"));
    s.port.savePicks << target;
    s.form.saveResults();

    // The source's CR LF endings are not doubled, and the unpaired surrogate comes out as ?.
    QCOMPARE(TempFiles::read(target), QByteArray("beta two\r\ngamm?a\r\nZETA\r\n"));
    QCOMPARE(s.port.messages(), (QStringList{"Done.", "Done."}));
}

void SavingTest::nameWithoutExtensionStaysSo()
{
    TempFiles dir;
    Saving s;
    fill(s.results, {"x"});
    // The default type is the .txt one, yet no extension is added to the picked name.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("results"));
    s.port.savePicks << path;
    s.form.saveResults();
    QCOMPARE(folderListing(dir.path()), QStringList{"results"});
    QCOMPARE(TempFiles::read(path), QByteArray("x\r\n"));
}

void SavingTest::cancelWritesNothing()
{
    TempFiles dir;
    Saving s;
    fill(s.results, {"x"});
    s.form.setMousePointer(Form1::PointerHand); // a value the handler never sets
    s.form.saveResults();                 // no pick: the dialog is cancelled
    // Only the save dialog was shown: no question and no "Done.".
    QCOMPARE(s.port.shown.size(), 1);
    QCOMPARE(s.port.shown[0].kind, QStringLiteral("save"));
    // A cancelled save leaves the pointer exactly as it found it.
    QCOMPARE(s.form.mousePointer(), int(Form1::PointerHand));
    QVERIFY(folderListing(dir.path()).isEmpty());
}

void SavingTest::overwriteQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QByteArray>("after");
    const QByteArray old("old content\r\nkept?\r\n");
    QTest::newRow("Yes replaces") << true << QStringList{"new"} << QByteArray("new\r\n");
    // Yes with nothing to write leaves the old file at zero bytes.
    QTest::newRow("Yes with an empty list empties") << true << QStringList{} << QByteArray();
    QTest::newRow("No keeps") << false << QStringList{"new"} << old;
}

void SavingTest::overwriteQuestion()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, list);
    QFETCH(QByteArray, after);
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("existing.txt"), "old content\r\nkept?\r\n");
    Saving s;
    fill(s.results, list);
    // A pointer value the handler does not set, so the test can see whether the handler changed
    // it.
    s.form.setMousePointer(Form1::PointerHand);
    s.port.savePicks << path;
    s.port.answers << (yes ? DialogPort::Answer::Yes : DialogPort::Answer::No);

    s.form.saveResults();

    QCOMPARE(TempFiles::read(path), after);
    QCOMPARE(folderListing(dir.path()), QStringList{"existing.txt"});
    QVERIFY(s.port.shown.size() >= 2);
    // The question names the full path, with a space before the question mark.
    QCOMPARE(s.port.shown[1].text, QStringLiteral("Are you sure you wish to overwrite ") + path + QStringLiteral(" ?"));
    QCOMPARE(s.port.shown[1].title, QStringLiteral("Norvale"));
    QCOMPARE(s.port.shown[1].extra, QStringLiteral("YesNo/None"));
    if (yes) {
        // With Yes: the question, then "Done.", and the pointer set back to default.
        QCOMPARE(s.port.messages().size(), 2);
        QCOMPARE(s.port.messages().last(), QStringLiteral("Done."));
        QCOMPARE(s.form.mousePointer(), int(Form1::PointerDefault));
    } else {
        // No ends the save like a cancel: nothing more is shown and the pointer stays as set.
        QCOMPARE(s.port.shown.size(), 2);
        QCOMPARE(s.form.mousePointer(), int(Form1::PointerHand));
    }
}

void SavingTest::doneShowsWhileBusy()
{
    TempFiles dir;
    Saving s;
    fill(s.results, {"a", "b"});
    const QString path = QDir(dir.path()).filePath(QStringLiteral("busy.txt"));
    s.port.savePicks << path;
    int pointerAtDone = -1;
    QByteArray fileAtDone;
    // Runs while "Done." is being shown, so it sees the pointer and the file as they are at that
    // moment.
    s.port.onMessage = [&](const QString &text) {
        if (text == QStringLiteral("Done.")) {
            pointerAtDone = s.form.mousePointer();
            fileAtDone = TempFiles::read(path); // written and closed before "Done."
        }
    };
    s.form.saveResults();
    // Busy while "Done." shows and default only after, as the check below shows.
    QCOMPARE(pointerAtDone, int(Form1::PointerBusy));
    QCOMPARE(fileAtDone, QByteArray("a\r\nb\r\n"));
    QCOMPARE(s.form.mousePointer(), int(Form1::PointerDefault));
}

void SavingTest::targetThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("target"); // relative to the temporary folder
    // True only where the target already exists, so the overwrite question comes before the
    // report.
    QTest::addColumn<bool>("asked");
    QTest::newRow("parent is a regular file") << "plain.txt/out.txt" << false;
    QTest::newRow("missing parent folder") << "no/such/folder/out.txt" << false;
    QTest::newRow("target is a folder") << "folder" << true;
}

void SavingTest::targetThatCannotBeOpened()
{
    QFETCH(QString, target);
    QFETCH(bool, asked);
    TempFiles dir;
    dir.write(QStringLiteral("plain.txt"), "plain\r\n");
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QStringList before = folderListing(dir.path());
    Saving s;
    for (int i = 0; i < 1000; ++i) // many entries, still one report
        s.results.append(QStringLiteral("entry %1").arg(i));
    const QString path = QDir(dir.path()).filePath(target);
    s.port.savePicks << path;
    // The Yes answer is used only in the row where the question is asked.
    s.port.answers << DialogPort::Answer::Yes;

    s.form.saveResults();

    const QStringList messages = s.port.messages();
    // The report alone, plus the question in front of it when the target exists.
    QCOMPARE(messages.size(), asked ? 2 : 1);
    const ScriptedDialogPort::Shown &report = s.port.shown.last();
    QCOMPARE(report.title, QStringLiteral("Application Error"));
    QCOMPARE(report.extra, QStringLiteral("Ok/Warning"));
    // All three targets fail at the same handler step, 130.
    QVERIFY2(report.text.contains(procedureText(Handler) + QStringLiteral("at line 130\r\r")),
             qPrintable(report.text));
    QVERIFY(!report.text.startsWith(QStringLiteral("\r\n"))); // the cause is named
    QVERIFY(!messages.contains(QStringLiteral("Done.")));
    QCOMPARE(s.form.mousePointer(), int(Form1::PointerDefault));
    // Nothing was added, removed or left behind in the folder.
    QCOMPARE(folderListing(dir.path()), before);
    QCOMPARE(TempFiles::read(QDir(dir.path()).filePath(QStringLiteral("plain.txt"))), QByteArray("plain\r\n"));
    QVERIFY(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("folder"))).isDir());
}

void SavingTest::failingWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("commitFails");
    QTest::addColumn<int>("line");
    // The write and the commit fail at different handler steps, 136 and 140.
    QTest::newRow("write fails") << false << 136;
    QTest::newRow("commit fails") << true << 140;
}

void SavingTest::failingWriteKeepsOldFile()
{
    QFETCH(bool, commitFails);
    QFETCH(int, line);
    TempFiles dir;
    const QByteArray old("precious\r\n");
    const QString path = dir.write(QStringLiteral("old.txt"), old);
    Saving s;
    fill(s.results, {"one", "two", "three"});
    s.port.savePicks << path;
    s.port.answers << DialogPort::Answer::Yes;
    if (commitFails)
        FaultPoints::arm(FaultPoints::CommitSave);
    else
        FaultPoints::arm(FaultPoints::WriteBlock, 1, 1);

    s.form.saveResults();

    // Both injected faults carry the same description as a really full disk, checked in
    // fullFileSystemKeepsOldFile.
    QCOMPARE(s.port.messages(),
             (QStringList{QStringLiteral("Are you sure you wish to overwrite ") + path + QStringLiteral(" ?"),
                          reportFor(line, QStringLiteral("No space left on device"))}));
    QCOMPARE(TempFiles::read(path), old);
    QCOMPARE(folderListing(dir.path()), QStringList{"old.txt"}); // no temporary file left behind
    QCOMPARE(s.form.mousePointer(), int(Form1::PointerDefault));
}

void SavingTest::fullFileSystemKeepsOldFile()
{
    // Mounting needs root, so the test is skipped otherwise.
    if (geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    TempFiles dir;
    const QString mountPoint = dir.path();
    // A 64 KB tmpfs over the temporary folder; old.txt is written after the mount, so it lives on
    // the small file system.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("cannot mount a small file system here");
    // Detaches the mount on every way out of the test; declared after dir, it is destroyed before
    // the folder is removed.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(mountPoint)};

    const QByteArray old("precious\r\n");
    const QString path = dir.write(QStringLiteral("old.txt"), old);
    Saving s;
    // Most entries are four digits and a space repeated 20 times, 100 characters each, so the list
    // is near 400 KB against 64 KB of room.
    for (int i = 0; i < 4000; ++i) // about 400 KB: more than the file system holds
        s.results.append(QStringLiteral("%1 ").arg(i).repeated(20));
    s.port.savePicks << path;
    s.port.answers << DialogPort::Answer::Yes;

    s.form.saveResults();

    // The overwrite question, then one report that names the cause.
    QCOMPARE(s.port.messages(),
             (QStringList{QStringLiteral("Are you sure you wish to overwrite ") + path + QStringLiteral(" ?"),
                          reportFor(136, QStringLiteral("No space left on device"))}));
    QCOMPARE(TempFiles::read(path), old);
    QCOMPARE(folderListing(mountPoint), QStringList{"old.txt"});
    QCOMPARE(s.form.mousePointer(), int(Form1::PointerDefault));
}

void SavingTest::failingStepsContinueAsTheTableSays_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("existing");
    // The messages in order; "report" stands for the error report of `line`.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("pointer");
    const int hand = Form1::PointerHand, idle = Form1::PointerDefault, busy = Form1::PointerBusy;
    const QString ask = QStringLiteral("ask");
    QTest::newRow("106") << 106 << false << QStringList{"report", "Done."} << true << idle;
    // Stopping at 114 looks like a cancel: nothing is written and the pointer stays as set.
    QTest::newRow("114 ends as a cancel") << 114 << false << QStringList{"report"} << false << hand;
    QTest::newRow("118 goes on") << 118 << false << QStringList{"report", "Done."} << true << idle;
    // The target does not exist here, yet a fault at 120 is followed by the overwrite question.
    QTest::newRow("120 asks") << 120 << false << QStringList{"report", ask, "Done."} << true << idle;
    // The target exists here, yet no question is asked and the old file stays.
    QTest::newRow("122 ends unasked") << 122 << true << QStringList{"report"} << false << hand;
    QTest::newRow("124 ends") << 124 << false << QStringList{"report"} << false << hand;
    QTest::newRow("126 ends") << 126 << false << QStringList{"report"} << false << hand;
    QTest::newRow("128 goes on") << 128 << false << QStringList{"report", "Done."} << true << idle;
    QTest::newRow("130 ends the save") << 130 << false << QStringList{"report"} << false << idle;
    QTest::newRow("132 ends the save") << 132 << false << QStringList{"report"} << false << idle;
    QTest::newRow("134 goes on") << 134 << false << QStringList{"report", "Done."} << true << idle;
    // In these rows the question comes first, then the report, and the old file is kept.
    QTest::newRow("136 ends the save") << 136 << true << QStringList{ask, "report"} << false << idle;
    QTest::newRow("138 ends the save") << 138 << true << QStringList{ask, "report"} << false << idle;
    QTest::newRow("140 ends the save") << 140 << true << QStringList{ask, "report"} << false << idle;
    // The file is written but no "Done." is shown.
    QTest::newRow("142 then the pointer") << 142 << false << QStringList{"report"} << true << idle;
    // "Done." is shown before the report, and the pointer is left busy.
    QTest::newRow("144 leaves busy") << 144 << false << QStringList{"Done.", "report"} << true << busy;
}

void SavingTest::failingStepsContinueAsTheTableSays()
{
    QFETCH(int, line);
    QFETCH(bool, existing);
    QFETCH(QStringList, messages);
    QFETCH(bool, written);
    QFETCH(int, pointer);
    TempFiles dir;
    // An existing target holds "old\r\n"; otherwise only its path is made.
    const QString path = existing ? dir.write(QStringLiteral("t.txt"), "old\r\n")
                                  : QDir(dir.path()).filePath(QStringLiteral("t.txt"));
    Saving s;
    fill(s.results, {"r1", "r2"});
    // A pointer value the handler does not set, so the test can tell which rows leave the pointer
    // as it was.
    s.form.setMousePointer(Form1::PointerHand);
    s.port.savePicks << path;
    // Used only in the rows whose message list holds the question.
    s.port.answers << DialogPort::Answer::Yes;
    // Arms the fault point that StepTrap::pointOf gives for this handler step.
    FaultPoints::arm(StepTrap::pointOf(Handler, line), 1);

    s.form.saveResults();

    // Each placeholder is replaced only where it is the whole message.
    messages.replaceInStrings(QRegularExpression(QStringLiteral("^report$")), reportFor(line));
    messages.replaceInStrings(QRegularExpression(QStringLiteral("^ask$")),
                              QStringLiteral("Are you sure you wish to overwrite ") + path + QStringLiteral(" ?"));
    QCOMPARE(s.port.messages(), messages);
    // The new bytes if written, else the old content if the file existed, else no bytes at all for
    // a file that was never made.
    const QByteArray expected = written ? QByteArray("r1\r\nr2\r\n") : existing ? QByteArray("old\r\n") : QByteArray();
    QCOMPARE(TempFiles::read(path), expected);
    QCOMPARE(QFileInfo::exists(path), written || existing);
    // One file at most, so a failed save leaves no temporary file behind.
    QCOMPARE(folderListing(dir.path()).size(), (written || existing) ? 1 : 0);
    QCOMPARE(s.form.mousePointer(), pointer);
}

void SavingTest::listChangedDuringSave_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("listAfter");
    QTest::newRow("Clear List") << "clear" << QStringList{};
    // The input "A" removes a1 and a3 and leaves b2, so the match ignores case.
    QTest::newRow("Remove Results Containing X") << "prune" << QStringList{"b2"};
    QTest::newRow("remove one entry") << "removeAt" << QStringList{"a1", "a3"};
    QTest::newRow("cleared and refilled") << "refill" << QStringList{"new"};
}

void SavingTest::listChangedDuringSave()
{
    QFETCH(QString, change);
    QFETCH(QStringList, listAfter);
    TempFiles dir;
    Saving s;
    // Checks that each change made during the save sends consistent row signals.
    QAbstractItemModelTester tester(&s.results, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(s.results, {"a1", "b2", "a3"});
    const QString path = QDir(dir.path()).filePath(QStringLiteral("during.txt"));
    s.port.savePicks << path;
    // Consumed only by the prune change, which asks for the text to remove.
    s.port.inputs << QStringLiteral("A");

    // Runs at the save's first event pump, after writing has begun.
    bool changed = false;
    // A zero-delay timer runs only when the save lets events run.
    QTimer::singleShot(0, &s.form, [&] {
        if (change == QLatin1String("clear")) {
            s.form.clearResults();
        } else if (change == QLatin1String("prune")) {
            s.form.removeResultsContaining();
        } else if (change == QLatin1String("removeAt")) {
            s.results.removeAt(2);
        } else {
            s.results.clear();
            s.results.append(QStringLiteral("new"));
        }
        changed = true;
    });
    bool changedBeforeDone = false;
    s.port.onMessage = [&](const QString &text) {
        if (text == QStringLiteral("Done."))
            changedBeforeDone = changed;
    };

    s.form.saveResults();

    // The change ran before "Done.", while the save was still under way.
    QVERIFY(changedBeforeDone);
    // The file holds the list as it was when the save began, not as it is after the change.
    QCOMPARE(TempFiles::read(path), QByteArray("a1\r\nb2\r\na3\r\n"));
    QCOMPARE(s.port.messages(), QStringList{"Done."});
    // The change itself still took effect on the list.
    QCOMPARE(entries(s.results), listAfter);
    QCOMPARE(s.results.rowCount(), int(listAfter.size()));
    QCOMPARE(s.form.mousePointer(), int(Form1::PointerDefault));
}

void SavingTest::writerInManyPieces()
{
    // A tiny buffer and no time to spare: many writes and many calls, the
    // same bytes; then the same with the third write failing.
    ListStore list;
    QByteArray expected;
    for (int i = 0; i < 3000; ++i) {
        // Every seventh entry is é, its number and a lone surrogate; in the file that is C3 A9,
        // the digits and ?.
        const QString t = (i % 7 == 0) ? QStringLiteral("\u00E9%1").arg(i) + QChar(0xD800) : QString::number(i);
        list.append(t);
        expected += (i % 7 == 0) ? "\xC3\xA9" + QByteArray::number(i) + "?\r\n" : QByteArray::number(i) + "\r\n";
    }
    TempFiles dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("pieces.txt"));
    {
        // The second argument is the tiny buffer size the comment above refers to.
        ResultWriter writer(path, 5);
        writer.open();
        qsizetype next = 0;
        int calls = 0;
        while (next < list.count()) {
            // Returns the index just past the last entry written; with a time budget of 0 each
            // call must still move forward, or the loop would never end.
            const qsizetype after = writer.writeSome(list, next, 0);
            QVERIFY(after > next);
            next = after;
            ++calls;
        }
        // More than one call proves the work really was split into pieces.
        QVERIFY(calls > 1);
        // Only the commit puts the written bytes at the target path.
        writer.commit();
    }
    QCOMPARE(TempFiles::read(path), expected);

    const QString other = dir.write(QStringLiteral("other.txt"), "keep\r\n");
    {
        ResultWriter writer(other, 5);
        writer.open();
        // Fails the third write.
        FaultPoints::arm(FaultPoints::WriteBlock, 1, 3);
        // Even with a budget of 1000 the failure comes out as a ResultWriteError.
        QVERIFY_THROWS_EXCEPTION(ResultWriteError, writer.writeSome(list, 0, 1000));
        QVERIFY(writer.written() > 0); // two writes went to the temporary file
    }
    // The writer went out of scope with no commit: the old file keeps its bytes and no temporary
    // file is left.
    QCOMPARE(TempFiles::read(other), QByteArray("keep\r\n"));
    QCOMPARE(folderListing(dir.path()), (QStringList{"other.txt", "pieces.txt"}));
}

void SavingTest::snapshotOutlivesChanges()
{
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(model, {"a", "b", "c"});
    auto snapshotEntries = [](const ListStore &s) {
        QStringList out;
        for (qsizetype i = 1; i <= s.count(); ++i)
            out << s.text(i);
        return out;
    };
    // Taken before any change, so it must still show a, b and c at the end.
    const auto s1 = model.snapshot();
    model.append(QStringLiteral("d"));
    // Indices start at 1, so this removes "a".
    model.removeAt(1);
    const auto s2 = model.snapshot();
    // Bytes appended straight to the store reach the model only after sync.
    model.store().appendBytes("e", 1);
    model.sync();
    const auto s3 = model.snapshot();
    // Clearing the model leaves all three snapshots as they were taken.
    model.clear();
    QCOMPARE(snapshotEntries(*s1), (QStringList{"a", "b", "c"}));
    QCOMPARE(snapshotEntries(*s2), (QStringList{"b", "c", "d"}));
    QCOMPARE(snapshotEntries(*s3), (QStringList{"b", "c", "d", "e"}));
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.rowCount(), 0);
    model.append(QStringLiteral("f"));
    // Appending after the clear does not grow an earlier snapshot.
    QCOMPARE(snapshotEntries(*s3).size(), 4);
    QCOMPARE(entries(model), QStringList{"f"});
}

// Creates the application object and runs every private slot above in turn.
QTEST_MAIN(SavingTest)
#include "tst_saving.moc"
