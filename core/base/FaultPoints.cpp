#include "core/base/FaultPoints.h"

#include <QList>

#include <mutex>

namespace {
struct Armed {
    QString point;
    int skip;  // passes left before it fails
    int times; // failures left; -1: no end
};
// Points may be passed on the reading thread too.
std::mutex lock;
QList<Armed> armedPoints;
} // namespace

namespace FaultPoints {
namespace detail {
std::atomic<bool> anyArmed{false};

bool passes(const QString &point)
{
    const std::lock_guard guard(lock);
    for (Armed &a : armedPoints) {
        if (a.point != point || a.times == 0)
            continue;
        if (a.skip > 0) {
            --a.skip;
            return true;
        }
        if (a.times > 0)
            --a.times;
        return false;
    }
    return true;
}
} // namespace detail

void arm(const QString &point, int times, int from)
{
    const std::lock_guard guard(lock);
    armedPoints.append({point, qMax(0, from - 1), times});
    detail::anyArmed.store(true);
}

void reset()
{
    const std::lock_guard guard(lock);
    armedPoints.clear();
    detail::anyArmed.store(false);
}
} // namespace FaultPoints
