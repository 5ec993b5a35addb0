// Archives as sources (zip, 7z, tar plain and compressed, made in the test
// by Python's zipfile and tarfile and by the Debian tools): their members
// read one after the other as files are, each line's origin naming its
// member, and the failures of damaged, encrypted and too deeply nested ones.
#include "core/base/FaultPoints.h"
#include "core/base/MemoryGuard.h"
#include "core/filtering/FilteringRun.h"
#include "core/filtering/StoreLines.h"
#include "core/lists/ListStore.h"
#include "core/reading/SourceReader.h"
#include "core/text/LocalFileName.h"
#include "support/TempFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Python helpers for the rows' scripts, which run in the test's folder.
const char Prelude[] = R"(
import io, os, subprocess, tarfile, zipfile
def tarbytes(members, mode='w', format=tarfile.PAX_FORMAT):
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode=mode, format=format, encoding='utf-8', errors='surrogateescape') as t:
        for name, data in members:
            info = tarfile.TarInfo(name)
            if data is None:
                info.type = tarfile.DIRTYPE
                t.addfile(info)
            elif isinstance(data, tuple):
                info.type = tarfile.SYMTYPE if data[0] == 'sym' else tarfile.LNKTYPE
                info.linkname = data[1]
                t.addfile(info)
            else:
                info.size = len(data)
                t.addfile(info, io.BytesIO(data))
    return buf.getvalue()
def zipbytes(members, method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', method) as z:
        for name, data in members:
            if data is None:
                z.writestr(zipfile.ZipInfo(name + '/'), b'')
            else:
                z.writestr(name, data)
    return buf.getvalue()
def put(name, data):
    open(name, 'wb').write(data)
def tool(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
)";

// True when QStandardPaths finds the named program on the search path; rows that need a tool
// besides python3 are skipped when this is false.
bool have(const QString &tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

// Runs script (after the prelude) in dir; its standard error when it fails.
QString python(const QString &dir, const QString &script)
{
    // The working directory is the test's folder, so the prelude's put() and tool() write and run
    // there.
    QProcess p;
    p.setWorkingDirectory(dir);
    // The prelude and the row's script go together as one -c argument, so every script can call
    // tarbytes, zipbytes, put and tool without importing them.
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(Prelude) + script});
    // A timeout after 60 seconds, a failure to start or a nonzero exit all count as failure;
    // callers treat an empty return as success and print the error text otherwise.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString();
}

// What one run leaves: the kept lines with their origins, and one message for each source whose
// read failed.
struct RunResult {
    QStringList lines;    // "SHOWN:LINE text", the folder left out
    QStringList failures; // the messages, the folder written D
};

// The real run over the sources, in the test's folder, keeping the lines
// holding needle (in any case), with `workers` threads reading ahead.
RunResult runOver(const QString &dir, const QStringList &sources, const QString &needle, int workers,
                  size_t blockSize = SourceReader::DefaultBlockSize)
{
    // The run keeps its lines in this store through the sink; the origins and texts are read back
    // from it once the run ends.
    ListStore store;
    StoreLines sink(store);
    FilteringRun::Options options;
    // Only lines that hold the needle are kept, so rows choose a needle that picks out the lines
    // they expect.
    options.keep = Matcher::Keep::Containing;
    options.text = needle;
    options.workers = workers;
    RunResult out;
    FilteringRun::Hooks hooks;
    // Sources are numbered from 1 by the run, hence i - 1 into the list.
    hooks.pathOf = [&](qsizetype i) { return dir + QLatin1Char('/') + sources.at(i - 1); };
    // Workers open sources ahead through the same mapping, so they read exactly the files the
    // run's thread would.
    hooks.pathAhead = hooks.pathOf;
    // The failure is rethrown only to sort it by type; a DescribedError gives its message with the
    // test folder replaced by D, so expected strings do not depend on the temporary path.
    hooks.fileFailed = [&](qsizetype, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const DescribedError &error) {
            out.failures << QString::fromStdString(error.what()).replace(dir, QStringLiteral("D"));
        } catch (const std::bad_alloc &) {
            out.failures << QStringLiteral("out of memory");
        } catch (...) {
            out.failures << QStringLiteral("not a described error");
        }
    };
    FilteringRun run(options, hooks);
    // The block size is set before the run begins; membersReadAsFiles passes 3 so that every
    // member's text is cut in many places.
    run.reader().setBlockSize(blockSize);
    // The sink receives every kept line of every source, in source order.
    run.run(sources.size(), sink);
    // The store is numbered from 1; shown() starts with the folder and a slash, which mid() drops,
    // so "D/x.zip!a.log:1" plus the text gives "x.zip!a.log:1 error one".
    for (qsizetype i = 1; i <= store.count(); ++i)
        out.lines << store.origin(i).shown().mid(dir.size() + 1) + QLatin1Char(' ') + store.text(i);
    return out;
}

} // namespace

