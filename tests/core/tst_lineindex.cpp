// A file's lines by number, as a window shows them around a result: every
// encoding and compression read as a run reads it, lines far into large
// files, long lines cut. (A file gone or locked: tst_contextwindow.)
#include "core/filtering/FilterEngine.h"
#include "core/filtering/StoreLines.h"
#include "core/lists/ListStore.h"
#include "core/matching/LiteralMatcher.h"
#include "core/reading/LineIndex.h"
#include "support/TempFiles.h"

#include <QtTest>

#include <thread>

namespace {

// Each QChar is written as one 16-bit unit after the byte-order mark, high byte first for
// big-endian; for example 'é' (U+00E9) becomes 00 E9 in big-endian and E9 00 in little-endian, and
// a surrogate pair goes out as its two units unchanged.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// The scan goes on while the caller runs (farIntoLargeFiles sees lineCount rise), so tests poll
// every 2 ms before checking lineCount or scanFailure; there is no time limit.
void waitForScan(const LineIndex &index)
{
    while (!index.scanDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The lines a run keeps from the file (every line that is not empty), by number.
QMap<quint64, QString> runLines(const QString &path)
{
    ListStore store;
    StoreLines sink(store);
    // No test file holds this needle with its control bytes, so keeping lines NOT containing it
    // keeps each line the run delivers.
    const LiteralMatcher test(Matcher::Keep::NotContaining, QStringLiteral("\x01never\x01"), true);
    SourceReader reader;
    FilterEngine(test, sink).filterFile(path, reader);
    QMap<quint64, QString> out;
    // The map is keyed by the line number the run records for each kept line, so the index can be
    // checked against the run's own numbering.
    for (qsizetype i = 1; i <= store.count(); ++i)
        out.insert(store.origin(i).line->value, store.text(i));
    return out;
}

// Lines of a generated log: "line 0000042 ..." 63 bytes with the line feed.
QString generated(quint64 n)
{
    // The number is padded to seven digits with zeros: 42 gives "0000042" and 330000 gives
    // "0330000".
    return QStringLiteral("line %1 the quick brown fox jumps over the lazy dog again").arg(n, 7, 10, QLatin1Char('0'));
}

QByteArray generatedFile(quint64 lines, const char *end)
{
    QByteArray out;
    // 66 bytes a line leaves room for the 62 characters plus an ending of one or two bytes.
    out.reserve(qsizetype(lines * 66));
    for (quint64 n = 1; n <= lines; ++n)
        out += generated(n).toLatin1() + end;
    return out;
}

} // namespace

class LineIndexTest : public QObject {
    Q_OBJECT
private slots:
    void linesAsTheRunReadsThem_data();
    void linesAsTheRunReadsThem();
    void farIntoLargeFiles_data();
    void farIntoLargeFiles();
    void longLinesAreCut();
};

void LineIndexTest::linesAsTheRunReadsThem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("compress");
    // "café", which the UTF-8, UTF-16 and Windows-1252 rows must all yield.
    const QString e = QStringLiteral("caf\u00e9");
    QTest::newRow("UTF-8") << QByteArray("a\nb b\n") << QStringList{"a", "b b"} << false;
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\nx") << QStringList{e, "x"}
                                         << false;
    QTest::newRow("UTF-16 LE") << utf16(e + "\r\ny2\r\n", false) << QStringList{e, "y2"} << false;
    QTest::newRow("UTF-16 BE") << utf16(e + "\r\ny2", true) << QStringList{e, "y2"} << false;
    // Bytes that are not UTF-8 read as Windows-1252: E9 becomes 'é' and 80 the euro sign.
    QTest::newRow("Windows-1252 bytes") << QByteArray("caf\xE9\n\x80 euro\n") << QStringList{e, "\u20ac euro"}
                                        << false;
    // A lone CR is dropped rather than ending a line, so "b\rc" is the one line "bc"; the final
    // line feed ends the third line and starts no fourth.
    QTest::newRow("CR LF and a lone CR") << QByteArray("a\r\nb\rc\r\n\r\n") << QStringList{"a", "bc", ""} << false;
    QTest::newRow("empty last lines") << QByteArray("a\n\nb\n\n") << QStringList{"a", "", "b", ""} << false;
    QTest::newRow("no line feed at the end") << QByteArray("a\nlast") << QStringList{"a", "last"} << false;
    // A CR after the last line feed still counts as a last, empty line.
    QTest::newRow("a lone CR after the last line feed") << QByteArray("a\n\r") << QStringList{"a", ""} << false;
    QTest::newRow("empty file") << QByteArray() << QStringList{"empty file"} << false;
    QTest::newRow("gzip") << QByteArray("g1\ncaf\xE9\r\n\ng4") << QStringList{"g1", e, "", "g4"} << true;
    QTest::newRow("gzip, UTF-16") << utf16("x\r\n" + e, false) << QStringList{"x", e} << true;

    // Several groups: lines asked for out of order come from the cache,
    // their checkpoints, or a decoding from the start.
    QStringList many;
    QString text;
    // 5000 lines "n1" to "n5000", each ended by CR LF, enough for several groups.
    for (int i = 1; i <= 5000; ++i) {
        many << QStringLiteral("n%1").arg(i);
        text += many.constLast() + QStringLiteral("\r\n");
    }
    QTest::newRow("groups, UTF-8") << text.toUtf8() << many << false;
    QTest::newRow("groups, UTF-16 BE") << utf16(text, true) << many << false;
    QTest::newRow("groups, gzip") << text.toUtf8() << many << true;
}

void LineIndexTest::linesAsTheRunReadsThem()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    QFETCH(bool, compress);
    // An empty result from gzip means no gzip tool, and the row is skipped rather than failed.
    if (compress) {
        file = TempFiles::gzip(file);
        if (file.isEmpty())
            QSKIP("gzip is not installed");
    }
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("f.txt"), file);
    const QMap<quint64, QString> run = runLines(path);
    for (const quint64 first : {quint64(1), quint64(lines.size())}) {
        LineIndex index(path);
        QCOMPARE(index.open(first), LineIndex::Opened::Ready);
        QCOMPARE(index.stamp(), StampOf(path));
        waitForScan(index);
        QCOMPARE(index.scanFailure(), QString());
        QCOMPARE(index.lineCount(), quint64(lines.size()));
        // From the end back, then from the start: both ways past the cache.
        for (quint64 n = quint64(lines.size()); n >= 1; n -= qMin<quint64>(n, 997))
            QCOMPARE(index.text(n), lines.at(qsizetype(n - 1)));
        // The backward walk above steps by 997 and stops once n reaches 0: with 5000 lines it asks
        // 5000, 4003, 3006, 2009, 1012 and 15.
        for (quint64 n = 1; n <= quint64(lines.size()); ++n)
            QCOMPARE(index.text(n), lines.at(qsizetype(n - 1)));
        // Every line the run kept must read the same through the index under the same number.
        for (auto it = run.cbegin(); it != run.cend(); ++it)
            QCOMPARE(index.text(it.key()), it.value());
        // One past the last line gives an empty string.
        QCOMPARE(index.text(quint64(lines.size()) + 1), QString());
    }
}

