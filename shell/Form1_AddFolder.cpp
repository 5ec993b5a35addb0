// "Add All Text File(s) In Folder": every file of a folder tree whose name
// has the extension the user types.
#include "shell/Form1.h"

#include "core/ListStore.h"
#include "shell/DialogPort.h"
#include "shell/FolderWalkFeedback.h"
#include "shell/StepTrap.h"
#include "sources/FolderWalk.h"
#include "sources/TreeIntake.h"

#include <optional>

namespace {
const QString Handler = QStringLiteral("PushButton3_Click");
} // namespace

void Form1::addFolderTree()
{
    StepTrap trap(port_, Handler);
    QString extension, chosen, rootItem;
    QList<FolderWalk::Folder> folders; // the folder list, each with the files the walk found in it

    trap.step(100, [&] {
        extension = port_.inputBox(QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for "
                                                  "all txt files, doc for all doc files, etc.)"),
                                   applicationTitle(), QStringLiteral("txt"));
    });
    if (trap.value(102, false, [&] { return extension.isEmpty(); }))
        return;
    trap.step(104, [&] { chosen = port_.browseForFolder(QStringLiteral("Please select folder:")); });
    if (trap.value(106, false, [&] { return chosen.isEmpty(); }))
        return;
    trap.step(108, [&] { setMousePointer(PointerBusy); });
    trap.step(110, [&] { rootItem = chosen + QLatin1Char('/'); });
    // The walk lets events run; the folders it could not read are reported
    // here, once, and the files of all the others still come in.
    // A walk stopped by "Cancel" still adds the files it found.
    std::optional<FolderWalk> walk;
    trap.step(112, [&] {
        if (rootItem.isEmpty())
            return;
        walk.emplace(rootItem);
        RunFolderWalk(this, *walk, [&](const FolderWalk::Folder &f) { folders.append(f); });
        if (!walk->failures().isEmpty())
            throw StepError(walk->failureSummary());
    });

    const QString pattern = TreeIntake::patternFor(extension);
    ListModel &sources = sourceList();
    ListStore batch; // the paths formed so far; each folder's go to the list in one append
    // Lines 116 to the second 128 for one folder; false when the handler
    // goes on at 130.
    const auto addFolder = [&](const FolderWalk::Folder &f) {
        QString folder;
        QStringList names;
        const qsizetype first = batch.count();
        trap.step(116, [&] { folder = f.path.chopped(1); });
        trap.step(118, [&] { names = TreeIntake::matching(f.files, pattern); });
        for (const QString &name : std::as_const(names)) {
            if (!trap.value(122, false, [&] { return TreeIntake::isLeftOut(name); })) {
                QString path;
                trap.step(124, [&] { path = TreeIntake::join(folder, name); });
                trap.step(126, [&] { batch.append(TreeIntake::repaired(path)); });
            }
            if (!trap.step({128, "next name"}, [] {}))
                break;
        }
        return trap.step({128, "add the folder's files"}, [&] { sources.appendAll(batch, first); });
    };
    const qsizetype before = sources.count();
    for (const FolderWalk::Folder &f : std::as_const(folders))
        if (!addFolder(f))
            break;
    if (walk && walk->stopped())
        trap.step({130, "stopped"}, [&] { showMessage(port_, walk->stoppedMessage(sources.count() - before)); });
    trap.step(130, [&] { setMousePointer(PointerDefault); });
}
