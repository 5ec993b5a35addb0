#pragma once
#include <QStringList>

// Puts the names of one folder in the order a desktop file manager shows
// them: by the rules of the user's language (of English where the system
// names none), without regard to letter case, runs of digits by their value
// ("log.2" before "log.10"). Names that those rules call equal keep a fixed
// order by their code units, so the same folder always lists the same way.
void SortForDisplay(QStringList &names);
