#pragma once
#include "sources/FolderListing.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Walks a folder tree breadth-first, each folder listed once: the chosen
// folder first, then its subfolders, then theirs, level by level; within a
// level grouped by parent in the parents' order, each group in display
// order. Hidden folders are not walked. A link to a folder is walked like a
// folder, but each real folder at most once per walk, so a link loop ends
// and no file comes in twice through two paths.
//
// A folder that cannot be listed (no access, gone meanwhile) does not end
// the walk: it is recorded in failures() and the walk goes on.
class FolderWalk {
public:
    struct Folder {
        QString path;      // ends in "/": the parent's path, the name and "/"
        QStringList files; // FolderEntries::files
    };
    struct Progress {
        qsizetype foldersWalked = 0;
        qsizetype filesFound = 0;
    };
    struct Failure {
        QString folder; // the path as the walk formed it
        QString reason;
    };

    // `rootItem` is the first item of the walk's folder list: the chosen
    // folder followed by "/". Its subfolders' paths are formed from it
    // unchanged, so a root of "//" gives "//usr/".
    explicit FolderWalk(QString rootItem) : root_(std::move(rootItem)) {}

    // Runs the walk: `folder` gets each listed folder in walk order; `tick`
    // runs after each folder and every few hundred entries, often enough to
    // keep a window painted. Both may be called again while the walk runs
    // nested inside tick.
    void run(const std::function<void(const Folder &)> &folder,
             const std::function<void(const Progress &)> &tick = {});

    // From `tick`: the walk ends before the next folder, and a folder being
    // listed is left out; the folders handed on so far stay handed on.
    void stop() { stopAsked_ = true; }
    // True when a stop ended the last run.
    bool stopped() const { return stopped_; }
    // How far the last run got.
    const Progress &progress() const { return progress_; }
    // What a stopped walk tells the user, with the number of files it added:
    // "Stopped. 1,234 files added from 56 folders; the rest of the folder
    // was not searched."
    QString stoppedMessage(qsizetype filesAdded) const;

    const QList<Failure> &failures() const { return failures_; }
    // One text for a report of the folders that could not be read: how many
    // and the first few; empty when there were none.
    QString failureSummary() const;

private:
    QString root_;
    QList<Failure> failures_;
    Progress progress_;
    bool stopAsked_ = false;
    bool stopped_ = false;
};
