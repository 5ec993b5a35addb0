/*
 * Filters source files 1 to count, in order, through one FilterEngine into a sink, reporting each
 * step through the optional hooks. When pathAhead is given and there are at least two files,
 * FilesInFlight workers read later files ahead, and their kept lines are replayed instead of
 * reading the file again. engine_ and ahead_ point at run()'s locals only while it runs, so stop()
 * from a hook can reach them. A failed file goes to fileFailed, or else ends the run after the
 * same per-file cleanup.
 */
#include "core/filtering/FilteringRun.h"

#include "core/base/CountText.h"
#include "core/filtering/FilesInFlight.h"
#include "core/filtering/FilterEngine.h"

#include <memory>
#include <new>
#include <thread>
#include <utility>

FilteringRun::FilteringRun(Options options, Hooks hooks) : options_(std::move(options)), hooks_(std::move(hooks)) {}

FilteringRun::~FilteringRun() = default;

void FilteringRun::stop()
{
    // Kept as well as forwarded, so a run begun after the stop starts with its engine already
    // stopped.
    stopAsked_ = true;
    if (engine_)
        engine_->stop();
    if (ahead_)
        ahead_->stop();
}

FilteringRun::Outcome FilteringRun::run(qsizetype count, LineSink &sink)
{
    const std::unique_ptr<Matcher> matcher = Matcher::make(options_);
    FilterEngine engine(*matcher, sink);
    bool refusalTold = false;
    if (hooks_.appendFailed)
        engine.onRefusal([&] {
            // std::exchange returns the old flag, so only the first refusal reaches appendFailed;
            // later ones are dropped and the engine goes on with the next line.
            if (!std::exchange(refusalTold, true))
                hooks_.appendFailed(std::make_exception_ptr(std::bad_alloc()));
        });
    if (hooks_.memberStarted)
        engine.onMember([&](const QStringList &chain) { hooks_.memberStarted(position_, chain); });
    if (stopAsked_)
        engine.stop();
    engine_ = &engine;
    std::unique_ptr<FilesInFlight> ahead;
    if (hooks_.pathAhead && count > 1 && !stopAsked_) {
        int workers = options_.workers;
        // Below 0 means one per core, with an unknown count (0) raised to 1: e.g. -1 on 8 cores
        // gives 8.
        if (workers < 0)
            workers = int(qMax(1u, std::thread::hardware_concurrency()));
        if (workers > 0) {
            ahead = std::make_unique<FilesInFlight>(FilesInFlight::Settings{options_, reader_.blockSize(), workers});
            if (ahead->workers() == 0)
                ahead.reset();
        }
    }
    ahead_ = ahead.get();
    // Declared after ahead, so it is destroyed first: the pointers are cleared, even on a throw,
    // before the workers and engine go.
    struct Detach { // the engine and the threads go with this call
        FilteringRun &run;
        ~Detach()
        {
            run.engine_ = nullptr;
            run.ahead_ = nullptr;
        }
    } detach{*this};
    Outcome outcome;
    for (qsizetype position = 1; position <= count && !outcome.stopped; ++position) {
        if (ahead_)
            ahead_->sendAhead(position, count, hooks_.pathAhead);
        filterOne(engine, position, outcome);
    }
    return outcome;
}

void FilteringRun::filterOne(FilterEngine &engine, qsizetype position, Outcome &outcome)
{
    // A stop seen before this file's turn ends the run without counting the file as begun.
    if (engine.stopAsked()) {
        outcome.stopped = true;
        return;
    }
    ++outcome.filesBegun;
    position_ = position;
    const QString path = hooks_.pathOf ? hooks_.pathOf(position) : QString();
    try {
        if (hooks_.fileStarted)
            hooks_.fileStarted(position, path);
        const auto progress = [&](qint64 done, qint64 size) {
            if (hooks_.progress)
                hooks_.progress(position, done, size);
        };
        const KeptLines *kept = nullptr;
        if (ahead_) {
            const auto waiting = [&] {
                if (hooks_.waiting)
                    hooks_.waiting(position);
            };
            // May block while a worker reads the file; null means the file is read here with
            // reader_.
            kept = ahead_->take(position, path, waiting);
        }
        const FilterEngine::Result result =
            kept ? engine.replayFile(path, *kept, progress) : engine.filterFile(path, reader_, progress);
        if (result == FilterEngine::Result::Stopped)
            outcome.stopped = outcome.lastInPart = true;
    } catch (...) {
        // Without fileFailed, the same cleanup as below runs before the failure ends the run.
        if (!hooks_.fileFailed) {
            if (ahead_)
                ahead_->release(position);
            if (hooks_.fileEnded)
                hooks_.fileEnded(position);
            throw;
        }
        hooks_.fileFailed(position, std::current_exception());
    }
    if (ahead_)
        ahead_->release(position);
    if (hooks_.fileEnded)
        hooks_.fileEnded(position);
}

QString FilteringRun::stoppedMessage(const Outcome &outcome, qint64 linesKept, qsizetype files)
{
    QString text = QStringLiteral("Stopped. ") + CountText::of(linesKept, "line", "lines") + QStringLiteral(" kept from ")
        + CountText::number(outcome.filesBegun) + QStringLiteral(" of ") + CountText::of(files, "file", "files");
    if (outcome.lastInPart)
        text += QStringLiteral(" (the ") + CountText::ordinal(outcome.filesBegun) + QStringLiteral(" in part)");
    return text + QLatin1Char('.');
}
