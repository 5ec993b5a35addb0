#pragma once
#include "core/base/HandOver.h"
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
// The blocks pass through the ring by the hand-over protocol (HandOver),
// block k being item k: claimed by either thread, filled once decoded (in
// file order: a block's turn comes when the one before it is filled),
// taken by next() and freed by done().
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
    HandOver handOver_;
    Bell filled_; // rung by a fill: the caller waits for its block, a reader for its turn to decode
    Bell freed_;  // rung by done() and the end: the thread waits for room
    std::atomic<bool> failed_{false}; // set by the decoder of a block holding a failure or the end: none after it is read
    std::atomic<bool> stop_{false};   // set by the destructor, on the caller's thread
    qint64 taken_ = 0; // the caller's own: the block next() answers
    std::thread worker_; // last: it starts once everything above is ready
};
