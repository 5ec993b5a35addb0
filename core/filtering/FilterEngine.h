#pragma once
#include "core/base/GrowBuffer.h"
#include "core/base/LineNumbers.h"
#include "core/filtering/KeptLines.h"
#include "core/filtering/LineSink.h"
#include "core/matching/Matcher.h"
#include "core/reading/SourceReader.h"

#include <functional>
#include <optional>

// The filtering run's engine for one source file at a time: it takes the
// decoded text from a SourceReader, deletes carriage returns, cuts lines at
// line feeds, drops empty lines, puts each line to the matcher, and hands
// the lines that pass straight to the sink, each with its line number (the
// line feeds before it, plus one). The lines are exactly those of
// ReadWholeFile followed by that cutting, for any block size. An archive's
// members are each such a text: the sink is told where each begins
// (LineSink::memberBegins), and its lines are numbered from 1.
class FilterEngine : private ChunkSink {
public:
    FilterEngine(const Matcher &matcher, LineSink &sink);

    enum class Result {
        Missing, // no such file: nothing kept
        Read,    // every line of the file was put to the test
        Stopped, // the sink or stop() asked to stop: the lines kept so far stay
    };
    // Filters one file. A file that cannot be read keeps nothing, even when
    // the failure comes part-way (a read error, the file becoming shorter):
    // its lines are taken back and the SourceError is passed on.
    Result filterFile(const QString &path, SourceReader &reader, const SourceReader::Progress &progress = {});
    // Hands the lines another engine kept from the file at `path` (with a
    // test like this one's) to this engine's sink, telling the progress
    // where the reading told it: the sink, the progress and a stop see what
    // filterFile would have shown them, and a failed file's failure is
    // passed on once its lines are taken back.
    Result replayFile(const QString &path, const KeptLines &kept, const SourceReader::Progress &progress = {});

    // What to do when the sink refuses a line that passed (memory ran
    // out): with a handler, it is told and the file goes on with its next
    // line; without one, the refusal ends the file as a failed read does,
    // with std::bad_alloc.
    void onRefusal(std::function<void()> handler) { refusal_ = std::move(handler); }

    // Told of each member of an archive whose text begins, on the thread
    // that filters (also when the lines are replayed).
    void onMember(std::function<void(const QStringList &chain)> handler) { member_ = std::move(handler); }

    // Asks the file being filtered to stop at the end of the block it is
    // in; filterFile then answers Stopped. Once asked, a later filterFile
    // answers Stopped before it reads anything.
    void stop() { stopAsked_ = true; }
    bool stopAsked() const { return stopAsked_; }
    // Takes a stop back, for the next file.
    void resume() { stopAsked_ = false; }

private:
    void chunk(const char *p, size_t n) override;
    void countedChunk(const char *p, size_t n, LineFeeds lineFeeds, bool asRead) override;
    void chunkOf(const char *p, size_t n, const LineFeeds *lineFeeds, bool asRead);
    bool takesRawUtf8() override { return raw_ && keptFew_; }
    // Chooses the form of the blocks to come from the share of this one's
    // bytes that was kept.
    void judgeKeptShare(size_t chunkBytes);
    void memberBegins(const QStringList &chain) override;
    void memberEnds(bool empty) override;
    // The engine's state for the first line of a file or member.
    void startText();
    void memberBegun(const QStringList &chain);
    // Makes [p, p + n), a line of bytes as read, its decoded text (in
    // decoded_ when it holds bytes outside valid UTF-8).
    void decode(const char *&p, size_t &n);
    // True when the line starting at `at` (null: the carried line) holds
    // bytes as read.
    bool asReadAt(const char *at) const { return at ? chunkAsRead_ : carry_.size() && carryAsRead_; }
    void chunkLines(const char *p, size_t n);
    // Adds [p, p + n) of this chunk to the carried line.
    void carryOn(const char *p, size_t n);
    // Removes what this file added: a read that fails part-way adds nothing.
    void takeBack();
    // Ends the file's reading once a stop has been asked.
    void stopIfAsked() const;
    void finish();
    // Lines of [b, e), where e follows a line feed.
    void lines(const char *b, const char *e);
    // All lines of [b, e) pass without a close look: they hold no candidate.
    void passAll(const char *b, const char *e);
    // One line (without its line feed) with the full test. `at` is where
    // it starts in the block, or null for the line carried from the blocks
    // before (its number is carryLine_).
    void line(const char *p, size_t n, const char *at);
    // One line known to pass.
    void keepLine(const char *p, size_t n, const char *at);
    // Makes [p, p + n) the line without its carriage returns (in scratch_
    // when there are any but the last).
    void deleteCarriageReturns(const char *&p, size_t &n);
    // Adds a line that passed to the results.
    void keep(const char *p, size_t n, const char *at);
    void keepNumbered(const char *p, size_t n, LineNumber number);
    // The number of the line that starts at `start` in the current block:
    // line feeds before it in the file, plus one. Lines are asked in order.
    LineNumber lineAt(const char *start);
    // A line that passed could not be kept: to the handler, or thrown.
    void refused();

    const Matcher &matcher_;
    LineSink &sink_;
    GrowBuffer carry_;   // an unfinished line from the previous chunk
    GrowBuffer scratch_; // a line with its carriage returns deleted
    GrowBuffer decoded_; // a line read raw, decoded
    // Lines can be found in the bytes as read (Matcher::findsInRawBytes),
    // and then each kept line is decoded alone: while the lines kept are
    // few (keptFew_), that spares the reading thread decoding every block;
    // once they are many, decoding them one by one costs this thread more.
    const bool raw_;
    bool keptFew_ = true;
    size_t keptBytes_ = 0;       // of the lines kept from this chunk
    bool chunkAsRead_ = false;   // this chunk's bytes are as read
    bool carryAsRead_ = false;   // the carried line, when there is one, holds bytes as read
    std::function<void()> refusal_;
    std::function<void(const QStringList &)> member_;
    bool stopAsked_ = false;
    // Line numbering: line feeds in the blocks before this one, and up to
    // countedTo_ in this one; the number of the carried line.
    LineCount chunkBase_;
    LineCount linesBefore_;
    const char *countedTo_ = nullptr;
    LineNumber carryLine_;
    // The line feeds up to the end of this block, when the reader counted
    // them; none when it did not, and they are counted as lines are cut.
    std::optional<LineCount> blockEnd_;
    // The reader's counts at each step of its block (see ChunkSink), from
    // chunkStart_; null when it did not count.
    const uint32_t *marks_ = nullptr;
    const char *chunkStart_ = nullptr;
};