// Each test makes its sources with python3 in a fresh temporary folder and runs the filtering over
// them; init skips every test when python3 is missing, and cleanup resets the fault points after
// each.
class ArchiveSourcesTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!have(QStringLiteral("python3")))
            QSKIP("python3 is not installed");
    }
    void cleanup() { FaultPoints::reset(); }
    void membersReadAsFiles_data();
    void membersReadAsFiles();
    void failedArchiveIsTakenBack_data();
    void failedArchiveIsTakenBack();
    void bombIsStoppedByTheMemoryGuard_data();
    void bombIsStoppedByTheMemoryGuard();
    void cancelStopsAmongManyMembers_data();
    void cancelStopsAmongManyMembers();
    void oddMemberNamesSurviveTheTrip();
    void oneMemberOpened_data();
    void oneMemberOpened();
};

// Each row gives an extra tool (or ""), a Python script that makes the sources, the sources in run
// order, the needle, and the lines expected with their origins.
void ArchiveSourcesTest::membersReadAsFiles_data()
{
    QTest::addColumn<QString>("tool");   // one the script needs besides python3, or ""
    QTest::addColumn<QString>("script"); // makes the sources
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QStringList>("lines");
    // b.log sits under logs/ and comes first; a.log ends its first line with CR LF and has no
    // final line feed, and the expected lines show the CR gone.
    const QString twoLogs = QStringLiteral("[('logs/b.log', b'ok\\nerror two\\n'), ('a.log', b'error one\\r\\nfine')]");
    const QStringList twoLines{"X!logs/b.log:2 error two", "X!a.log:1 error one"};
    // Each 'X' in the template lines becomes the archive's name, so one pair of lines serves every
    // format.
    const auto named = [](QStringList lines, const QString &name) {
        for (QString &l : lines)
            l.replace(QLatin1Char('X'), name);
        return lines;
    };
    QTest::newRow("zip, deflated, in archive order")
        << "" << "put('x.zip', zipbytes(" + twoLogs + "))" << QStringList{"x.zip"} << "error" << named(twoLines, "x.zip");
    QTest::newRow("zip, stored")
        << "" << "put('x.zip', zipbytes(" + twoLogs + ", zipfile.ZIP_STORED))" << QStringList{"x.zip"} << "error"
        << named(twoLines, "x.zip");
    // The zip is renamed to x.txt, so only its contents can make it read as an archive.
    QTest::newRow("zip made by zip(1), named as text")
        << "zip" << "put('b.log', b'ok\\nerror two\\n'); os.mkdir('logs'); os.rename('b.log', 'logs/b.log');"
                    "put('a.log', b'error one\\r\\nfine'); tool('zip', '-q', 'x.txt.zip', 'logs/b.log', 'a.log');"
                    "os.rename('x.txt.zip', 'x.txt')"
        << QStringList{"x.txt"} << "error" << named(twoLines, "x.txt");
    QTest::newRow("tar") << "" << "put('x.tar', tarbytes(" + twoLogs + "))" << QStringList{"x.tar"} << "error"
                         << named(twoLines, "x.tar");
    QTest::newRow("tar in gzip") << "" << "put('x.tgz', tarbytes(" + twoLogs + ", 'w:gz'))" << QStringList{"x.tgz"}
                                 << "error" << named(twoLines, "x.tgz");
    // A name with no extension at all: xz inside and tar beneath it must still be found.
    QTest::newRow("tar in xz") << "" << "put('x', tarbytes(" + twoLogs + ", 'w:xz'))" << QStringList{"x"} << "error"
                               << named(twoLines, "x");
    QTest::newRow("tar in bzip2") << "" << "put('x.tar.bz2', tarbytes(" + twoLogs + ", 'w:bz2'))"
                                  << QStringList{"x.tar.bz2"} << "error" << named(twoLines, "x.tar.bz2");
    QTest::newRow("tar in zstd") << "zstd" << "put('x.tar', tarbytes(" + twoLogs + ")); tool('zstd', '-q', '--rm', 'x.tar')"
                                 << QStringList{"x.tar.zst"} << "error" << named(twoLines, "x.tar.zst");
    // The expected order is the one 7z stores, a.log before b.log, not the order the files were
    // given.
    QTest::newRow("7z") << "7z" << "put('b.log', b'ok\\nerror two\\n'); put('a.log', b'error one\\r\\nfine');"
                                   "tool('7z', 'a', '-bd', 'x.7z', 'b.log', 'a.log')"
                        << QStringList{"x.7z"} << "error" << QStringList{"x.7z!a.log:1 error one", "x.7z!b.log:2 error two"}; // 7z's order
    // The needle "e" keeps every line; the UTF-16 and UTF-8 marks are dropped, the empty member
    // gives one "empty file" line, and the gzip member inside the tar is decompressed as a file
    // would be.
    QTest::newRow("members decoded by the rules of files")
        << "" << "import gzip; put('x.tar', tarbytes([('u16.log', '\\ufeffcaf\\u00e9 error\\n'.encode('utf-16-le')),"
                 "('w.log', b'na\\xefve error\\n'), ('empty.log', b''), ('syslog.2.gz', gzip.compress(b'a\\nerror gz\\n')),"
                 "('bom.log', b'\\xef\\xbb\\xbferror bom')]))"
        << QStringList{"x.tar"} << "e"
        << QStringList{QString::fromUtf8("x.tar!u16.log:1 caf\xC3\xA9 error"), QString::fromUtf8("x.tar!w.log:1 na\xC3\xAFve error"),
                       "x.tar!empty.log:1 empty file", "x.tar!syslog.2.gz:2 error gz", "x.tar!bom.log:1 error bom"};
    // Folders and both kinds of link give no lines: only d/a.log and d/b.log are read, once each.
    QTest::newRow("folders and links passed over")
        << "" << "put('x.tar', tarbytes([('d', None), ('d/a.log', b'error a\\n'), ('s', ('sym', 'd/a.log')),"
                 "('h', ('hard', 'd/a.log')), ('d/e', None)])); put('y.zip', zipbytes([('d', None), ('d/b.log', b'error b')]))"
        << QStringList{"x.tar", "y.zip"} << "error" << QStringList{"x.tar!d/a.log:1 error a", "y.zip!d/b.log:1 error b"};
    // Four levels (tar.gz, then xz tar, then zip, then tar); each origin joins the member names
    // along the way with '!', and members keep their order at every level.
    QTest::newRow("nested archives, four deep")
        << "" << "l4 = tarbytes([('deep.log', b'error 4\\n')]); l3 = zipbytes([('l4.tar', l4), ('c.log', b'error 3')]);"
                 "l2 = tarbytes([('l3.zip', l3)], 'w:xz'); put('x.tar.gz', tarbytes([('a.log', b'error 1'), ('in/l2.txz', l2),"
                 "('z.log', b'x\\nerror z')], 'w:gz'))"
        << QStringList{"x.tar.gz"} << "error"
        << QStringList{"x.tar.gz!a.log:1 error 1", "x.tar.gz!in/l2.txz!l3.zip!l4.tar!deep.log:1 error 4",
                       "x.tar.gz!in/l2.txz!l3.zip!c.log:1 error 3", "x.tar.gz!z.log:2 error z"};
    // Bytes that only begin like a zip or carry "ustar" at offset 257 are read as text: fake.tar
    // is 600 bytes, so its one line is "error", 252 NULs (bytes 5 to 256), "ustar", then 338 NULs
    // (262 to 599).
    QTest::newRow("text that begins as an archive is text")
        << "" << "put('notes.zip', b'PK error here\\n'); h = bytearray(600); h[257:262] = b'ustar'; h[0:5] = b'error';"
                 "put('fake.tar', bytes(h))"
        << QStringList{"notes.zip", "fake.tar"} << "error" << QStringList{"notes.zip:1 PK error here", QStringLiteral("fake.tar:1 error") + QString(252, QChar(0)) + "ustar" + QString(338, QChar(0))};
    // Each of 3000 empty members adds its own "empty file" line, e0 through e2999 in archive
    // order.
    QStringList empties;
    for (int i = 0; i < 3000; ++i)
        empties << QStringLiteral("x.zip!e%1:1 empty file").arg(i);
    QTest::newRow("many empty members, each a line")
        << "" << "put('x.zip', zipbytes([('e%d' % i, b'') for i in range(3000)]))" << QStringList{"x.zip"} << "empty"
        << empties;
}

