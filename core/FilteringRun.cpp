/*
 * Runs one LineTest and FilterEngine over files numbered 1 to count, reporting through whichever
 * hooks are set. A stop asked before run is passed on when the engine is made. engine_ points at
 * the live engine only while run executes, so stop() reaches it then. A failing file goes to
 * fileFailed and the run continues; without that hook the exception leaves run after fileEnded.
 */
#include "core/FilteringRun.h"

#include "core/CountText.h"
#include "core/FilterEngine.h"

#include <new>
#include <utility>

FilteringRun::FilteringRun(Options options, Hooks hooks) : options_(std::move(options)), hooks_(std::move(hooks)) {}

FilteringRun::~FilteringRun() = default;

void FilteringRun::stop()
{
    stopAsked_ = true;
    if (engine_)
        engine_->stop();
}

FilteringRun::Outcome FilteringRun::run(qsizetype count, LineSink &sink)
{
    const LineTest test(options_.keep, options_.text, options_.matchCase);
    FilterEngine engine(test, sink);
    bool refusalTold = false;
    // std::exchange makes only the first refusal of the run reach appendFailed.
    if (hooks_.appendFailed)
        engine.onRefusal([&] {
            if (!std::exchange(refusalTold, true))
                hooks_.appendFailed(std::make_exception_ptr(std::bad_alloc()));
        });
    if (stopAsked_)
        engine.stop();
    engine_ = &engine;
    // Its destructor clears engine_ on every exit, a throw included, so stop() never reaches the
    // engine after it is gone.
    struct Detach { // the engine goes with this call
        FilterEngine *&engine;
        ~Detach() { engine = nullptr; }
    } detach{engine_};
    Outcome outcome;
    for (qsizetype position = 1; position <= count && !outcome.stopped; ++position)
        filterOne(engine, position, outcome);
    return outcome;
}

void FilteringRun::filterOne(FilterEngine &engine, qsizetype position, Outcome &outcome)
{
    if (engine.stopAsked()) {
        outcome.stopped = true;
        return;
    }
    // Counted before reading, so a stop mid-file includes it, and lastInPart marks it as partly
    // read.
    ++outcome.filesBegun;
    const QString path = hooks_.pathOf ? hooks_.pathOf(position) : QString();
    try {
        if (hooks_.fileStarted)
            hooks_.fileStarted(position, path);
        const auto progress = [&](qint64 done, qint64 size) {
            if (hooks_.progress)
                hooks_.progress(position, done, size);
        };
        if (engine.filterFile(path, reader_, progress) == FilterEngine::Result::Stopped)
            outcome.stopped = outcome.lastInPart = true;
    } catch (...) {
        if (!hooks_.fileFailed) {
            if (hooks_.fileEnded)
                hooks_.fileEnded(position);
            throw;
        }
        hooks_.fileFailed(position, std::current_exception());
    }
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
