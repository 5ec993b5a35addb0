// The files and folders named on the command line.
#include "shell/Form1.h"

#include "shell/DialogPort.h"
#include "sources/CommandLineEntries.h"
#include "sources/DroppedItems.h"
#include "sources/IsBadFileName.h"

#include <QDir>

// Each name in turn, as a drop takes it; the names that could not be added
// and the folders of walked trees that could not be read are named together
// in one message at the end.
void Form1::addCommandLineEntries(const QStringList &paths)
{
    QStringList notAdded, unread;
    const QString workingFolder = QDir::currentPath();
    for (const QString &given : paths) {
        const QString path = CommandLineEntries::absolutePath(given, workingFolder);
        const QString why = IsFolderToWalk(path) ? QString() : BadFileNameReason(path);
        if (!why.isEmpty())
            notAdded << path + QStringLiteral(" (") + why + u')';
        else if (!addDroppedItem(path, unread))
            break; // the user stopped a walk: the rest is not taken either
    }
    if (!notAdded.isEmpty())
        unread.prepend(CommandLineEntries::notAddedSummary(notAdded));
    if (!unread.isEmpty())
        showMessage(port_, unread.join(QStringLiteral("\r\r")));
}
