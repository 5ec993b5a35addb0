#pragma once
#include "core/filtering/LineSink.h"
#include "core/matching/Matcher.h"
#include "core/reading/SourceReader.h"

#include <QString>
#include <exception>
#include <functional>

class FilterEngine;
class FilesInFlight;

// The filtering run: each source file in list order, read once, its lines
// cut and tested, the lines that pass handed to a sink in file order. A
// file that is missing is skipped; one that cannot be read adds nothing
// and the run goes on with the next. The hooks let the caller follow the
// run (and answer for it, as a window's error report does); none is needed.
class FilteringRun {
public:
    // What to match, and how many threads read ahead.
    struct Options : MatchOptions {
        // Threads that read files ahead of their turn (see FilesInFlight):
        // below 0, one for each core; 0 reads every file on the run's
        // thread. Files are read ahead only with the pathAhead hook.
        int workers = -1;
    };
    struct Hooks {
        // The path of source `position` (1-based), asked once as its turn comes.
        std::function<QString(qsizetype position)> pathOf = {};
        // The path of source `position`, asked ahead of its turn so that
        // the file can be read meanwhile: it must have no effect of its
        // own. When the turn comes, what pathOf answers decides.
        std::function<QString(qsizetype position)> pathAhead = {};
        // Before the file is read. A hook that throws fails the file as a
        // failed read does.
        std::function<void(qsizetype position, const QString &path)> fileStarted = {};
        // Each member of an archive whose text begins, chain naming it
        // outermost first (see LineSink::memberBegins).
        std::function<void(qsizetype position, const QStringList &chain)> memberStarted = {};
        // After each block read, with the bytes read so far and the file's
        // size (0 when the file does not tell it).
        std::function<void(qsizetype position, qint64 done, qint64 size)> progress = {};
        // The file could not be read (its lines are already taken back).
        // Without this hook the failure ends the run and is passed on.
        std::function<void(qsizetype position, std::exception_ptr failure)> fileFailed = {};
        // After each file, however it ended.
        std::function<void(qsizetype position)> fileEnded = {};
        // The first line of the run the sink refused (memory ran out). Later
        // refusals are the same failure and are not told again; the run
        // goes on and keeps what still fits. Without this hook the first
        // refusal fails its file.
        std::function<void(std::exception_ptr failure)> appendFailed = {};
        // While the run waits for a file read ahead, every few hundredths
        // of a second.
        std::function<void(qsizetype position)> waiting = {};
    };
    struct Outcome {
        qsizetype filesBegun = 0; // files whose turn came
        bool stopped = false;     // a stop ended the run
        bool lastInPart = false;  // it ended the last file begun part-way
    };
    // What a stopped run tells the user: "Stopped. 12,345 lines kept from
    // 3 of 40 files (the third in part)."
    static QString stoppedMessage(const Outcome &outcome, qint64 linesKept, qsizetype files);

    FilteringRun(Options options, Hooks hooks);
    ~FilteringRun();

    // Runs sources 1 to count into sink.
    Outcome run(qsizetype count, LineSink &sink);
    // From a hook: the run ends at the end of the block it is in.
    void stop();

    // The reader the run reads with, for its block size and reading ahead.
    SourceReader &reader() { return reader_; }

private:
    void filterOne(FilterEngine &engine, qsizetype position, Outcome &outcome);

    Options options_;
    Hooks hooks_;
    SourceReader reader_;
    FilterEngine *engine_ = nullptr; // while a run is under way
    FilesInFlight *ahead_ = nullptr; // the same
    bool stopAsked_ = false;
    qsizetype position_ = 0; // the source whose turn it is
};
