// The filtering engine: random text in both comparison modes, both keep
// modes and several block sizes against the plain reference (the whole
// text, carriage returns deleted, split at line feeds, QString::indexOf);
// failures, changing files, long lines, stops. The cutting of lines, case
// by case through every way of reading, is in tst_readcases.
#include "core/base/SourceError.h"
#include "core/filtering/FilterEngine.h"
#include "core/filtering/FilteringRun.h"
#include "core/filtering/StoreLines.h"
#include "core/lists/ListStore.h"
#include "core/matching/LiteralMatcher.h"
#include "support/EngineReference.h"
#include "support/TempFiles.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The lines the run keeps; numbered, as "N:text" with N the line's origin.
QStringList engineLines(const QString &path, Matcher::Keep keep, const QString &needle, bool matchCase,
                        size_t block, bool numbered = false)
{
    ListStore store;
    StoreLines sink(store);
    FilteringRun run({keep, needle, matchCase}, {.pathOf = [&](qsizetype) { return path; }});
    run.reader().setBlockSize(block);
    run.run(1, sink);
    QStringList out;
    for (qsizetype i = 1; i <= store.count(); ++i) {
        const Origins::Origin origin = store.origin(i);
        if (numbered && origin.source != path)
            out << QStringLiteral("from ") + origin.source;
        out << (numbered ? QString::number(origin.line ? origin.line->value : 0) + QLatin1Char(':') + store.text(i) : store.text(i));
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Matcher::Keep)

class FilterEngineTest : public QObject {
    Q_OBJECT
private slots:
    void randomAgainstReference_data();
    void randomAgainstReference();
    void sparseLinesNumbered_data();
    void sparseLinesNumbered();
    void unreadableFileAddsNothing();
    void fileChangingWhileRead_data();
    void fileChangingWhileRead();
    void strayByteLateInFileKeepsEarlierCharacters();
    void longLineAcrossManyBlocks_data();
    void longLineAcrossManyBlocks();
    void fileOver2GiB();
    void stoppingKeepsWhatWasKept_data();
    void stoppingKeepsWhatWasKept();
    void stoppedMessage_data();
    void stoppedMessage();
};

void FilterEngineTest::randomAgainstReference_data()
{
    QTest::addColumn<int>("seed");
    for (int s = 1; s <= 12; ++s)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(s))) << s;
}

