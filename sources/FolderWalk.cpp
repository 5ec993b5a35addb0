#include "sources/FolderWalk.h"

#include "sources/ShortList.h"

#include <QSet>

#include <utility>

void FolderWalk::run(const std::function<void(const Folder &)> &folder,
                     const std::function<void(const Progress &)> &tick)
{
    failures_.clear();
    QSet<std::pair<quint64, quint64>> walked; // device and inode of each real folder
    QStringList queue{root_};
    Progress progress;
    const std::function<void()> entryTick = [&] {
        if (tick)
            tick(progress);
    };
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
        ++progress.foldersWalked;
        progress.filesFound += entries.files.size();
        folder(Folder{path, std::move(entries.files)});
        entryTick();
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
