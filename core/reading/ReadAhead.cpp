#include "core/reading/ReadAhead.h"

namespace {

// Waits until counter no longer holds seen. The other side usually
// answers within microseconds, so it looks a while before it sleeps.
void awaitChange(const std::atomic<uint32_t> &counter, uint32_t seen)
{
    for (int i = 0; i < 2000; ++i) {
        if (counter.load(std::memory_order_acquire) != seen)
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    counter.wait(seen, std::memory_order_acquire);
}

} // namespace

ReadAhead::ReadAhead(BlockFiller &filler, std::vector<Block *> ring)
    : filler_(filler), ring_(std::move(ring)), blocks_(filler.blockCount()), callerReads_(!filler.compressed()),
      worker_([this] { run(); })
{
}

ReadAhead::~ReadAhead()
{
    stop_.store(true);
    consumed_.fetch_add(1); // wakes the thread if it waits for room
    consumed_.notify_all();
    decoded_.fetch_add(1); // or for its turn to decode
    decoded_.notify_all();
    worker_.join();
}

const ReadAhead::Block &ReadAhead::next()
{
    const uint32_t c = consumed_.load(std::memory_order_relaxed); // only this thread stores it
    for (uint32_t d; (d = decoded_.load(std::memory_order_acquire)) == c;)
        if (!callerReads_ || !work())
            awaitChange(decoded_, d);
    return *ring_[c % ring_.size()];
}

void ReadAhead::done()
{
    consumed_.fetch_add(1, std::memory_order_release);
    consumed_.notify_all();
}

void ReadAhead::run()
{
    while (!stop_.load()) {
        if (!work()) {
            if (claimed_.load() >= blocks_ || failed_.load())
                return;
            const uint32_t c = consumed_.load(std::memory_order_acquire);
            if (!stop_.load() && uint32_t(claimed_.load()) - c >= ring_.size())
                awaitChange(consumed_, c);
        }
    }
}

bool ReadAhead::work()
{
    qint64 k = claimed_.load();
    for (;;) {
        if (k >= blocks_ || failed_.load()
            || uint32_t(k) - consumed_.load(std::memory_order_acquire) >= ring_.size())
            return false;
        if (claimed_.compare_exchange_weak(k, k + 1))
            break;
    }
    Block &b = *ring_[size_t(k) % ring_.size()];
    filler_.read(b, k);
    for (uint32_t d; (d = decoded_.load(std::memory_order_acquire)) != uint32_t(k);) {
        if (stop_.load())
            return true;
        awaitChange(decoded_, d);
    }
    if (stop_.load())
        return true;
    filler_.decode(b);
    if (b.error || b.failure || b.endsFile)
        failed_.store(true);
    decoded_.store(uint32_t(k) + 1, std::memory_order_release);
    decoded_.notify_all();
    return true;
}
