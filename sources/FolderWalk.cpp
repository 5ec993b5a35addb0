#include "sources/FolderWalk.h"

#include "core/CountText.h"
#include "sources/ShortList.h"

#include <QSet>

#include <utility>

namespace {
// Thrown from inside a listing when a stop was asked.
struct StopWalk {};
} // namespace

void FolderWalk::run(const std::function<void(const Folder &)> &folder,
                     const std::function<void(const Progress &)> &tick)
{
    failures_.clear();
    progress_ = Progress();
    stopAsked_ = stopped_ = false;
    QSet<std::pair<quint64, quint64>> walked; // device and inode of each real folder
    QStringList queue{root_};
    const std::function<void()> entryTick = [&] {
        if (tick)
            tick(progress_);
        if (stopAsked_)
            throw StopWalk{};
    };
    try {
        for (qsizetype head = 0; head < queue.size(); ++head) {
            const QString path = queue.at(head); // a copy: the queue may grow
            FolderEntries entries;
            try {
                entries = ListFolder(path, entryTick);
            } catch (const FolderError &e) {
                failures_.append({path, e.reason()});
                entryTick();
                continue;
            }
            if (walked.contains({quint64(entries.device), quint64(entries.inode)}))
                continue; // reached again through a link
            walked.insert({quint64(entries.device), quint64(entries.inode)});
            for (const QString &name : std::as_const(entries.folders))
                queue.append(path + name + QLatin1Char('/'));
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
        named << f.folder + QStringLiteral(" (") + f.reason + QLatin1Char(')');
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
