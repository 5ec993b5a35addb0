/*
 * Makes a typed path absolute by plain text rules and builds the message about names that were not
 * added.
 */
#include "sources/CommandLineEntries.h"

#include "sources/ShortList.h"

#include <QStringView>

namespace CommandLineEntries {

QString absolutePath(const QString &given, const QString &workingFolder)
{
    const QString joined = given.startsWith(u'/') ? given : workingFolder + u'/' + given;
    QString path;
    path.reserve(joined.size());
    // For example, "a//./b/" with working folder "/w" gives "/w/a/b"; a ".." part stays as typed.
    for (const QStringView part : QStringView(joined).split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        path += u'/';
        path += part;
    }
    // A path of only separators and dots, such as "/./", keeps no part, so it becomes the root.
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString notAddedSummary(const QStringList &named)
{
    return ShortList(named.size() == 1
                         ? QStringLiteral("1 name on the command line was not added:")
                         : QStringLiteral("%1 names on the command line were not added:").arg(named.size()),
                     named);
}

} // namespace CommandLineEntries