void FilterEngineTest::randomAgainstReference()
{
    QFETCH(int, seed);
    QRandomGenerator rng{quint32(seed)};
    // Pieces chosen to meet the hard cases: CRs anywhere, case pairs,
    // characters that fold onto ASCII, the three sigmas, letters whose case
    // forms differ in length, multi-byte text, probes' bytes, bytes
    // that are not UTF-8 (stray, cut short) wherever the blocks end, and a
    // U+FEFF inside the text. Needles beyond ASCII that a stray byte decodes
    // to ('é', '€') and that none does (Greek, Cyrillic, the emoji).
    const QList<QByteArray> pieces = {"a", "A", "b", "k", "K", "s", "S", " ", "\r", "\n", "\r\n", "ab", "Ab",
                                      "\xE2\x84\xAA", "\xC5\xBF", "\xC3\xA9", "\xC3\x89", "xyz", "needle",
                                      "\xE9", "\x80", "\xE2\x82", "\xF0\x9F\x98", "\x81", "\xEF\xBB\xBF",
                                      "\xCF\x83", "\xCF\x82", "\xCE\xA3",
                                      // Greek and Cyrillic letters with forms of two lengths:
                                      // λ Λ ό Ό μ Μ, the micro sign, ω Ω, the Ohm sign, о О and
                                      // the narrow o
                                      "\xCE\xBB", "\xCE\x9B", "\xCF\x8C", "\xCE\x8C", "\xCE\xBC",
                                      "\xCE\x9C", "\xC2\xB5", "\xCF\x89", "\xCE\xA9", "\xE2\x84\xA6",
                                      "\xD0\xBE", "\xD0\x9E", "\xE1\xB2\x82"};
    QByteArray bytes;
    const int n = 200 + int(rng.bounded(800));
    for (int i = 0; i < n; ++i)
        bytes += pieces[qsizetype(rng.bounded(pieces.size()))];
    if (seed % 3 == 0) // a stray byte at the very end
        bytes += "\xFF";
    const QStringList needles = {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("k"),
                                 QStringLiteral("Ks"), QStringLiteral("needle"), QStringLiteral(" a"),
                                 QString::fromUtf8("\xC3\xA9"), QStringLiteral("b a"), QString(),
                                 QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xCE\xA3" "a"),
                                 QString::fromUtf8("\xC3\xA9K"), QStringLiteral(u"λόσ"), QStringLiteral(u"ΜΩ"),
                                 QStringLiteral(u"оо"), QStringLiteral(u"kλ"), QStringLiteral(u"xyzσ"),
                                 QStringLiteral(u"€")};
    TempFiles dir;
    // The same text as UTF-16 in both byte orders, with a lone surrogate
    // and a pair whose halves a carriage return parts.
    const QString text = ReadWholeFile(dir.write(QStringLiteral("text.txt"), bytes)) + QChar(0xD800)
                         + QStringLiteral("a\n") + QChar(0xD83D) + QStringLiteral("\r") + QChar(0xDE00);
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    const QStringList paths = {dir.write(QStringLiteral("r.txt"), bytes), dir.write(QStringLiteral("le.txt"), le),
                               dir.write(QStringLiteral("be.txt"), be)};
    for (const QString &path : paths)
    for (const QString &needle : needles)
        for (bool matchCase : {false, true})
            for (auto keep : {Matcher::Keep::Containing, Matcher::Keep::NotContaining}) {
                // Each line with its number: where a result came from.
                const QStringList want = referenceLines(path, keep, needle, matchCase, true);
                for (size_t block : {size_t(1), size_t(7), size_t(64), SourceReader::DefaultBlockSize}) {
                    const QStringList got = engineLines(path, keep, needle, matchCase, block, true);
                    if (got != want)
                        QFAIL(qPrintable(QStringLiteral("%7: needle '%1' case %2 keep %3 block %4: %5 vs %6 lines")
                                             .arg(needle).arg(matchCase).arg(int(keep)).arg(block)
                                             .arg(got.size()).arg(want.size()).arg(QFileInfo(path).fileName())));
                }
            }
}

void FilterEngineTest::sparseLinesNumbered_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("block");
    for (int seed : {1, 2, 3})
        for (int block : {5000, 65536, int(SourceReader::DefaultBlockSize)})
            QTest::newRow(qPrintable(QStringLiteral("seed %1, block %2").arg(seed).arg(block))) << seed << block;
}

// Kept lines far apart in large blocks, so that their numbers come from the
// reader's counts at steps through the block, not only from its start.
void FilterEngineTest::sparseLinesNumbered()
{
    QFETCH(int, seed);
    QFETCH(int, block);
    QRandomGenerator rng{quint32(seed)};
    QByteArray bytes;
    while (bytes.size() < 1200000) {
        const int length = int(rng.bounded(seed == 3 ? 9000 : 200));
        QByteArray line(length, 'x');
        if (rng.bounded(40) == 0)
            line.insert(int(rng.bounded(length + 1)), "needle");
        bytes += line + (rng.bounded(5) == 0 ? "\r\n" : "\n");
    }
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("sparse.txt"), bytes);
    for (auto keep : {Matcher::Keep::Containing, Matcher::Keep::NotContaining})
        QCOMPARE(engineLines(path, keep, QStringLiteral("needle"), true, size_t(block), true),
                 referenceLines(path, keep, QStringLiteral("needle"), true, true));
}

void FilterEngineTest::unreadableFileAddsNothing()
{
    TempFiles dir;
    const LiteralMatcher test(Matcher::Keep::Containing, QString(), false);
    ListStore store;
    store.append(QStringLiteral("earlier"));
    StoreLines sink(store);
    FilterEngine engine(test, sink);
    SourceReader reader;
    QVERIFY_THROWS_EXCEPTION(SourceError, engine.filterFile(dir.path(), reader));
    QCOMPARE(store.count(), 1);
    QCOMPARE(engine.filterFile(dir.path() + QStringLiteral("/missing"), reader), FilterEngine::Result::Missing);
    QCOMPARE(store.count(), 1);
}

