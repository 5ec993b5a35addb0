#pragma once
#include <QString>

// True when the attributes of the file named by `path` cannot be read: no
// such file, a folder on the way that cannot be searched, or characters that
// the file functions cannot represent (a NUL, or text that does not survive
// the trip to the file system's encoding and back). A folder answers false,
// and so does a symbolic link, even one whose target is gone: its own
// attributes can be read. Shows nothing and changes nothing.
bool IsBadFileName(const QString &path);

// Why IsBadFileName(path) is true, or "" when it is not: "not found", "a
// folder on the way cannot be read", "bad characters in the filename", or
// the system's own reason.
QString BadFileNameReason(const QString &path);
