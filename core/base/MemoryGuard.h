#pragma once
#include "core/base/ScopedSetting.h"

#include <cstddef>

// The memory guard: memory the system will not give is refused before it is
// taken, so that the work fails with a message instead of the program being
// killed when memory runs out. Buffers ask it before large growth, decoders
// before taking a large window. Any thread may ask.
namespace MemoryGuard {

// Growth, or a grant, below this many bytes is given without asking.
inline constexpr size_t CheckFrom = size_t(64) << 20;

// The memory the system can still give this program, in bytes: the smaller
// of MemAvailable in /proc/meminfo and the headroom of each memory cgroup
// (v2 and v1) the program is in, its ancestors included, which is how a
// container's limit is seen. SIZE_MAX when nothing says.
size_t memoryLeft();

// True when the guard grants `bytes` more that no buffer holds (a
// decompressor's window): below CheckFrom without asking, as buffer growth
// is; above, when they fit in the room growth would have (what the probe
// says, less a margin).
bool grants(size_t bytes);

// Growth of a buffer by `needed` bytes at least and `wanted` at most
// (needed >= 1): the bytes granted, from needed to wanted, or 0 when not
// even `needed` fits in the room. A refusal stands, and the room it found
// shrinks by each later grant, until a buffer gives memory back or for a
// second: a run that has run out of memory and goes on line by line is
// refused each time at once, without asking the probe again (it costs a
// dozen file reads).
size_t grantGrowth(size_t needed, size_t wanted);

// A buffer gave a large piece of memory back to the system: a standing
// refusal is looked at again.
void memoryGivenBack();

// Where the memory the system can still give comes from, until the guard
// returned ends; tests set a small figure. nullptr: memoryLeft(), the
// default. A standing refusal is dropped both ways.
using AvailableMemory = size_t (*)();
ScopedSetting useProbe(AvailableMemory probe);

// The folder under which memoryLeft() reads /proc and /sys, until the guard
// returned ends; tests point it at a tree of their own files. nullptr or ""
// for the system's own.
ScopedSetting useSystemRoot(const char *root);

} // namespace MemoryGuard
