// The result list's buttons: narrowing, clearing and saving.
#include "shell/Form1.h"

#include "core/ListStore.h"
#include "core/Pruning.h"
#include "core/ResultWriter.h"
#include "core/SourceReader.h"
#include "shell/DialogPort.h"
#include "shell/WorkFeedback.h"
#include "shell/StepTrap.h"

#include <QFileInfo>

namespace {

enum class Prune { Containing, NotContaining };

// Steps 100 to 120 of both removal handlers; they differ in the prompt and
// the routine only.
void removeResults(DialogPort &port, ListModel &results, Form1 &window, const QString &handler,
                   const QString &prompt, Prune which)
{
    StepTrap trap(port, handler);
    QString answer;
    trap.step(100, [&] { answer = port.inputBox(prompt, applicationTitle(), QString()); });
    if (trap.value(102, false, [&] { return answer.isEmpty(); }))
        return; // cancelled: nothing changes, the pointer included
    trap.step(104, [&] { window.setMousePointer(Form1::PointerBusy); });
    if (trap.value(106, true, [&] { return results.count() >= 1; })) {
        trap.step(112, [&] {
            ListStore &store = results.store();
            struct Publish { // the view learns of the removals, even after a failure
                ListModel &m;
                qsizetype before;
                ~Publish()
                {
                    if (m.count() != before)
                        m.reset();
                }
            } publish{results, store.count()};
            // The list does not change while it is scanned, so the window
            // may repaint it; user input waits until the pass is over.
            WorkFeedback feedback(&window, applicationTitle(), WorkFeedback::Input::Held);
            const QString label = QStringLiteral("Checking the results");
            auto progress = [&](qsizetype done, qsizetype total) {
                feedback.tick(double(done) / double(total), label);
            };
            if (which == Prune::Containing)
                RemoveItemsContaining(store, answer, progress);
            else
                RemoveItemsNotContaining(store, answer, progress);
        });
    } else {
        trap.step(118, [&] { showMessage(port, QStringLiteral("There are no results to remove.")); });
    }
    trap.step(120, [&] { window.setMousePointer(Form1::PointerDefault); });
}

const QString SaveHandler = QStringLiteral("PushButton4_Click");

// What the save dialog is set up with before it is shown.
struct SaveDialogSetup {
    QString fileName;
    // Open-file-name flags (read-only, multi-select, explorer, long names).
    // The port's save dialog never asks about overwriting on its own: the
    // handler asks.
    unsigned flags = 0;
    QString title;
    QString filter;
};

// Steps 130 to 140: the list as it stands now goes to a temporary file that
// replaces the target only when all of it is written. Any failure here is
// reported once and ends the save: a save that fails leaves the old file as
// it was. True when the file is in place.
bool writeResults(QWidget &window, StepTrap &trap, const ListModel &results, const QString &path)
{
    ResultWriter writer(path);
    if (!trap.step(130, [&] { writer.open(); }))
        return false;
    // The save writes what the list held when writing began; the window may
    // clear, narrow or refill the list meanwhile without touching it.
    std::shared_ptr<const ListStore> list;
    if (!trap.step(132, [&] { list = results.snapshot(); }))
        return false;
    const qsizetype n = list->count();
    WorkFeedback feedback(&window, applicationTitle(), WorkFeedback::Input::Accepted);
    const QString label = QStringLiteral("Saving %1").arg(QFileInfo(path).fileName());
    qsizetype next = 0;
    while (next < n) {
        trap.step(134, [&] { feedback.tick(double(next) / double(n), label); });
        if (!trap.step(136, [&] { next = writer.writeSome(*list, next, WorkFeedback::IntervalMs); }))
            return false;
        if (!trap.step(138, [] {}))
            return false;
    }
    return trap.step(140, [&] { writer.commit(); });
}

} // namespace

void Form1::removeResultsContaining()
{
    removeResults(port_, resultList(), *this, QStringLiteral("PushButton19_Click"),
                  QStringLiteral("Remove results containing this text: "), Prune::Containing);
}

void Form1::removeResultsNotContaining()
{
    removeResults(port_, resultList(), *this, QStringLiteral("PushButton20_Click"),
                  QStringLiteral("Remove results not containing this text: "), Prune::NotContaining);
}

void Form1::clearResults()
{
    StepTrap trap(port_, QStringLiteral("PushButton5_Click"));
    trap.step(100, [&] { resultList().clear(); });
}

void Form1::saveResults()
{
    StepTrap trap(port_, SaveHandler);
    SaveDialogSetup dialog;
    trap.step(106, [&] { dialog.fileName.clear(); });
    trap.step(108, [&] { dialog.flags = 0x280201; });
    trap.step(110, [&] { dialog.title = QStringLiteral("Save"); });
    trap.step(112, [&] { dialog.filter = QStringLiteral("Text Files (*.txt);;All Files (*.*)"); });
    trap.step(114, [&] { dialog.fileName = port_.saveFile(dialog.title, dialog.filter); });
    QString path;
    trap.step(116, [&] { path = dialog.fileName; });
    if (trap.value(118, false, [&] { return path.isEmpty(); }))
        return; // cancelled: nothing written, the pointer untouched

    bool yes = false; // a question that failed gave no answer
    if (trap.value(120, true, [&] { return FileExists(path); })) {
        trap.step(122, [&] {
            yes = askYesNo(port_, QStringLiteral("Are you sure you wish to overwrite ") + path
                                      + QStringLiteral(" ?"));
        });
    } else {
        trap.step(124, [&] { yes = true; });
    }
    // Without a clear Yes nothing is written.
    if (trap.value(126, true, [&] { return !yes; }))
        return;

    trap.step(128, [&] { setMousePointer(PointerBusy); });
    if (writeResults(*this, trap, resultList(), path))
        trap.step(142, [&] { showMessage(port_, QStringLiteral("Done.")); });
    trap.step(144, [&] { setMousePointer(PointerDefault); });
}