// Makes the row's sources, then checks that the run gives exactly the expected lines with no
// failures.
void ArchiveSourcesTest::membersReadAsFiles()
{
    QFETCH(QString, tool);
    QFETCH(QString, script);
    QFETCH(QStringList, sources);
    QFETCH(QString, needle);
    QFETCH(QStringList, lines);
    // Only rows naming a tool can be skipped; "" needs python3 alone, which init has checked.
    if (!tool.isEmpty() && !have(tool))
        QSKIP("a tool the row needs is not installed");
    TempFiles dir;
    const QString failed = python(dir.path(), script);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The run's thread alone, with workers reading ahead, and in blocks of a
    // few bytes (a member's text cut anywhere).
    for (const int workers : {0, 2}) {
        // Every worker count must give the same lines and no failures.
        const RunResult r = runOver(dir.path(), sources, needle, workers);
        QCOMPARE(r.failures, QStringList());
        QCOMPARE(r.lines, lines);
    }
    // Three-byte blocks cut member text, line ends and archive headers in any place; only the
    // lines are compared here.
    const RunResult small = runOver(dir.path(), sources, needle, 0, 3);
    QCOMPARE(small.lines, lines);
}

// Each row makes one damaged, encrypted or too deeply nested archive that the run must fail and
// take back whole.
void ArchiveSourcesTest::failedArchiveIsTakenBack_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("script"); // makes bad, between good.log and after.log
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("failure"); // the message, or its start followed by "..."
    // a.log is about 16 KB and b.log about 102 KB of every byte value, so cutting the plain tar at
    // half its length lands inside b.log, after a.log's lines were already read.
    const QString members = QStringLiteral("[('a.log', b'error a\\n' * 2000), ('b.log', bytes(range(256)) * 400 + b'error b\\n')]");
    QTest::newRow("tar.gz cut short")
        << "" << "d = tarbytes(" + members + ", 'w:gz'); put('bad.tgz', d[:len(d) * 2 // 3])" << "bad.tgz"
        << "Cannot read D/bad.tgz: the gzip data is damaged or cut short";
    QTest::newRow("tar cut short in its second member")
        << "" << "d = tarbytes(" + members + "); put('bad.tar', d[:len(d) // 2])" << "bad.tar"
        << "Cannot read D/bad.tar: the member b.log is damaged or cut short (Truncated tar archive)";
    // Forty bytes are zeroed, starting 60 bytes after the first place b.log's name appears; the
    // message ends with a library's detail, so only its start is fixed.
    QTest::newRow("zip member damaged")
        << "" << "d = bytearray(zipbytes(" + members + ")); i = d.index(b'b.log') + 60; d[i:i + 40] = bytes(40); put('bad.zip', bytes(d))"
        << "bad.zip" << "Cannot read D/bad.zip: the member b.log is damaged or cut short (...";
    // The outer tar is whole; the failure names the inner member with '!', since it is the
    // member's gzip stream that is cut.
    QTest::newRow("a member's gzip data cut short")
        << "" << "import gzip; z = gzip.compress(b'error z\\n' * 5000); put('bad.tar', tarbytes([('a.log', b'error a'),"
                 "('z.gz', z[:len(z) // 2])]))"
        << "bad.tar" << "Cannot read D/bad.tar!z.gz: the gzip data is damaged or cut short";
    QTest::newRow("zip member encrypted")
        << "zip" << "put('a.log', b'error a\\n'); put('secret.log', b'error s\\n'); tool('zip', '-q', 'bad.zip', 'a.log');"
                    "tool('zip', '-q', '-P', 'pw', 'bad.zip', 'secret.log')"
        << "bad.zip" << "Cannot read D/bad.zip: the member secret.log is encrypted";
    QTest::newRow("7z member encrypted")
        << "7z" << "put('secret.log', b'error s\\n'); tool('7z', 'a', '-bd', '-ppw', 'bad.7z', 'secret.log')" << "bad.7z"
        << "Cannot read D/bad.7z: the member secret.log is encrypted";
    // The loop wraps the tar eight more times, from l8.tar out to l1.tar, so deep.log lies nine
    // archives down; the message names the chain as far as l8.tar.
    QTest::newRow("nested nine deep")
        << "" << "d = tarbytes([('deep.log', b'error')])\nfor i in range(8, 0, -1): d = tarbytes([('l%d.tar' % i, d)])\n"
                 "put('bad.tar', d)"
        << "bad.tar"
        << "Cannot read D/bad.tar: the member l1.tar!l2.tar!l3.tar!l4.tar!l5.tar!l6.tar!l7.tar!l8.tar is an archive "
           "nested more than 8 deep";
}

