/*
 * Decides whether a path names something whose own attributes can be read, and gives a short
 * reason when not; the yes-or-no form only checks that the reason is empty.
 */
#include "sources/IsBadFileName.h"

#include "core/text/LocalFileName.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

bool IsBadFileName(const QString &path) { return !BadFileNameReason(path).isEmpty(); }

QString BadFileNameReason(const QString &path)
{
    const QString badCharacters = QStringLiteral("bad characters in the filename");
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return badCharacters;
    const QByteArray encoded = LocalFileName::encode(path);
    // A name that does not come back the same would query another file.
    if (LocalFileName::decode(encoded) != path)
        return badCharacters;
    struct stat st;
    // lstat rather than stat, so a link is judged by itself and one whose target is gone still
    // reads.
    if (::lstat(encoded.constData(), &st) == 0)
        return {};
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("not found");
    case EACCES:
        return QStringLiteral("a folder on the way cannot be read");
    default:
        return QString::fromLocal8Bit(std::strerror(errno));
    }
}
