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
// The handler's steps, by the numbers its error report shows. No step has
// 104 or 128.
constexpr int ClearPicks = 102;
constexpr int SetTitle = 106;
constexpr int SetFilter = 108;
constexpr int ShowDialog = 110;
constexpr int TestCancelled = 112;
constexpr int SplitAnswer = 114;
constexpr int TestOnePick = 116;
constexpr int TakeOnePick = 118;
constexpr int AddOnePick = 120;
constexpr int TestSeveralPicks = 122;
constexpr int SetFirstPart = 124;
constexpr int SetLastPart = 126;
constexpr int JoinPath = 130; // 130 to 140: one part of several picks
constexpr int RepairPath = 132;
constexpr int TestBadName = 134;
constexpr int AddPath = 136;
constexpr int ShowBadName = 138;
constexpr int NextPart = 140;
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

    trap.step(ClearPicks, [&] { picks.clear(); }); // an empty answer then means Cancel
    // The port's open dialog selects several files and lets a typed name
    // through even when no such file or folder exists; nothing to set here.
    trap.step(SetTitle, [&] { title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"); });
    trap.step(SetFilter, [&] { filter = QStringLiteral("All Files (*.*)"); });
    trap.step(ShowDialog, [&] { picks = port_.openFiles(title, filter); });
    if (trap.value(TestCancelled, false, [&] { return picks.isEmpty(); }))
        return;
    trap.step(SplitAnswer, [&] { parts = SplitPicks(picks); });
    if (trap.value(TestOnePick, true, [&] { return parts.size() - 1 == 0; })) {
        // One pick is taken as the dialog gave it, untested.
        trap.step(TakeOnePick, [&] { path = partAt(0); });
        trap.step(AddOnePick, [&] { sourceList().append(path); });
        return;
    }
    if (!trap.value(TestSeveralPicks, true, [&] { return parts.size() - 1 > 0; }))
        return;
    trap.step(SetFirstPart, [&] { first = 1; });
    trap.step(SetLastPart, [&] { last = parts.size() - 1; });

    // Steps JoinPath to NextPart for part i; false when its last step failed, which
    // ends the handler.
    const auto addPart = [&](qsizetype i) {
        trap.step(JoinPath, [&] { path = TreeIntake::join(partAt(0), partAt(i)); });
        trap.step(RepairPath, [&] { path = TreeIntake::repaired(path); });
        if (!trap.value(TestBadName, false, [&] { return IsBadFileName(path); })) {
            trap.step(AddPath, [&] { sourceList().append(path); });
        } else {
            trap.step(ShowBadName, [&] {
                showMessage(port_, badNameMessage(path));
            });
        }
        // Does no work; it stays because a failure here (a test arms its
        // fault point) ends the handler, as its row of the table says.
        return trap.step(NextPart, [] {});
    };
    for (qsizetype i = first; i <= last; ++i)
        if (!addPart(i))
            return;
}
