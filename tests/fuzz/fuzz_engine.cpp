// The filtering engine against the plain reference: the whole text as
// ReadWholeFile gives it, carriage returns deleted, split at line feeds,
// empty pieces dropped, QString::indexOf. Input: one byte of options (keep
// mode, match case, block size), one byte of needle length (its high bit:
// the needle is a regular expression), the needle's UTF-8 bytes, then the
// file's bytes (which may begin like a compressed file's). An expression's
// reference is the same matcher's test of each whole line, so that the
// candidate scan, its literals and the block ends are checked against it.
#include "FuzzFiles.h"
#include "support/EngineReference.h"

#include "core/base/SourceError.h"
#include "core/filtering/FilteringRun.h"
#include "core/filtering/StoreLines.h"
#include "core/lists/ListStore.h"
#include "core/matching/Matcher.h"
#include "core/reading/SourceReader.h"
#include "core/text/Wtf8.h"

#include <QStringList>

namespace {

const size_t Blocks[] = {1, 2, 3, 4, 5, 7, 16, 31, 64, 4096, SourceReader::DefaultBlockSize};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t options = data[0];
    const size_t needleBytes = qMin<size_t>(data[1] % 16, size - 2);
    const QString needle = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(needleBytes));
    const auto keep = (options & 1) ? Matcher::Keep::NotContaining : Matcher::Keep::Containing;
    const bool matchCase = options & 2;
    const bool regex = data[1] & 0x80;
    const size_t block = Blocks[(options >> 2) % std::size(Blocks)];
    const size_t skip = 2 + needleBytes;
    const QString path = Fuzz::writeScratch(reinterpret_cast<const char *>(data + skip), size - skip);

    // A file that begins like a compressed one but is damaged cannot be
    // read: the run must refuse it too, and keep none of its lines.
    const MatchOptions match{keep, needle, matchCase, regex};
    if (!Matcher::refusal(match).isEmpty())
        return 0;
    QStringList expected;
    bool readable = true;
    try {
        if (regex) {
            const auto matcher = Matcher::make(match);
            for (const QString &line : referenceLines(path, Matcher::Keep::Containing, QString(), true)) {
                const QByteArray bytes = Wtf8::encode(line);
                if (matcher->accepts(bytes.constData(), size_t(bytes.size())))
                    expected << line;
            }
        } else {
            expected = referenceLines(path, keep, needle, matchCase);
        }
    } catch (const SourceError &) {
        readable = false;
    }
    ListStore store;
    StoreLines sink(store);
    FilteringRun run({match}, {.pathOf = [&](qsizetype) { return path; }});
    run.reader().setBlockSize(block);
    // The same file twice, as a source list may name it: the second read
    // must not be coloured by the first.
    bool refused = false;
    try {
        run.run(2, sink);
    } catch (const SourceError &) {
        refused = true;
    }
    if (refused == readable)
        Fuzz::mismatch("the engine and the reference disagree on whether the file can be read");
    if (refused) {
        if (store.count() != 0)
            Fuzz::mismatch("a file that could not be read left lines behind");
        return 0;
    }
    if (store.count() != 2 * expected.size())
        Fuzz::mismatch("the engine kept another number of lines than the reference");
    for (qsizetype i = 0; i < store.count(); ++i)
        if (store.text(i + 1) != expected.at(i % expected.size()))
            Fuzz::mismatch("the engine kept another line than the reference");
    return 0;
}
