#pragma once
#include "core/base/LineNumbers.h"
#include "core/reading/FileStamp.h"

#include <QString>
#include <QStringList>
#include <cstddef>

// Where a filtering run puts the lines that pass, one file after the other.
// The sink can answer that it could not keep a line (memory ran out), or
// that the run should stop: the run then ends after the block it is in,
// with the lines kept so far.
class LineSink {
public:
    enum class Answer { Kept, Refused, Stop };

    virtual ~LineSink() = default;
    // The lines of the file at `path` begin here.
    virtual void fileBegins(const QString &path) = 0;
    // The file begun is as `stamp` says it was when its reading began: told
    // once it was opened and read (to its end, a failure or a stop), not
    // for a missing file.
    virtual void fileStamped(const FileStamp &stamp) { (void)stamp; }
    // The lines of one member of the file (an archive) begin here: chain
    // names it, outermost first (see ChunkSink::memberBegins). Its lines
    // are numbered from 1. Answers Stop for the run to stop (Refused is
    // taken as Stop).
    virtual Answer memberBegins(const QStringList &chain)
    {
        (void)chain;
        return Answer::Kept;
    }
    // A line that passed, in the store's encoding (Wtf8.h), without its
    // end; `line` is its number in the file.
    virtual Answer keep(const char *p, size_t n, LineNumber line) = 0;
    // The lines kept since fileBegins() go again, those of all its members:
    // the file's reading failed part-way, and a file that cannot be read
    // adds nothing.
    virtual void takeBackFile() = 0;
};
