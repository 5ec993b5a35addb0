#pragma once
#include <QString>
#include <QStringList>

class QMimeData;

// The local paths that dragged data carries, in the order of its list:
// "file:" addresses, as file managers send them (text/uri-list). Escaped
// bytes that are not UTF-8 are kept losslessly (LocalFileName.h). Anything
// else the data holds (web addresses, text, pictures) gives no path.
QStringList DroppedPaths(const QMimeData *data);

// True when a dropped path is taken as a folder to walk: it names a folder
// (or a link to one) and its own name is not hidden. Anything else, a path
// that cannot be examined included, is not.
bool IsFolderToWalk(const QString &path);
