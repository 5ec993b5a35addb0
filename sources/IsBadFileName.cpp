#include "sources/IsBadFileName.h"

#include "core/LocalFileName.h"

#include <sys/stat.h>

bool IsBadFileName(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return true;
    const QByteArray encoded = LocalFileName::encode(path);
    // A name that does not come back the same would query another file.
    if (LocalFileName::decode(encoded) != path)
        return true;
    struct stat st;
    return ::lstat(encoded.constData(), &st) != 0;
}
