// Files read ahead on worker threads: whatever the files, the run's sink
// and hooks see exactly what they see when the run's own thread reads
// every file, stops, refusals and failures included.
#include "core/base/FaultPoints.h"
#include "core/base/SourceError.h"
#include "core/filtering/FilteringRun.h"
#include "core/filtering/KeptLines.h"
#include "support/TempFiles.h"

#include <QDir>
#include <QtTest>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything the run tells, one line an event.
struct Trace : LineSink {
    QStringList events;
    QString current;
    void fileBegins(const QString &path) override
    {
        events << QStringLiteral("begin ") + path;
        current = path;
    }
    // The file as read, which the test leaves as it is.
    void fileStamped(const FileStamp &stamp) override
    {
        events << QStringLiteral("stamped %1 ").arg(stamp.size)
                      + (stamp == StampOf(current) ? QStringLiteral("as now") : QStringLiteral("differs"));
    }
    Answer keep(const char *p, size_t n, LineNumber line) override
    {
        if (FaultPoints::fails(FaultPoints::KeepLine))
            return Answer::Refused;
        events << QString::number(line.value) + QLatin1Char(':') + QString::fromUtf8(p, qsizetype(n));
        return Answer::Kept;
    }
    void takeBackFile() override { events << QStringLiteral("take back"); }
    Answer memberBegins(const QStringList &chain) override
    {
        events << QStringLiteral("member ") + chain.join(QLatin1Char('!'));
        return Answer::Kept;
    }
};

QString describe(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const SourceError &error) {
        return QString::fromUtf8(error.what());
    } catch (const std::bad_alloc &) {
        return QStringLiteral("out of memory");
    }
}

// The process's resident memory, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// Counts the lines and their bytes, keeping none.
struct Counter : LineSink {
    qint64 lines = 0;
    qint64 bytes = 0;
    void fileBegins(const QString &) override {}
    Answer keep(const char *, size_t n, LineNumber) override
    {
        ++lines;
        bytes += qint64(n);
        return Answer::Kept;
    }
    void takeBackFile() override {}
};

// A ustar archive of the members (name, bytes), in that order.
QByteArray tar(const QList<QPair<QByteArray, QByteArray>> &members)
{
    QByteArray out;
    for (const auto &[name, data] : members) {
        QByteArray header(512, '\0');
        header.replace(0, name.size(), name);
        header.replace(100, 7, "0000644");
        header.replace(124, 11, QByteArray::number(data.size(), 8).rightJustified(11, '0'));
        header.replace(136, 11, "00000000000");
        header[156] = '0';
        header.replace(257, 8, QByteArray("ustar\0" "00", 8));
        header.replace(148, 8, "        ");
        unsigned sum = 0;
        for (const char ch : header)
            sum += quint8(ch);
        header.replace(148, 7, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0');
        out += header + data + QByteArray(int((512 - data.size() % 512) % 512), '\0');
    }
    return out + QByteArray(1024, '\0');
}

// A list of sources of every kind, small ones among larger ones.
QStringList sources(TempFiles &dir, int large)
{
    QStringList paths;
    const auto add = [&](const QString &name, const QByteArray &bytes) { paths << dir.write(name, bytes); };
    add("crlf.txt", "alpha\r\nbeta needle\r\n\r\nneedle gamma\r\nlast NEEDLE");
    paths << dir.path() + "/missing.txt";
    QDir(dir.path()).mkdir("folder");
    paths << dir.path() + "/folder";
    const QString wide = QStringLiteral("a needle\nb\n");
    add("utf16.txt",
        QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2));
    paths << paths.first(); // listed twice
    add("empty.txt", "");
    add("stray.txt", "caf\xE9 needle\n\xC3\xA9t\xC3\xA9\n");
    add("packed.gz", TempFiles::gzip(QByteArray("zipped needle\nother\n").repeated(50)));
    QByteArray broken = TempFiles::gzip(QByteArray("needle before damage\n").repeated(5000));
    broken.truncate(broken.size() / 2);
    add("broken.gz", broken);
    if (large >= 1) { // more than a worker reads
        QByteArray big;
        for (int i = 0; big.size() < 2200 * 1024; ++i)
            big += QByteArray(90, 'a') + QByteArray::number(i) + (i % 100 ? "\n" : " needle\n");
        add("big.log", big);
    }
    if (large >= 2) { // keeps more than a worker holds aside
        QByteArray many;
        while (many.size() < 1400 * 1024)
            many += "ten bytes\n";
        add("many.log", many);
    }
    const QString fifo = dir.path() + "/pipe";
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0)
        paths << fifo;
    for (int i = 0; i < 40; ++i)
        add(QStringLiteral("small%1.txt").arg(i),
            QByteArray("x\n").repeated(i) + (i % 3 ? "needle " + QByteArray::number(i) + "\n" : "none\n"));
    const QByteArray bundle = tar({{"a.log", "needle a\nx\nNEEDLE b"},
                                   {"e.log", ""},
                                   {"in.tar", tar({{"i.log", "x\nneedle in\n"}})},
                                   {"z.gz", TempFiles::gzip(QByteArray("zipped needle\nother\n").repeated(30))}});
    add("bundle.tar", bundle);
    add("cut.tar", tar({{"a.log", "needle kept, then taken back\n"}, {"b.log", QByteArray(3000, 'b')}}).left(1800));
    add("tail.txt", "no line feed at the end, needle");
    return paths;
}

} // namespace

