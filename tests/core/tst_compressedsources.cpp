// Compressed sources (gzip, xz, zstd, bzip2, made by the Debian tools): the
// text they hold, decoded and filtered as the plain file is, and the
// failures of damaged, truncated and bomb-like streams.
#include "core/base/FaultPoints.h"
#include "core/base/MemoryGuard.h"
#include "core/base/SourceError.h"
#include "core/filtering/FilterEngine.h"
#include "core/filtering/FilteringRun.h"
#include "core/filtering/StoreLines.h"
#include "core/lists/ListStore.h"
#include "core/matching/LiteralMatcher.h"
#include "core/reading/SourceReader.h"
#include "support/TempFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <atomic>
#include <new>
#include <thread>

namespace {

// bytes compressed by tool (gzip, xz, zstd, bzip2); empty when the tool is missing.
QByteArray compress(const QString &tool, const QByteArray &bytes)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-c"), QStringLiteral("-q")});
    p.write(bytes);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

class Collect : public ChunkSink {
public:
    void chunk(const char *p, size_t n) override { bytes.append(p, qsizetype(n)); }
    QByteArray bytes;
};

QStringList engineLines(const QString &path, SourceReader &reader)
{
    ListStore store;
    StoreLines sink(store);
    const LiteralMatcher test(Matcher::Keep::Containing, QStringLiteral("error"), false);
    FilterEngine(test, sink).filterFile(path, reader);
    QStringList out;
    for (qsizetype i = 1; i <= store.count(); ++i)
        out << store.text(i);
    return out;
}

// A zstd frame of one raw block holding text, whose header asks for a
// window of 2^windowLog bytes (10 to 31) and tells no content size.
QByteArray zstdFrame(int windowLog, const QByteArray &text)
{
    QByteArray frame("\x28\xB5\x2F\xFD\x00", 5);
    frame += char((windowLog - 10) << 3);
    const quint32 block = 1 | quint32(text.size()) << 3; // the last block, raw
    frame += char(block & 0xFF);
    frame += char(block >> 8 & 0xFF);
    frame += char(block >> 16 & 0xFF);
    return frame + text;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

// text compressed by xz(1), its block's LZMA2 dictionary byte set to
// dictionary (37: 1.5 GiB; 28: 64 MiB) and the header's check made anew.
QByteArray xzWithDictionary(const QByteArray &text, char dictionary)
{
    QByteArray packed = compress(QStringLiteral("xz"), text);
    if (packed.isEmpty())
        return {};
    const qsizetype at = 12, size = (quint8(packed[at]) + 1) * 4; // the block header after the stream's
    QByteArray header = packed.mid(at, size);
    header[header.indexOf(QByteArray("\x21\x01", 2)) + 2] = dictionary;
    const quint32 crc = crc32(header.left(size - 4));
    for (int k = 0; k < 4; ++k)
        header[size - 4 + k] = char(crc >> 8 * k & 0xFF);
    return packed.replace(at, size, header);
}

// The memory guard's room: 1 GiB less its margin.
size_t oneGiB() { return size_t(1) << 30; }

QByteArray logText()
{
    QByteArray text;
    for (int i = 0; i < 120; ++i)
        text += "2024-01-0" + QByteArray::number(i % 9 + 1) + (i % 7 ? " status installed caf\xC3\xA9" : " ERROR \x80")
                + " pkg" + QByteArray::number(i) + "\r\n";
    return text;
}

} // namespace

class CompressedSourcesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FaultPoints::reset(); }
    void readsAsThePlainFile_data();
    void readsAsThePlainFile();
    void brokenStreamFails_data();
    void brokenStreamFails();
    void bombIsStoppedByTheMemoryGuard();
    void textThatLooksCompressed_data();
    void textThatLooksCompressed();
    void streamCutAfterItsFirstBytes_data();
    void streamCutAfterItsFirstBytes();
    void skippableFramesAreSkipped_data();
    void skippableFramesAreSkipped();
    void decoderMemoryIsAskedFirst_data();
    void decoderMemoryIsAskedFirst();
    void workersLeaveLargeDecodersToTheRun();
};

