// The source list's own editing: files and folders dropped on it, removal
// by double-click, and its "Clear List" button.
#include "shell/Form1.h"

#include "core/lists/ListStore.h"
#include "shell/DialogPort.h"
#include "shell/FolderWalkFeedback.h"
#include "shell/StepTrap.h"
#include "sources/DroppedItems.h"
#include "sources/FolderWalk.h"
#include "sources/TreeIntake.h"

namespace {
const QString ClearHandler = QStringLiteral("PushButton6_Click");
// The clear handler's one step, by the number its error report shows.
constexpr int ClearList = 100;
} // namespace

void Form1::judgeDragOverSources(const QMimeData *data, Qt::DropAction &effect)
{
    if (!OffersFiles(data))
        effect = Qt::IgnoreAction;
}

// Each dropped item in turn: a folder's whole tree (every file but those
// whose name begins with "~"), anything else as it is. A drop shows nothing,
// except, in one message, the dropped addresses that name no local file and
// which folders of a dropped tree could not be read.
void Form1::dropOnSources(const QMimeData *data)
{
    const DroppedItems dropped = ReadDroppedItems(data);
    QStringList unread;
    if (!dropped.leftOut.isEmpty())
        unread << dropped.leftOutSummary();
    for (const QString &path : dropped.paths)
        if (!addDroppedItem(path, unread))
            break;
    if (!unread.isEmpty())
        showMessage(port_, unread.join(QStringLiteral("\r\r")));
}

bool Form1::addDroppedItem(const QString &path, QStringList &unread)
{
    ListModel &sources = sourceList();
    try {
        if (!IsFolderToWalk(path)) {
            sources.append(path);
            return true;
        }
        FolderWalk walk(path + QLatin1Char('/'));
        ListStore batch;
        RunFolderWalk(this, walk, [&](const FolderWalk::Folder &f) { TreeIntake::appendAllFiles(f, batch); });
        sources.appendAll(batch);
        if (!walk.failures().isEmpty())
            unread << walk.failureSummary();
        if (walk.stopped()) {
            unread << walk.stoppedMessage(batch.count());
            return false;
        }
    } catch (...) {
        // Out of memory, most likely: this item is lost, the others still come in.
        unread << path + QStringLiteral(" could not be added: ") + StepTrap::describe(std::current_exception());
    }
    return true;
}

void Form1::removeSelectedSource()
{
    try {
        sourceList().removeAt(sourceView->selectedPosition());
    } catch (const ListPositionError &) {
        // No entry selected: nothing to remove, nothing to say.
    }
}

void Form1::clearSources()
{
    StepTrap trap(port_, ClearHandler);
    trap.step(ClearList, [&] { sourceList().clear(); });
}
