// Reading source files: existence, the three kinds of result, decoding by
// the first bytes, paths whose status cannot be read, and files that are not
// regular files.
#include "core/base/FaultPoints.h"
#include "core/base/SourceError.h"
#include "core/reading/FileExists.h"
#include "core/reading/LineFeedCount.h"
#include "core/reading/SourceReader.h"
#include "core/text/TextDecoders.h"
#include "core/text/Wtf8.h"
#include "support/TempFiles.h"

#include <QScopeGuard>
#include <QThread>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class SourceReaderTest : public QObject {
    Q_OBJECT
private slots:
    void validPrefixWhereverTheScriptsTurn();
    void lineFeedsCountedAtAnyLengthAndPlace();
    void decoding_data();
    void decoding();
    void decodingIsBlockSizeIndependent_data() { decoding_data(); }
    void decodingIsBlockSizeIndependent();
    void sinkFailingPartWayStopsReadingAhead();
    void missingFileReadsEmpty();
    void fileExists_data();
    void fileExists();
    void statusFailures_data();
    void statusFailures();
    void specialFilesFailClearly();
    void unreadableFileFails();
    void madeUpFilesReadToTheirEnd_data();
    void madeUpFilesReadToTheirEnd();
};

static QString u(const char16_t *s) { return QString::fromUtf16(s); }

// Every start and length in a buffer, against a count byte by byte, for the
// vector loops, their overlapping last loads, and the marks at every step.
void SourceReaderTest::lineFeedsCountedAtAnyLengthAndPlace()
{
    QRandomGenerator rng(7);
    QByteArray bytes(3 * int(LineFeedMarkStride) + 77, 'x');
    for (char &c : bytes)
        if (rng.bounded(5) == 0)
            c = '\n';
    bytes.replace(200, 600, QByteArray(600, '\n')); // more than a lane holds
    const auto slow = [](const char *b, const char *e) { return uint64_t(std::count(b, e, '\n')); };
    const char *p = bytes.constData();
    for (int from = 0; from < 70; ++from)
        for (int n = 0; n < 300; ++n)
            QCOMPARE(countLineFeeds(p + from, p + from + n), slow(p + from, p + from + n));
    for (int from : {0, 3, 200}) {
        const size_t n = size_t(bytes.size() - from);
        QCOMPARE(countLineFeeds(p + from, p + from + n), slow(p + from, p + from + n));
        for (size_t size : {size_t(0), size_t(1), LineFeedMarkStride, LineFeedMarkStride + 1, 2 * LineFeedMarkStride, n}) {
            std::vector<uint32_t> marks{99};
            QCOMPARE(countLineFeedsMarked(p + from, size, marks), slow(p + from, p + from + size));
            QCOMPARE(marks.size(), size / LineFeedMarkStride + 1);
            for (size_t i = 0; i < marks.size(); ++i)
                QCOMPARE(uint64_t(marks[i]), slow(p + from, p + from + i * LineFeedMarkStride));
        }
    }
}

