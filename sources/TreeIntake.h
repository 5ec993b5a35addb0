#pragma once
#include "sources/FolderWalk.h"

#include <QString>
#include <QStringList>
#include <QStringView>

class ListStore;

// The rules by which the files of a folder tree become source entries, for
// "Add All Text File(s) In Folder", dropped folders and the samples.
namespace TreeIntake {

// The listing pattern for an extension as the user typed it: "txt" gives
// "*.txt", "*" every name, ".txt" the "*..txt" it spells.
QString patternFor(const QString &extension);
// The names among `names` that match `pattern` (FileNamePattern.h), in order.
QStringList matching(const QStringList &names, const QString &pattern);
// True for a name the intake leaves out: one that begins with "~", as
// editors name their scratch copies.
bool isLeftOut(QStringView name);
// The entry for `name` in `folder` (given without its trailing "/").
QString join(const QString &folder, const QString &name);
// The doubled separator that joining the root folder "/" and a name gives,
// made one.
QString repaired(QString path);

// The entries for the files the walk found in one folder, left-out names
// skipped, each the folder's path as the walk formed it and the name, in
// order, appended to `entries`. A dropped tree is taken so: every name,
// and its root's paths unrepaired.
void appendAllFiles(const FolderWalk::Folder &folder, ListStore &entries);

} // namespace TreeIntake