// The bad archive sits between two good files, so a failure must not cost either neighbour its
// line.
void ArchiveSourcesTest::failedArchiveIsTakenBack()
{
    QFETCH(QString, tool);
    QFETCH(QString, script);
    QFETCH(QString, bad);
    QFETCH(QString, failure);
    if (!tool.isEmpty() && !have(tool))
        QSKIP("a tool the row needs is not installed");
    TempFiles dir;
    // These two files each give one line that must survive in every row.
    dir.write(QStringLiteral("good.log"), "error before\n");
    dir.write(QStringLiteral("after.log"), "error after\n");
    const QString failed = python(dir.path(), script);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    for (const int workers : {0, 2}) {
        // None of the bad archive's lines appear, not even a.log's, which were read before the
        // damage: the whole archive is taken back.
        const RunResult r = runOver(dir.path(), {"good.log", bad, "after.log"}, QStringLiteral("error"), workers);
        QCOMPARE(r.lines, QStringList({"good.log:1 error before", "after.log:1 error after"}));
        // Exactly one failure is reported, for the bad archive alone.
        QCOMPARE(r.failures.size(), 1);
        // An expected message ending in "..." is checked only as a prefix of the real one.
        if (failure.endsWith(QLatin1String("...")))
            QVERIFY2(r.failures[0].startsWith(failure.chopped(3)), qPrintable(r.failures[0]));
        else
            QCOMPARE(r.failures[0], failure);
    }
}