void SourceReaderTest::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    using E = SourceEncoding;
    QTest::newRow("0 bytes") << QByteArray() << QStringLiteral("empty file") << -1;
    QTest::newRow("plain ASCII, first char kept") << QByteArray("Abc\r\n") << QStringLiteral("Abc\r\n") << int(E::Utf8);
    QTest::newRow("UTF-16LE with mark") << QByteArray("\xFF\xFE" "A\0\r\0\n\0", 8) << QStringLiteral("A\r\n")
                                        << int(E::Utf16LE);
    QTest::newRow("UTF-16BE with mark") << QByteArray("\xFE\xFF\0A\0\n\0b", 8) << QStringLiteral("A\nb")
                                        << int(E::Utf16BE);
    QTest::newRow("UTF-16LE surrogate pair") << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6) << u(u"\U0001F600")
                                             << int(E::Utf16LE);
    QTest::newRow("UTF-16LE lone high surrogate kept")
        << QByteArray("\xFF\xFE\x3D\xD8" "A\0", 6) << (QString(QChar(0xD83D)) + QLatin1Char('A')) << int(E::Utf16LE);
    QTest::newRow("UTF-16LE odd last byte") << QByteArray("\xFF\xFE" "A\0B", 5) << u(u"A\uFFFD") << int(E::Utf16LE);
    QTest::newRow("only a UTF-16 mark") << QByteArray("\xFF\xFE") << QString() << int(E::Utf16LE);
    QTest::newRow("UTF-16LE CR between the halves of a pair")
        << QByteArray("\xFF\xFE\x3D\xD8\x0D\x00\x00\xDE\x0A\x00", 10) << u(u"\U0001F600\n") << int(E::Utf16LE);
    QTest::newRow("UTF-16BE CRs between the halves of a pair")
        << QByteArray("\xFE\xFF\xD8\x3D\0\r\0\r\xDE\x00", 10) << u(u"\U0001F600") << int(E::Utf16BE);
    QTest::newRow("UTF-16LE CR after a lone high surrogate kept")
        << QByteArray("\xFF\xFE\x3D\xD8\r\0\n\0" "A\0", 10) << (QChar(0xD83D) + QStringLiteral("\r\nA"))
        << int(E::Utf16LE);
    QTest::newRow("UTF-16LE CR after a high surrogate at the end kept")
        << QByteArray("\xFF\xFE\x3D\xD8\r\0", 6) << (QChar(0xD83D) + QStringLiteral("\r")) << int(E::Utf16LE);
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFh\xC3\xA9") << u(u"h\u00E9") << int(E::Utf8Bom);
    QTest::newRow("UTF-8 with mark, bad byte") << QByteArray("\xEF\xBB\xBFh\xFFz\n") << u(u"h\u00FFz\n")
                                               << int(E::Utf8Bom);
    QTest::newRow("only the first mark dropped") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx")
                                                 << (QChar(0xFEFF) + QStringLiteral("x")) << int(E::Utf8Bom);
    QTest::newRow("UTF-8 without mark") << QByteArray("\xE2\x82\xAC 5\n\xF0\x9F\x98\x80") << u(u"\u20AC 5\n\U0001F600")
                                        << int(E::Utf8);
    QTest::newRow("Windows-1252 text") << QByteArray("caf\xE9 \x80\x81\n") << u(u"caf\u00E9 \u20AC\u0081\n")
                                       << int(E::Utf8);
    QTest::newRow("UTF-8 with a stray byte keeps its characters")
        << QByteArray("caf\xC3\xA9 \xFF\n\xE2\x82\xAC") << u(u"caf\u00E9 \u00FF\n\u20AC") << int(E::Utf8);
    QTest::newRow("the five unassigned bytes are controls")
        << QByteArray("\xC3\xA9\x81\x8D\x8F\x90\x9D") << u(u"\u00E9\u0081\u008D\u008F\u0090\u009D") << int(E::Utf8);
    QTest::newRow("lone FF byte is text, not UTF-16") << QByteArray("\xFF") << u(u"\u00FF") << int(E::Utf8);
    QTest::newRow("FE then text is not UTF-16") << QByteArray("\xFE" "ab") << u(u"\u00FEab") << int(E::Utf8);
    QTest::newRow("overlong UTF-8 is not UTF-8") << QByteArray("a\xC0\xAF\xE0\x80\x80")
                                                 << u(u"a\u00C0\u00AF\u00E0\u20AC\u20AC") << int(E::Utf8);
    QTest::newRow("encoded surrogate is not UTF-8") << QByteArray("\xED\xA0\x80") << u(u"\u00ED\u00A0\u20AC")
                                                    << int(E::Utf8);
    QTest::newRow("above U+10FFFF is not UTF-8") << QByteArray("\xF4\x90\x80\x80\xF4\x8F\xBF\xBF")
                                                 << u(u"\u00F4\u0090\u20AC\u20AC\U0010FFFF") << int(E::Utf8);
    QTest::newRow("cut-short sequence before a whole one")
        << QByteArray("\xE2\x82\xE2\x82\xAC\xF0\x9F\x98") << u(u"\u00E2\u201A\u20AC\u00F0\u0178\u02DC") << int(E::Utf8);
    QTest::newRow("truncated UTF-8 at the end") << QByteArray("ok\n\xE2\x82") << u(u"ok\n\u00E2\u201A")
                                                << int(E::Utf8);
    QTest::newRow("NUL bytes are characters") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString()
                                              << int(E::Utf8);
}

