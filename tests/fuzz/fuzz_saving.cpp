// Saving against the list: the file holds every entry in order, each ended
// by CR LF, as UTF-8, a lone surrogate written as "?". The input is read as
// UTF-16 code units (so lone surrogates occur), entries separated by U+000A;
// its first byte sets the writer's buffer size.
#include "FuzzFiles.h"

#include "core/lists/ListStore.h"
#include "core/lists/ResultWriter.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t buffer = size_t(data[0] % 64) + 1;
    QString units;
    for (size_t i = 1; i + 1 < size; i += 2)
        units += QChar(char16_t(data[i] | (data[i + 1] << 8)));

    ListStore list;
    QByteArray expected;
    for (const QString &entry : units.split(QChar(u'\n'))) {
        list.append(entry);
        QString shown = entry;
        for (qsizetype k = 0; k < shown.size(); ++k) {
            const bool pair = shown.at(k).isHighSurrogate() && k + 1 < shown.size() && shown.at(k + 1).isLowSurrogate();
            if (pair)
                ++k;
            else if (shown.at(k).isSurrogate())
                shown[k] = QLatin1Char('?');
        }
        expected += shown.toUtf8() + "\r\n";
    }

    const QString path = Fuzz::scratchPath("saved.txt");
    ResultWriter writer(path, buffer);
    writer.open();
    for (qsizetype next = 0; next < list.count();)
        next = writer.writeSome(list, next, 1000);
    writer.commit();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != expected)
        Fuzz::mismatch("the saved bytes differ from the list");
    return 0;
}
