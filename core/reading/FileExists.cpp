/*
 * Checks with stat alone, with the path encoded as a local file name; the file is never opened.
 */
#include "core/reading/FileExists.h"

#include "core/text/LocalFileName.h"

#include <sys/stat.h>

bool FileExists(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return false;
    struct stat st;
    return ::stat(LocalFileName::encode(path).constData(), &st) == 0;
}