Q_DECLARE_METATYPE(Matcher::Keep)

class FilesInFlightTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FaultPoints::reset(); }
    void sameAsOneThread_data();
    void sameAsOneThread();
    void freedPlacesGiveMemoryBack_data();
    void freedPlacesGiveMemoryBack();
    void recycledPlacesKeepTheirPages_data();
    void recycledPlacesKeepTheirPages();
};

void FilesInFlightTest::sameAsOneThread_data()
{
    QTest::addColumn<Matcher::Keep>("keep");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("stopFile");     // stop from the progress of this file ...
    QTest::addColumn<int>("stopCall");     // ... at this call of it
    QTest::addColumn<int>("refusals");     // lines the sink refuses
    QTest::addColumn<bool>("toldRefusal"); // with the hook that tells a refusal
    QTest::addColumn<int>("large");        // 1: a file too large to read ahead; 2: and one keeping too much
    const auto C = Matcher::Keep::Containing, N = Matcher::Keep::NotContaining;
    const int big = int(SourceReader::DefaultBlockSize);
    QTest::newRow("containing, match case") << C << "needle" << true << big << 0 << 0 << 0 << true << 1;
    QTest::newRow("containing, any case, tiny blocks") << C << "NEEDLE" << false << 7 << 0 << 0 << 0 << true << 0;
    QTest::newRow("not containing") << N << "needle" << true << 4096 << 0 << 0 << 0 << true << 0;
    QTest::newRow("every line") << C << "" << true << big << 0 << 0 << 0 << true << 2;
    QTest::newRow("stop within a small file") << C << "e" << false << 7 << 9 << 2 << 0 << true << 0;
    QTest::newRow("stop after a small file's only block") << C << "e" << true << big << 20 << 1 << 0 << true << 0;
    QTest::newRow("stop within the large file") << N << "zzz" << true << 65536 << 10 << 3 << 0 << true << 1;
    QTest::newRow("stop within an archive's member") << C << "needle" << false << 7 << 51 << 3 << 0 << true << 0;
    QTest::newRow("stop later in an archive") << C << "e" << false << 7 << 51 << 9 << 0 << true << 0;
    QTest::newRow("refusals told once") << N << "zzz" << true << big << 0 << 0 << 5 << true << 0;
    QTest::newRow("a refusal fails its file") << C << "needle" << true << big << 0 << 0 << 1 << false << 1;
}

void FilesInFlightTest::sameAsOneThread()
{
    QFETCH(Matcher::Keep, keep);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(int, block);
    QFETCH(int, stopFile);
    QFETCH(int, stopCall);
    QFETCH(int, refusals);
    QFETCH(bool, toldRefusal);
    QFETCH(int, large);
    TempFiles dir;
    const QStringList paths = sources(dir, large);
    const auto runWith = [&](int workers) {
        if (refusals)
            FaultPoints::arm(FaultPoints::KeepLine, refusals);
        Trace trace;
        FilteringRun *running = nullptr;
        int calls = 0;
        FilteringRun::Hooks hooks;
        hooks.pathOf = [&](qsizetype i) { return paths.at(i - 1); };
        hooks.pathAhead = hooks.pathOf;
        hooks.fileStarted = [&](qsizetype i, const QString &) { trace.events << QStringLiteral("start %1").arg(i); };
        hooks.progress = [&](qsizetype i, qint64 done, qint64 size) {
            trace.events << QStringLiteral("progress %1 %2 %3").arg(i).arg(done).arg(size);
            if (i == stopFile && ++calls == stopCall)
                running->stop();
        };
        hooks.fileFailed = [&](qsizetype i, std::exception_ptr e) {
            trace.events << QStringLiteral("failed %1 ").arg(i) + describe(e);
        };
        hooks.fileEnded = [&](qsizetype i) { trace.events << QStringLiteral("ended %1").arg(i); };
        hooks.memberStarted = [&](qsizetype i, const QStringList &chain) {
            trace.events << QStringLiteral("member of %1: ").arg(i) + chain.join(QLatin1Char('!'));
        };
        if (toldRefusal)
            hooks.appendFailed = [&](std::exception_ptr) { trace.events << QStringLiteral("refused"); };
        FilteringRun run({{keep, needle, matchCase}, workers}, hooks);
        running = &run;
        run.reader().setBlockSize(size_t(block));
        const FilteringRun::Outcome outcome = run.run(paths.size(), trace);
        trace.events
            << QStringLiteral("outcome %1 %2 %3").arg(outcome.filesBegun).arg(outcome.stopped).arg(outcome.lastInPart);
        FaultPoints::reset();
        return trace.events;
    };
    const QStringList alone = runWith(0);
    QVERIFY(alone.size() > 10);
    QVERIFY(alone.filter(QStringLiteral(" as now")).size() >= 2);
    QCOMPARE(alone.filter(QStringLiteral(" differs")), QStringList());
    for (const int workers : {1, 2, 3, 4}) {
        const QStringList ahead = runWith(workers);
        for (qsizetype i = 0; i < qMin(alone.size(), ahead.size()); ++i)
            QVERIFY2(alone[i] == ahead[i],
                     qPrintable(
                         QStringLiteral("%1 workers, event %2: %3 / %4").arg(workers).arg(i).arg(alone[i], ahead[i])));
        QCOMPARE(ahead.size(), alone.size());
    }
}

