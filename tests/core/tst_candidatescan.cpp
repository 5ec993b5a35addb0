// The candidate scan chooses its probes from the text it meets and chooses
// again when they fail; whatever it chooses, the engine keeps the lines the
// plain reference keeps. The files here are made to turn the choices: bytes
// that ordinary text has seldom but these files have everywhere, a needle's
// bytes absent from the first 64 KiB and everywhere later, a second file
// unlike the first, characters that fold onto a needle's letters beside
// others that begin alike, needles beyond ASCII, all cut at many block sizes.
#include "core/filtering/FilterEngine.h"
#include "core/filtering/StoreLines.h"
#include "core/lists/ListStore.h"
#include "core/matching/LiteralMatcher.h"
#include "support/EngineReference.h"
#include "support/TempFiles.h"

#include <QtTest>

namespace {

// `line` again and again to about `bytes` bytes.
QByteArray repeated(const QByteArray &line, qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + line.size());
    while (out.size() < bytes)
        out += line;
    return out;
}

// `filler` to about `bytes` bytes with `hit` as a line at the start, in the
// middle and as the last line without its line feed.
QByteArray withHits(const QByteArray &filler, qsizetype bytes, const QByteArray &hit)
{
    const QByteArray half = repeated(filler, bytes / 2);
    return hit + '\n' + half + hit + '\n' + half + hit;
}

struct Ran {
    QStringList lines; // "N:text", each file's after "from <name>"
    Matcher::ScanStats stats;
};

// The files one after the other through one engine and one test, as a
// thread of the filtering run takes them.
Ran runEngine(const QStringList &paths, Matcher::Keep keep, const QString &needle, bool matchCase, size_t block)
{
    const LiteralMatcher test(keep, needle, matchCase);
    ListStore store;
    StoreLines sink(store);
    FilterEngine engine(test, sink);
    SourceReader reader(block);
    for (const QString &path : paths)
        engine.filterFile(path, reader);
    Ran ran;
    QString from;
    for (qsizetype i = 1; i <= store.count(); ++i) {
        const Origins::Origin origin = store.origin(i);
        if (origin.source != from)
            ran.lines << QStringLiteral("from ") + QFileInfo(from = origin.source).fileName();
        ran.lines << QString::number(origin.line ? origin.line->value : 0) + QLatin1Char(':') + store.text(i);
    }
    ran.stats = test.scanStats();
    return ran;
}

} // namespace

class CandidateScanTest : public QObject {
    Q_OBJECT
private slots:
    void keepsTheReferenceLines_data();
    void keepsTheReferenceLines();
};