static const char *const Tools[] = {"gzip", "xz", "zstd", "bzip2"};

// "parts" are compressed one by one and put one after the other; "tail" is
// added after them as it is.
void CompressedSourcesTest::readsAsThePlainFile_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArrayList>("parts");
    QTest::addColumn<QByteArray>("tail");
    for (const char *tool : Tools) {
        const QString t = QString::fromLatin1(tool);
        QTest::addRow("%s log", tool) << t << QByteArrayList{logText()} << QByteArray();
        QTest::addRow("%s two members", tool) << t << QByteArrayList{logText(), "caf\xC3" "\xA9 error\n"} << QByteArray();
        QTest::addRow("%s empty stream", tool) << t << QByteArrayList{QByteArray()} << QByteArray();
        QTest::addRow("%s UTF-16 LE", tool)
            << t << QByteArrayList{QByteArray("\xFF\xFE" "e\0r\0r\0o\0r\0\n\0\x3D\xD8\x00\xDE\n\0", 18)}
            << QByteArray();
        QTest::addRow("%s UTF-8 mark split from its text", tool)
            << t << QByteArrayList{"\xEF\xBB", "\xBF" "error \xE2\x82\xAC\n"} << QByteArray();
    }
    // gzip(1) ignores what follows the last member when it is not another.
    QTest::newRow("gzip trailing garbage") << QStringLiteral("gzip") << QByteArrayList{logText()}
                                           << QByteArray("garbage\n\0\0", 10);
    QTest::newRow("bzip2 trailing garbage") << QStringLiteral("bzip2") << QByteArrayList{logText()}
                                            << QByteArray("BZh0");
}

// The text, the encoding and the lines the engine keeps are those of the
// plain file, for every block size, read ahead or not.
void CompressedSourcesTest::readsAsThePlainFile()
{
    QFETCH(QString, tool);
    QFETCH(QByteArrayList, parts);
    QFETCH(QByteArray, tail);
    QByteArray packed;
    for (const QByteArray &part : parts) {
        const QByteArray one = compress(tool, part);
        if (one.isEmpty())
            QSKIP("the compressor is not installed");
        packed += one;
    }
    TempFiles dir;
    const QString plain = dir.write(QStringLiteral("plain.log"), parts.join());
    const QString path = dir.write(QStringLiteral("packed.log.z"), packed + tail);
    QCOMPARE(ReadWholeFile(path), ReadWholeFile(plain));
    for (size_t block : {size_t(1), size_t(7), SourceReader::DefaultBlockSize})
        for (bool ahead : {true, false}) {
            SourceReader reader(block);
            reader.setReadAhead(ahead);
            Collect want, got;
            const auto status = reader.read(plain, want);
            const SourceEncoding encoding = reader.encoding();
            qint64 lastRead = 0;
            QCOMPARE(reader.read(path, got, [&](qint64 read, qint64 size) {
                QCOMPARE(size, qint64(packed.size() + tail.size()));
                QVERIFY(read >= lastRead && read <= size);
                lastRead = read;
            }),
                     status);
            QCOMPARE(got.bytes, want.bytes);
            if (status == SourceReader::Status::Read)
                QCOMPARE(reader.encoding(), encoding);
            QCOMPARE(engineLines(path, reader), engineLines(plain, reader));
        }
}

void CompressedSourcesTest::brokenStreamFails_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("truncated"); // else a byte in the middle is changed
    for (const char *tool : Tools) {
        QTest::addRow("%s truncated", tool) << QString::fromLatin1(tool) << true;
        QTest::addRow("%s damaged", tool) << QString::fromLatin1(tool) << false;
    }
}

