#include "core/filtering/FilesInFlight.h"

#include "core/filtering/FilterEngine.h"
#include "core/reading/SourceReader.h"

#include <cstdint>
#include <new>
#include <system_error>

// What one worker thread reads with, reused from file to file.
class FilesInFlight::Kit {
public:
    explicit Kit(const FilesInFlight::Settings &s)
        : matcher(Matcher::make(s.filter)), aside(FilesInFlight::HeldBytes), engine(*matcher, aside), reader(s.blockSize)
    {
        reader.setReadAhead(false);
        reader.setLargestFile(FilesInFlight::LargestFile);
        reader.setLargestDecoder(FilesInFlight::LargestDecoder);
    }
    std::unique_ptr<Matcher> matcher;
    KeepAside aside;
    FilterEngine engine;
    SourceReader reader;
};

FilesInFlight::FilesInFlight(const Settings &settings) : settings_(settings), handOver_(size_t(Slots), 1)
{
    for (qsizetype i = 0; i < Slots; ++i)
        slots_.push_back(std::make_unique<Slot>());
    spares_.reserve(Spares);
    for (int i = 0; i < settings_.workers; ++i) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            break; // no more threads to be had: fewer workers
        }
    }
}

FilesInFlight::~FilesInFlight()
{
    stop();
    ending_.store(true);
    news_.ring();
    for (std::thread &t : threads_)
        t.join();
}

void FilesInFlight::sendAhead(qsizetype current, qsizetype last, const std::function<QString(qsizetype)> &pathOf)
{
    const qsizetype from = offered_.load() + 1;
    // Places up to current + Slots - 1 are free: the run's thread has let
    // go of every source before its current one.
    const qsizetype to = qMin(last, current + Slots - 1);
    if (threads_.empty() || to < from || (to - from + 1 < Slots / 2 && to < last))
        return;
    for (qsizetype p = qMax(from, current); p <= to; ++p) {
        Q_ASSERT(handOver_.is(p, HandOver::Free));
        slotOf(p).path = pathOf(p);
    }
    offered_.store(to);
    news_.ring();
}

void FilesInFlight::awaitRead(qsizetype position, qsizetype wakeAt, const std::function<void()> &waiting)
{
    const auto read = [&] { return handOver_.is(position, HandOver::Filled); };
    if (read())
        return;
    readWhileAwaited_.store(0);
    wakeAt_.store(wakeAt);
    awaited_.store(position);
    while (!read_.wait(read, 20))
        if (waiting)
            waiting();
    awaited_.store(0);
}

const KeptLines *FilesInFlight::take(qsizetype position, const QString &path, const std::function<void()> &waiting)
{
    if (position > offered_.load())
        return nullptr; // never sent ahead
    if (handOver_.tryClaim(position)) {
        readByCaller_ = position;
        return nullptr; // no worker has it yet: the caller is as quick
    }
    // Woken only once the workers have read a few files further on, or a
    // MiB of pages (a large file), or have nothing more to read, the run's
    // thread takes several small files for each time it sleeps.
    awaitRead(position, qMin(position + Slots / 4, offered_.load()), waiting);
    handOver_.take(position);
    const Slot &slot = slotOf(position);
    if (slot.path != path || slot.kept.end == KeptLines::End::Declined)
        return nullptr;
    return &slot.kept;
}

void FilesInFlight::release(qsizetype position)
{
    if (position > offered_.load() || position <= released_)
        return;
    released_ = position;
    if (readByCaller_ == position || handOver_.tryClaim(position)) {
        // The run's thread read it itself, or claims it now so that no
        // worker does: nothing was held in its place.
        handOver_.fill(position);
        handOver_.take(position);
        handOver_.free(position);
        return;
    }
    // A file a worker is still at (its turn failed before it was taken)
    // keeps its place until the worker is done with it.
    if (!handOver_.is(position, HandOver::Taken)) {
        awaitRead(position, position, {});
        handOver_.take(position);
    }
    const size_t freed = freeKept(slotOf(position).kept);
    const size_t before = held_.fetch_sub(freed);
    handOver_.free(position);
    if (before >= HeldInAll && before - freed < HeldInAll)
        news_.ring(); // room again for the workers
}