// Each row makes an archive that expands far past what the memory guard allows.
void ArchiveSourcesTest::bombIsStoppedByTheMemoryGuard_data()
{
    QTest::addColumn<QString>("script"); // makes bomb
    QTest::addColumn<QString>("bomb");
    QTest::addColumn<QString>("needle");
    // 96 MiB of zero bytes, which compress to very little.
    const QString zeros = QStringLiteral("bytes(96 << 20)");
    // The empty needle keeps every line, and the zero member is a single line with no end.
    QTest::newRow("a zip member, one line without end")
        << "put('bomb.zip', zipbytes([('a.log', b'error a\\n'), ('z.log', " + zeros + ")]))" << "bomb.zip" << "";
    // 12 Mi lines of "error" in a gzip member inside an xz tar: each line is short, so it is the
    // store that grows.
    QTest::newRow("a gzip member in a tar.xz, kept line after line")
        << "import gzip; put('bomb', tarbytes([('z.gz', gzip.compress(b'error\\n' * (12 << 20)))], 'w:xz'))"
        << "bomb" << "error";
}

// An archive that expands without bound is a failed read once the memory
// guard refuses what its lines would take: the others' lines stay.
void ArchiveSourcesTest::bombIsStoppedByTheMemoryGuard()
{
    QFETCH(QString, script);
    QFETCH(QString, bomb);
    QFETCH(QString, needle);
    TempFiles dir;
    dir.write(QStringLiteral("good.log"), "error before\n");
    dir.write(QStringLiteral("after.log"), "error after\n");
    const QString failed = python(dir.path(), script);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The probe reports 256 MiB, the same as the guard's margin, so the guard finds no room.
    const auto probe = MemoryGuard::useProbe([] { return size_t(256) << 20; }); // the guard's margin: no room
    ListStore store;
    StoreLines sink(store);
    FilteringRun::Options options;
    options.text = needle;
    options.workers = 2;
    const QStringList sources{"good.log", bomb, "after.log"};
    QStringList failures;
    // Set when the store refuses an append, as opposed to a file failing.
    bool appendRefused = false;
    FilteringRun::Hooks hooks;
    hooks.pathOf = [&](qsizetype i) { return dir.path() + QLatin1Char('/') + sources.at(i - 1); };
    hooks.pathAhead = hooks.pathOf;
    // Records which source failed; the exception's kind is not checked here.
    hooks.fileFailed = [&](qsizetype i, std::exception_ptr) { failures << sources.at(i - 1); };
    hooks.appendFailed = [&](std::exception_ptr) { appendRefused = true; };
    // A temporary run: its result is seen only through the store and the hooks.
    FilteringRun(options, hooks).run(sources.size(), sink);
    // A line too long to hold fails its file; lines kept until the store is
    // refused stay, the refusal told once.
    QVERIFY2(failures == QStringList{bomb} || (failures.isEmpty() && appendRefused),
             qPrintable(failures.join(QLatin1Char(' ')) + QString::number(store.count())));
    // good.log's line comes first, whichever way the bomb is stopped.
    QCOMPARE(store.text(1), QStringLiteral("error before"));
    // With no failed file the store stopped part way, so fewer than all 12 Mi lines stay; with the
    // bomb failed its lines are taken back, leaving good.log's and after.log's two.
    if (failures.isEmpty())
        QVERIFY(store.count() < 12 << 20);
    else
        QCOMPARE(store.count(), 2);
}

