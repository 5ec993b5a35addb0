#pragma once
#include <functional>
#include <utility>

// A process-wide setting that a test replaced (a clock, a folder, the memory
// probe), put back as it was when the guard ends, so that a case cannot leak
// its setting into the next one. The setter of each such setting returns
// one; nothing in the program sets them. Guards of one setting end in the
// reverse order of their making, as scopes end: each puts back the value it
// replaced. Move-only; a moved-from guard puts nothing back.
class [[nodiscard]] ScopedSetting {
public:
    ScopedSetting() = default;
    explicit ScopedSetting(std::function<void()> restore) : restore_(std::move(restore)) {}
    ScopedSetting(ScopedSetting &&other) noexcept : restore_(std::exchange(other.restore_, {})) {}
    // No assignment: the new guard would be made before the held one puts
    // its value back, leaving the held one's old value in place.
    ScopedSetting &operator=(ScopedSetting &&) = delete;
    ScopedSetting(const ScopedSetting &) = delete;
    ScopedSetting &operator=(const ScopedSetting &) = delete;
    ~ScopedSetting() { restore(); }

    // Puts the replaced value back now, once.
    void restore()
    {
        if (auto undo = std::exchange(restore_, {}))
            undo();
    }

    // Replaces `slot` by `value`; the guard puts the old value back.
    template <class T, class U>
    static ScopedSetting exchange(T &slot, U &&value)
    {
        return ScopedSetting([&slot, old = std::exchange(slot, std::forward<U>(value))]() mutable {
            slot = std::move(old);
        });
    }

private:
    std::function<void()> restore_;
};
