// The result list's buttons: narrowing, clearing and saving.
#include "shell/Form1.h"

#include "core/lists/ListStore.h"
#include "core/lists/Pruning.h"
#include "core/lists/ResultWriter.h"
#include "core/matching/Matcher.h"
#include "core/reading/FileExists.h"
#include "shell/DialogPort.h"
#include "shell/ResultUndo.h"
#include "shell/StepTrap.h"
#include "shell/WorkFeedback.h"

#include <QCheckBox>
#include <QFileInfo>

#include <new>
#include <utility>

namespace {

enum class Prune { Containing, NotContaining };

const QString PruneContainingHandler = QStringLiteral("PushButton19_Click");
const QString PruneNotContainingHandler = QStringLiteral("PushButton20_Click");
// The removal handlers' steps, by the numbers their error report shows.
namespace PruneStep {
constexpr int AskText = 100;
constexpr int TestCancelled = 102;
constexpr int ShowBusy = 104;
constexpr int TestAnyResults = 106;
constexpr int RemoveLines = 112;
constexpr int ShowNoResults = 118;
constexpr int RestorePointer = 120;
} // namespace PruneStep

// Steps 100 to 120 of both removal handlers; they differ in the prompt and
// the routine only. With `regex` (the box ticked as the handler starts) the
// text is a regular expression; one the engine refuses is named, and
// nothing changes.
// The pass can be taken back (`undo`, under the name `what`) unless memory
// runs out copying the list: the oldest steps held go first, and when none
// is left the pass works on the list in place.
void removeResults(DialogPort &port, ListModel &results, ResultUndo &undo, Form1 &window, const QString &handler,
                   const QString &prompt, const QString &what, Prune which, bool regex)
{
    StepTrap trap(port, handler);
    QString answer;
    trap.step(PruneStep::AskText, [&] { answer = port.inputBox(prompt, applicationTitle(), QString()); });
    if (trap.value(PruneStep::TestCancelled, false, [&] { return answer.isEmpty(); }))
        return; // cancelled: nothing changes, the pointer included
    if (const QString refusal = Matcher::refusal({Matcher::Keep::Containing, answer, false, regex});
        !refusal.isEmpty()) {
        showMessage(port, refusal);
        return;
    }
    trap.step(PruneStep::ShowBusy, [&] { window.setMousePointer(Form1::PointerBusy); });
    if (trap.value(PruneStep::TestAnyResults, true, [&] { return results.count() >= 1; })) {
        trap.step(PruneStep::RemoveLines, [&] {
            const ListStore &before = std::as_const(results).store();
            undo.makeRoom(before.byteSize() + size_t(before.count()) * 12);
            ResultUndo::Change change(undo, results, what);
            ListStore *copy = nullptr;
            for (;;) {
                try {
                    copy = &results.store(); // a copy while the change holds the list
                    break;
                } catch (const std::bad_alloc &) {
                    if (undo.giveUpOldest())
                        continue;
                    if (!change.holds())
                        throw;
                    change.letGo();
                }
            }
            ListStore &store = *copy;
            struct Publish { // the view learns of the removals, even after a failure
                ListModel &m;
                ResultUndo::Change &change;
                qsizetype before;
                ~Publish()
                {
                    change.commit();
                    if (m.count() != before)
                        m.reset();
                }
            } publish{results, change, store.count()};
            // The list does not change while it is scanned, so the window
            // may repaint it; user input waits until the pass is over.
            WorkFeedback feedback(&window, applicationTitle(), WorkFeedback::Input::Held);
            const QString label = QStringLiteral("Checking the results");
            auto progress = [&](qsizetype done, qsizetype total) {
                feedback.tick(double(done) / double(total), label);
            };
            if (which == Prune::Containing)
                regex ? RemoveItemsMatching(store, answer, progress) : RemoveItemsContaining(store, answer, progress);
            else
                regex ? RemoveItemsNotMatching(store, answer, progress)
                      : RemoveItemsNotContaining(store, answer, progress);
        });
    } else {
        trap.step(PruneStep::ShowNoResults,
                  [&] { showMessage(port, QStringLiteral("There are no results to remove.")); });
    }
    trap.step(PruneStep::RestorePointer, [&] { window.setMousePointer(Form1::PointerDefault); });
}

const QString SaveHandler = QStringLiteral("PushButton4_Click");
// The save handler's steps, by the numbers its error report shows. No step
// has 108.
namespace SaveStep {
constexpr int ClearFileName = 106;
constexpr int SetTitle = 110;
constexpr int SetFilter = 112;
constexpr int ShowDialog = 114;
constexpr int TakePath = 116;
constexpr int TestCancelled = 118;
constexpr int TestExists = 120;
constexpr int AskOverwrite = 122;
constexpr int TakeYes = 124;
constexpr int TestNotYes = 126;
constexpr int ShowBusy = 128;
constexpr int OpenTemporary = 130; // 130 to 140: writing the file
constexpr int TakeSnapshot = 132;
constexpr int ShowProgress = 134;
constexpr int WriteSome = 136;
constexpr int NextBlock = 138;
constexpr int CommitFile = 140;
constexpr int ShowDone = 142;
constexpr int RestorePointer = 144;
} // namespace SaveStep

const QString ClearHandler = QStringLiteral("PushButton5_Click");
// The clear handler's one step, by the number its error report shows.
constexpr int ClearList = 100;

// What the save dialog is set up with before it is shown. The port's save
// dialog never asks about overwriting on its own: the handler asks.
struct SaveDialogSetup {
    QString fileName;
    QString title;
    QString filter;
    QString chosenType; // the filter's type the user left selected
};

// The save dialog's last type: the list with where each line came from.
const QString CsvType = QStringLiteral("CSV With File And Line (*.csv)");

// Steps 130 to 140: the list as it stands now goes to a temporary file that
// replaces the target only when all of it is written. Any failure here is
// reported once and ends the save: a save that fails leaves the old file as
// it was. True when the file is in place.
bool writeResults(QWidget &window, StepTrap &trap, const ListModel &results, const QString &path,
                  ResultWriter::Format format)
{
    ResultWriter writer(path, format);
    if (!trap.step(SaveStep::OpenTemporary, [&] { writer.open(); }))
        return false;
    // The save writes what the list held when writing began; the window may
    // clear, narrow or refill the list meanwhile without touching it.
    std::shared_ptr<const ListStore> list;
    if (!trap.step(SaveStep::TakeSnapshot, [&] { list = results.snapshot(); }))
        return false;
    const qsizetype n = list->count();
    WorkFeedback feedback(&window, applicationTitle(), WorkFeedback::Input::Accepted);
    const QString label = QStringLiteral("Saving %1").arg(QFileInfo(path).fileName());
    qsizetype next = 0;
    while (next < n) {
        trap.step(SaveStep::ShowProgress, [&] { feedback.tick(double(next) / double(n), label); });
        if (!trap.step(SaveStep::WriteSome, [&] { next = writer.writeSome(*list, next, WorkFeedback::IntervalMs); }))
            return false;
        if (!trap.step(SaveStep::NextBlock, [] {}))
            return false;
    }
    return trap.step(SaveStep::CommitFile, [&] { writer.commit(); });
}

} // namespace

