#pragma once
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// How threads pass numbered items (a file's blocks, the sources of a run)
// to the one thread that takes them in order, through a ring of slots.
// Items are numbered up from `first`; item k lives in slot
// (k - first) % ringSize(). Each item passes through its slot once:
//
//   Free --claim--> Claimed --fill--> Filled --take--> Taken --free--> Free
//        a producer         the claimer          the taker       the taker
//
// - claim: any producer, for the next item not yet claimed, and only once
//   its slot is free for it (the item `ringSize()` before it was freed): the
//   ring bounds how far the producers get ahead of the taker;
// - fill: the thread that claimed the item, once its contents are written;
// - take: the taker, once it sees the item Filled;
// - free: the taker, once it is done with the contents; the slot is then
//   Free for the item `ringSize()` after.
// An item's contents (what the slot points at) are written by its claimer
// between claim and fill and by the taker between take and free, by no one
// else, and read by no one outside those spans.
//
// A slot's item and state are one word, 4 × item + state, which only grows:
// "item k is Filled or further on" is one comparison, and a slot cannot look
// free for an item it is not free for. A move from any other state than the
// one before it is refused (the try* calls answer false and change nothing)
// and is a fault of the caller, asserted in debug builds by the others.
//
// The memory-order rule, for every atomic this protocol involves (the slot
// words, the next item to claim, the bells' sleeper counts, and whatever
// flag or counter a waiter's condition reads): sequentially consistent,
// std::atomic's default, and no weaker order anywhere. A move thus
// publishes the contents written before it to whoever sees the new state,
// and a bell may skip waking when it counts no sleeper (see Bell).
class HandOver {
public:
    enum State : uint32_t { Free, Claimed, Filled, Taken };

    explicit HandOver(size_t slots, qint64 first = 0);
    HandOver(const HandOver &) = delete;
    HandOver &operator=(const HandOver &) = delete;

    size_t ringSize() const { return slots_; }
    size_t slotOf(qint64 item) const { return size_t(item - first_) % slots_; }
    // The next item a claim would get.
    qint64 nextToClaim() const { return next_.load(); }
    // Whether the item is in that state (its slot being at it), or in that
    // state or further on in its slot's life (freed included).
    bool is(qint64 item, State state) const { return word(item).load() == wordOf(item, state); }
    bool reached(qint64 item, State state) const { return word(item).load() >= wordOf(item, state); }

    // Claims the next item if it comes before `end` and its slot is free
    // for it; answers it, or -1.
    qint64 claimNext(qint64 end);
    // Claims `item` if it is the next and its slot is free for it.
    bool tryClaim(qint64 item);
    // The moves after claim, each false (nothing changed) when the item is
    // not in the state before it.
    bool tryFill(qint64 item) { return move(item, Claimed, Filled); }
    bool tryTake(qint64 item) { return move(item, Filled, Taken); }
    bool tryFree(qint64 item) { return move(item, Taken, Free); }
    // The same, asserted: for the callers that own the item at that step.
    void fill(qint64 item);
    void take(qint64 item);
    void free(qint64 item);

private:
    // Its own cache line each, so that the producers filling one slot do
    // not slow the taker reading the next.
    struct alignas(64) Word {
        std::atomic<uint64_t> value;
    };
    std::atomic<uint64_t> &word(qint64 item) const { return words_[slotOf(item)].value; }
    uint64_t wordOf(qint64 item, State state) const { return uint64_t(item - first_) * 4 + state; }
    bool move(qint64 item, State from, State to);

    const size_t slots_;
    const qint64 first_;
    const std::unique_ptr<Word[]> words_;
    alignas(64) std::atomic<qint64> next_;
};

// Where a thread sleeps until a condition on sequentially consistent
// atomics holds: a mutex and a condition variable, and a count of the
// sleepers so that ringing with none asleep is one load. Whoever changes
// what a sleeper's condition reads rings afterwards (or chooses not to,
// when the sleeper need not go on yet: it is then woken by a later ring or
// by its time limit). No wake is lost: a sleeper counts itself before it
// tests its condition, the ringer changes the condition before it looks at
// the count, and both in the one total order of sequentially consistent
// operations, so either the ringer sees the sleeper or the sleeper sees
// the change.
class Bell {
public:
    // Sleeps until ready() holds, testing it again at each ring and after
    // `ms` milliseconds (ms < 0: no limit); answers ready(), false when the
    // time ran out. It first tests ready() `spins` times with a pause
    // between, as the other side often answers within microseconds.
    template<typename Ready>
    bool wait(Ready ready, int ms = -1, int spins = 0)
    {
        for (int i = 0; i < spins; ++i) {
            if (ready())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (ready())
            return true;
        sleepers_.fetch_add(1);
        bool done;
        {
            std::unique_lock lock(lock_);
            if (ms < 0) {
                rung_.wait(lock, ready);
                done = true;
            } else {
                done = rung_.wait_for(lock, std::chrono::milliseconds(ms), ready);
            }
        }
        sleepers_.fetch_sub(1);
        return done;
    }
    // Wakes every sleeper, which tests its condition again.
    void ring()
    {
        if (sleepers_.load() == 0)
            return;
        // Taking the lock orders the change before a sleeper's test under it.
        { const std::lock_guard lock(lock_); }
        rung_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable rung_;
    std::atomic<int> sleepers_{0};
};
