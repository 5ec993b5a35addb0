#pragma once
#include <QString>

// True when the date and time of last change of path can be read. False for
// an empty path, a path that ends in a separator, and whenever the status of
// path cannot be read (missing or not).
bool FileExists(const QString &path);
