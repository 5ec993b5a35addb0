// The files and folders named on the command line.
#include "shell/Form1.h"

#include "shell/DialogPort.h"
#include "sources/DroppedItems.h"
#include "sources/IsBadFileName.h"

#include <QDir>

// A file that fails the name test is named in a message of its own when it
// comes, as "Add Text File(s)" does; the folders of walked trees that could
// not be read are named together at the end, as after a drop.
void Form1::addCommandLineEntries(const QStringList &paths)
{
    QStringList unread;
    for (const QString &given : paths) {
        const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(given));
        if (!IsFolderToWalk(path) && IsBadFileName(path))
            showMessage(port_, badNameMessage(path));
        else if (!addDroppedItem(path, unread))
            break; // the user stopped a walk: the rest is not taken either
    }
    if (!unread.isEmpty())
        showMessage(port_, unread.join(QStringLiteral("\r\r")));
}
