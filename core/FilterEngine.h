#pragma once
#include "core/GrowBuffer.h"
#include "core/LineTest.h"
#include "core/SourceReader.h"

#include <exception>
#include <functional>

class ListStore;

// The filtering run's engine for one source file at a time: it takes the
// decoded text from a SourceReader, deletes carriage returns, cuts lines at
// line feeds, drops empty lines, puts each line to the LineTest, and appends
// the lines that pass straight to the result store. The results are exactly
// those of ReadWholeFile followed by that cutting, for any block size.
class FilterEngine : private ChunkSink {
public:
    FilterEngine(const LineTest &test, ListStore &results);

    // Filters one file. Returns false when it does not exist (nothing
    // added). A file that cannot be read adds nothing, even when the failure
    // comes part-way (a read error, the file becoming shorter): its lines
    // are taken back and the SourceError is passed on.
    bool filterFile(const QString &path, SourceReader &reader,
                    const SourceReader::Progress &progress = {});

    // What to do when a line that passed cannot be added (out of memory):
    // with a handler, it is told and the file goes on with its next line,
    // the lines added so far staying; without one, the failure ends the
    // file like a failed read.
    using AppendFailure = std::function<void(std::exception_ptr)>;
    void onAppendFailure(AppendFailure handler) { appendFailure_ = std::move(handler); }

    // Test-only switch, like FaultHook for handler steps: appends from the
    // nth on (1-based, counted over all engines from now on) fail as out of
    // memory would, `times` of them (-1: every one). Nothing in the program sets it.
    static void failAppendAt(int n, int times = 1);
    static void clearFaults();

private:
    void chunk(const char *p, size_t n) override;
    // Removes what this file added: a read that fails part-way adds nothing.
    void takeBack();
    void finish();
    // Lines of [b, e), where e follows a line feed.
    void lines(const char *b, const char *e);
    // All lines of [b, e) pass without a close look: they hold no candidate.
    void passAll(const char *b, const char *e);
    // One line (without its line feed) with the full test.
    void line(const char *p, size_t n);
    // One line known to pass.
    void keepLine(const char *p, size_t n);
    // Makes [p, p + n) the line without its carriage returns (in scratch_
    // when there are any but the last).
    void deleteCarriageReturns(const char *&p, size_t &n);
    // Adds a line that passed to the results.
    void keep(const char *p, size_t n);
    // A line that passed could not be added: to the handler, or thrown.
    void refused(const std::exception_ptr &e);

    const LineTest &test_;
    ListStore &results_;
    GrowBuffer carry_;   // an unfinished line from the previous chunk
    GrowBuffer scratch_; // a line with its carriage returns deleted
    qsizetype fileStart_ = 0;
    AppendFailure appendFailure_;
};
