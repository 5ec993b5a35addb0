#include "core/filtering/FilesInFlight.h"

#include "core/filtering/FilterEngine.h"
#include "core/reading/SourceReader.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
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

namespace {

// Sleeps while *word holds `expected`, for at most ms milliseconds (or
// without end when ms < 0); a change or a wake ends it sooner.
// False when the time ran out.
bool sleepOn(std::atomic<uint32_t> &word, uint32_t expected, int ms)
{
    timespec limit{ms / 1000, long(ms % 1000) * 1000000L};
    return ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAIT_PRIVATE, expected,
                     ms < 0 ? nullptr : &limit, nullptr, 0)
               == 0
           || errno != ETIMEDOUT;
}

void wake(std::atomic<uint32_t> &word, int count)
{
    ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

} // namespace

FilesInFlight::FilesInFlight(const Settings &settings) : settings_(settings)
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
    wakeWorkers();
    for (std::thread &t : threads_)
        t.join();
}

void FilesInFlight::wakeWorkers()
{
    news_.fetch_add(1);
    if (sleeping_.load() > 0)
        wake(news_, INT_MAX);
}

void FilesInFlight::sendAhead(qsizetype current, qsizetype last, const std::function<QString(qsizetype)> &pathOf)
{
    const qsizetype from = offered_.load(std::memory_order_relaxed) + 1;
    // Places up to current + Slots - 1 are free: the run's thread has let
    // go of every source before its current one.
    const qsizetype to = qMin(last, current + Slots - 1);
    if (threads_.empty() || to < from || (to - from + 1 < Slots / 2 && to < last))
        return;
    for (qsizetype p = qMax(from, current); p <= to; ++p)
        slotOf(p).path = pathOf(p);
    offered_.store(to, std::memory_order_release);
    wakeWorkers();
}

void FilesInFlight::awaitRead(qsizetype position, qsizetype upTo, const std::function<void()> &waiting)
{
    Slot &slot = slotOf(position);
    while (slot.state.load(std::memory_order_acquire) != Read) {
        awaited_.store(upTo);
        const uint32_t seen = filesRead_.load();
        if (slot.state.load(std::memory_order_acquire) == Read)
            break;
        const bool woken = sleepOn(filesRead_, seen, 20);
        if (!woken && waiting && slot.state.load(std::memory_order_acquire) != Read)
            waiting();
    }
    awaited_.store(0);
}

const KeptLines *FilesInFlight::take(qsizetype position, const QString &path, const std::function<void()> &waiting)
{
    if (position > offered_.load(std::memory_order_acquire))
        return nullptr; // never sent ahead
    qsizetype next = position;
    if (claimed_.compare_exchange_strong(next, position + 1)) {
        readByCaller_ = position;
        return nullptr; // no worker has it yet: the caller is as quick
    }
    Slot &slot = slotOf(position);
    // Woken only once the workers have read a few files further on (or
    // have nothing more to read), the run's thread takes several files
    // for each time it sleeps.
    awaitRead(position, qMin(position + Slots / 4, offered_.load()), waiting);
    if (slot.path != path || slot.kept.end == KeptLines::End::Declined)
        return nullptr;
    return &slot.kept;
}

void FilesInFlight::release(qsizetype position)
{
    if (position > offered_.load(std::memory_order_acquire) || position <= released_)
        return;
    released_ = position;
    Slot &slot = slotOf(position);
    // A file a worker is still at (its turn failed before it was taken)
    // keeps its place until the worker is done with it.
    if (readByCaller_ == position)
        return;
    qsizetype claimed = position;
    if (claimed_.compare_exchange_strong(claimed, position + 1))
        return; // no worker has it, nor will
    awaitRead(position, position, {});
    {
        const size_t freed = freeKept(slot.kept);
        const size_t before = held_.fetch_sub(freed);
        slot.state.store(Free, std::memory_order_release);
        if (before >= HeldInAll && before - freed < HeldInAll)
            wakeWorkers(); // room again for the workers
    }
}

size_t FilesInFlight::freeKept(KeptLines &kept)
{
    const size_t held = kept.pagesHeld();
    if (held > 3 * KeptForNext && spareCount_.load(std::memory_order_relaxed) < Spares) {
        const std::lock_guard lock(spareLock_);
        if (spares_.size() < Spares && spareBytes_ + held <= SpareBytes) {
            kept.recycle(SIZE_MAX); // empty, every page kept
            spares_.push_back(std::move(kept));
            kept = KeptLines();
            spareBytes_ += held;
            spareCount_.store(spares_.size(), std::memory_order_relaxed);
            return 0;
        }
    }
    kept.recycle(KeptForNext);
    return held - kept.pagesHeld();
}

size_t FilesInFlight::takeSpare(KeptLines &kept)
{
    if (spareCount_.load(std::memory_order_relaxed) == 0)
        return 0;
    const std::lock_guard lock(spareLock_);
    if (spares_.empty())
        return 0;
    const size_t spare = spares_.back().pagesHeld();
    kept = std::move(spares_.back()); // the place's own pages go back
    spares_.pop_back();
    spareBytes_ -= spare;
    spareCount_.store(spares_.size(), std::memory_order_relaxed);
    return spare;
}

void FilesInFlight::stop() { stopAsked_.store(true, std::memory_order_relaxed); }

void FilesInFlight::work()
{
    std::unique_ptr<Kit> worker;
    try {
        worker = std::make_unique<Kit>(settings_);
    } catch (const std::bad_alloc &) {
    }
    for (;;) {
        const uint32_t seen = news_.load();
        if (ending_.load())
            return;
        qsizetype next = claimed_.load();
        if (held_.load() < HeldInAll && next <= offered_.load(std::memory_order_acquire)) {
            if (!claimed_.compare_exchange_weak(next, next + 1))
                continue;
            Slot &slot = slotOf(next);
            slot.state.store(Reading, std::memory_order_relaxed);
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
            held_.fetch_add(slot.kept.pagesHeld() - held - spare);
            slot.state.store(Read); // seen by the run's thread, or it is told
            filesRead_.fetch_add(1);
            if (const qsizetype awaited = awaited_.load(); awaited && next >= awaited)
                wake(filesRead_, 1);
            continue;
        }
        if (awaited_.load()) // nothing more to read for now: the run's thread goes on
            wake(filesRead_, 1);
        sleeping_.fetch_add(1);
        if (news_.load() == seen && !ending_.load())
            sleepOn(news_, seen, -1);
        sleeping_.fetch_sub(1);
    }
}

void FilesInFlight::readOne(Slot &slot, Kit &worker)
{
    KeptLines &kept = slot.kept;
    kept.recycle(SIZE_MAX); // its pages (a spare's perhaps) are for this file
    if (stopAsked_.load(std::memory_order_relaxed)) {
        kept.end = KeptLines::End::Declined;
        return;
    }
    worker.aside.holdIn(kept);
    worker.engine.resume();
    const auto progress = [&](qint64 done, qint64 size) {
        kept.marks.push_back({kept.lines.size(), done, size});
        if (stopAsked_.load(std::memory_order_relaxed))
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