// A damaged or cut-short stream is a failed read of the file, named in the
// description, whatever the block size; the engine keeps none of its lines.
void CompressedSourcesTest::brokenStreamFails()
{
    QFETCH(QString, tool);
    QFETCH(bool, truncated);
    QByteArray packed = compress(tool, logText().repeated(100));
    if (packed.isEmpty())
        QSKIP("the compressor is not installed");
    if (truncated)
        packed.truncate(packed.size() / 2);
    else
        packed[packed.size() / 2] = char(packed[packed.size() / 2] ^ 0x55);
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("broken.gz"), packed);
    for (size_t block : {size_t(7), SourceReader::DefaultBlockSize})
        for (bool ahead : {true, false}) {
            SourceReader reader(block);
            reader.setReadAhead(ahead);
            try {
                engineLines(path, reader);
                QFAIL("a broken stream was read");
            } catch (const SourceError &e) {
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("Cannot read %1: the %2 data is damaged or cut short").arg(path, tool));
            }
        }
}

// A small file of many zeros (a line longer than memory allows) is refused
// by the memory guard as the unfinished line grows: the file fails with
// std::bad_alloc and keeps nothing.
void CompressedSourcesTest::bombIsStoppedByTheMemoryGuard()
{
    const QByteArray member = compress(QStringLiteral("gzip"), QByteArray(8 << 20, '\0'));
    if (member.isEmpty())
        QSKIP("gzip is not installed");
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("bomb.gz"), compress(QStringLiteral("gzip"), "ok error\n") + member.repeated(16));
    const auto probe = MemoryGuard::useProbe([] { return size_t(256) << 20; }); // the guard's margin: no room
    ListStore store;
    StoreLines sink(store);
    const LiteralMatcher test(Matcher::Keep::Containing, QString(), false);
    SourceReader reader;
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, FilterEngine(test, sink).filterFile(path, reader));
    QCOMPARE(store.count(), 0);
}

void CompressedSourcesTest::textThatLooksCompressed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // bytes outside UTF-8 are Windows-1252
    QTest::newRow("BZh9 and text") << QByteArray("BZh9 is a name, not an error\n")
                                   << QStringLiteral("BZh9 is a name, not an error\n");
    QTest::newRow("BZh1 alone") << QByteArray("BZh1") << QStringLiteral("BZh1");
    QTest::newRow("BZh9 and 9 bytes") << QByteArray("BZh91AY&S") << QStringLiteral("BZh91AY&S");
    QTest::newRow("zstd magic and text") << QByteArray("\x28\xB5\x2F\xFD\nerror\n")
                                         << QStringLiteral("(\u00B5/\u00FD\nerror\n");
    QTest::newRow("zstd magic alone") << QByteArray("\x28\xB5\x2F\xFD") << QStringLiteral("(\u00B5/\u00FD");
    QTest::newRow("zstd magic and a cut header") << QByteArray("\x28\xB5\x2F\xFD\x00", 5)
                                                 << QStringLiteral("(\u00B5/\u00FD") + QChar(0);
    QTest::newRow("skippable magic, short") << QByteArray("P*M\x18\x04\n") << QStringLiteral("P*M\x18\x04\n");
    QTest::newRow("gzip magic and text") << QByteArray("\x1F\x8Btext error\n")
                                         << QStringLiteral("\x1F\u2039text error\n");
    QTest::newRow("gzip, reserved flags") << QByteArray("\x1F\x8B\x08\xFF error and more\n")
                                          << QStringLiteral("\x1F\u2039\b\u00FF error and more\n");
    QTest::newRow("gzip header cut short") << QByteArray("\x1F\x8B\x08\x00\x00", 5)
                                           << QStringLiteral("\x1F\u2039\b") + QChar(0) + QChar(0);
    QTest::newRow("xz magic and text") << QByteArray("\xFD" "7zXZ\0\x01 error\n", 14)
                                       << QStringLiteral("\u00FD" "7zXZ") + QChar(0) + QStringLiteral("\x01 error\n");
}

// First bytes that match a format's signature without a valid header after
// it are text, read as it is.
void CompressedSourcesTest::textThatLooksCompressed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("looks.gz"), bytes);
    QString read;
    try {
        read = ReadWholeFile(path);
    } catch (const SourceError &e) {
        read = QString::fromUtf8(e.what());
    }
    QCOMPARE(read, text);
    Collect whole;
    SourceReader(SourceReader::DefaultBlockSize).read(path, whole);
    for (size_t block : {size_t(1), size_t(7)}) {
        Collect got;
        QCOMPARE(SourceReader(block).read(path, got), SourceReader::Status::Read);
        QCOMPARE(got.bytes, whole.bytes);
    }
}

