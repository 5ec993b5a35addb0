// The intake routines below the window: the breadth-first folder walk, the
// listing of one folder, name patterns, display order, dropped addresses,
// file names that are not UTF-8, and the name test of picked files. Real
// folder trees in temporary folders.
#include "core/lists/ListStore.h"
#include "core/reading/SourceReader.h"
#include "core/text/LocalFileName.h"
#include "sources/DisplayOrder.h"
#include "sources/DroppedItems.h"
#include "sources/FileNamePattern.h"
#include "sources/FolderListing.h"
#include "sources/FolderWalk.h"
#include "sources/IsBadFileName.h"
#include "sources/TreeIntake.h"
#include "support/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {
// Every file the walk finds, as paths below `root` ("a/b.txt"), in walk order.
QStringList walkFiles(const QString &root, QList<FolderWalk::Failure> *failures = nullptr,
                      const std::function<void(const FolderWalk::Progress &)> &tick = {})
{
    // FolderWalk is given the root with a separator, and each Folder path ends with one, so f.path
    // + name is the full path; mid(root.size() + 1) strips the root and its slash. Example: root
    // "/tmp/x", folder "/tmp/x/a/", name "b.txt" gives "/tmp/x/a/b.txt", and mid(7) gives
    // "a/b.txt".
    FolderWalk walk(root + QLatin1Char('/'));
    QStringList out;
    // The callback runs once for each folder the walk lists, so the result follows the walk's own
    // order; tick receives the walk's progress reports.
    walk.run(
        [&](const FolderWalk::Folder &f) {
            for (const QString &name : f.files)
                out << (f.path + name).mid(root.size() + 1);
        },
        tick);
    // Failures are read only after run has returned, and copied only when the caller asked for
    // them.
    if (failures)
        *failures = walk.failures();
    return out;
}

void touch(TempFiles &t, const QStringList &names)
{
    for (const QString &n : names)
        t.write(n, "x\n");
}
// What `work` answers, run as an unprivileged user: as root, in a child
// process that has become one, since root may read every folder.
QByteArray asUnprivilegedUser(const std::function<QByteArray()> &work)
{
    // An ordinary user already lacks the access the tests need, so the work runs in this process.
    if (::geteuid() != 0)
        return work();
    // The pipe carries the child's answer back to the parent, which compares it.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    // In the child, the read end is closed so that the parent holds the only reader.
    if (child == 0) {
        ::close(pipeFds[0]);
        // The group is set before the user: once the process is no longer root it may not change
        // its group. A failure ends the child with 3, so the parent never compares work done as
        // root.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        // _exit leaves at once, without the exit handlers and buffers of this forked copy of the
        // test process; a short write ends the child with 4.
        const QByteArray out = work();
        const bool written = ::write(pipeFds[1], out.constData(), size_t(out.size())) == out.size();
        ::_exit(written ? 0 : 4);
    }
    ::close(pipeFds[1]);
    // The parent has closed its write end, so read returns 0 when the child exits, and the loop
    // stops there.
    QByteArray told;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        told.append(buf, n);
    ::close(pipeFds[0]);
    // Status is 0 only for a child that exited with 0; exit codes 3 and 4, and a signal, give a
    // fixed text that matches no expected answer.
    int status = 0;
    ::waitpid(child, &status, 0);
    return status == 0 ? told : "the child failed";
}
} // namespace

class FolderWalkTest : public QObject {
    Q_OBJECT
private slots:
    // Files of one level all come before any of the next, and names within a folder come in
    // display order. The dot-file is listed, the folders whose names start with a dot are never
    // entered, and "~f" sorts before "a".
    void breadthFirstLevelByLevel()
    {
        TempFiles t;
        // Names are written out of their walk order, so the order the files were made cannot
        // decide the result.
        touch(t, {"a/a1/a2/deep.txt", "b/b1/b1.txt", "a/a1/a1.txt", "b/b.txt", "a/a.txt", "top.txt",
                  "~f/tilde-folder.txt", ".hidden/h.txt", "a/.hidden/h.txt", ".dotfile"});
        QCOMPARE(walkFiles(t.path()),
                 QStringList({".dotfile", "top.txt", "~f/tilde-folder.txt", "a/a.txt", "b/b.txt", "a/a1/a1.txt",
                              "b/b1/b1.txt", "a/a1/a2/deep.txt"}));
    }