void SourceReaderTest::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TempFiles dir;
    QCOMPARE(ReadWholeFile(dir.write(QStringLiteral("f.txt"), bytes)), text);
}

namespace {
class Collect : public ChunkSink {
public:
    void chunk(const char *p, size_t n) override
    {
        emptyChunks += n == 0;
        bytes.append(p, qsizetype(n));
    }
    QByteArray bytes;
    int emptyChunks = 0;
};
} // namespace

// Every block size gives the same text, read ahead on a second thread or
// not: a sequence split between two reads is still one character, and the
// decision of what is valid UTF-8 does not depend on where the reads end.
// The sink and the progress callback are called from the caller's thread.
void SourceReaderTest::decodingIsBlockSizeIndependent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    if (encoding < 0)
        return;
    TempFiles dir;
    const QString path = dir.write(QStringLiteral("f.txt"), bytes);
    QList<size_t> blocks{size_t(1) << 16};
    for (size_t block = 1; block <= size_t(bytes.size()) + 1; ++block)
        blocks << block;
    for (bool ahead : {true, false})
        for (size_t block : std::as_const(blocks)) {
            SourceReader reader(block);
            reader.setReadAhead(ahead);
            Collect sink;
            qint64 lastRead = 0;
            bool otherThread = false;
            const auto progress = [&](qint64 read, qint64 size) {
                QCOMPARE(size, qint64(bytes.size()));
                QVERIFY(read > lastRead);
                lastRead = read;
                otherThread |= QThread::currentThread() != thread();
            };
            QCOMPARE(reader.read(path, sink, progress), SourceReader::Status::Read);
            QCOMPARE(Wtf8::decode(sink.bytes.constData(), sink.bytes.size()), text);
            QCOMPARE(int(reader.encoding()), encoding);
            QCOMPARE(sink.emptyChunks, 0);
            QCOMPARE(lastRead, qint64(bytes.size()));
            QVERIFY(!otherThread);
        }
    // When the system will not start a second thread, the same text comes
    // from the caller's thread alone.
    FaultPoints::arm(FaultPoints::StartReadAhead, -1);
    const auto allow = qScopeGuard([] { FaultPoints::reset(); });
    for (size_t block : {size_t(1), size_t(3)}) {
        SourceReader reader(block);
        Collect sink;
        QCOMPARE(reader.read(path, sink), SourceReader::Status::Read);
        QCOMPARE(Wtf8::decode(sink.bytes.constData(), sink.bytes.size()), text);
    }
}

// A sink that gives up part-way stops the reading ahead, and the same
// reader then reads the next file from its start: nothing of the first
// file's blocks (a held-back part of a character) leaks into it.
void SourceReaderTest::sinkFailingPartWayStopsReadingAhead()
{
    TempFiles dir;
    QByteArray first;
    for (int i = 0; i < 200; ++i)
        first += "caf\xC3\xA9 line " + QByteArray::number(i) + "\n";
    const QString second = dir.write(QStringLiteral("b.txt"), "\xC3\xA9t\xC3\xA9\nend\n");
    const QString path = dir.write(QStringLiteral("a.txt"), first);
    class GivesUp : public ChunkSink {
    public:
        void chunk(const char *, size_t) override
        {
            if (++chunks == 3)
                throw std::runtime_error("no more");
        }
        int chunks = 0;
    };
    for (size_t block : {size_t(1), size_t(4), size_t(5), size_t(64)}) {
        SourceReader reader(block);
        GivesUp quitter;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, reader.read(path, quitter));
        Collect sink;
        QCOMPARE(reader.read(second, sink), SourceReader::Status::Read);
        QCOMPARE(sink.bytes, QByteArray("\xC3\xA9t\xC3\xA9\nend\n"));
        Collect whole;
        QCOMPARE(reader.read(path, whole), SourceReader::Status::Read);
        QCOMPARE(whole.bytes, first);
    }
}