void CompressedSourcesTest::streamCutAfterItsFirstBytes_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("tail"); // after a whole member or stream
    QTest::addColumn<bool>("damaged");    // else ignored as trailing garbage
    const QString gzip = QStringLiteral("gzip"), bzip2 = QStringLiteral("bzip2");
    QTest::newRow("gzip 1F") << gzip << QByteArray("\x1F") << true;
    QTest::newRow("gzip 1F 8B") << gzip << QByteArray("\x1F\x8B") << true;
    QTest::newRow("gzip 1F 8B 08") << gzip << QByteArray("\x1F\x8B\x08") << true;
    QTest::newRow("gzip 1F x") << gzip << QByteArray("\x1Fx") << false;
    QTest::newRow("gzip x 1F") << gzip << QByteArray("x\x1F") << false;
    QTest::newRow("gzip 1F 1F") << gzip << QByteArray("\x1F\x1F") << false;
    QTest::newRow("bzip2 B") << bzip2 << QByteArray("B") << true;
    QTest::newRow("bzip2 BZ") << bzip2 << QByteArray("BZ") << true;
    QTest::newRow("bzip2 BZh") << bzip2 << QByteArray("BZh") << true;
    QTest::newRow("bzip2 BZh9") << bzip2 << QByteArray("BZh9") << true;
    QTest::newRow("bzip2 BZh0") << bzip2 << QByteArray("BZh0") << false;
    QTest::newRow("bzip2 BZx") << bzip2 << QByteArray("BZx") << false;
    QTest::newRow("bzip2 BZ line feed") << bzip2 << QByteArray("BZ\n") << false;
    QTest::newRow("bzip2 xBZh") << bzip2 << QByteArray("xBZh") << false;
}

// Trailing bytes that the file ends in and that are the start of another
// member's signature are a member cut short, as `gzip -t` and `bzip2 -t`
// call them; other trailing bytes are ignored, as those tools ignore them.
void CompressedSourcesTest::streamCutAfterItsFirstBytes()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, tail);
    QFETCH(bool, damaged);
    const QByteArray text = "one error\n";
    const QByteArray packed = compress(tool, text);
    if (packed.isEmpty())
        QSKIP("the compressor is not installed");
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("cut"), packed + tail);
    QProcess test; // the verdict of the format's own tool: gzip 1, bzip2 2 for damage
    test.start(tool, {QStringLiteral("-t"), QStringLiteral("-q"), path});
    test.waitForFinished(60000);
    QCOMPARE(test.exitCode() == (tool == QStringLiteral("gzip") ? 1 : 2), damaged);
    for (size_t block : {size_t(1), SourceReader::DefaultBlockSize})
        for (bool ahead : {true, false}) {
            SourceReader reader(block);
            reader.setReadAhead(ahead);
            Collect got;
            try {
                reader.read(path, got);
                QVERIFY(!damaged);
                QCOMPARE(got.bytes, text);
            } catch (const SourceError &e) {
                QVERIFY(damaged);
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("Cannot read %1: the %2 data is damaged or cut short").arg(path, tool));
            }
        }
}

// A zstd skippable frame of that magic's last byte (0x50 to 0x5F) and data.
QByteArray skippableFrame(char magic, const QByteArray &data)
{
    QByteArray frame = QByteArray(1, magic) + QByteArray("\x2A\x4D\x18", 3);
    for (int k = 0; k < 4; ++k)
        frame += char(data.size() >> 8 * k & 0xFF);
    return frame + data;
}

