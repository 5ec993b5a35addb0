/*
 * Holds a deque of set-aside result lists. A Change snapshots the list and its sort order, and
 * commit pushes that snapshot only when entries were removed. undo pops the newest step, and
 * makeRoom drops the oldest under memory pressure.
 */
#include "shell/ResultUndo.h"

#include "core/base/MemoryGuard.h"
#include "shell/ListModel.h"

QString ResultUndo::actionText() const
{
    if (steps_.empty())
        return QStringLiteral("Undo");
    return QStringLiteral("Undo ") + steps_.back().what;
}

ResultUndo::Change::Change(ResultUndo &undo, ListModel &results, QString what)
    : undo_(undo), results_(results), what_(std::move(what)), before_(results.snapshot()), sorted_(results.sorted())
{
}

void ResultUndo::Change::commit()
{
    if (before_ && results_.count() < before_->count())
        undo_.steps_.push_back({what_, std::move(before_), sorted_});
    before_.reset();
}

bool ResultUndo::undo(ListModel &results)
{
    if (steps_.empty())
        return false;
    Step step = std::move(steps_.back());
    steps_.pop_back();
    results.restore(std::move(step.list), step.sorted);
    return true;
}

void ResultUndo::makeRoom(size_t bytes)
{
    // Stops once the guard grants the bytes or no step is left, so it can end without the grant.
    while (!MemoryGuard::grants(bytes) && giveUpOldest()) {
    }
}

bool ResultUndo::giveUpOldest()
{
    if (steps_.empty())
        return false;
    steps_.pop_front();
    return true;
}
