/*
 * Cuts picked paths into their deepest common folder and the rest of each path below it.
 */
#include "sources/PickSplitter.h"

#include <QFileInfo>

QStringList SplitPicks(const QStringList &picks)
{
    if (picks.size() < 2)
        return picks;
    QString folder = QFileInfo(picks.first()).path();
    const auto holdsAll = [&](const QString &f) {
        const QString prefix = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
        for (const QString &p : picks)
            if (!p.startsWith(prefix))
                return false;
        return true;
    };
    // Climbs one parent at a time until every pick lies below: picks "/a/b/x" and "/a/c/y" climb
    // from "/a/b" to "/a".
    while (!holdsAll(folder) && folder != QLatin1String("/") && folder != QLatin1String("."))
        folder = QFileInfo(folder).path();
    QStringList parts{folder};
    // A root "/" already ends in the separator; any other folder also loses the "/" after it.
    const qsizetype cut = folder.endsWith(QLatin1Char('/')) ? folder.size() : folder.size() + 1;
    for (const QString &p : picks)
        parts << (p.startsWith(folder) ? p.mid(cut) : p);
    return parts;
}