void CompressedSourcesTest::skippableFramesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<QByteArray>("plain"); // the text it holds; empty: an empty file
    const QByteArray first = compress(QStringLiteral("zstd"), "caf\xC3\xA9 error\n");
    const QByteArray second = compress(QStringLiteral("zstd"), "second error\n");
    if (first.isEmpty())
        QSKIP("zstd is not installed");
    const QByteArray both = "caf\xC3\xA9 error\nsecond error\n";
    QTest::newRow("at the start") << skippableFrame('\x50', "meta") + first + second << both;
    QTest::newRow("at the start, magic 5F, empty") << skippableFrame('\x5F', "") + first + second << both;
    QTest::newRow("between frames") << first + skippableFrame('\x5A', "\x28\xB5\x2F\xFD") + second << both;
    QTest::newRow("at the end") << first + second + skippableFrame('\x51', "end") << both;
    QTest::newRow("only a skippable frame") << skippableFrame('\x50', "nothing else") << QByteArray();
    QTest::newRow("two skippable frames") << skippableFrame('\x50', "a") + skippableFrame('\x55', "b")
                                          << QByteArray();
    QTest::newRow("the start of a UTF-16 text") << skippableFrame('\x50', "x")
            + compress(QStringLiteral("zstd"), QByteArray("\xFF\xFE" "e\0r\0r\0\n\0", 10))
                                                << QByteArray("\xFF\xFE" "e\0r\0r\0\n\0", 10);
    const QByteArray parallel = compress(QStringLiteral("pzstd"), logText());
    if (!parallel.isEmpty())
        QTest::newRow("made by pzstd") << parallel << logText();
}

// A skippable frame (pzstd begins every file with one) is no text: a file
// that begins with one is zstd, and one that holds nothing else is empty.
void CompressedSourcesTest::skippableFramesAreSkipped()
{
    QFETCH(QByteArray, packed);
    QFETCH(QByteArray, plain);
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("packed.zst"), packed);
    if (plain.isEmpty()) {
        QCOMPARE(ReadWholeFile(path), QStringLiteral("empty file"));
        return;
    }
    const QString plainPath = dir.write(QStringLiteral("plain"), plain);
    QCOMPARE(ReadWholeFile(path), ReadWholeFile(plainPath));
    for (size_t block : {size_t(1), SourceReader::DefaultBlockSize}) {
        SourceReader reader(block);
        QCOMPARE(engineLines(path, reader), engineLines(plainPath, reader));
    }
}

void CompressedSourcesTest::decoderMemoryIsAskedFirst_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<quint64>("allowance"); // the reader's largest decoder
    QTest::addColumn<QString>("outcome");   // the text, "too large", or the failure after "PATH: "
    const quint64 none = std::numeric_limits<quint64>::max(), worker = 16 << 20;
    const QString text = QStringLiteral("hello error\n");
    const QString needs2G = QStringLiteral("decompressing it needs 2,048 MiB of memory");
    QTest::newRow("zstd, 2 GiB window") << zstdFrame(31, "hello error\n") << none << needs2G;
    QTest::newRow("zstd, 2 GiB window in the second frame")
        << zstdFrame(10, "hello ") + zstdFrame(31, "error\n") << none << needs2G;
    QTest::newRow("zstd, 64 MiB window after a small one")
        << zstdFrame(10, "hello ") + zstdFrame(26, "error\n") << none << text;
    QTest::newRow("zstd, 64 MiB window, a worker's reader") << zstdFrame(26, "hello error\n") << worker << "too large";
    QTest::newRow("zstd, 16 MiB window, a worker's reader") << zstdFrame(24, "hello error\n") << worker << text;
    const QByteArray xz1536 = xzWithDictionary("hello error\n", 37);
    if (!xz1536.isEmpty()) {
        QTest::newRow("xz, 1.5 GiB dictionary") << xz1536 << none << "decompressing it needs 1,536 MiB of memory";
        QTest::newRow("xz, 64 MiB dictionary") << xzWithDictionary("hello error\n", 28) << none << text;
        QTest::newRow("xz, 64 MiB dictionary, a worker's reader")
            << xzWithDictionary("hello error\n", 28) << worker << "too large";
        QTest::newRow("xz, 8 MiB dictionary, a worker's reader")
            << xzWithDictionary("hello error\n", 22) << worker << text;
    }
}

