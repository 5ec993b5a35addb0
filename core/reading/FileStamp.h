#pragma once
#include <QString>
#include <QtGlobal>

// What a file was when it was read: its size in bytes and the time of its
// last modification (nanoseconds since the epoch), as its status gave them.
// Two stamps that differ mean the file changed between the two looks; equal
// stamps are the best a look at the status can tell.
struct FileStamp {
    qint64 size = -1; // -1: not known
    qint64 modifiedNs = 0;

    bool known() const { return size >= 0; }
    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file at path now; not known when its status cannot be
// read (no such file, among others).
FileStamp StampOf(const QString &path);