void FilesInFlightTest::freedPlacesGiveMemoryBack_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("lineLength"); // line feed included
    QTest::addColumn<int>("fileKiB");
    QTest::newRow("short lines, 2 workers") << 2 << 8 << 1024;
    QTest::newRow("short lines, 4 workers") << 4 << 8 << 1024;
    QTest::newRow("log lines, 2 workers") << 2 << 120 << 1900;
}

// A keep-all run over many files that workers read ahead: as the run's
// thread takes and frees them, the places the files were held in give
// their memory back, but for what the workers may hold at once.
void FilesInFlightTest::freedPlacesGiveMemoryBack()
{
    QFETCH(int, workers);
    QFETCH(int, lineLength);
    QFETCH(int, fileKiB);
    constexpr int Files = 150;
    TempFiles dir;
    QByteArray text;
    for (int i = 0; text.size() < fileKiB * 1024; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(lineLength - 1, '.', true);
        text += line + '\n';
    }
    const qint64 linesEach = text.count('\n');
    QStringList paths; // a few files, each listed many times: each time is read anew
    for (int i = 0; i < Files; ++i)
        paths << (i < 4 ? dir.write(QStringLiteral("log%1.txt").arg(i), text) : paths.at(i % 4));

    Counter counter;
    qint64 grown = -1, most = 0;
    const qint64 before = residentBytes();
    FilteringRun::Hooks hooks;
    hooks.pathOf = [&](qsizetype i) { return paths.at(i - 1); };
    hooks.pathAhead = hooks.pathOf;
    hooks.fileEnded = [&](qsizetype i) {
        most = qMax(most, residentBytes() - before);
        if (i == Files) // the last file is freed, the workers are still there
            grown = residentBytes() - before;
    };
    FilteringRun run({{Matcher::Keep::Containing, QString(), true}, workers}, hooks);
    run.run(Files, counter);
    QCOMPARE(counter.lines, linesEach * Files);
    QCOMPARE(counter.bytes, (text.size() - linesEach) * Files);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("The resident memory counts the sanitizer's own.");
#endif
    // The places hold FilesInFlight::HeldInAll at most, besides each
    // worker's own buffers and the file it is at, while the run goes on and
    // once it has freed every file; holding every file read would take
    // hundreds of MiB.
    QVERIFY2(grown >= 0 && most < 96 * 1024 * 1024,
             qPrintable(QStringLiteral("grown by %1 MiB at most, %2 MiB at the end")
                            .arg(double(most) / 1048576.0, 0, 'f', 1)
                            .arg(double(grown) / 1048576.0, 0, 'f', 1)));
}

QTEST_GUILESS_MAIN(FilesInFlightTest)
// A place kept for the next file keeps its pages up to the bound given,
// "all" included, so that small files do not each map and unmap them.
void FilesInFlightTest::recycledPlacesKeepTheirPages_data()
{
    QTest::addColumn<qulonglong>("keep");
    QTest::addColumn<bool>("mapped");
    QTest::newRow("all") << qulonglong(SIZE_MAX) << true;
    QTest::newRow("within a page of all") << qulonglong(SIZE_MAX - 100) << true;
    QTest::newRow("more than was filled") << (qulonglong(1) << 20) << true;
    QTest::newRow("less than was filled") << qulonglong(0) << false;
}

void FilesInFlightTest::recycledPlacesKeepTheirPages()
{
    QFETCH(qulonglong, keep);
    QFETCH(bool, mapped);
    QCOMPARE(GrowBuffer::pageRound(SIZE_MAX) % 4096, 0u);
    QVERIFY(GrowBuffer::pageRound(SIZE_MAX) > SIZE_MAX - 65536);
    KeptLines kept;
    const QByteArray line(40000, 'x');
    for (int i = 0; i < 3; ++i) {
        kept.text.append(line.constData(), size_t(line.size()));
        kept.lines.push_back({ByteOffset(0), 1, LineNumber(1)});
        kept.marks.push_back({1, 10, 10});
    }
    const char *text = kept.text.data();
    kept.recycle(size_t(keep));
    QCOMPARE(kept.text.size(), size_t(0));
    QCOMPARE(kept.text.data() == text, mapped);
    QCOMPARE(kept.lines.mapped(), mapped);
    QCOMPARE(kept.marks.mapped(), mapped);
}

#include "tst_filesinflight.moc"
