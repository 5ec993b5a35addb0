#pragma once
#include <QtGlobal>
#include <compare>
#include <type_traits>

// Line numbers, line counts and byte offsets as types of their own, so that
// one cannot be passed where another is meant. Each wraps a quint64 and is
// made from one only by name; the only arithmetic is what has a meaning:
//   LineNumber + LineCount -> LineNumber     LineNumber - LineNumber -> LineCount
//   LineCount + LineCount  -> LineCount      ByteOffset + ByteCount  -> ByteOffset
// They are as cheap as the quint64 they hold (trivially copied, all inline):
// the engine's loops count lines with them.

// A number of lines, or of the line feeds that end them.
struct LineCount {
    quint64 value = 0;

    constexpr LineCount() = default;
    constexpr explicit LineCount(quint64 v) : value(v) {}

    constexpr LineCount &operator+=(LineCount n)
    {
        value += n.value;
        return *this;
    }
    friend constexpr LineCount operator+(LineCount a, LineCount b) { return LineCount(a.value + b.value); }
    friend constexpr bool operator==(LineCount, LineCount) = default;
    friend constexpr auto operator<=>(LineCount, LineCount) = default;
};

// A line's number in its file: the line feeds before it, plus one (as
// grep -n counts). The first line is 1; there is no line 0.
struct LineNumber {
    quint64 value = 1;

    constexpr LineNumber() = default;
    constexpr explicit LineNumber(quint64 v) : value(v) {}
    // The line that follows `lineFeeds` line feeds.
    static constexpr LineNumber after(LineCount lineFeeds) { return LineNumber(lineFeeds.value + 1); }
    // The line feeds before this line.
    constexpr LineCount lineFeedsBefore() const { return LineCount(value - 1); }

    constexpr LineNumber &operator++()
    {
        ++value;
        return *this;
    }
    constexpr LineNumber &operator+=(LineCount n)
    {
        value += n.value;
        return *this;
    }
    friend constexpr LineNumber operator+(LineNumber a, LineCount n) { return LineNumber(a.value + n.value); }
    // The lines from b up to (not including) a; a must not come before b.
    friend constexpr LineCount operator-(LineNumber a, LineNumber b) { return LineCount(a.value - b.value); }
    friend constexpr bool operator==(LineNumber, LineNumber) = default;
    friend constexpr auto operator<=>(LineNumber, LineNumber) = default;
};

// A number of bytes.
struct ByteCount {
    quint64 value = 0;

    constexpr ByteCount() = default;
    constexpr explicit ByteCount(quint64 v) : value(v) {}
    friend constexpr ByteCount operator+(ByteCount a, ByteCount b) { return ByteCount(a.value + b.value); }
    friend constexpr bool operator==(ByteCount, ByteCount) = default;
    friend constexpr auto operator<=>(ByteCount, ByteCount) = default;
};

// Where a byte is, counted in bytes from the start of the text it is in.
struct ByteOffset {
    quint64 value = 0;

    constexpr ByteOffset() = default;
    constexpr explicit ByteOffset(quint64 v) : value(v) {}
    friend constexpr ByteOffset operator+(ByteOffset a, ByteCount n) { return ByteOffset(a.value + n.value); }
    friend constexpr ByteCount operator-(ByteOffset a, ByteOffset b) { return ByteCount(a.value - b.value); }
    friend constexpr bool operator==(ByteOffset, ByteOffset) = default;
    friend constexpr auto operator<=>(ByteOffset, ByteOffset) = default;
};

// Zero-cost: each is its quint64, passed in a register.
static_assert(sizeof(LineNumber) == 8 && std::is_trivially_copyable_v<LineNumber>);
static_assert(sizeof(LineCount) == 8 && std::is_trivially_copyable_v<LineCount>);
static_assert(sizeof(ByteOffset) == 8 && std::is_trivially_copyable_v<ByteOffset>);
// None is taken for another, nor for a plain number, without being named.
static_assert(!std::is_convertible_v<LineCount, LineNumber> && !std::is_convertible_v<LineNumber, LineCount>);
static_assert(!std::is_convertible_v<quint64, LineNumber> && !std::is_convertible_v<LineNumber, quint64>);
static_assert(!std::is_convertible_v<ByteOffset, LineCount> && !std::is_convertible_v<ByteCount, ByteOffset>);
