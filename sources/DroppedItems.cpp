#include "sources/DroppedItems.h"

#include "core/LocalFileName.h"

#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

QStringList DroppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        if (!url.host().isEmpty()) { // a share: "//host/path"
            paths.append(url.toLocalFile());
            continue;
        }
        // The bytes of the path as the address spells them, so a name that
        // is not UTF-8 is not turned into replacement characters.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!bytes.isEmpty())
            paths.append(LocalFileName::decode(bytes));
    }
    return paths;
}

bool IsFolderToWalk(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/') // "a/b/" is the folder b
        --end;
    const qsizetype cut = path.lastIndexOf(u'/', end - 1);
    const QStringView name = QStringView(path).sliced(cut + 1, end - cut - 1);
    if (name.startsWith(u'.'))
        return false; // hidden: appended as one entry
    struct stat st;
    return ::stat(LocalFileName::encode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
