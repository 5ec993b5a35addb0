// "Add All Text File(s) In Folder": every file of a folder tree whose name
// has the extension the user types.
#include "shell/Form1.h"

#include "core/lists/ListStore.h"
#include "shell/DialogPort.h"
#include "shell/FolderWalkFeedback.h"
#include "shell/StepTrap.h"
#include "sources/FolderWalk.h"
#include "sources/TreeIntake.h"

#include <optional>

namespace {
const QString Handler = QStringLiteral("PushButton3_Click");
// The handler's steps, by the numbers its error report shows. Two pairs
// share a number and are told apart by their part names.
constexpr int AskExtension = 100;
constexpr int TestNoExtension = 102;
constexpr int BrowseFolder = 104;
constexpr int TestNoFolder = 106;
constexpr int ShowBusy = 108;
constexpr int FormRoot = 110;
constexpr int WalkTree = 112;
constexpr int TakeFolder = 116; // 116 to 128: one folder of the walk
constexpr int MatchNames = 118;
constexpr int TestLeftOut = 122;
constexpr int JoinPath = 124;
constexpr int CollectPath = 126;
constexpr int NextName = 128;       // part "next name"
constexpr int AddFolderFiles = 128; // part "add the folder's files"
constexpr int ShowStopped = 130;    // part "stopped"
constexpr int RestorePointer = 130;
} // namespace

void Form1::addFolderTree()
{
    StepTrap trap(port_, Handler);
    QString extension, chosen, rootItem;
    QList<FolderWalk::Folder> folders; // the folder list, each with the files the walk found in it

    trap.step(AskExtension, [&] {
        extension = port_.inputBox(QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for "
                                                  "all txt files, doc for all doc files, etc.)"),
                                   applicationTitle(), QStringLiteral("txt"));
    });
    if (trap.value(TestNoExtension, false, [&] { return extension.isEmpty(); }))
        return;
    trap.step(BrowseFolder, [&] { chosen = port_.browseForFolder(QStringLiteral("Please select folder:")); });
    if (trap.value(TestNoFolder, false, [&] { return chosen.isEmpty(); }))
        return;
    trap.step(ShowBusy, [&] { setMousePointer(PointerBusy); });
    trap.step(FormRoot, [&] { rootItem = chosen + QLatin1Char('/'); });
    // The walk lets events run; the folders it could not read are reported
    // here, once, and the files of all the others still come in.
    // A walk stopped by "Cancel" still adds the files it found.
    std::optional<FolderWalk> walk;
    trap.step(WalkTree, [&] {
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
    // Steps TakeFolder to AddFolderFiles for one folder; false when the
    // folders after it are skipped.
    const auto addFolder = [&](const FolderWalk::Folder &f) {
        QString folder;
        QStringList names;
        const qsizetype first = batch.count();
        trap.step(TakeFolder, [&] { folder = f.path.chopped(1); });
        trap.step(MatchNames, [&] { names = TreeIntake::matching(f.files, pattern); });
        for (const QString &name : std::as_const(names)) {
            if (!trap.value(TestLeftOut, false, [&] { return TreeIntake::isLeftOut(name); })) {
                QString path;
                trap.step(JoinPath, [&] { path = TreeIntake::join(folder, name); });
                trap.step(CollectPath, [&] { batch.append(TreeIntake::repaired(path)); });
            }
            if (!trap.step({NextName, "next name"}, [] {}))
                break;
        }
        return trap.step({AddFolderFiles, "add the folder's files"}, [&] { sources.appendAll(batch, first); });
    };
    const qsizetype before = sources.count();
    for (const FolderWalk::Folder &f : std::as_const(folders))
        if (!addFolder(f))
            break;
    if (walk && walk->stopped())
        trap.step({ShowStopped, "stopped"},
                  [&] { showMessage(port_, walk->stoppedMessage(sources.count() - before)); });
    trap.step(RestorePointer, [&] { setMousePointer(PointerDefault); });
}
