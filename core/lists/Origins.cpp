/*
 * Records each row's origin compactly: lines_ holds the low 32 bits of each row's line number.
 * runs_ holds runs that each begin at a row and give, for all rows until the next run, the source
 * index and the line's high 32 bits. A source named by beginSource() is stored only when a line
 * first uses it (takePending). Rows appended before any origin are backfilled as one unknown run
 * once the first origin arrives. Removal, truncation, compaction and reordering keep runs and
 * lines in step.
 */
#include "core/lists/Origins.h"

#include "core/base/MemoryGuard.h"

#include <algorithm>
#include <cstring>
#include <new>

QString Origins::Origin::shownSource(const QString &path, const QStringList &members)
{
    if (members.isEmpty())
        return path;
    // A member two levels deep shows as a.zip!inner.tar!x.txt.
    return path + QLatin1Char('!') + members.join(QLatin1Char('!'));
}

QString Origins::Origin::shown() const
{
    // Rows of unknown origin show as an empty string.
    if (source.isEmpty() || !line)
        return QString();
    return shownSource() + QLatin1Char(':') + QString::number(line->value);
}

void Origins::beginSource(const QString &path, const QStringList &members)
{
    // Only a file marks this start, so members begun after it stay within its range for
    // stampSource().
    if (members.isEmpty())
        fileSources_ = sources_.size();
    pending_ = {path, members, FileStamp{}};
    current_ = PendingSource;
}

void Origins::stampSource(const FileStamp &stamp)
{
    // Sources taken since the file began, its own and its members', get the stamp; the pending one
    // gets it too, for when it is taken.
    for (size_t i = fileSources_; i < sources_.size(); ++i)
        sources_[i].stamp = stamp;
    pending_.stamp = stamp;
}

bool Origins::takePending()
{
    // An archive of many members may name a source for each line: what
    // they hold is asked of the guard, a step of CheckFrom at a time.
    size_t bytes = sizeof(Source) + 64 + size_t(pending_.path.size()) * 2;
    for (const QString &m : pending_.members)
        bytes += size_t(m.size()) * sizeof(QChar) + 32;
    // The guard is asked only when the running total crosses a multiple of CheckFrom, and then for
    // one CheckFrom, so most sources ask nothing.
    if ((sourceBytes_ + bytes) / MemoryGuard::CheckFrom > sourceBytes_ / MemoryGuard::CheckFrom
        && !MemoryGuard::grants(MemoryGuard::CheckFrom))
        return false;
    try {
        sources_.push_back(pending_);
    } catch (const std::bad_alloc &) {
        return false;
    }
    sourceBytes_ += bytes;
    current_ = quint32(sources_.size() - 1);
    return true;
}

bool Origins::tryRecord(qsizetype row, LineNumber line)
{
    if (current_ == PendingSource && !takePending())
        return false;
    return tryRecordAs(row, current_, line.value);
}

// Before any origin exists, unknown rows record nothing, as at() answers unknown for them anyway.
bool Origins::tryRecordUnknown(qsizetype row) { return !active() || tryRecordAs(row, NoSource, 0); }

bool Origins::tryRecordAs(qsizetype row, quint32 source, quint64 line)
{
    try {
        if (!active() && row > 0) { // entries from before any origin: not known
            if (!lines_.tryReserve(size_t(row + 1) * sizeof(quint32)))
                return false;
            lines_.resize(size_t(row) * sizeof(quint32));
            std::memset(lines_.data(), 0, lines_.size());
            runs_.push_back({0, NoSource, 0});
        }
        const auto high = quint32(line >> 32);
        // A new run starts whenever the source or the line's high half changes; a line beyond 2^32
        // in one file thus opens a run of its own.
        const bool newRun = runs_.empty() || runs_.back().source != source || runs_.back().lineHigh != high;
        const auto low = quint32(line);
        if (!lines_.tryAppend(&low, sizeof low))
            return false;
        if (newRun)
            runs_.push_back({quint64(row), source, high});
        return true;
    } catch (const std::bad_alloc &) { // the run table could not grow
        // Drops the low half already appended, so lines_ keeps one entry per recorded row.
        lines_.truncate(size_t(row) * sizeof(quint32));
        return false;
    }
}

Origins::Origin Origins::at(qsizetype row) const
{
    if (!active() || row < 0 || size_t(row) >= lines_.size() / sizeof(quint32))
        return {};
    // The row's run is the last whose firstRow is at most row: with runs at 0 and 10, row 10 falls
    // in the second and row 9 in the first.
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), quint64(row),
                                        [](quint64 r, const Run &run) { return r < run.firstRow; });
    const Run &run = *(after - 1);
    if (run.source == NoSource)
        return {};
    const Source &source = sources_.at(run.source);
    return {source.path, source.members, LineNumber((quint64(run.lineHigh) << 32) | lines()[row]), source.stamp};
}

QStringList Origins::shownSources() const
{
    QStringList names;
    names.reserve(qsizetype(sources_.size()));
    for (const Source &s : sources_)
        names << Origin::shownSource(s.path, s.members);
    return names;
}

