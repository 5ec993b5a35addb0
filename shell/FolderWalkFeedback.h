#pragma once
#include "sources/FolderWalk.h"

class QWidget;

// Runs a folder walk while the window stays painted and usable: pending
// events run every few tens of milliseconds (never per entry), and a walk
// longer than a second shows how far it has got. User input is let
// through, so another handler may run inside the walk; the walk's own
// state is its own, and it hands its folders to `folder` only. "Cancel" in
// the progress window stops the walk (walk.stopped() then says so).
void RunFolderWalk(QWidget *window, FolderWalk &walk,
                   const std::function<void(const FolderWalk::Folder &)> &folder);
