#include "sources/DroppedItems.h"

#include "core/text/LocalFileName.h"
#include "sources/ShortList.h"

#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

namespace {
const QString UriList = QStringLiteral("text/uri-list");

QString leftOut(const QUrl &url, const char *why)
{
    return url.toDisplayString() + QStringLiteral(" (") + QLatin1String(why) + QLatin1Char(')');
}
} // namespace

DroppedItems ReadDroppedItems(const QMimeData *data)
{
    DroppedItems items;
    if (!data || !data->hasUrls())
        return items;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // RFC 8089: no host, or "localhost", is this machine.
        const QString host = url.host();
        const QString path = url.path(QUrl::FullyEncoded);
        if ((!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            || !path.startsWith(QLatin1Char('/'))) {
            items.leftOut << leftOut(url, "not a local file");
            continue;
        }
        // The bytes of the path as the address spells them, so a name that
        // is not UTF-8 is not turned into replacement characters.
        const QByteArray bytes = QByteArray::fromPercentEncoding(path.toLatin1());
        if (bytes.contains('\0')) {
            items.leftOut << leftOut(url, "a NUL byte in the name, which no file name can hold");
            continue;
        }
        items.paths.append(LocalFileName::decode(bytes));
    }
    return items;
}

QString DroppedItems::leftOutSummary() const
{
    if (leftOut.isEmpty())
        return {};
    return ShortList(leftOut.size() == 1 ? QStringLiteral("1 dropped item was left out:")
                                         : QStringLiteral("%1 dropped items were left out:").arg(leftOut.size()),
                     leftOut);
}

bool OffersFiles(const QMimeData *data)
{
    if (!data || !data->hasFormat(UriList))
        return false;
    // text/uri-list: one address a line, lines ended by CR LF, "#" comments.
    const QByteArray list = data->data(UriList);
    for (qsizetype from = 0; from < list.size();) {
        qsizetype end = list.indexOf('\n', from);
        if (end < 0)
            end = list.size();
        const QByteArray line = list.mid(from, end - from).trimmed();
        if (line.size() >= 5 && line.first(5).toLower() == "file:")
            return true;
        from = end + 1;
    }
    return false;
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
