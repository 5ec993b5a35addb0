#include "sources/FolderWalk.h"

#include "core/base/CountText.h"
#include "sources/ShortList.h"
#include "sources/TreeIntake.h"

#include <QSet>

#include <utility>

namespace {
// Thrown from inside a listing when a stop was asked.
struct StopWalk {};

// The folders of a walk so far, by the real folder each leads to.
class SeenFolders {
public:
    // True when `id` is a real folder not met before in this walk; a folder
    // whose attributes could not be read is taken as new.
    bool isNew(const FolderId &id)
    {
        if (!id.known)
            return true;
        const std::pair<quint64, quint64> key{quint64(id.device), quint64(id.inode)};
        if (seen_.contains(key))
            return false;
        seen_.insert(key);
        return true;
    }

private:
    QSet<std::pair<quint64, quint64>> seen_;
};

struct QueuedFolder {
    QString path; // ends in "/"
    FolderId id;
};
} // namespace

void FolderWalk::run(const std::function<void(const Folder &)> &folder,
                     const std::function<void(const Progress &)> &tick)
{
    failures_.clear();
    progress_ = Progress();
    stopAsked_ = stopped_ = false;
    // A folder is queued once, the first time the walk meets it, and only
    // then listed: a link back up the tree or a second path to a folder
    // (a link, a second mount) is left out before it is read.
    SeenFolders seen;
    QList<QueuedFolder> queue{{root_, IdentifyFolder(root_)}};
    seen.isNew(queue.first().id);
    const std::function<void()> entryTick = [&] {
        if (tick)
            tick(progress_);
        if (stopAsked_)
            throw StopWalk{};
    };
    try {
        for (qsizetype head = 0; head < queue.size(); ++head) {
            const QString path = queue.at(head).path; // a copy: the queue may grow
            FolderEntries entries;
            try {
                entries = ListFolder(path, entryTick);
            } catch (const FolderError &e) {
                failures_.append({path, e.reason()});
                entryTick();
                continue;
            }
            for (qsizetype i = 0; i < entries.folders.size(); ++i)
                if (seen.isNew(entries.folderIds.at(i)))
                    queue.append({path + entries.folders.at(i) + QLatin1Char('/'), entries.folderIds.at(i)});
            ++progress_.foldersWalked;
            progress_.filesFound += entries.files.size();
            folder(Folder{path, std::move(entries.files)});
            entryTick();
        }
    } catch (const StopWalk &) {
        stopped_ = true;
    }
}

QString FolderWalk::failureSummary() const
{
    if (failures_.isEmpty())
        return {};
    QStringList named;
    for (const Failure &f : failures_)
        named << TreeIntake::repaired(f.folder) + QStringLiteral(" (") + f.reason + QLatin1Char(')');
    return ShortList(failures_.size() == 1
                         ? QStringLiteral("1 folder could not be read, so its files were not added:")
                         : QStringLiteral("%1 folders could not be read, so their files were not added:")
                               .arg(failures_.size()),
                     named);
}

QString FolderWalk::stoppedMessage(qsizetype filesAdded) const
{
    return QStringLiteral("Stopped. ") + CountText::of(filesAdded, "file", "files") + QStringLiteral(" added from ")
        + CountText::of(progress_.foldersWalked, "folder", "folders")
        + QStringLiteral("; the rest of the folder was not searched.");
}
