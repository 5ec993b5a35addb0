// Pruning against its reference: an entry goes when its lower-cased text
// contains (or does not contain) the lower-cased search text. Input: one
// byte of options, one byte of search text length, the search text's UTF-8
// bytes, then the entries' UTF-8 bytes separated by line feeds.
#include "FuzzFiles.h"

#include "core/lists/ListStore.h"
#include "core/lists/Pruning.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const bool containing = !(data[0] & 1);
    const size_t searchBytes = qMin<size_t>(data[1] % 16, size - 2);
    const QString search = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(searchBytes));
    if (search.isEmpty())
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 2 + searchBytes), qsizetype(size - 2 - searchBytes));

    ListStore list;
    QStringList expected;
    const QString lowered = search.toLower();
    for (const QByteArray &piece : rest.split('\n')) {
        const QString entry = QString::fromUtf8(piece);
        list.append(entry);
        if (entry.toLower().contains(lowered) != containing)
            expected << entry;
    }
    if (containing)
        RemoveItemsContaining(list, search);
    else
        RemoveItemsNotContaining(list, search);
    if (list.count() != expected.size())
        Fuzz::mismatch("pruning kept another number of entries than the reference");
    for (qsizetype i = 0; i < list.count(); ++i)
        if (list.text(i + 1) != expected.at(i))
            Fuzz::mismatch("pruning kept another entry than the reference");
    return 0;
}
