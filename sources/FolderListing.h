#pragma once
#include "core/base/DescribedError.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

// A folder that could not be listed; the text says which and why.
class FolderError : public DescribedError {
public:
    FolderError(const QString &folder, const QString &reason, int error)
        : DescribedError(folder + QStringLiteral(": ") + reason),
          folder_(folder), reason_(reason), error_(error)
    {
    }
    const QString &folder() const { return folder_; }
    const QString &reason() const { return reason_; }
    int error() const { return error_; } // the errno value
    // True when the folder is not there (no such folder, or a file in its place).
    bool missing() const;

private:
    QString folder_, reason_;
    int error_;
};

// A real folder, as the file system tells it apart from every other: two
// paths that lead to one folder (through a link or a second mount) give
// the same device and inode.
struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false; // false when the folder's attributes could not be read
};

// What one folder holds, from a single pass over its entries. Names only,
// each list in display order (DisplayOrder.h); names whose bytes are not
// UTF-8 are kept as LocalFileName escapes.
struct FolderEntries {
    // Regular files, hidden ones (a name that begins with ".") included, and
    // links to regular files. Pipes, sockets, devices and links that lead
    // nowhere are never listed as files.
    QStringList files;
    // Folders and links to folders, except hidden ones.
    QStringList folders;
    // For each of `folders`, the real folder its entry leads to.
    QList<FolderId> folderIds;
};

// The real folder that `path` leads to, links followed; unknown when its
// attributes cannot be read.
FolderId IdentifyFolder(const QString &path);

// Lists the folder at `path` (with or without a trailing "/"). `tick` runs
// every few hundred entries, so a caller can keep its window painted.
// Throws FolderError when the folder cannot be opened or read.
FolderEntries ListFolder(const QString &path, const std::function<void()> &tick = {});

// The names of the files in `folder` that match `pattern` (FileNamePattern.h),
// in display order; subfolders are not listed. A missing folder holds no
// names. Throws FolderError when the folder is there but cannot be listed.
QStringList ListFiles(const QString &folder, const QString &pattern);
