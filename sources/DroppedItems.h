#pragma once
#include <QString>
#include <QStringList>

class QMimeData;

// What dragged data carries for the source list: the local paths of its
// "file:" addresses (text/uri-list, as file managers send them), in the
// order of its list, and the addresses that name no local file exactly.
// Escaped bytes that are not UTF-8 are kept losslessly (LocalFileName.h).
// "file://localhost/p" is the local "/p". Anything else the data holds (web
// addresses, text, pictures) gives nothing.
struct DroppedItems {
    QStringList paths;
    // Each left-out address as "ADDRESS (why)": one with a NUL byte in its
    // name, which no file call can name (it would stop there and name
    // another file), and one that is not a local file (another host, or no
    // folder to start from).
    QStringList leftOut;

    // One text for a report of the left-out addresses; empty when none were.
    QString leftOutSummary() const;
};
DroppedItems ReadDroppedItems(const QMimeData *data);

// True when the data holds at least one "file:" address, so that a drop of
// it means something to the source list. It reads only as far as the first
// one, so a drag of many files is judged at once.
bool OffersFiles(const QMimeData *data);

// True when a dropped path is taken as a folder to walk: it names a folder
// (or a link to one) and its own name is not hidden. Anything else, a path
// that cannot be examined included, is not.
bool IsFolderToWalk(const QString &path);