void LineIndexTest::farIntoLargeFiles_data()
{
    QTest::addColumn<bool>("compress");
    QTest::newRow("plain") << false;
    QTest::newRow("gzip") << true;
}

// Line 300,000 of a 20 MB file, asked for first, and lines elsewhere after.
void LineIndexTest::farIntoLargeFiles()
{
    QFETCH(bool, compress);
    constexpr quint64 Lines = 330000;
    QByteArray file = generatedFile(Lines, "\n");
    // 330000 lines of 63 bytes make 20,790,000 bytes.
    QVERIFY(file.size() > 20000000);
    if (compress) {
        file = TempFiles::gzip(file);
        if (file.isEmpty())
            QSKIP("gzip is not installed");
    }
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("big.log"), file);
    // Frees the 20 MB buffer before the index reads the file.
    file.clear();
    LineIndex index(path);
    QCOMPARE(index.open(300000), LineIndex::Opened::Ready);
    while (index.lineCount() < 300000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    QCOMPARE(index.text(300000), generated(300000));
    QCOMPARE(index.text(299999), generated(299999));
    waitForScan(index);
    QCOMPARE(index.lineCount(), Lines);
    // Lines near the start, in the middle, at the end, just past the first one asked for and the
    // second line, so answers come from several places in the file.
    for (const quint64 n : {quint64(1), quint64(1025), quint64(150000), Lines, quint64(300001), quint64(2)})
        QCOMPARE(index.text(n), generated(n));
}

void LineIndexTest::longLinesAreCut()
{
    TempFiles dir;
    QByteArray longLine(100000, 'x');
    longLine[3999] = '\xC3'; // a character across the bound: cut before it
    longLine[4000] = '\xA9';
    const QString path = dir.write(QStringLiteral("long.txt"), "short\n" + longLine + "\nafter\n");
    LineIndex index(path);
    QCOMPARE(index.open(2), LineIndex::Opened::Ready);
    waitForScan(index);
    QCOMPARE(index.lineCount(), quint64(3));
    const LineIndex::Line cut = index.line(2);
    QVERIFY(cut.cut);
    // The line keeps only the 3999 whole bytes before the character that crosses the bound.
    QCOMPARE(cut.bytes, QByteArray(3999, 'x'));
    // The text adds U+2026, the ellipsis, to show the cut.
    QCOMPARE(index.text(2), QString(3999, QLatin1Char('x')) + QChar(0x2026));
    QCOMPARE(index.text(3), QStringLiteral("after"));
    // A short line is not marked as cut.
    QVERIFY(!index.line(1).cut);
}

QTEST_MAIN(LineIndexTest)
#include "tst_lineindex.moc"
