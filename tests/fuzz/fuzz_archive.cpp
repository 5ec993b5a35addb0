// Archives through the real reading path: the run's lines against the
// plain reference (the whole text as ReadWholeFile gives it, each member
// ending its last line), a failed archive leaving no line behind, and each
// member a line came from opened again by its chain. Input: one byte of
// options (block size; its high bit: the rest is one member of a tar made
// here, rather than the whole file), then the bytes.
#include "FuzzFiles.h"
#include "support/EngineReference.h"

#include "core/base/SourceError.h"
#include "core/filtering/FilteringRun.h"
#include "core/filtering/StoreLines.h"
#include "core/lists/ListStore.h"
#include "core/reading/SourceReader.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <cstring>

namespace {

const size_t Blocks[] = {1, 3, 7, 64, 4096, SourceReader::DefaultBlockSize};

// A ustar archive of one member holding bytes, so that the fuzzer reaches
// the members' own handling (compressed members, nested archives, the
// encodings) without finding the header's checksum.
QByteArray tarOf(const char *data, size_t size)
{
    QByteArray header(512, '\0');
    std::memcpy(header.data(), "m.log", 5);
    std::memcpy(header.data() + 100, "0000644", 7);
    std::memcpy(header.data() + 108, "0000000", 7);
    std::memcpy(header.data() + 116, "0000000", 7);
    std::snprintf(header.data() + 124, 12, "%011llo", static_cast<unsigned long long>(size));
    std::memcpy(header.data() + 136, "00000000000", 11);
    header[156] = '0';
    std::memcpy(header.data() + 257, "ustar\0" "00", 8);
    std::memset(header.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (const char c : header)
        sum += static_cast<unsigned char>(c);
    std::snprintf(header.data() + 148, 8, "%06o", sum);
    QByteArray tar = header + QByteArray(data, qsizetype(size));
    tar += QByteArray(int((512 - size % 512) % 512) + 1024, '\0');
    return tar;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    const size_t block = Blocks[(options & 0x7F) % std::size(Blocks)];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const QByteArray file = (options & 0x80) ? tarOf(bytes, size - 1) : QByteArray(bytes, qsizetype(size - 1));
    const QString path = Fuzz::writeScratch(file.constData(), size_t(file.size()));

    QStringList expected;
    bool readable = true;
    try {
        expected = referenceLines(path, Matcher::Keep::Containing, QString(), true);
    } catch (const SourceError &) {
        readable = false;
    }
    ListStore store;
    StoreLines sink(store);
    const MatchOptions all{Matcher::Keep::Containing, QString(), true, false};
    FilteringRun run({all}, {.pathOf = [&](qsizetype) { return path; }});
    run.reader().setBlockSize(block);
    bool refused = false;
    try {
        run.run(1, sink);
    } catch (const SourceError &) {
        refused = true;
    }
    if (refused == readable)
        Fuzz::mismatch("the run and the reference disagree on whether the archive can be read");
    if (refused) {
        if (store.count() != 0)
            Fuzz::mismatch("an archive that could not be read left lines behind");
        return 0;
    }
    if (store.count() != expected.size())
        Fuzz::mismatch("the run kept another number of lines than the reference");
    QSet<QString> opened;
    for (qsizetype i = 0; i < store.count(); ++i) {
        if (store.text(i + 1) != expected.at(i))
            Fuzz::mismatch("the run kept another line than the reference");
        const Origins::Origin origin = store.origin(i + 1);
        if (origin.members.isEmpty() || opened.size() >= 4 || opened.contains(origin.shownSource()))
            continue;
        opened.insert(origin.shownSource());
        // A name may be there twice, and the first of them is opened: only
        // its being found is checked.
        if (ReadWholeMember(origin.source, origin.members).isEmpty())
            Fuzz::mismatch("a member a line came from could not be opened again");
    }
    return 0;
}
