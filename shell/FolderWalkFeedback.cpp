/*
 * Runs a folder walk under a progress window: each progress report becomes a tick showing folders
 * walked and files found, and a cancel there stops the walk.
 */
#include "shell/FolderWalkFeedback.h"

#include "shell/DialogPort.h"
#include "shell/WorkFeedback.h"

void RunFolderWalk(QWidget *window, FolderWalk &walk,
                   const std::function<void(const FolderWalk::Folder &)> &folder)
{
    WorkFeedback feedback(window, applicationTitle(), WorkFeedback::Input::Accepted, WorkFeedback::Stop::OnCancel);
    walk.run(folder, [&](const FolderWalk::Progress &p) {
        feedback.tick(-1, QStringLiteral("Looking through folders: %1 walked, %2 files found")
                              .arg(p.foldersWalked)
                              .arg(p.filesFound));
        // Cancel is checked only after each tick, so the walk stops at a progress report.
        if (feedback.cancelled())
            walk.stop();
    });
}
