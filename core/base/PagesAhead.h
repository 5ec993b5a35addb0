#pragma once
#include <cstddef>

// Pages prepared ahead of a writer. The first write to a fresh page of a
// large buffer costs the kernel's zeroing of it, and on a virtual machine
// whose host has not yet backed that memory, much more: a run that keeps
// hundreds of megabytes paid up to half its time there, on its own thread.
// A buffer that is filled from end to end (the result list's store) asks
// this one thread to fault in the next pages beyond what it has written
// (MADV_POPULATE_WRITE, which leaves their contents alone), so that the
// writer mostly finds them ready.
//
// The thread only ever touches a buffer's pages under the lock that the
// buffer takes to remap, shrink or unmap them (Remapping), so it never
// faults in memory that is no longer the buffer's. It is started on the
// first request and lives as long as the program. Where the system does
// not offer MADV_POPULATE_WRITE (before Linux 5.14), nothing is done.
namespace PagesAhead {

// How far beyond its written size a buffer has its pages prepared, at
// least and at most (GrowBuffer::prepareAhead). What is prepared and never
// written counts in the program's peak memory: further than 8 MiB ahead
// made no run faster, and 32 MiB added some 24 MiB to a run's peak.
inline constexpr size_t ShortestDistance = size_t(4) << 20;
inline constexpr size_t LongestDistance = size_t(8) << 20;

// Asks for the pages of [base + from, base + to) of the buffer `owner` to be
// faulted in, in place of what it asked before. `from` and `to` are whole
// pages of the system, and `to` must not pass what is mapped.
void request(const void *owner, char *base, size_t from, size_t to);

// Held while a buffer that made requests changes its mapping (grows by
// mremap, gives pages back, unmaps): the thread is not inside the buffer's
// pages meanwhile, and the buffer's request is dropped.
// Nothing is held when `needed` is false (a buffer that never asks).
class Remapping {
public:
    explicit Remapping(const void *owner, bool needed = true);
    ~Remapping();
    Remapping(const Remapping &) = delete;
    Remapping &operator=(const Remapping &) = delete;

private:
    bool held_;
};

// Waits until the thread has nothing left to do (for tests).
void settle();

} // namespace PagesAhead