void Origins::rowKeys(qsizetype rows, std::vector<quint32> &source, std::vector<quint64> &line) const
{
    source.assign(size_t(rows), UnknownSource);
    line.assign(size_t(rows), 0);
    if (!active())
        return;
    const qsizetype recorded = qMin(rows, qsizetype(lines_.size() / sizeof(quint32)));
    for (size_t r = 0; r < runs_.size(); ++r) {
        const Run &run = runs_[r];
        const qsizetype end = r + 1 < runs_.size() ? qsizetype(runs_[r + 1].firstRow) : recorded;
        if (run.source == NoSource)
            continue;
        for (auto row = qsizetype(run.firstRow); row < qMin(end, recorded); ++row) {
            source[size_t(row)] = run.source;
            line[size_t(row)] = (quint64(run.lineHigh) << 32) | lines()[row];
        }
    }
}

Origins Origins::reordered(const std::vector<qsizetype> &order) const
{
    Origins o;
    if (!active())
        return o;
    // Sources, the pending one and the current source are copied as they are, so later appends
    // continue as before; only rows are rebuilt in the new order.
    o.sources_ = sources_;
    o.pending_ = pending_;
    o.sourceBytes_ = sourceBytes_;
    o.fileSources_ = fileSources_;
    o.current_ = current_;
    if (!o.lines_.tryReserve(order.size() * sizeof(quint32)))
        throw std::bad_alloc();
    for (size_t i = 0; i < order.size(); ++i) {
        const qsizetype row = order[i];
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), quint64(row),
                                            [](quint64 r, const Run &run) { return r < run.firstRow; });
        const Run &run = *(after - 1);
        const quint64 line = run.source == NoSource ? 0 : (quint64(run.lineHigh) << 32) | lines()[row];
        // Re-recording row by row rebuilds the runs, merging neighbouring rows that share a source
        // and high half.
        if (!o.tryRecordAs(qsizetype(i), run.source, line))
            throw std::bad_alloc();
    }
    return o;
}

void Origins::dropEmptyRuns(qsizetype rows)
{
    std::vector<Run> kept;
    kept.reserve(runs_.size());
    for (size_t r = 0; r < runs_.size(); ++r) {
        // A run is empty when the next one begins at the same row, as after removing the only row
        // of a run.
        const quint64 end = r + 1 < runs_.size() ? runs_[r + 1].firstRow : quint64(rows);
        if (runs_[r].firstRow < end)
            kept.push_back(runs_[r]);
    }
    runs_.swap(kept);
}

void Origins::truncate(qsizetype rows)
{
    if (!active())
        return;
    lines_.truncate(size_t(rows) * sizeof(quint32));
    while (!runs_.empty() && runs_.back().firstRow >= quint64(rows))
        runs_.pop_back();
    if (runs_.empty())
        lines_.release();
}

void Origins::removeAt(qsizetype row)
{
    if (!active())
        return;
    const size_t rows = lines_.size() / sizeof(quint32);
    std::memmove(lines() + row, lines() + row + 1, (rows - size_t(row) - 1) * sizeof(quint32));
    lines_.truncate((rows - 1) * sizeof(quint32));
    for (Run &run : runs_)
        if (run.firstRow > quint64(row))
            --run.firstRow;
    dropEmptyRuns(qsizetype(rows - 1));
}

void Origins::clear()
{
    lines_.release();
    runs_.clear();
    sources_.clear();
    pending_ = {};
    sourceBytes_ = 0;
    fileSources_ = 0;
    current_ = NoSource;
}

void Origins::copyFrom(const Origins &other)
{
    clear();
    lines_.append(other.lines_.data(), other.lines_.size());
    runs_ = other.runs_;
    sources_ = other.sources_;
    pending_ = other.pending_;
    sourceBytes_ = other.sourceBytes_;
    fileSources_ = other.fileSources_;
    current_ = other.current_;
}

void Origins::Compaction::keep(qsizetype row)
{
    if (!o_.active())
        return;
    // Rows come in rising order, so the run index only moves forward.
    while (run_ + 1 < o_.runs_.size() && o_.runs_[run_ + 1].firstRow <= quint64(row))
        ++run_;
    // A new run starts when a kept row belongs to a different old run than the last kept one, so
    // two old runs of one source stay separate.
    if (newRuns_.empty() || newRuns_.back() != run_) {
        newRuns_.push_back(run_);
        newFirst_.push_back(quint64(kept_));
    }
    o_.lines()[kept_++] = o_.lines()[row];
}

void Origins::Compaction::finish()
{
    if (!o_.active())
        return;
    std::vector<Run> runs;
    runs.reserve(newRuns_.size());
    for (size_t i = 0; i < newRuns_.size(); ++i)
        runs.push_back({newFirst_[i], o_.runs_[newRuns_[i]].source, o_.runs_[newRuns_[i]].lineHigh});
    o_.runs_.swap(runs);
    o_.lines_.truncate(size_t(kept_) * sizeof(quint32));
    if (o_.runs_.empty())
        o_.lines_.release();
}
