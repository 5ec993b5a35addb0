/*
 * Carries out the slot-ring moves. Each slot word holds the item's offset times four plus its
 * state, and a move succeeds only by a compare-exchange from the exact word expected.
 */
#include "core/base/HandOver.h"

HandOver::HandOver(size_t slots, qint64 first)
    : slots_(slots), first_(first), words_(std::make_unique<Word[]>(slots)), next_(first)
{
    Q_ASSERT(slots > 0);
    // Slot i starts Free for item first + i.
    for (size_t i = 0; i < slots; ++i)
        words_[i].value.store(wordOf(first + qint64(i), Free));
}

qint64 HandOver::claimNext(qint64 end)
{
    qint64 k = next_.load();
    // A failed exchange reloads k with the current next item, so the loop tries again while that
    // item comes before end and its slot is free.
    while (k < end && is(k, Free)) {
        // The slot stays free for k until k is claimed, which only the
        // winner of this exchange does.
        if (next_.compare_exchange_weak(k, k + 1)) {
            word(k).store(wordOf(k, Claimed));
            return k;
        }
    }
    return -1;
}

bool HandOver::tryClaim(qint64 item)
{
    qint64 k = item;
    // Succeeds only when item is the next to claim; a competing claim makes the exchange fail.
    if (!is(item, Free) || !next_.compare_exchange_strong(k, item + 1))
        return false;
    word(item).store(wordOf(item, Claimed));
    return true;
}

bool HandOver::move(qint64 item, State from, State to)
{
    uint64_t expected = wordOf(item, from);
    // Freeing writes Free for the item ringSize() later, so the word only grows: with first 0 and
    // 4 slots, freeing item 2 stores 6 × 4 + 0 = 24.
    return word(item).compare_exchange_strong(expected, to == Free ? wordOf(item + qint64(slots_), Free)
                                                                    : wordOf(item, to));
}

void HandOver::fill(qint64 item)
{
    [[maybe_unused]] const bool moved = tryFill(item);
    Q_ASSERT_X(moved, "HandOver::fill", "the item was not Claimed");
}

void HandOver::take(qint64 item)
{
    [[maybe_unused]] const bool moved = tryTake(item);
    Q_ASSERT_X(moved, "HandOver::take", "the item was not Filled");
}

void HandOver::free(qint64 item)
{
    [[maybe_unused]] const bool moved = tryFree(item);
    Q_ASSERT_X(moved, "HandOver::free", "the item was not Taken");
}