void Form1::removeResultsContaining()
{
    removeResults(port_, resultList(), resultUndo_, *this, PruneContainingHandler,
                  QStringLiteral("Remove results containing this text: "), QStringLiteral("Remove Results Containing X"),
                  Prune::Containing, regexBox->isChecked());
}

void Form1::removeResultsNotContaining()
{
    removeResults(port_, resultList(), resultUndo_, *this, PruneNotContainingHandler,
                  QStringLiteral("Remove results not containing this text: "), QStringLiteral("Remove Results Not Containing X"),
                  Prune::NotContaining, regexBox->isChecked());
}

void Form1::clearResults()
{
    StepTrap trap(port_, ClearHandler);
    trap.step(ClearList, [&] {
        // Clearing sets the entries aside as they are: nothing is copied.
        ResultUndo::Change change(resultUndo_, resultList(), QStringLiteral("Clear List"));
        resultList().clear();
        change.commit();
    });
}

bool Form1::undoResults()
{
    return resultUndo_.undo(resultList());
}

void Form1::saveResults()
{
    StepTrap trap(port_, SaveHandler);
    SaveDialogSetup dialog;
    trap.step(SaveStep::ClearFileName, [&] { dialog.fileName.clear(); });
    trap.step(SaveStep::SetTitle, [&] { dialog.title = QStringLiteral("Save"); });
    trap.step(SaveStep::SetFilter, [&] {
        dialog.filter = QStringLiteral("Text Files (*.txt);;All Files (*.*);;") + CsvType;
    });
    trap.step(SaveStep::ShowDialog,
              [&] { dialog.fileName = port_.saveFile(dialog.title, dialog.filter, &dialog.chosenType); });
    QString path;
    trap.step(SaveStep::TakePath, [&] { path = dialog.fileName; });
    if (trap.value(SaveStep::TestCancelled, false, [&] { return path.isEmpty(); }))
        return; // cancelled: nothing written, the pointer untouched

    bool yes = false; // a question that failed gave no answer
    if (trap.value(SaveStep::TestExists, true, [&] { return FileExists(path); })) {
        trap.step(SaveStep::AskOverwrite, [&] {
            yes = askYesNo(port_, QStringLiteral("Are you sure you wish to overwrite ") + path
                                      + QStringLiteral(" ?"));
        });
    } else {
        trap.step(SaveStep::TakeYes, [&] { yes = true; });
    }
    // Without a clear Yes nothing is written.
    if (trap.value(SaveStep::TestNotYes, true, [&] { return !yes; }))
        return;

    trap.step(SaveStep::ShowBusy, [&] { setMousePointer(PointerBusy); });
    const auto format = dialog.chosenType == CsvType ? ResultWriter::Format::CsvWithOrigins : ResultWriter::Format::Lines;
    if (writeResults(*this, trap, resultList(), path, format))
        trap.step(SaveStep::ShowDone, [&] { showMessage(port_, QStringLiteral("Done.")); });
    trap.step(SaveStep::RestorePointer, [&] { setMousePointer(PointerDefault); });
}
