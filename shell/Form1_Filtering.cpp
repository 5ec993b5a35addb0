// "Start Filtering": the filtering run.
#include "shell/Form1.h"

#include "core/FilterEngine.h"
#include "core/ListStore.h"
#include "core/SourceError.h"
#include "shell/DialogPort.h"
#include "shell/WorkFeedback.h"
#include "shell/StepTrap.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <utility>

namespace {

const QString Handler = QStringLiteral("PushButton2_Click");

// The line test the window's options ask for. The window takes no input
// during the run, so the options read as it starts hold for every line.
LineTest::Keep chosenKeep(const Form1 &form)
{
    return form.Option1->isChecked()   ? LineTest::Keep::Containing
           : form.Option2->isChecked() ? LineTest::Keep::NotContaining
                                       : LineTest::Keep::Nothing;
}

QString chosenNeedle(const Form1 &form, LineTest::Keep keep)
{
    return keep == LineTest::Keep::Containing      ? form.Text1->text()
           : keep == LineTest::Keep::NotContaining ? form.Text2->text()
                                                   : QString();
}

// The steps from 108 to 138 through the engine: each file read once, in
// blocks, its accepted lines appended straight to the result store.
void filterFiles(StepTrap &trap, Form1 &form, bool matchCase)
{
    ListModel &sources = form.ListView1->items();
    ListModel &results = form.ListView2->items();
    const LineTest::Keep keep = chosenKeep(form);
    const LineTest test(keep, chosenNeedle(form, keep), matchCase);
    FilterEngine engine(test, results.store());
    // A line that cannot be added is reported at its append step, once per
    // run: when memory has run out the next lines fail the same way, and a
    // report for each would never end. The run goes on with the next line.
    bool appendReported = false;
    engine.onAppendFailure([&](std::exception_ptr e) {
        if (std::exchange(appendReported, true))
            return;
        results.sync();
        trap.fail(keep == LineTest::Keep::Containing ? 128 : 134, e);
    });
    SourceReader reader;
    WorkFeedback feedback(&form, applicationTitle(), WorkFeedback::Input::Held);
    const qsizetype n = sources.count();
    QString path;
    for (qsizetype i = 1; i <= n; ++i) {
        trap.step(110, [&] { path = sources.text(i); });
        const QString label = QStringLiteral("Filtering %1 (%2 of %3)")
                                  .arg(QFileInfo(path).fileName()).arg(i).arg(n);
        auto progress = [&](qint64 done, qint64 size) {
            const double inFile = size > 0 ? qMin(1.0, double(done) / double(size)) : 0.0;
            feedback.tick((double(i - 1) + inFile) / double(n), label, [&] { results.syncGrowing(); });
        };
        trap.step(112, [&] {
            struct Publish { // the view learns of this file's lines, kept or taken back
                ListModel &m;
                ~Publish() { m.syncGrowing(); }
            } publish{results};
            engine.filterFile(path, reader, progress);
        });
        feedback.tick(double(i) / double(n), label, [&] { results.syncGrowing(); });
    }
    results.sync();
}

} // namespace

void Form1::PushButton2_Click()
{
    StepTrap trap(port_, Handler);
    if (trap.value(100, true, [&] { return ListView1->items().count() >= 1; })) {
        trap.step(102, [&] { setMousePointer(PointerBusy); });
        bool matchCase = false;
        trap.step(104, [&] { matchCase = Check6->checkState() == Qt::Checked; });
        trap.step(106, [&] { ListView2->items().clear(); });
        filterFiles(trap, *this, matchCase);
        trap.step(140, [&] { showMessage(port_, QStringLiteral("Done.")); });
    } else {
        trap.step(142, [&] { showMessage(port_, QStringLiteral("No files added.")); });
    }
    trap.step(144, [&] { setMousePointer(PointerDefault); });
}
