#include "core/reading/ReadAhead.h"

namespace {

// Tests made before a thread sleeps: the other side usually answers within
// microseconds.
constexpr int Spins = 2000;

} // namespace

ReadAhead::ReadAhead(BlockFiller &filler, std::vector<Block *> ring)
    : filler_(filler), ring_(std::move(ring)), blocks_(filler.blockCount()), callerReads_(!filler.compressed()),
      handOver_(ring_.size()), worker_([this] { run(); })
{
}

ReadAhead::~ReadAhead()
{
    stop_.store(true);
    freed_.ring();  // wakes the thread if it waits for room
    filled_.ring(); // or for its turn to decode
    worker_.join();
}

const ReadAhead::Block &ReadAhead::next()
{
    const qint64 k = taken_;
    const auto ready = [&] { return handOver_.is(k, HandOver::Filled); };
    // When the caller finds nothing to read, the thread has block k.
    while (!ready())
        if (!callerReads_ || !work())
            filled_.wait(ready, -1, Spins);
    handOver_.take(k);
    return *ring_[handOver_.slotOf(k)];
}

void ReadAhead::done()
{
    handOver_.free(taken_++);
    freed_.ring();
}

void ReadAhead::run()
{
    while (!stop_.load()) {
        const qint64 next = handOver_.nextToClaim();
        if (work())
            continue;
        if (next >= blocks_ || failed_.load())
            return;
        // No room: the caller gives a block back, or claims this one itself.
        freed_.wait([&] { return stop_.load() || handOver_.is(next, HandOver::Free) || handOver_.nextToClaim() != next; },
                    -1, Spins);
    }
}

bool ReadAhead::work()
{
    const qint64 k = failed_.load() ? -1 : handOver_.claimNext(blocks_);
    if (k < 0)
        return false;
    Block &b = *ring_[handOver_.slotOf(k)];
    filler_.read(b, k);
    if (k > 0)
        filled_.wait([&] { return stop_.load() || handOver_.reached(k - 1, HandOver::Filled); }, -1, Spins);
    if (stop_.load())
        return true;
    filler_.decode(b);
    if (b.error || b.failure || b.endsFile)
        failed_.store(true);
    handOver_.fill(k);
    filled_.ring();
    return true;
}