// One row runs on the run's thread alone, the other with two workers.
void ArchiveSourcesTest::cancelStopsAmongManyMembers_data()
{
    QTest::addColumn<int>("workers");
    QTest::newRow("the run's thread") << 0;
    QTest::newRow("workers") << 2;
}

// A stop asked among many small members ends the archive there: the lines
// kept so far stay, in order.
void ArchiveSourcesTest::cancelStopsAmongManyMembers()
{
    QFETCH(int, workers);
    TempFiles dir;
    // 3000 small members named m0 to m2999, each holding the single line "error i".
    const QString failed = python(dir.path(), "put('many.zip', zipbytes([('m%d' % i, b'error %d' % i) for i in range(3000)]))");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ListStore store;
    StoreLines sink(store);
    FilteringRun::Options options;
    options.text = QStringLiteral("error");
    options.workers = workers;
    // Set after the run is made, since the hooks must be built before the run that uses them
    // exists.
    FilteringRun *running = nullptr;
    int calls = 0;
    FilteringRun::Hooks hooks;
    // Every index names the same zip, and the run is given two sources, so a second file waits
    // after the first.
    hooks.pathOf = [&](qsizetype) { return dir.path() + QStringLiteral("/many.zip"); };
    hooks.pathAhead = hooks.pathOf;
    // The 500th progress report asks the run to stop, well before all 3000 members are read.
    hooks.progress = [&](qsizetype, qint64, qint64) {
        if (++calls == 500)
            running->stop();
    };
    FilteringRun run(options, hooks);
    running = &run;
    const FilteringRun::Outcome outcome = run.run(2, sink);
    // The stop lands in the middle of the first source, and the second is never begun.
    QVERIFY(outcome.stopped && outcome.lastInPart);
    QCOMPARE(outcome.filesBegun, 1);
    // Some lines were kept and not all; whatever was kept stays.
    QVERIFY2(store.count() > 0 && store.count() < 3000, qPrintable(QString::number(store.count())));
    // The kept lines are an unbroken prefix in member order: line i comes from member m(i-1).
    for (qsizetype i = 1; i <= store.count(); ++i)
        QCOMPARE(store.text(i), QStringLiteral("error %1").arg(i - 1));
}

