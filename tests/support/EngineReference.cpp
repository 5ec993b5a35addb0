#include "support/EngineReference.h"

#include "core/SourceReader.h"

QStringList referenceLines(const QString &path, LineTest::Keep keep, const QString &needle, bool matchCase)
{
    QString text = ReadWholeFile(path);
    QStringList out;
    if (text.isEmpty())
        return out;
    text.remove(QChar(u'\r'));
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString &piece : text.split(QChar(u'\n'))) {
        if (piece.isEmpty())
            continue;
        const bool has = piece.indexOf(needle, 0, cs) >= 0;
        if ((keep == LineTest::Keep::Containing && has) || (keep == LineTest::Keep::NotContaining && !has))
            out << piece;
    }
    return out;
}