// The memory a stream's window or dictionary needs is asked of the memory
// guard before the decompressor takes it (a file of a few bytes can ask
// for 2 GiB); a stream that needs more is a failed read that says how much,
// and a reader with an allowance of its own leaves it to another.
void CompressedSourcesTest::decoderMemoryIsAskedFirst()
{
    QFETCH(QByteArray, packed);
    QFETCH(quint64, allowance);
    QFETCH(QString, outcome);
    const auto probe = MemoryGuard::useProbe(oneGiB);
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("packed"), packed);
    for (bool ahead : {true, false}) {
        SourceReader reader;
        reader.setReadAhead(ahead);
        reader.setLargestDecoder(allowance);
        Collect got;
        QString result;
        try {
            reader.read(path, got);
            result = QString::fromUtf8(got.bytes);
        } catch (const SourceReader::TooLarge &) {
            result = QStringLiteral("too large");
        } catch (const SourceError &e) {
            QVERIFY(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot read %1: ").arg(path)));
            result = QString::fromUtf8(e.what()).mid(QStringLiteral("Cannot read %1: ").arg(path).size());
        }
        QCOMPARE(result, outcome);
    }
}

namespace {
std::thread::id runThread;
std::atomic<int> askedByRun{0}, askedElsewhere{0};
size_t oneGiBCounted()
{
    (std::this_thread::get_id() == runThread ? askedByRun : askedElsewhere).fetch_add(1);
    return oneGiB();
}
} // namespace

// A worker leaves a file whose decompressor needs more than its allowance
// to the run's thread, which asks the memory guard: the run tells what it
// tells without workers, the file that needs too much failing as any
// unreadable file does.
void CompressedSourcesTest::workersLeaveLargeDecodersToTheRun()
{
    TempFiles dir;
    QStringList paths;
    for (int i = 0; i < 30; ++i)
        paths << dir.write(QStringLiteral("small%1.txt").arg(i), "an error " + QByteArray::number(i) + "\n");
    paths << dir.write(QStringLiteral("window64M.zst"), zstdFrame(26, "error in a 64 MiB window\n"));
    paths << dir.write(QStringLiteral("window2G.zst"), zstdFrame(31, "error in a 2 GiB window\n"));
    paths << dir.write(QStringLiteral("after.txt"), "the error after\n");
    const auto probe = MemoryGuard::useProbe(oneGiBCounted);
    runThread = std::this_thread::get_id();
    askedByRun = askedElsewhere = 0;
    const auto runWith = [&](int workers) {
        struct Events : LineSink {
            QStringList events;
            void fileBegins(const QString &path) override { events << QStringLiteral("begin ") + path; }
            Answer keep(const char *p, size_t n, LineNumber line) override
            {
                events << QString::number(line.value) + QLatin1Char(':') + QString::fromUtf8(p, qsizetype(n));
                return Answer::Kept;
            }
            void takeBackFile() override { events << QStringLiteral("take back"); }
        } sink;
        FilteringRun::Hooks hooks;
        hooks.pathOf = [&](qsizetype i) { return paths.at(i - 1); };
        hooks.pathAhead = hooks.pathOf;
        hooks.fileFailed = [&](qsizetype i, std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const SourceError &error) {
                sink.events << QStringLiteral("failed %1 ").arg(i) + QString::fromUtf8(error.what());
            }
        };
        FilteringRun run({{Matcher::Keep::Containing, QStringLiteral("error"), false}, workers}, hooks);
        run.run(paths.size(), sink);
        return sink.events;
    };
    const QStringList alone = runWith(0);
    QVERIFY(alone.contains(QStringLiteral("1:error in a 64 MiB window")));
    QVERIFY(alone.contains(QStringLiteral("failed 32 Cannot read %1: decompressing it needs 2,048 MiB of memory")
                               .arg(paths[31])));
    for (int workers : {1, 2})
        QCOMPARE(runWith(workers), alone);
    QVERIFY(askedByRun.load() >= 3);
    QCOMPARE(askedElsewhere.load(), 0);
}

QTEST_GUILESS_MAIN(CompressedSourcesTest)
#include "tst_compressedsources.moc"