    // A link back to the root, and a second link to "real", name folders already walked, so
    // neither is walked again. A link to a file comes in as a file; the dangling link and the pipe
    // are left out.
    void linksAreFollowedOncePerRealFolder()
    {
        TempFiles t;
        touch(t, {"real/r.txt", "real/sub/s.txt", "plain.txt"});
        // encodeName gives the bytes that the POSIX calls take.
        const QByteArray root = QFile::encodeName(t.path());
        QCOMPARE(::symlink(root.constData(), (root + "/real/sub/loop").constData()), 0);
        QCOMPARE(::symlink((root + "/real").constData(), (root + "/second").constData()), 0);
        QCOMPARE(::symlink((root + "/plain.txt").constData(), (root + "/link.txt").constData()), 0);
        QCOMPARE(::symlink("/nowhere/at/all", (root + "/dangling.txt").constData()), 0);
        // The pipe ends in ".txt", yet is left out, as it is not a regular file.
        QCOMPARE(::mkfifo((root + "/pipe.txt").constData(), 0600), 0);
        QCOMPARE(walkFiles(t.path()),
                 QStringList({"link.txt", "plain.txt", "real/r.txt", "real/sub/s.txt"}));
    }

    // A folder removed after it was queued fails alone: a, then c, are still walked, and the
    // failure names "b/" with its separator. A second walk rooted at the missing folder shows how
    // the summary reads: a count sentence, a carriage return, then each folder with the system's
    // reason in parentheses.
    void aFolderThatGoesAwayDoesNotEndTheWalk()
    {
        TempFiles t;
        touch(t, {"a/a.txt", "b/b.txt", "c/c.txt"});
        QList<FolderWalk::Failure> failures;
        bool removed = false;
        const QStringList files = walkFiles(t.path(), &failures, [&](const FolderWalk::Progress &p) {
            // After the root is listed, a, b and c are queued; the flag makes sure b is removed
            // only once, though later ticks also come.
            if (p.foldersWalked == 1 && !removed) // the root is listed, b is queued
                removed = QDir(t.path() + QStringLiteral("/b")).removeRecursively();
        });
        QVERIFY(removed);
        QCOMPARE(files, QStringList({"a/a.txt", "c/c.txt"}));
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().folder, t.path() + QStringLiteral("/b/"));
        FolderWalk walk(t.path() + QStringLiteral("/b/"));
        walk.run([](const FolderWalk::Folder &) {});
        QCOMPARE(walk.failureSummary(), QStringLiteral("1 folder could not be read, so its files were not added:\r")
                                            + t.path() + QStringLiteral("/b/ (No such file or directory)"));
    }

    // A walk of "/" begins at "//", as a dropped root is joined to its
    // separator; the report names folders as the source list does, with one.
    void theReportNamesFoldersWithOneSeparator()
    {
        TempFiles t;
        // Here the doubled separator sits inside the path, and the summary still shows one.
        FolderWalk walk(t.path() + QStringLiteral("//gone/"));
        walk.run([](const FolderWalk::Folder &) {});
        QCOMPARE(walk.failureSummary(), QStringLiteral("1 folder could not be read, so its files were not added:\r")
                                            + t.path() + QStringLiteral("/gone/ (No such file or directory)"));
    }

    // A tree deeper than the system can name: the walk lists what it can
    // and names the reason for the rest.
    void aTreeTooDeepToName()
    {
        TempFiles t;
        // Each level adds 201 characters (200 plus the separator).
        const QByteArray name(200, 'd');
        // The descriptors hold every level open; fds[0] is the root.
        std::vector<int> fds{::open(QFile::encodeName(t.path()).constData(), O_RDONLY | O_DIRECTORY)};
        qsizetype length = t.path().size();
        // Each folder is made through its parent's descriptor, so no call needs the whole path.
        // Example: a root of 20 characters needs 21 levels before the length, 20 + 21 × 201 =
        // 4241, passes 4096.
        while (length <= 4096) { // PATH_MAX: the folders are made relative to their parents
            QCOMPARE(::mkdirat(fds.back(), name.constData(), 0700), 0);
            fds.push_back(::openat(fds.back(), name.constData(), O_RDONLY | O_DIRECTORY));
            QVERIFY(fds.back() >= 0);
            length += name.size() + 1;
        }
        // Clean-up goes from the deepest level up: close a folder, then remove it by name from its
        // parent, since a folder must be empty before it can be removed; the root's descriptor is
        // closed last.
        const auto cleanUp = qScopeGuard([&] { // QDir cannot name the deepest folders either
            for (size_t i = fds.size() - 1; i > 0; --i) {
                ::close(fds[i]);
                ::unlinkat(fds[i - 1], name.constData(), AT_REMOVEDIR);
            }
            ::close(fds[0]);
        });
        QList<FolderWalk::Failure> failures;
        // The tree holds only folders, so no file comes in, and the one failure gives its reason
        // in words.
        QCOMPARE(walkFiles(t.path(), &failures), QStringList());
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().reason, QStringLiteral("the path is too long"));
    }

    // Folders the walk may see but not read, or read but not enter; one
    // reached again through a link is reported once. Root reads every
    // folder, so as root the walk runs in a child process that has become
    // an unprivileged user.
    void foldersWithoutAccess_data()
    {
        // mode is what "locked" gets; linked adds "open/again" pointing at it; told is the files
        // joined with "|", a line feed, then each failure as "folder reason".
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QByteArray>("told");
        QTest::newRow("no access") << 0 << false << QByteArray("open/o.txt\nlocked/ Permission denied");
        // The link reaches the same locked folder, yet one failure is told.
        QTest::newRow("no access, linked twice")
            << 0 << true << QByteArray("open/o.txt\nlocked/ Permission denied");
        // Search alone does not let the names be listed, so the folder fails as with no access.
        QTest::newRow("searched, not read") << 0111 << true << QByteArray("open/o.txt\nlocked/ Permission denied");
        // Its names can be read, so its file comes in; its subfolder
        // cannot be reached.
        QTest::newRow("read, not searched")
            << 0444 << true << QByteArray("locked/l.txt|open/o.txt\nlocked/sub/ Permission denied");
    }

    void foldersWithoutAccess()
    {
        QFETCH(int, mode);
        QFETCH(bool, linked);
        QFETCH(QByteArray, told);
        TempFiles t;
        touch(t, {"locked/l.txt", "locked/sub/s.txt", "open/o.txt"});
        const QByteArray root = QFile::encodeName(t.path());
        // The root is opened to everyone, since the walk may run as another user.
        QCOMPARE(::chmod(root.constData(), 0755), 0);
        if (linked)
            QCOMPARE(::symlink((root + "/locked").constData(), (root + "/open/again").constData()), 0);
        QCOMPARE(::chmod((root + "/locked").constData(), mode_t(mode)), 0);
        // Mode 0700 is put back on every return, a failed QCOMPARE included, so that the temporary
        // folder's clean-up can get into "locked".
        const auto restore = qScopeGuard([&] { ::chmod((root + "/locked").constData(), 0700); });
        // The work builds the whole answer in one string, because a child process can hand back
        // only bytes; mid strips the root and its slash, so "/tmp/x/locked/" becomes "locked/".
        QCOMPARE(asUnprivilegedUser([&] {
                     QList<FolderWalk::Failure> failures;
                     const QStringList files = walkFiles(t.path(), &failures);
                     QStringList failed;
                     for (const FolderWalk::Failure &f : failures)
                         failed << f.folder.mid(t.path().size() + 1) + u' ' + f.reason;
                     return (files.join(u'|') + u'\n' + failed.join(u'|')).toUtf8();
                 }),
                 told);
    }

    void namesThatAreNotUtf8()
    {
        TempFiles t;
        // The folder's name, like the file's, is bytes that are not valid UTF-8.
        const QByteArray folder = QFile::encodeName(t.path()) + "/d\xe9j\xe0"; // walked into too
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        const QByteArray bytes = folder + "/caf\xe9 \xff\xfe.txt";
        // The file is made with open on the raw bytes, so its name is exactly these bytes.
        const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "latin\n", 6), 6);
        ::close(fd);
        const QStringList files = walkFiles(t.path());
        QCOMPARE(files.size(), 1);
        const QString path = t.path() + QLatin1Char('/') + files.first();
        // Encoding the walked name gives back the very bytes on disk, so the name survives the
        // trip through QString.
        QCOMPARE(LocalFileName::encode(path), bytes);
        ListStore store; // the list keeps the name whole
        store.append(path);
        QCOMPARE(store.text(1), path);
        // Reading by the stored name reaches the same file and its content.
        QCOMPARE(ReadWholeFile(store.text(1)), QStringLiteral("latin\n"));
        // A drop spells the same name with percent escapes.
        QMimeData data;
        // Every byte but "/" becomes a percent escape; reading the drop decodes them to the same
        // path as the walk.
        data.setUrls({QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))});
        QCOMPARE(ReadDroppedItems(&data).paths, QStringList{path});
        ::unlink(bytes.constData()); // names the temporary folder's clean-up cannot spell
        ::rmdir(folder.constData());
    }

    void fileNamePatterns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        // Rows show the rules: letter case is ignored, non-ASCII included; "*" may be empty and
        // matches up to the last dot; "?" takes exactly one character; a "?" in the name is only a
        // character.
        QTest::newRow("extension") << "a.txt" << "*.txt" << true;
        QTest::newRow("letter case") << "A.TxT" << "*.tXt" << true;
        QTest::newRow("non-ASCII case") << "ÉTÉ.TXT" << "été.*" << true;
        QTest::newRow("longer extension") << "a.txtx" << "*.txt" << false;
        QTest::newRow("two extensions") << "a.txt.bak" << "*.txt" << false;
        // "*.*" also takes a name that has no dot.
        QTest::newRow("star dot star, no dot") << "README" << "*.*" << true;
        QTest::newRow("star dot star") << "a.b.c" << "*.*" << true;
        // A dot typed twice needs two dots in the name.
        QTest::newRow("leading dot typed") << "a.txt" << "*..txt" << false;
        QTest::newRow("leading dot typed, two dots") << "a..txt" << "*..txt" << true;
        QTest::newRow("question mark") << "ab.log" << "?b.log" << true;
        QTest::newRow("question mark wants one") << "b.log" << "?b.log" << false;
        QTest::newRow("star takes the last dot") << "a.b.log" << "*.log" << true;
        QTest::newRow("literal question mark in a name") << "what?.txt" << "*.txt" << true;
        QTest::newRow("name shorter than the extension") << "txt" << "*.txt" << false;
        // With the star empty, the extension alone matches.
        QTest::newRow("the extension alone") << ".txt" << "*.txt" << true;
        // These signs differ by the same bit as letter case does in ASCII, yet they are not
        // letters, so they do not match.
        QTest::newRow("signs a case apart in ASCII") << "a.@[" << "*.`{" << false;
        // The Kelvin sign and the long s fold to the ASCII letters they match.
        QTest::newRow("Kelvin sign for k") << "a.\u212A" << "*.k" << true;
        QTest::newRow("long s for S") << "a.\u017F" << "*.S" << true;
        QTest::newRow("star inside") << "ab.TXT" << "a*.txt" << true;
    }

    void fileNamePatterns()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(MatchesFileNamePattern(name, pattern), matches);
    }

    // The root folder "/" joined with a name gives "//name", made one "/";
    // each "//" once, left to right, as a replace does.
    void repairedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("repaired");
        QTest::newRow("plain") << "/a/b.txt" << "/a/b.txt";
        QTest::newRow("from the root") << "//b.txt" << "/b.txt";
        QTest::newRow("at the end") << "/a//" << "/a/";
        // Pairs are replaced left to right without overlap: of three slashes the first two become
        // one, and two remain.
        QTest::newRow("three in a row") << "///b.txt" << "//b.txt";
        QTest::newRow("two places") << "//a//b" << "/a/b";
        QTest::newRow("one slash") << "/" << "/";
        QTest::newRow("empty") << "" << "";
    }

    void repairedPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, repaired);
        QCOMPARE(TreeIntake::repaired(path), repaired);
        // join puts a separator between its parts even after "/", which is what repaired then
        // fixes.
        QCOMPARE(TreeIntake::join(QStringLiteral("/"), QStringLiteral("b.txt")), QStringLiteral("//b.txt"));
    }

    void displayOrder()
    {
        QStringList names{"log.10", "b", "log.2", "Log.1", "a", "B"};
        SortForDisplay(names);
        // Letter case is ignored first, with upper case ahead of lower case on a tie, so "B" comes
        // before "b", although the input has them the other way round. Digits compare by number,
        // so "log.2" comes before "log.10".
        QCOMPARE(names, QStringList({"a", "B", "b", "Log.1", "log.2", "log.10"}));
    }

    void listFilesOfOneFolder()
    {
        TempFiles t;
        touch(t, {"Samples/b.TXT", "Samples/.hidden", "Samples/~a.txt", "Samples/sub/inner.txt"});
        // "*.*" takes the hidden file and leaves the subfolder out; "~a.txt" sorts ahead of
        // "b.TXT".
        QCOMPARE(ListFiles(t.path() + QStringLiteral("/Samples"), QStringLiteral("*.*")),
                 QStringList({".hidden", "~a.txt", "b.TXT"}));
        // A trailing separator is taken, and "*.txt" takes "b.TXT" whatever its case.
        QCOMPARE(ListFiles(t.path() + QStringLiteral("/Samples/"), QStringLiteral("*.txt")),
                 QStringList({"~a.txt", "b.TXT"}));
        // A missing folder gives an empty list, not a failure.
        QCOMPARE(ListFiles(t.path() + QStringLiteral("/missing"), QStringLiteral("*.*")), QStringList());
    }

    // Dragged data as file managers send it (text/uri-list): what comes in
    // as a path, what is left out and told, and whether a drag is taken.
    void droppedData_data()
    {
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("leftOut");
        QTest::addColumn<bool>("offersFiles");
        // The web address is dropped without a word; it is not in leftOut. "%20" and the UTF-8
        // escapes are decoded in the paths.
        QTest::newRow("files, a web address among them")
            << QByteArray("file:///tmp/a%20b.txt\r\nhttps://example.com/x\r\nfile:///tmp/%C3%BC.log\r\n")
            << QStringList({"/tmp/a b.txt", "/tmp/ü.log"}) << QStringList() << true;
        // Only web addresses: the drag is not taken.
        QTest::newRow("web address only") << QByteArray("https://example.com/x.txt\r\n") << QStringList()
                                          << QStringList() << false;
        // A line starting with "#" is a comment in a URI list and is skipped.
        QTest::newRow("a comment first") << QByteArray("# from a file manager\r\nfile:///tmp/a.txt\r\n")
                                         << QStringList{"/tmp/a.txt"} << QStringList() << true;
        // "localhost", in any case, means this machine.
        QTest::newRow("localhost is this machine")
            << QByteArray("file://localhost/tmp/a.txt\r\nfile://LOCALHOST/tmp/b.txt\r\n")
            << QStringList({"/tmp/a.txt", "/tmp/b.txt"}) << QStringList() << true;
        // An address whose name holds a NUL is told in leftOut as it was dropped, with the reason;
        // the other file still comes in.
        QTest::newRow("a NUL in a file name")
            << QByteArray("file:///tmp/d/passwd%00.txt\r\nfile:///tmp/d/ok.txt\r\n") << QStringList{"/tmp/d/ok.txt"}
            << QStringList{"file:///tmp/d/passwd%00.txt (a NUL byte in the name, which no file name can hold)"}
            << true;
        // The drag is still taken, though nothing comes in.
        QTest::newRow("a NUL in a folder name")
            << QByteArray("file:///tmp/d%00/\r\n") << QStringList()
            << QStringList{"file:///tmp/d%00/ (a NUL byte in the name, which no file name can hold)"} << true;
        // A file address for another host, and one with no path from the root, are told as not
        // local.
        QTest::newRow("another host, a relative address")
            << QByteArray("file://server/share/a.txt\r\nfile:a.txt\r\n") << QStringList()
            << QStringList({"file://server/share/a.txt (not a local file)", "file:a.txt (not a local file)"})
            << true;
    }

    void droppedData()
    {
        QFETCH(QByteArray, uriList);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, leftOut);
        QFETCH(bool, offersFiles);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        const DroppedItems items = ReadDroppedItems(&data);
        QCOMPARE(items.paths, paths);
        QCOMPARE(items.leftOut, leftOut);
        QCOMPARE(OffersFiles(&data), offersFiles);
    }

    void nothingDroppedButText()
    {
        QMimeData data;
        data.setText(QStringLiteral("/tmp/a.txt"));
        QVERIFY(!OffersFiles(&data));
        // Plain text is neither offered as files nor read as a path, even when it looks like one.
        QCOMPARE(ReadDroppedItems(&data).paths, QStringList());
    }

    void isBadFileName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("bad");
        QTest::newRow("a file") << QStringLiteral("file") << false;
        QTest::newRow("a folder") << QStringLiteral("folder") << false;
        QTest::newRow("an empty file") << QStringLiteral("empty") << false;
        // The link itself exists, so the name is not bad, though its target is gone.
        QTest::newRow("a link whose target is gone") << QStringLiteral("dangling") << false;
        QTest::newRow("no such file") << QStringLiteral("missing") << true;
        // A name that goes through a file as if it were a folder is bad, as is one that cannot be
        // held in a file name (empty, a NUL, an unpaired surrogate).
        QTest::newRow("a file used as a folder") << QStringLiteral("through a file") << true;
        QTest::newRow("an empty path") << QStringLiteral("empty path") << true;
        QTest::newRow("a NUL in the name") << QStringLiteral("nul") << true;
        QTest::newRow("an unpaired surrogate") << QStringLiteral("surrogate") << true;
    }

    void isBadFileName()
    {
        QFETCH(QString, kind);
        QFETCH(bool, bad);
        TempFiles files;
        const QString file = files.write(QStringLiteral("name.txt"), "text\n");
        QString path;
        if (kind == QLatin1String("file"))
            path = file;
        else if (kind == QLatin1String("folder"))
            path = files.path();
        else if (kind == QLatin1String("empty"))
            path = files.write(QStringLiteral("empty.txt"), QByteArray());
        else if (kind == QLatin1String("dangling")) {
            path = files.path() + QStringLiteral("/link");
            QVERIFY(QFile::link(files.path() + QStringLiteral("/nowhere"), path));
        } else if (kind == QLatin1String("missing"))
            path = files.path() + QStringLiteral("/missing.txt");
        else if (kind == QLatin1String("through a file"))
            path = file + QStringLiteral("/inside.txt");
        else if (kind == QLatin1String("nul"))
            path = file + QChar(u'\0') + QStringLiteral("x");
        else if (kind == QLatin1String("surrogate"))
            path = files.path() + QLatin1Char('/') + QChar(0xD800) + QStringLiteral(".txt");
        QCOMPARE(IsBadFileName(path), bad);
        QCOMPARE(QFile::exists(file), true); // shows nothing, changes nothing
    }
};

// QTEST_GUILESS_MAIN starts a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(FolderWalkTest)
#include "tst_folderwalk.moc"