void SourceReaderTest::missingFileReadsEmpty()
{
    TempFiles dir;
    QCOMPARE(ReadWholeFile(dir.path() + QStringLiteral("/nope.txt")), QString());
    QVERIFY(ReadWholeFile(QString()).isNull() || ReadWholeFile(QString()).isEmpty());
}

void SourceReaderTest::fileExists_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("exists");
    QTest::newRow("empty path") << QString() << false;
    QTest::newRow("existing file") << QStringLiteral("file") << true;
    QTest::newRow("missing file") << QStringLiteral("missing") << false;
    QTest::newRow("folder with separator") << QStringLiteral("folder/") << false;
    QTest::newRow("folder without separator") << QStringLiteral("folder") << true;
    QTest::newRow("dangling link") << QStringLiteral("dangling") << false;
}

void SourceReaderTest::fileExists()
{
    QFETCH(QString, which);
    QFETCH(bool, exists);
    TempFiles dir;
    dir.write(QStringLiteral("file"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/gone"), dir.path() + QStringLiteral("/dangling")));
    QCOMPARE(FileExists(which.isEmpty() ? which : dir.path() + QLatin1Char('/') + which), exists);
}

// Only a path that names nothing is missing (skipped by the run); a path
// whose status cannot be read for another reason may name a file, and
// fails with the system's description. FileExists answers false for both.
void SourceReaderTest::statusFailures_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("error"); // 0: missing
    QTest::newRow("path through a file") << QStringLiteral("file/x") << 0;
    QTest::newRow("file with a trailing separator") << QStringLiteral("file/") << 0;
    QTest::newRow("loop of symbolic links") << QStringLiteral("loop") << ELOOP;
    QTest::newRow("name too long") << QString(300, QLatin1Char('n')) << ENAMETOOLONG;
    QTest::newRow("folder that cannot be searched") << QStringLiteral("locked/file") << EACCES;
}

void SourceReaderTest::statusFailures()
{
    QFETCH(QString, which);
    QFETCH(int, error);
    if (error == EACCES && ::geteuid() == 0)
        QSKIP("the superuser searches every folder");
    TempFiles dir;
    dir.write(QStringLiteral("file"), "x");
    dir.write(QStringLiteral("locked/file"), "x");
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/loop"), dir.path() + QStringLiteral("/loop")));
    const QString locked = dir.path() + QStringLiteral("/locked");
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner));
    const auto unlock = qScopeGuard(
        [&] { QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    const QString path = dir.path() + QLatin1Char('/') + which;
    QVERIFY(!FileExists(path));
    if (!error) {
        QCOMPARE(ReadWholeFile(path), QString());
    } else {
        try {
            ReadWholeFile(path);
            QFAIL("the path was taken for a missing file");
        } catch (const SourceError &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
        }
    }
}

void SourceReaderTest::specialFilesFailClearly()
{
    TempFiles dir;
    const QString fifo = dir.path() + QStringLiteral("/pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A pipe without a writer must not block: it is refused at once.
    try {
        ReadWholeFile(fifo);
        QFAIL("a pipe was read");
    } catch (const SourceError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("not a regular file")), e.what());
    }
    try {
        ReadWholeFile(dir.path());
        QFAIL("a folder was read");
    } catch (const SourceError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("folder")), e.what());
    }
    QVERIFY_THROWS_EXCEPTION(SourceError, ReadWholeFile(QStringLiteral("/dev/null")));
}

