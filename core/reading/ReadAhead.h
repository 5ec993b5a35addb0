#pragma once
#include "core/reading/BlockFiller.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

// Fills a ring of blocks ahead of the caller, who takes them in order and
// gives each back when the sink is done with it. A second thread claims
// the next block to read, reads it and decodes it when its turn comes; the
// caller, instead of waiting for a block, claims and reads one too, so the
// copying out of the page cache runs on both cores. Going out of scope
// stops the thread, also when the caller leaves by an exception part-way.
// The counters count blocks and only grow; they are compared modulo 2^32,
// which keeps them right as long as they are never more than a ring apart.
// A slot is free to be claimed once the caller has given its block back.
//
// The blocks of a compressed file are read in order by the second thread
// alone: its decompression is what the caller's thread is spared, and the
// caller only waits for a block it has not.
//
// Constructing one starts the thread: it throws std::system_error when the
// system will not start it.
class ReadAhead {
public:
    using Block = ReadBlock;
    ReadAhead(BlockFiller &filler, std::vector<Block *> ring);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The next block in file order, once it is decoded.
    const Block &next();
    // Gives the block next() returned back to be filled again.
    void done();

private:
    void run();
    // Claims the next block if there is one and a slot for it, reads it and
    // decodes it in its turn. False when there was nothing to do.
    bool work();

    BlockFiller &filler_;
    std::vector<Block *> ring_;
    const qint64 blocks_;
    const bool callerReads_; // the caller reads blocks too, rather than wait
    std::atomic<qint64> claimed_{0};    // blocks claimed for reading
    std::atomic<uint32_t> decoded_{0};  // blocks decoded, in file order
    std::atomic<uint32_t> consumed_{0}; // blocks given back by the caller
    std::atomic<bool> failed_{false};   // a block holds a failure or the end: none after it is read
    std::atomic<bool> stop_{false};
    std::thread worker_; // last: it starts once everything above is ready
};
