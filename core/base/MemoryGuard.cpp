#include "core/base/MemoryGuard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace {
// Memory left to the rest of the system and to the program's other needs.
constexpr size_t Margin = size_t(256) << 20;

std::string systemRoot; // prefix of /proc and /sys; empty for the real ones

size_t memAvailable()
{
    FILE *f = std::fopen((systemRoot + "/proc/meminfo").c_str(), "re");
    if (!f)
        return SIZE_MAX;
    char line[256];
    size_t kib = SIZE_MAX;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long v;
        if (std::sscanf(line, "MemAvailable: %llu kB", &v) == 1) {
            kib = size_t(v);
            break;
        }
    }
    std::fclose(f);
    return kib == SIZE_MAX ? SIZE_MAX : kib * 1024;
}

// The number a cgroup file holds ("max": no limit, SIZE_MAX). False when
// the file is not there or holds something else.
bool readFigure(const std::string &file, size_t &value)
{
    FILE *f = std::fopen(file.c_str(), "re");
    if (!f)
        return false;
    char text[64] = {0};
    const bool got = std::fgets(text, sizeof text, f) != nullptr;
    std::fclose(f);
    unsigned long long v;
    if (got && std::strncmp(text, "max", 3) == 0) {
        value = SIZE_MAX;
        return true;
    }
    if (!got || std::sscanf(text, "%llu", &v) != 1)
        return false;
    value = size_t(v);
    return true;
}

// The figure after key in a memory.stat file, 0 when absent.
size_t statFigure(const std::string &file, const char *key)
{
    FILE *f = std::fopen(file.c_str(), "re");
    if (!f)
        return 0;
    char line[256];
    size_t value = 0;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long v;
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ' '
            && std::sscanf(line + keyLength, "%llu", &v) == 1) {
            value = size_t(v);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// The names of one cgroup version's files.
struct CgroupFiles {
    const char *mount;    // where the hierarchy is mounted
    const char *limit;
    const char *usage;
    const char *inactive; // key in memory.stat: file cache the kernel reclaims first
};
const CgroupFiles CgroupV2{"/sys/fs/cgroup", "/memory.max", "/memory.current", "inactive_file"};
const CgroupFiles CgroupV1{"/sys/fs/cgroup/memory", "/memory.limit_in_bytes", "/memory.usage_in_bytes",
                           "total_inactive_file"};

// The smallest headroom (limit less usage) of the cgroup at path and its
// ancestors. A level without a limit file (not mounted here, or the root of
// the hierarchy) or without a limit does not count. Reclaimable file cache
// is not counted as used, as MemAvailable does not count it.
size_t hierarchyHeadroom(const CgroupFiles &files, std::string path)
{
    const std::string mount = systemRoot + files.mount;
    size_t least = SIZE_MAX;
    for (;;) {
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        const std::string dir = mount + path;
        size_t limit, usage;
        if (readFigure(dir + files.limit, limit) && limit != SIZE_MAX && readFigure(dir + files.usage, usage)) {
            usage -= std::min(usage, statFigure(dir + "/memory.stat", files.inactive));
            least = std::min(least, limit > usage ? limit - usage : 0);
        }
        if (path.empty())
            return least;
        path.erase(path.rfind('/'));
    }
}

// The headroom left by the memory cgroups /proc/self/cgroup names: the v2
// line "0::<path>" and the v1 line whose controllers include "memory".
size_t cgroupHeadroom()
{
    FILE *f = std::fopen((systemRoot + "/proc/self/cgroup").c_str(), "re");
    if (!f)
        return SIZE_MAX;
    size_t least = SIZE_MAX;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, f)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos)
            continue;
        const std::string controllers = "," + line.substr(a + 1, b - a - 1) + ",";
        const std::string path = line.substr(b + 1);
        if (path.empty() || path[0] != '/')
            continue;
        if (line.compare(0, a, "0") == 0 && controllers == ",,")
            least = std::min(least, hierarchyHeadroom(CgroupV2, path));
        else if (controllers.find(",memory,") != std::string::npos)
            least = std::min(least, hierarchyHeadroom(CgroupV1, path));
    }
    std::fclose(f);
    return least;
}

MemoryGuard::AvailableMemory availableMemory = MemoryGuard::memoryLeft;

// The room a refusal found, standing until memory is given back here or
// for a while, after which others may have given some back. Buffers grow
// on the reading thread too, hence the lock; it is taken only for growth
// large enough to be checked.
std::mutex refusalLock;
bool refusalStands = false;
size_t refusedRoom = 0;
std::atomic<uint64_t> givenBack{0}; // counts large gifts of memory back to the system
uint64_t refusalSeen = 0;           // givenBack when the refusal was made
std::chrono::steady_clock::time_point refusedAt;
constexpr std::chrono::seconds RefusalStandsFor{1};

// The room for growth: what the probe says less the margin, or what the
// standing refusal found.
size_t roomForGrowth()
{
    if (refusalStands && refusalSeen == givenBack.load(std::memory_order_relaxed)
        && std::chrono::steady_clock::now() - refusedAt < RefusalStandsFor)
        return refusedRoom;
    refusalStands = false;
    const size_t avail = availableMemory();
    return avail > Margin ? avail - Margin : 0;
}

// Puts in a probe and answers the one it replaced.
MemoryGuard::AvailableMemory putProbe(MemoryGuard::AvailableMemory probe)
{
    const std::lock_guard lock(refusalLock);
    refusalStands = false;
    return std::exchange(availableMemory, probe ? probe : MemoryGuard::memoryLeft);
}

// Puts in a system root and answers the one it replaced.
std::string putSystemRoot(std::string root)
{
    const std::lock_guard lock(refusalLock);
    refusalStands = false; // another system's figures
    return std::exchange(systemRoot, std::move(root));
}

} // namespace

ScopedSetting MemoryGuard::useProbe(AvailableMemory probe)
{
    return ScopedSetting([old = putProbe(probe)] { putProbe(old); });
}

size_t MemoryGuard::memoryLeft() { return std::min(memAvailable(), cgroupHeadroom()); }

ScopedSetting MemoryGuard::useSystemRoot(const char *root)
{
    return ScopedSetting([old = putSystemRoot(root ? root : "")] { putSystemRoot(old); });
}

bool MemoryGuard::grants(size_t bytes)
{
    if (bytes < CheckFrom)
        return true;
    const std::lock_guard lock(refusalLock);
    return bytes <= roomForGrowth();
}

size_t MemoryGuard::grantGrowth(size_t needed, size_t wanted)
{
    const std::lock_guard lock(refusalLock);
    const size_t room = roomForGrowth();
    if (needed > room) {
        if (!refusalStands) {
            refusalStands = true;
            refusedRoom = room;
            refusalSeen = givenBack.load(std::memory_order_relaxed);
            refusedAt = std::chrono::steady_clock::now();
        }
        return 0;
    }
    const size_t granted = std::min(wanted, room);
    if (refusalStands) // what this takes is no longer there for the next
        refusedRoom -= std::min(refusedRoom, granted);
    return granted;
}

void MemoryGuard::memoryGivenBack() { givenBack.fetch_add(1, std::memory_order_relaxed); }