void SourceReaderTest::unreadableFileFails()
{
    TempFiles dir;
    // A file in a folder we cannot search stays unreadable even for root
    // only through a lock we cannot make here; a name that exists but names
    // a socket is the portable case.
    const QString sock = dir.path() + QStringLiteral("/s");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(sock);
    if (fd < 0 || size_t(name.size()) >= sizeof addr.sun_path)
        QSKIP("no unix socket here");
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    QVERIFY_THROWS_EXCEPTION(SourceError, ReadWholeFile(sock));
    ::close(fd);
}

// Files the kernel makes up as they are read claim sizes they do not keep:
// 0 in /proc, a page in /sys. Each reads to its end, with any block size,
// read ahead or not.
void SourceReaderTest::madeUpFilesReadToTheirEnd_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<size_t>("blockSize");
    for (const char *path : {"/proc/version", "/proc/filesystems", "/sys/devices/system/cpu/online",
                             "/sys/kernel/mm/transparent_hugepage/enabled"})
        for (size_t block : {size_t(7), SourceReader::DefaultBlockSize})
            QTest::addRow("%s, blocks of %zu", path, block) << QString::fromLatin1(path) << block;
}

void SourceReaderTest::madeUpFilesReadToTheirEnd()
{
    QFETCH(QString, path);
    QFETCH(size_t, blockSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("not on this system");
    const QByteArray want = file.readAll();
    QVERIFY(!want.isEmpty());
    for (bool ahead : {false, true}) {
        SourceReader reader(blockSize);
        reader.setReadAhead(ahead);
        Collect got;
        QCOMPARE(reader.read(path, got), SourceReader::Status::Read);
        QCOMPARE(got.bytes, want);
    }
    QCOMPARE(ReadWholeFile(path), QString::fromUtf8(want));
}

QTEST_GUILESS_MAIN(SourceReaderTest)
// The valid UTF-8 at the start of texts that turn from ASCII to other
// scripts at every distance from the 16- and 128-byte stretches the
// search looks at, with a fault placed anywhere, against the rule itself
// (each sequence's length, the range of its second byte, continuations).
void SourceReaderTest::validPrefixWhereverTheScriptsTurn()
{
    const auto byRule = [](const QByteArray &t) {
        const auto *p = reinterpret_cast<const unsigned char *>(t.constData());
        const qsizetype n = t.size();
        qsizetype i = 0;
        while (i < n) {
            const unsigned char b = p[i];
            int len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
            if (!len || i + len > n)
                return i;
            const unsigned char lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
            const unsigned char hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
            if (len > 1 && (p[i + 1] < lo || p[i + 1] > hi))
                return i;
            for (int k = 2; k < len; ++k)
                if ((p[i + k] & 0xC0) != 0x80)
                    return i;
            i += len;
        }
        return n;
    };
    const QList<QByteArray> pieces = {"\xC3\xA9", "\xD0\xBF", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF"};
    const QList<QByteArray> faults = {"\x80", "\xC3", "\xE2\x82", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xC0\xAF",
                                      "\xF5\x80\x80\x80", "\xC3\x41"};
    QRandomGenerator rng(7);
    for (int round = 0; round < 4000; ++round) {
        QByteArray t;
        const int parts = 1 + int(rng.bounded(round % 3 == 0 ? 60 : 12));
        for (int k = 0; k < parts; ++k) {
            // Runs of ASCII long, short, and none, so that sequences and
            // faults fall on every place of a 32-byte block.
            const int most = round % 3 == 0 ? 3 : rng.bounded(2) ? 40 : 200;
            t += QByteArray(int(rng.bounded(most)), 'a' + char(k % 26));
            t += pieces[qsizetype(rng.bounded(pieces.size()))];
        }
        if (rng.bounded(2))
            t.insert(qsizetype(rng.bounded(t.size() + 1)), faults[qsizetype(rng.bounded(faults.size()))]);
        const size_t got = TextDecoders::validUtf8Length(reinterpret_cast<const unsigned char *>(t.constData()),
                                                         size_t(t.size()));
        QVERIFY2(qsizetype(got) == byRule(t), qPrintable(QString::fromLatin1(t.toHex())));
    }
}

#include "tst_sourcereader.moc"