void CandidateScanTest::keepsTheReferenceLines_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    // The most misses the whole run may cost (probe hits the needle did not
    // follow), far fewer than the lines where the probes first chosen would
    // agree; -1 where no choice of probes can help.
    QTest::addColumn<int>("maxMisses");
    const qsizetype big = 3 << 20; // past the first review
    using L = QList<QByteArray>;
    auto u = [](const char *s) { return QString::fromUtf8(s); };

    // Brackets, quotes and digits count as rare in ordinary text; here
    // every line has them where the needle has them.
    const QByteArray logLine = "[12] \"GET /[34]/x\" [56] 7890\n";
    QTest::newRow("log punctuation everywhere") << L{withHits(logLine, big, "a \"GET /[99]/y\" b")}
                                                << u("\"GET /[99]/y\"") << true << 3000;
    QTest::newRow("log punctuation, case ignored") << L{withHits(logLine, big, "a \"get /[99]/Y\" b")}
                                                   << u("\"GET /[99]/y\"") << false << 3000;
    // 'z' and 'q' are absent from the first 64 KiB, then every line has
    // them where the needle has them.
    const QByteArray late = repeated("alpha beta gamma delta\n", 100 << 10)
                            + withHits("zq alpha gamma\n", big, "zq alpha beta");
    QTest::newRow("rare bytes common later") << L{late} << u("zq alpha beta") << true << 3000;
    QTest::newRow("rare bytes common later, case ignored") << L{late} << u("ZQ ALPHA BETA") << false << 3000;
    // The second file is unlike the first the probes were chosen on.
    QTest::newRow("second file unlike the first")
        << L{withHits("alpha beta gamma delta\n", 200 << 10, "zq alpha beta"),
             withHits("zq alpha gamma\n", big, "zq alpha beta")}
        << u("zq alpha beta") << true << 3000;
    // Every byte of the needle is common and every line holds all of them:
    // the scan must still find the lines that hold the needle.
    QTest::newRow("all bytes common, no better choice") << L{withHits("ab ba ab\n", big, "ab ab ab")}
                                                        << u("ab ab ab") << true << -1;
    // The Kelvin sign and the long s fold onto "k" and "s": lines with
    // them need the reference test; curly quotes and "œ" begin with the
    // same bytes and need none, but must not be mistaken either way.
    const QByteArray folds = "\xE2\x80\x9C" "desk\xE2\x80\x9D c\xC5\x93ur DESK\n"
                             "de\xC5\xBF" "k \xE2\x84\xAA" "\n" "\xE2\x80\x94" "dEs\xE2\x84\xAA" "\n"
                             "no d\xC5\x93sk\n";
    QTest::newRow("folding characters, case ignored") << L{repeated(folds, 200 << 10) + "de\xC5\xBF"}
                                                      << u("desk") << false << -1;
    QTest::newRow("folding characters, match case") << L{repeated(folds, 200 << 10)} << u("dEsK") << true << -1;
    // Needles beyond ASCII in text of the same script, whose lead bytes
    // are everywhere.
    const QByteArray cyrillic = "привет мир время человек жизнь день рука\nслово место время лицо\n";
    QTest::newRow("Cyrillic needle in Cyrillic text") << L{withHits(cyrillic, big, "вот жизнь человека")}
                                                      << u("жизнь человека") << true << 3000;
    QTest::newRow("Cyrillic needle, case ignored") << L{withHits(cyrillic, 200 << 10, "ВОТ ЖИЗНЬ ЧЕЛОВЕКА")}
                                                   << u("жизнь человека") << false << -1;
    QTest::newRow("accented needle in accented text")
        << L{withHits("fenêtre château forêt élève\n", big, "une fenêtre forêt")} << u("fenêtre forêt") << true
        << 3000;
    // Short files: the sample grows over several of them.
    QTest::newRow("many small files")
        << L{"zq\n", "alpha zq beta\n", "zq alpha", withHits("zq alpha gamma\n", 100 << 10, "zq alpha beta")}
        << u("zq alpha beta") << true << -1;
}

void CandidateScanTest::keepsTheReferenceLines()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(int, maxMisses);
    TempFiles dir;
    QStringList paths;
    for (const QByteArray &bytes : files)
        paths << dir.write(QStringLiteral("f%1.txt").arg(paths.size()), bytes);
    for (auto keep : {Matcher::Keep::Containing, Matcher::Keep::NotContaining}) {
        QStringList want;
        for (const QString &path : paths)
        {
            const QStringList lines = referenceLines(path, keep, needle, matchCase, true);
            if (!lines.isEmpty())
                want << QStringLiteral("from ") + QFileInfo(path).fileName() << lines;
        }
        for (size_t block : {size_t(7), size_t(4093), size_t(65537), SourceReader::DefaultBlockSize}) {
            const qint64 total = std::accumulate(files.begin(), files.end(), qint64(0),
                                                 [](qint64 n, const QByteArray &f) { return n + f.size(); });
            if (block == 7 && total > (1 << 20))
                continue; // a byte-sized block over MiBs takes long and turns nothing more
            const Ran ran = runEngine(paths, keep, needle, matchCase, block);
            QCOMPARE(ran.lines, want);
            if (maxMisses >= 0 && block == SourceReader::DefaultBlockSize)
                QVERIFY2(ran.stats.misses <= quint64(maxMisses),
                         qPrintable(QStringLiteral("%1 misses in %2 bytes").arg(ran.stats.misses).arg(total)));
        }
    }
}

QTEST_GUILESS_MAIN(CandidateScanTest)
#include "tst_candidatescan.moc"
