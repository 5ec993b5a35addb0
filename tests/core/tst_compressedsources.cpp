// Compressed sources (gzip, xz, zstd, bzip2, made by the Debian tools): the
// text they hold, decoded and filtered as the plain file is, and the
// failures of damaged, truncated and bomb-like streams.
#include "core/FaultPoints.h"
#include "core/FilterEngine.h"
#include "core/ListStore.h"
#include "core/LiteralMatcher.h"
#include "core/SourceError.h"
#include "core/SourceReader.h"
#include "core/StoreLines.h"
#include "support/TempFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <new>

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
                                            << QByteArray("BZh");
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
    GrowBuffer::setAvailableMemory([] { return size_t(256) << 20; }); // the guard's margin: no room
    ListStore store;
    StoreLines sink(store);
    const LiteralMatcher test(Matcher::Keep::Containing, QString(), false);
    SourceReader reader;
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, FilterEngine(test, sink).filterFile(path, reader));
    QCOMPARE(store.count(), 0);
}

QTEST_GUILESS_MAIN(CompressedSourcesTest)
#include "tst_compressedsources.moc"
