#pragma once
#include <QString>

// The folder the open and save dialogs and the folder browser open in: the
// one of the last answer given to any of them, in this run or an earlier
// one. Kept in the settings store as LastFolder.
namespace LastFolder {

// Empty before the first answer: the dialog then opens where Qt chooses.
QString get();
// Keeps the folder that holds `file`; an empty name (Cancel) keeps what was.
void rememberFileIn(const QString &file);
// Keeps `folder` itself; empty keeps what was.
void rememberFolder(const QString &folder);

} // namespace LastFolder
