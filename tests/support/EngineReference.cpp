/*
 * Works out the lines a filtering engine should keep for one file, in the simplest way, so tests
 * can compare the engine with it. The text is read whole, carriage returns are deleted, and the
 * text is split at line feeds. Each non-empty piece is kept when its containing the needle agrees
 * with the Keep mode.
 */
#include "support/EngineReference.h"

#include "core/reading/SourceReader.h"

QStringList referenceLines(const QString &path, Matcher::Keep keep, const QString &needle, bool matchCase,
                           bool numbered)
{
    QString text = ReadWholeFile(path);
    QStringList out;
    // An empty file gives no lines at all.
    if (text.isEmpty())
        return out;
    text.remove(QChar(u'\r'));
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QStringList pieces = text.split(QChar(u'\n'));
    // j counts the empty pieces too, so numbers stay true: "a\n\nb" gives "1:a" and "3:b".
    for (qsizetype j = 0; j < pieces.size(); ++j) {
        const QString &piece = pieces.at(j);
        if (piece.isEmpty())
            continue;
        // An empty needle is found at 0 in every piece, so Containing keeps every non-empty line
        // and NotContaining keeps none.
        const bool has = piece.indexOf(needle, 0, cs) >= 0;
        if ((keep == Matcher::Keep::Containing && has) || (keep == Matcher::Keep::NotContaining && !has))
            out << (numbered ? QString::number(j + 1) + QLatin1Char(':') + piece : piece);
    }
    return out;
}
