#pragma once
#include <QString>

#include <atomic>

// Named points on the program's real paths where a test can make the work
// fail, so that every failure path is driven through the code users run.
// Nothing in the program arms a point; while none is armed a point costs
// one load of a flag. Tests arm what they need and call reset() after each
// case. (A test's other settings are put back by their ScopedSetting.)
namespace FaultPoints {

// The points of the layers below the window. A handler's step is a point
// too; the shell's step trap names it.
inline const char *const KeepLine = "keep line";             // a line that passed is refused, as out of memory
inline const char *const WriteBlock = "write block";         // a block of the saved file fails to write
inline const char *const CommitSave = "commit save";         // the saved file cannot replace the old one
inline const char *const StartReadAhead = "start read-ahead"; // the system will not start a second thread

// Makes `point` fail `times` times (-1: every time), from its `from`th pass
// on (1-based, counted from now).
void arm(const QString &point, int times = 1, int from = 1);
// Disarms every point.
void reset();

namespace detail {
extern std::atomic<bool> anyArmed;
bool passes(const QString &point);
} // namespace detail

// True while some point is armed: a caller that must build a point's name
// asks this first.
inline bool armed() { return detail::anyArmed.load(std::memory_order_relaxed); }

// True when `point` is to fail on this pass (and counts the pass).
inline bool fails(const char *point)
{
    return detail::anyArmed.load(std::memory_order_relaxed) && !detail::passes(QString::fromLatin1(point));
}
inline bool fails(const QString &point)
{
    return detail::anyArmed.load(std::memory_order_relaxed) && !detail::passes(point);
}

} // namespace FaultPoints
