/*
 * Small rules that turn walked folder contents into source entries: a pattern from an extension,
 * filtering by pattern, skipping "~" names, joining, and collapsing doubled slashes.
 */
#include "sources/TreeIntake.h"

#include "core/lists/ListStore.h"
#include "sources/FileNamePattern.h"

namespace TreeIntake {

// An empty extension gives "*.", which matches only names that end in a dot.
QString patternFor(const QString &extension) { return QStringLiteral("*.") + extension; }

QStringList matching(const QStringList &names, const QString &pattern)
{
    QStringList out;
    for (const QString &name : names)
        if (MatchesFileNamePattern(name, pattern))
            out.append(name);
    return out;
}

bool isLeftOut(QStringView name) { return name.startsWith(u'~'); }

QString join(const QString &folder, const QString &name) { return folder + QLatin1Char('/') + name; }

QString repaired(QString path)
{
    // Most paths have no "//"; finding none takes one look at each "/".
    const QChar *p = path.constData();
    const qsizetype n = path.size();
    for (qsizetype i = 0; i + 1 < n; ++i)
        if (p[i] == u'/' && p[i + 1] == u'/') {
            // Replaces each "//" found, so joining "/" and "a" as "//a" gives "/a".
            path.replace(QStringLiteral("//"), QStringLiteral("/"));
            break;
        }
    return path;
}

void appendAllFiles(const FolderWalk::Folder &folder, ListStore &entries)
{
    for (const QString &name : folder.files)
        if (!isLeftOut(name))
            entries.append(folder.path + name); // the walk's path ends in "/"
}

} // namespace TreeIntake