// The file changes between the reads of a run: after each block the test
// appends to it or cuts it short. It is read as long as it was when its read
// began; a file that becomes shorter fails, and its lines are taken back.
void FilterEngineTest::fileChangingWhileRead_data()
{
    QTest::addColumn<bool>("grow");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("appended to: read as it was") << true << QStringList{"earlier", "one", "two", "three"};
    QTest::newRow("cut short: fails, adds nothing") << false << QStringList{"earlier"};
}

void FilterEngineTest::fileChangingWhileRead()
{
    QFETCH(bool, grow);
    QFETCH(QStringList, lines);
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("log.txt"), "one\ntwo\nthree\n");
    const LiteralMatcher test(Matcher::Keep::Containing, QString(), false);
    ListStore store;
    store.append(QStringLiteral("earlier"));
    StoreLines sink(store);
    FilterEngine engine(test, sink);
    // Small blocks, so that the reading ahead cannot have read the whole
    // file before the first change.
    SourceReader reader(2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
    int appended = 0;
    auto change = [&](qint64, qint64) {
        if (!grow)
            file.resize(2);
        else if (appended++ < 100) { // faster than it is read
            file.write("more\n");
            file.flush();
        }
    };
    try {
        engine.filterFile(path, reader, change);
        QVERIFY2(grow, "a file cut short was taken for read whole");
    } catch (const SourceError &e) {
        QVERIFY2(!grow, e.what());
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Cannot read %1: it became shorter while it was read").arg(path));
    }
    QStringList got;
    for (qsizetype i = 1; i <= store.count(); ++i)
        got << store.text(i);
    QCOMPARE(got, lines);
}

// One byte that is not UTF-8 at the end of a UTF-8 file: the valid
// characters before it stay what they are.
void FilterEngineTest::strayByteLateInFileKeepsEarlierCharacters()
{
    TempFiles dir;
    QByteArray bytes = "caf\xC3\xA9\n";
    for (int i = 0; i < 5000; ++i)
        bytes += "line " + QByteArray::number(i) + "\n";
    bytes += "caf\xE9\n"; // Windows-1252
    const QString path = dir.write(QStringLiteral("late.txt"), bytes);
    const QString cafe = QString::fromUtf8("caf\xC3\xA9");
    QCOMPARE(engineLines(path, Matcher::Keep::Containing, cafe, true, 4096), (QStringList{cafe, cafe}));
    QCOMPARE(engineLines(path, Matcher::Keep::Containing, QString(), true, 4096).size(), 5002);
}

// A line far longer than a block is found and taken whole.
void FilterEngineTest::longLineAcrossManyBlocks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QStringList>("lines");
    // (A long line with a CR and the needle inside is a case of the read
    // table, tst_readcases.)
    // A marked file with one bad byte and no line feed.
    const QByteArray as(2 << 20, 'a');
    QTest::newRow("marked, one bad byte at the end") << "\xEF\xBB\xBF" + as + "\xFF" << QString::fromUtf8("a\xC3\xBF")
                                                     << QStringList{QString::fromLatin1(as + "\xFF")};
}

void FilterEngineTest::longLineAcrossManyBlocks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, needle);
    QFETCH(QStringList, lines);
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("long.txt"), bytes);
    QCOMPARE(engineLines(path, Matcher::Keep::Containing, needle, false, 1000), lines);
}

// A sparse file just over 2 GiB (its holes read as NUL bytes): lines past
// the 32-bit size limit are found, and nothing is cut short.
void FilterEngineTest::fileOver2GiB()
{
    TempFiles dir;
    const QString path = dir.path() + QStringLiteral("/big.log");
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    const off_t MiB = off_t(1) << 20, limit = off_t(1) << 31;
    auto put = [&](const char *text, off_t at) {
        return ::pwrite(fd, text, std::strlen(text), at) == ssize_t(std::strlen(text));
    };
    bool ok = put("first needle\n", 0);
    for (off_t at = MiB; at < limit + 4 * MiB && ok; at += MiB)
        ok = put("\n", at);
    ok = ok && put("\nneedle past the limit\n", limit + 100) && put("\nlast needle", limit + 5 * MiB);
    ::close(fd);
    if (!ok)
        QSKIP("cannot write a sparse file here");
    const QStringList lines = engineLines(path, Matcher::Keep::Containing, QStringLiteral("needle"), true,
                                          SourceReader::DefaultBlockSize);
    QCOMPARE(lines, (QStringList{"first needle", "needle past the limit", "last needle"}));
}

