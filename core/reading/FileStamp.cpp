/*
 * One stat gives both values, and the time becomes nanoseconds, so 5 s and 7 ns give 5000000007.
 */
#include "core/reading/FileStamp.h"

#include "core/text/LocalFileName.h"

#include <sys/stat.h>

FileStamp StampOf(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(LocalFileName::encode(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec)};
}