size_t FilesInFlight::freeKept(KeptLines &kept)
{
    const size_t held = kept.pagesHeld();
    if (held > 3 * KeptForNext && spareCount_.load() < Spares) {
        const std::lock_guard lock(spareLock_);
        if (spares_.size() < Spares && spareBytes_ + held <= SpareBytes) {
            kept.recycle(SIZE_MAX); // empty, every page kept
            spares_.push_back(std::move(kept));
            kept = KeptLines();
            spareBytes_ += held;
            spareCount_.store(spares_.size());
            return 0;
        }
    }
    kept.recycle(KeptForNext);
    return held - kept.pagesHeld();
}

size_t FilesInFlight::takeSpare(KeptLines &kept)
{
    if (spareCount_.load() == 0)
        return 0;
    const std::lock_guard lock(spareLock_);
    if (spares_.empty())
        return 0;
    const size_t spare = spares_.back().pagesHeld();
    kept = std::move(spares_.back()); // the place's own pages go back
    spares_.pop_back();
    spareBytes_ -= spare;
    spareCount_.store(spares_.size());
    return spare;
}

void FilesInFlight::stop() { stopAsked_.store(true); }

bool FilesInFlight::claimable() const
{
    const qsizetype next = handOver_.nextToClaim();
    return held_.load() < HeldInAll && next <= offered_.load() && handOver_.is(next, HandOver::Free);
}

void FilesInFlight::work()
{
    std::unique_ptr<Kit> worker;
    try {
        worker = std::make_unique<Kit>(settings_);
    } catch (const std::bad_alloc &) {
    }
    while (!ending_.load()) {
        const qsizetype next = held_.load() < HeldInAll ? handOver_.claimNext(offered_.load() + 1) : -1;
        if (next < 0) {
            // Nothing more to read for now: the run's thread goes on with
            // what is read, if it waits for a file that is.
            if (const qsizetype awaited = awaited_.load(); awaited && handOver_.reached(awaited, HandOver::Filled))
                read_.ring();
            news_.wait([this] { return ending_.load() || claimable(); });
            continue;
        }
        Slot &slot = slotOf(next);
        const size_t held = slot.kept.pagesHeld();
        size_t spare = 0; // moved from the spares into the place
        if (worker) {
            spare = takeSpare(slot.kept);
            readOne(slot, *worker);
        } else {
            slot.kept.recycle(KeptForNext); // Declined
        }
        // What is held may grow or shrink: unsigned arithmetic wraps a
        // shrink round to a subtraction.
        const size_t pages = slot.kept.pagesHeld();
        held_.fetch_add(pages - held - spare);
        handOver_.fill(next);
        const size_t since = readWhileAwaited_.fetch_add(pages) + pages;
        if (const qsizetype awaited = awaited_.load(); awaited && handOver_.reached(awaited, HandOver::Filled)
                                                        && (next >= wakeAt_.load() || since >= WakeBytes))
            read_.ring();
    }
}

void FilesInFlight::readOne(Slot &slot, Kit &worker)
{
    KeptLines &kept = slot.kept;
    kept.recycle(SIZE_MAX); // its pages (a spare's perhaps) are for this file
    if (stopAsked_.load()) {
        kept.end = KeptLines::End::Declined;
        return;
    }
    worker.aside.holdIn(kept);
    worker.engine.resume();
    const auto progress = [&](qint64 done, qint64 size) {
        kept.marks.push_back({kept.lines.size(), done, size});
        if (stopAsked_.load())
            worker.engine.stop();
    };
    try {
        switch (worker.engine.filterFile(slot.path, worker.reader, progress)) {
        case FilterEngine::Result::Missing:
            kept.end = KeptLines::End::Missing;
            break;
        case FilterEngine::Result::Read:
            kept.end = KeptLines::End::Read;
            break;
        case FilterEngine::Result::Stopped:
            kept.end = worker.aside.overflowed() ? KeptLines::End::Declined : KeptLines::End::Stopped;
            break;
        }
    } catch (const SourceReader::TooLarge &) {
        kept.end = KeptLines::End::Declined;
    } catch (const std::bad_alloc &) {
        // Memory ran short here: the run's thread reads the file again and
        // meets the shortage, if it lasts, where it always would.
        kept.end = KeptLines::End::Declined;
    } catch (...) {
        kept.end = KeptLines::End::Failed;
        kept.failure = std::current_exception();
    }
    if (kept.end == KeptLines::End::Declined)
        kept.recycle(KeptForNext); // what it read is not wanted: its pages go back now
}
