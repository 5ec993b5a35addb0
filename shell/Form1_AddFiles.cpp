// "Add Text File(s)": picks from the open-file dialog.
#include "shell/Form1.h"

#include "shell/DialogPort.h"
#include "shell/StepTrap.h"
#include "sources/IsBadFileName.h"
#include "sources/PickSplitter.h"
#include "sources/TreeIntake.h"

#include <QStringList>

namespace {
const QString Handler = QStringLiteral("PushButton1_Click");
} // namespace

QString Form1::badNameMessage(const QString &path)
{
    return path + QStringLiteral("\r\rwas not added because it has bad characters in the filename.");
}

void Form1::addFiles()
{
    StepTrap trap(port_, Handler);
    QStringList picks;
    QString title, filter, path;
    QStringList parts;
    qsizetype first = 0, last = 0;
    const auto partAt = [&](qsizetype i) -> const QString & {
        if (i < 0 || i >= parts.size())
            throw StepError(QStringLiteral("Subscript out of range"));
        return parts.at(i);
    };

    trap.step(102, [&] { picks.clear(); }); // an empty answer then means Cancel
    // The port's open dialog selects several files and lets a typed name
    // through even when no such file or folder exists; nothing to set here.
    trap.step(104, [] {});
    trap.step(106, [&] { title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"); });
    trap.step(108, [&] { filter = QStringLiteral("All Files (*.*)"); });
    trap.step(110, [&] { picks = port_.openFiles(title, filter); });
    if (trap.value(112, false, [&] { return picks.isEmpty(); }))
        return;
    trap.step(114, [&] { parts = SplitPicks(picks); });
    if (trap.value(116, true, [&] { return parts.size() - 1 == 0; })) {
        // One pick is taken as the dialog gave it, untested.
        trap.step(118, [&] { path = partAt(0); });
        trap.step(120, [&] { sourceList().append(path); });
        return;
    }
    if (!trap.value(122, true, [&] { return parts.size() - 1 > 0; }))
        return;
    trap.step(124, [&] { first = 1; });
    trap.step(126, [&] { last = parts.size() - 1; });

    // Lines 130 to 140 for part i; false when its last step failed, which
    // ends the handler.
    const auto addPart = [&](qsizetype i) {
        trap.step(130, [&] { path = TreeIntake::join(partAt(0), partAt(i)); });
        trap.step(132, [&] { path = TreeIntake::repaired(path); });
        if (!trap.value(134, false, [&] { return IsBadFileName(path); })) {
            trap.step(136, [&] { sourceList().append(path); });
        } else {
            trap.step(138, [&] {
                showMessage(port_, badNameMessage(path));
            });
        }
        return trap.step(140, [] {});
    };
    if (trap.step(128, [] {})) {
        for (qsizetype i = first; i <= last; ++i)
            if (!addPart(i))
                return;
    } else {
        addPart(0); // the loop's number still holds 0
    }
}
