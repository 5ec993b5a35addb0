// "Start Filtering": the filtering run.
#include "shell/Form1.h"

#include "core/filtering/FilteringRun.h"
#include "core/filtering/StoreLines.h"
#include "core/lists/ListStore.h"
#include "shell/DialogPort.h"
#include "shell/SearchHistory.h"
#include "shell/StepTrap.h"
#include "shell/WorkFeedback.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const QString Handler = QStringLiteral("PushButton2_Click");
// The handler's steps, by the numbers its error report shows.
constexpr int TestAnySources = 100;
constexpr int ShowBusy = 102;
constexpr int ReadMatchCase = 104;
constexpr int ClearResults = 106;
constexpr int TakePath = 110;
constexpr int ReadFile = 112;
constexpr int AppendContaining = 128;
constexpr int AppendNotContaining = 134;
constexpr int ShowOutcome = 140;
constexpr int ShowNoFiles = 142;
constexpr int RestorePointer = 144;

// The steps from 108 to 138 through the run: each file read once, in
// blocks, its accepted lines appended straight to the result store. The
// run's hooks are the steps that report: TakePath, ReadFile, and
// AppendContaining or AppendNotContaining. "Cancel" in the progress window
// stops the run at the end of the block it is in; the lines kept so far stay.
// gave[i] is set to the lines source i + 1 gave (none for a file that
// failed); it stays -1 for the files whose turn did not come.
FilteringRun::Outcome filterFiles(StepTrap &trap, QWidget &window, const ListModel &sources, ListModel &results,
                                  const FilteringRun::Options &options, std::vector<qsizetype> &gave)
{
    gave.assign(size_t(sources.count()), -1);
    qsizetype before = 0; // the result list's length as the current file began
    WorkFeedback feedback(&window, applicationTitle(), WorkFeedback::Input::Held, WorkFeedback::Stop::OnCancel);
    FilteringRun *running = nullptr;
    const qsizetype n = sources.count();
    QString path;
    QString member; // of the archive at path being read, as shown: "logs/inner.zip!app.log"
    qsizetype current = 0;
    // The label and the view are brought up to date only when the window
    // is about to paint, not for every file.
    const auto publish = [&] { results.sync(); };
    const auto label = [&] {
        const QString name = QFileInfo(path).fileName();
        return QStringLiteral("Filtering %1 (%2 of %3)")
            .arg(member.isEmpty() ? name : name + QLatin1Char('!') + member)
            .arg(current)
            .arg(n);
    };
    // Lets the window paint and take "Cancel", which stops the run.
    const auto tick = [&](double fraction) {
        feedback.tick(fraction, label, publish);
        if (feedback.cancelled())
            running->stop();
    };
    FilteringRun::Hooks hooks;
    hooks.pathOf = [&](qsizetype i) {
        trap.step(TakePath, [&] { path = sources.text(i); });
        return path;
    };
    hooks.pathAhead = [&](qsizetype i) { return sources.text(i); };
    hooks.fileStarted = [&](qsizetype i, const QString &) {
        current = i;
        member.clear();
        before = results.store().count();
        trap.faultPoint(ReadFile);
    };
    hooks.memberStarted = [&](qsizetype, const QStringList &chain) { member = chain.join(QLatin1Char('!')); };
    hooks.progress = [&](qsizetype i, qint64 done, qint64 size) {
        const double inFile = size > 0 ? qMin(1.0, double(done) / double(size)) : 0.0;
        tick((double(i - 1) + inFile) / double(n));
    };
    hooks.waiting = [&](qsizetype i) { tick(double(i - 1) / double(n)); };
    hooks.fileFailed = [&](qsizetype, std::exception_ptr e) {
        publish(); // the view learns that the file's lines were taken back
        trap.fail(ReadFile, e);
    };
    hooks.fileEnded = [&](qsizetype i) {
        gave[size_t(i - 1)] = results.store().count() - before;
        tick(double(i) / double(n));
    };
    // A line that cannot be added is reported at its append step, once per
    // run; the run goes on with the next line.
    hooks.appendFailed = [&](std::exception_ptr e) {
        results.sync();
        trap.fail(options.keep == Matcher::Keep::Containing ? AppendContaining : AppendNotContaining, e);
    };
    StoreLines sink(results.store());
    FilteringRun run(options, hooks);
    running = &run;
    const FilteringRun::Outcome outcome = run.run(n, sink);
    results.sync();
    return outcome;
}

} // namespace

MatchOptions Form1::chosenMatch() const
{
    MatchOptions chosen;
    chosen.keep = keepContaining->isChecked()      ? Matcher::Keep::Containing
                  : keepNotContaining->isChecked() ? Matcher::Keep::NotContaining
                                                   : Matcher::Keep::Nothing;
    chosen.text = chosen.keep == Matcher::Keep::Containing      ? containingText->text()
                  : chosen.keep == Matcher::Keep::NotContaining ? notContainingText->text()
                                                                : QString();
    chosen.matchCase = matchCaseBox->checkState() == Qt::Checked;
    chosen.regex = regexBox->isChecked();
    return chosen;
}

void Form1::startFiltering()
{
    StepTrap trap(port_, Handler);
    // The window takes no input during the run, so the options read as it
    // starts hold for every line. An expression the engine refuses is named
    // before anything changes, the pointer included.
    const MatchOptions chosen = chosenMatch();
    if (const QString refusal = Matcher::refusal(chosen); !refusal.isEmpty()) {
        showMessage(port_, refusal);
        return;
    }
    if (chosen.keep != Matcher::Keep::Nothing)
        (chosen.keep == Matcher::Keep::Containing ? containingHistory_ : notContainingHistory_)->remember(chosen.text);
    if (trap.value(TestAnySources, true, [&] { return sourceList().count() >= 1; })) {
        trap.step(ShowBusy, [&] { setMousePointer(PointerBusy); });
        FilteringRun::Options options;
        trap.step(ReadMatchCase, [&] { options.matchCase = chosen.matchCase; });
        trap.step(ClearResults, [&] {
            resultUndo_.forget(); // the removals were of the run before
            resultList().clear();
            resultList().setMatch(chosen);
            sourceList().setRowCounts({});
        });
        options.keep = chosen.keep;
        options.text = chosen.text;
        options.regex = chosen.regex;
        std::vector<qsizetype> gave;
        const FilteringRun::Outcome outcome = filterFiles(trap, *this, sourceList(), resultList(), options, gave);
        sourceList().setRowCounts(std::move(gave));
        trap.step(ShowOutcome, [&] {
            showMessage(port_, outcome.stopped ? FilteringRun::stoppedMessage(outcome, resultList().count(),
                                                                                sourceList().count())
                                               : QStringLiteral("Done."));
        });
    } else {
        trap.step(ShowNoFiles, [&] { showMessage(port_, QStringLiteral("No files added.")); });
    }
    trap.step(RestorePointer, [&] { setMousePointer(PointerDefault); });
}
