#pragma once
#include <QStringList>

// The open-file dialog answers a list of full paths. SplitPicks cuts them
// the way "Add Text File(s)" walks them: part 0 is the folder they have in
// common, the other parts the rest of each path below it (for picks from
// one folder, the bare names). One pick stays whole in part 0; no pick
// gives no parts.
QStringList SplitPicks(const QStringList &picks);
