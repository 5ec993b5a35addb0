// Every case of the read table (support/ReadCases) through every way a run
// can read a file: block sizes from 1 byte to the default, reading ahead on
// a second thread or not, 0 to 3 workers reading files ahead of their turn,
// the file as it is and gzip-compressed. Each way keeps the same lines with
// the same numbers, those the table says.
#include "core/filtering/FilteringRun.h"
#include "core/text/Wtf8.h"
#include "support/EngineReference.h"
#include "support/ReadCases.h"
#include "support/TempFiles.h"

#include <QStandardPaths>
#include <QtTest>

namespace {

// What the run tells its sink, one line an event.
struct Trace : LineSink {
    QStringList events;
    void fileBegins(const QString &) override { events << QStringLiteral("begin"); }
    Answer keep(const char *p, size_t n, LineNumber line) override
    {
        // Wtf8::decode, as the store does: QString::fromUtf8 would drop a
        // mark at the line's start.
        events << QString::number(line.value) + QLatin1Char(':') + Wtf8::decode(p, qsizetype(n));
        return Answer::Kept;
    }
    void takeBackFile() override { events << QStringLiteral("take back"); }
};

const size_t BlockSizes[] = {1, 2, 3, 5, 7, 16, 17, 33, 4096, 64 * 1024, SourceReader::DefaultBlockSize};
// Large cases start at this block size.
constexpr size_t LargeFrom = 4096;
// The file is listed this many times, so that workers read the later ones
// ahead while the run's thread reads the first.
constexpr int Listed = 3;

QString keepName(Matcher::Keep keep) { return keep == Matcher::Keep::Containing ? "containing" : "not containing"; }

} // namespace

class ReadCasesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyWayOfReading_data();
    void everyWayOfReading();
};

void ReadCasesTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gzip")).isEmpty())
        QSKIP("gzip is not installed");
}

void ReadCasesTest::everyWayOfReading_data()
{
    QTest::addColumn<int>("index");
    const QList<ReadCase> &cases = readCases();
    for (qsizetype i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(cases[i].name)) << int(i);
}

void ReadCasesTest::everyWayOfReading()
{
    QFETCH(int, index);
    const ReadCase &c = readCases().at(index);
    TempFiles dir;
    const QString plain = dir.write(QStringLiteral("plain.txt"), c.bytes);
    const QByteArray packedBytes = TempFiles::gzip(c.bytes);
    QVERIFY(!packedBytes.isEmpty());
    const QString packed = dir.write(QStringLiteral("packed.txt.gz"), packedBytes);

    for (const ReadQuery &q : c.queries) {
        const QString query = QStringLiteral("%1 '%2', match case %3").arg(keepName(q.keep), q.needle).arg(q.matchCase);
        // The table against the plain way of working it out.
        QVERIFY2(referenceLines(plain, q.keep, q.needle, q.matchCase, true) == q.lines,
                 qPrintable(query + QStringLiteral(": the table and the reference differ")));
        QStringList want;
        for (int k = 0; k < Listed; ++k)
            want << QStringLiteral("begin") << q.lines;
        for (const QString &path : {plain, packed})
            for (size_t block : BlockSizes) {
                if (c.large && block < LargeFrom)
                    continue;
                for (bool ahead : {false, true})
                    for (int workers = 0; workers <= 3; ++workers) {
                        Trace trace;
                        FilteringRun::Hooks hooks;
                        hooks.pathOf = [&](qsizetype) { return path; };
                        hooks.pathAhead = hooks.pathOf;
                        hooks.fileFailed = [&](qsizetype, std::exception_ptr) { trace.events << "failed"; };
                        FilteringRun run({{q.keep, q.needle, q.matchCase}, workers}, hooks);
                        run.reader().setBlockSize(block);
                        run.reader().setReadAhead(ahead);
                        run.run(Listed, trace);
                        if (trace.events != want) {
                            const QString way = QStringLiteral("%1, blocks of %2, read ahead %3, %4 workers")
                                                    .arg(QFileInfo(path).fileName())
                                                    .arg(block)
                                                    .arg(ahead)
                                                    .arg(workers);
                            QFAIL(qPrintable(query + QStringLiteral(", ") + way + QStringLiteral(":\n got  ")
                                             + trace.events.join(QLatin1Char('|')).left(1000)
                                             + QStringLiteral("\n want ") + want.join(QLatin1Char('|')).left(1000)));
                        }
                    }
            }
    }
}

QTEST_GUILESS_MAIN(ReadCasesTest)
#include "tst_readcases.moc"