// A member's name is bytes: one outside UTF-8 comes back to the same bytes,
// and opens the member again.
void ArchiveSourcesTest::oddMemberNamesSurviveTheTrip()
{
    TempFiles dir;
    const QString failed = python(dir.path(), "put('x.tar', tarbytes([('a!b\\udcff.log', b'error odd\\n')], format=tarfile.GNU_FORMAT))");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ListStore store;
    StoreLines sink(store);
    FilteringRun::Options options;
    options.text = QStringLiteral("error");
    FilteringRun::Hooks hooks;
    // Only pathOf is given; the one source is read with no worker reading ahead.
    hooks.pathOf = [&](qsizetype) { return dir.path() + QStringLiteral("/x.tar"); };
    FilteringRun(options, hooks).run(1, sink);
    QCOMPARE(store.count(), 1);
    const Origins::Origin origin = store.origin(1);
    QCOMPARE(origin.source, dir.path() + QStringLiteral("/x.tar"));
    // The '!' inside the name does not split it: the origin still has one member.
    QCOMPARE(origin.members.size(), 1);
    // Encoding the origin's member name gives back the raw bytes stored in the tar, 0xFF included.
    QCOMPARE(LocalFileName::encode(origin.members[0]), QByteArray("a!b\xFF.log"));
    // The recovered name opens the same member again and reads its whole text.
    QCOMPARE(ReadWholeMember(origin.source, origin.members), QStringLiteral("error odd\n"));
}

// Each row names a chain of members inside x.tgz and the text expected from it, or "" where no
// text can be read.
void ArchiveSourcesTest::oneMemberOpened_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QString>("text"); // "" when there is no such member
    QTest::newRow("top") << QStringList{"a.log"} << "one\n";
    QTest::newRow("nested, compressed") << QStringList{"in.zip", "x.gz"} << "inner\n";
    // An empty member reads as the same "empty file" line the run shows for it.
    QTest::newRow("empty") << QStringList{"e.log"} << "empty file\n";
    QTest::newRow("not there") << QStringList{"b.log"} << "";
    QTest::newRow("an archive is no text") << QStringList{"in.zip"} << "";
    QTest::newRow("no chain") << QStringList{} << "";
}

// What the context of a result is read from: one member's text.
void ArchiveSourcesTest::oneMemberOpened()
{
    QFETCH(QStringList, members);
    QFETCH(QString, text);
    TempFiles dir;
    // x.tgz holds a.log, an empty e.log, and in.zip with a gzip member x.gz, so chains can be one
    // or two deep.
    const QString failed = python(dir.path(), "import gzip; put('x.tgz', tarbytes([('a.log', b'one\\n'), ('e.log', b''),"
                                              "('in.zip', zipbytes([('x.gz', gzip.compress(b'inner\\n'))]))], 'w:gz'))");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The whole text of the member the chain names, or "" for a missing member, an archive, or no
    // chain at all.
    QCOMPARE(ReadWholeMember(dir.path() + QStringLiteral("/x.tgz"), members), text);
}

// Makes the test program's main function without a GUI application object.
QTEST_GUILESS_MAIN(ArchiveSourcesTest)
#include "tst_archivesources.moc"
