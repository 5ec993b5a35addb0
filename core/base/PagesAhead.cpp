#include "core/base/PagesAhead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace PagesAhead {
namespace {

// The thread faults pages in by pieces of this size, so that a buffer that
// must remap waits for one piece at most.
constexpr size_t Piece = size_t(2) << 20;

struct Request {
    const void *owner;
    char *base;
    size_t from;
    size_t to;
};

// Never destroyed: the thread may outlive static destruction at exit.
struct State {
    std::mutex requestsLock; // guards requests, busy
    std::condition_variable work;
    std::condition_variable idle;
    std::vector<Request> requests;
    bool busy = false;          // the thread holds a piece it took
    std::mutex pagesLock;       // held while the thread is inside a buffer's pages
    std::atomic<bool> offered{true}; // false once the system refused the advice
    bool started = false;

    void run();
};

State &state()
{
    static State *const s = new State;
    return *s;
}

void State::run()
{
    std::unique_lock lock(requestsLock);
    for (;;) {
        work.wait(lock, [&] {
            return std::any_of(requests.begin(), requests.end(), [](const Request &r) { return r.from < r.to; });
        });
        auto r = std::find_if(requests.begin(), requests.end(), [](const Request &q) { return q.from < q.to; });
        const void *owner = r->owner;
        char *const at = r->base + r->from;
        const size_t length = std::min(Piece, r->to - r->from);
        r->from += length;
        busy = true;
        lock.unlock();
        {
            // A buffer cannot remap while this is held; its request, looked
            // at again under both locks, says whether the piece is still its.
            const std::lock_guard pages(pagesLock);
            lock.lock();
            const bool still = std::any_of(requests.begin(), requests.end(), [&](const Request &q) {
                return q.owner == owner && q.base <= at && at + length <= q.base + q.to;
            });
            lock.unlock();
            if (still && madvise(at, length, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
                offered = false;
        }
        lock.lock();
        busy = false;
        if (!offered)
            requests.clear();
        idle.notify_all();
    }
}

} // namespace

void request(const void *owner, char *base, size_t from, size_t to)
{
    State &s = state();
    if (!s.offered.load(std::memory_order_relaxed))
        return;
    const std::lock_guard lock(s.requestsLock);
    // Preparing pages is a help, never a condition: a request that cannot
    // be kept (no memory for it, no thread to be had) is dropped, and with
    // no thread nothing more is asked.
    try {
        auto r = std::find_if(s.requests.begin(), s.requests.end(), [&](const Request &q) { return q.owner == owner; });
        if (r == s.requests.end())
            s.requests.push_back({owner, base, from, to});
        else
            *r = {owner, base, std::max(from, r->base == base ? r->from : from), to};
        if (!s.started) {
            std::thread([&s] { s.run(); }).detach();
            s.started = true;
        }
    } catch (...) {
        if (!s.started) {
            s.offered = false;
            s.requests.clear();
        }
        return;
    }
    s.work.notify_one();
}

Remapping::Remapping(const void *owner, bool needed) : held_(needed)
{
    if (!needed)
        return;
    State &s = state();
    s.pagesLock.lock();
    const std::lock_guard lock(s.requestsLock);
    std::erase_if(s.requests, [&](const Request &q) { return q.owner == owner; });
}

Remapping::~Remapping()
{
    if (held_)
        state().pagesLock.unlock();
}

void settle()
{
    State &s = state();
    std::unique_lock lock(s.requestsLock);
    s.idle.wait(lock, [&] {
        return !s.busy && std::none_of(s.requests.begin(), s.requests.end(), [](const Request &r) { return r.from < r.to; });
    });
}

} // namespace PagesAhead
