#pragma once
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
    enum State : uint32_t { Free, Reading, Read };
    struct Slot {
        std::atomic<uint32_t> state{Free};
        QString path;
        KeptLines kept;
    };
    Slot &slotOf(qsizetype position) { return *slots_[size_t((position - 1) % Slots)]; }
    void work();
    class Kit; // what a worker reads with
    void readOne(Slot &slot, Kit &kit);
    // Puts the spare buffers last kept in the place of a slot's own (which
    // are given back), if there are spares; answers their pagesHeld().
    size_t takeSpare(KeptLines &kept);
    // Frees a slot's buffers, keeping them as spares while there is room;
    // answers the pages given back.
    size_t freeKept(KeptLines &kept);
    // Sleeps until source `position` is read, woken when a worker has read
    // source `upTo` or has nothing more to read; `waiting` is called every
    // few hundredths of a second meanwhile.
    void awaitRead(qsizetype position, qsizetype upTo, const std::function<void()> &waiting);
    // Wakes the workers that sleep.
    void wakeWorkers();

    Settings settings_;
    std::vector<std::unique_ptr<Slot>> slots_;
    // Sources up to offered_ are in flight; claimed_ is the next a worker
    // (or the run's thread, at its turn) claims.
    std::atomic<qsizetype> offered_{0};
    std::atomic<qsizetype> claimed_{1};
    std::atomic<qsizetype> awaited_{0}; // the run's thread sleeps until this source is read
    std::atomic<uint32_t> filesRead_{0}; // counts the files the workers have read
    std::atomic<size_t> held_{0};       // KeptLines::pagesHeld() of the places and the spares
    std::mutex spareLock_;
    std::vector<KeptLines> spares_;     // reserved for Spares: adding one never allocates
    size_t spareBytes_ = 0;             // their pagesHeld()
    std::atomic<size_t> spareCount_{0}; // spares_.size(), looked at without the lock
    std::atomic<uint32_t> news_{0};     // counts what may wake a sleeping worker
    std::atomic<int> sleeping_{0};      // workers asleep on news_
    std::atomic<bool> ending_{false};
    qsizetype readByCaller_ = 0; // the last source the run's thread claimed for itself
    qsizetype released_ = 0;     // the last source released
    std::atomic<bool> stopAsked_{false};
    std::vector<std::thread> threads_;
};
