#pragma once
#include "core/base/HandOver.h"
#include "core/filtering/KeptLines.h"
#include "core/matching/Matcher.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The files of a filtering run read ahead of their turn, on worker threads:
// each worker reads, decodes and tests one file at a time, with an engine
// and a test of its own, and holds the lines it keeps aside (KeptLines)
// until the run's own thread takes them in source-list order. A bounded
// number of files is in flight at once, each holding at most a bounded
// number of bytes; a larger file, or one whose lines would not fit, is left
// for the run's thread to read as it always did, and so is a file whose
// turn comes before a worker has begun it.
//
// The sources pass from the workers to the run's thread by the hand-over
// protocol (HandOver), source `position` being item `position`: claimed by
// a worker (or by the run's thread, for the file it reads itself), filled
// once read, taken by take() and freed by release().
class FilesInFlight {
public:
    struct Settings {
        MatchOptions filter; // the matcher each worker makes
        size_t blockSize = 0;
        int workers = 1;
    };
    // Files larger than this are read by the run's thread (with its own
    // reading ahead), as are files keeping more than HeldBytes.
    static constexpr qint64 LargestFile = 2 * 1024 * 1024;
    // Compressed files whose decompressor needs more than this for its
    // window or dictionary are read by the run's thread too, where the
    // memory guard judges them.
    static constexpr quint64 LargestDecoder = 16 * 1024 * 1024;
    static constexpr size_t HeldBytes = 4 * 1024 * 1024;
    // Files in flight at most, and the memory (in bytes of pages) their
    // places may hold in all before the workers wait for the run's thread
    // to take some: what the files read hold aside, and what the free
    // places keep for the next small file (KeptForNext). A worker may go
    // past it by the one file it is reading.
    static constexpr qsizetype Slots = 128;
    static constexpr size_t HeldInAll = 32 * 1024 * 1024;
    // The bytes each of a free place's buffers may keep for the next file
    // (KeptLines::recycle); more is given back when the place is freed,
    // unless the buffers are kept as spares (at most Spares of them, and
    // SpareBytes in all) for the workers' next files, which then fill
    // pages already there instead of faulting in new ones.
    static constexpr size_t KeptForNext = 32 * 1024;
    static constexpr size_t Spares = 4;
    static constexpr size_t SpareBytes = 8 * 1024 * 1024;

    // Starts up to settings.workers threads; workers() tells how many the
    // system gave (none: every file is read by the run's thread).
    explicit FilesInFlight(const Settings &settings);
    ~FilesInFlight();
    int workers() const { return int(threads_.size()); }

    // The run's thread is at source `current`: puts the sources after it
    // (up to `last`) in flight, as many as there is room for, once a good
    // part of the room is free, so that the workers are woken for many
    // files at a time. pathOf gives their paths.
    void sendAhead(qsizetype current, qsizetype last, const std::function<QString(qsizetype)> &pathOf);

    // The lines of source `position` (the run's current source) as a
    // worker kept them, waiting for the worker if it is at it (calling
    // `waiting` every few hundredths of a second meanwhile); null when the
    // caller is to read the file itself. What it answers stays valid until
    // release(position).
    const KeptLines *take(qsizetype position, const QString &path, const std::function<void()> &waiting);
    // Frees the place of source `position`, taken or not.
    void release(qsizetype position);

    // The workers end the file they are at at the end of its block.
    void stop();

private:
    struct Slot {
        QString path;   // written by the run's thread while the place is free, before the source is offered
        KeptLines kept; // the claimer's until it fills the place, then the run's thread's
    };
    Slot &slotOf(qsizetype position) { return *slots_[handOver_.slotOf(position)]; }
    void work();
    class Kit; // what a worker reads with
    void readOne(Slot &slot, Kit &kit);
    // Puts the spare buffers last kept in the place of a slot's own (which
    // are given back), if there are spares; answers their pagesHeld().
    size_t takeSpare(KeptLines &kept);
    // Frees a slot's buffers, keeping them as spares while there is room;
    // answers the pages given back.
    size_t freeKept(KeptLines &kept);
    // Whether a worker may claim the next source now.
    bool claimable() const;
    // Sleeps until source `position` is read, woken when the workers have
    // read source `wakeAt`, or files holding WakeBytes since it began to
    // wait, or have nothing more to read; `waiting` is called every few
    // hundredths of a second meanwhile.
    void awaitRead(qsizetype position, qsizetype wakeAt, const std::function<void()> &waiting);
    // The pages of files read while the run's thread waits after which it
    // is woken to take them, although fewer than Slots / 4 files: enough
    // that it is not woken for each small file (a file holds 3 pages at
    // least), few enough that it takes a large file as soon as it is read
    // while the workers read on. Woken only after Slots / 4 files (or when
    // the workers had nothing more to read), it could sit out its time
    // limit while they read file after file of 2 MiB into the room.
    static constexpr size_t WakeBytes = 1024 * 1024;

    Settings settings_;
    std::vector<std::unique_ptr<Slot>> slots_;
    HandOver handOver_; // items: the sources' positions; the taker: the run's thread
    Bell read_;         // the run's thread sleeps here for its source
    Bell news_;         // the workers sleep here for sources to claim, room, or the end
    // Written by the run's thread (sendAhead): sources up to it may be claimed.
    std::atomic<qsizetype> offered_{0};
    // Written by the run's thread while it waits: the source it waits for
    // (0 when it does not), the one whose reading wakes it, and the pages
    // of the files read since (added to by the workers).
    std::atomic<qsizetype> awaited_{0};
    std::atomic<qsizetype> wakeAt_{0};
    std::atomic<size_t> readWhileAwaited_{0};
    // KeptLines::pagesHeld() of the places and the spares: a worker adds
    // what a file's place grew by, the run's thread subtracts what it frees.
    std::atomic<size_t> held_{0};
    // The spares, taken by a worker (takeSpare) and kept by the run's
    // thread (freeKept), under spareLock_.
    std::mutex spareLock_;
    std::vector<KeptLines> spares_;     // reserved for Spares: adding one never allocates
    size_t spareBytes_ = 0;             // their pagesHeld()
    std::atomic<size_t> spareCount_{0}; // spares_.size(), looked at without the lock
    std::atomic<bool> ending_{false};    // written by the destructor
    std::atomic<bool> stopAsked_{false}; // written by stop(), on any thread
    // The run's thread's own: the last source it claimed for itself, and
    // the last it released.
    qsizetype readByCaller_ = 0;
    qsizetype released_ = 0;
    std::vector<std::thread> threads_;
};