// A run stops when its sink answers "stop" (at the end of the block it is
// in) or when a hook asks it to (before the next file): the lines kept so
// far stay, in order, and the outcome says where it ended.
void FilterEngineTest::stoppingKeepsWhatWasKept_data()
{
    QTest::addColumn<QString>("stopAt"); // the line the sink answers "stop" to; "" asks after the first file
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<int>("filesBegun");
    QTest::addColumn<bool>("lastInPart");
    const QStringList a{"a1", "a2", "a3", "a4", "a5"};
    QTest::newRow("in a file's first block") << "b1" << a + QStringList{"b1", "b2"} << 2 << true;
    QTest::newRow("in the middle of a file") << "b3" << a + QStringList{"b1", "b2", "b3", "b4"} << 2 << true;
    QTest::newRow("on the first line") << "a1" << QStringList{"a1", "a2"} << 1 << true;
    QTest::newRow("between two files") << "" << a << 1 << false;
}

void FilterEngineTest::stoppingKeepsWhatWasKept()
{
    QFETCH(QString, stopAt);
    QFETCH(QStringList, kept);
    QFETCH(int, filesBegun);
    QFETCH(bool, lastInPart);
    TempFiles dir;
    QStringList paths;
    for (const char *name : {"a", "b", "c"}) {
        QByteArray text;
        for (int i = 1; i <= 5; ++i)
            text += name + QByteArray::number(i) + '\n';
        paths << dir.write(QLatin1String(name), text);
    }
    class StopAt : public LineSink {
    public:
        QByteArray stopAt;
        QStringList lines;
        void fileBegins(const QString &) override {}
        void takeBackFile() override {}
        Answer keep(const char *p, size_t n, LineNumber) override
        {
            lines << QString::fromUtf8(p, qsizetype(n));
            return QByteArrayView(p, qsizetype(n)) == stopAt ? Answer::Stop : Answer::Kept;
        }
    } sink;
    sink.stopAt = stopAt.toUtf8();
    FilteringRun *running = nullptr;
    FilteringRun run({}, {.pathOf = [&](qsizetype i) { return paths.at(i - 1); },
                          .fileEnded = [&](qsizetype) { if (stopAt.isEmpty()) running->stop(); }});
    running = &run;
    run.reader().setBlockSize(6); // two lines a block
    const FilteringRun::Outcome outcome = run.run(paths.size(), sink);
    QCOMPARE(sink.lines, kept);
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.filesBegun, filesBegun);
    QCOMPARE(outcome.lastInPart, lastInPart);
}

void FilterEngineTest::stoppedMessage_data()
{
    QTest::addColumn<qint64>("lines");
    QTest::addColumn<int>("begun");
    QTest::addColumn<bool>("inPart");
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("text");
    QTest::newRow("in part") << qint64(12345) << 3 << true << 40
                             << "Stopped. 12,345 lines kept from 3 of 40 files (the third in part).";
    QTest::newRow("between files") << qint64(1) << 1 << false << 1 << "Stopped. 1 line kept from 1 of 1 file.";
    QTest::newRow("eleventh") << qint64(0) << 11 << true << 12 << "Stopped. 0 lines kept from 11 of 12 files (the 11th in part).";
    QTest::newRow("twenty-second") << qint64(2000000) << 22 << true << 1022
                                   << "Stopped. 2,000,000 lines kept from 22 of 1,022 files (the 22nd in part).";
    QTest::newRow("1,003rd") << qint64(5) << 1003 << true << 2000
                             << "Stopped. 5 lines kept from 1,003 of 2,000 files (the 1,003rd in part).";
}

void FilterEngineTest::stoppedMessage()
{
    QFETCH(qint64, lines);
    QFETCH(int, begun);
    QFETCH(bool, inPart);
    QFETCH(int, files);
    QFETCH(QString, text);
    FilteringRun::Outcome outcome;
    outcome.filesBegun = begun;
    outcome.stopped = true;
    outcome.lastInPart = inPart;
    QCOMPARE(FilteringRun::stoppedMessage(outcome, lines, files), text);
}

QTEST_GUILESS_MAIN(FilterEngineTest)
#include "tst_filterengine.moc"
