#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// Takes a fuzzer's bytes apart into the values a target builds its input
// from. Once the bytes run out every value is zero and every run of bytes
// empty, so any input is a complete one.
class FuzzInput
{
public:
    FuzzInput (const std::uint8_t* data, std::size_t size) noexcept : next (data), remaining (size) {}

    bool isEmpty() const noexcept { return remaining == 0; }
    std::size_t bytesLeft() const noexcept { return remaining; }

    template <typename Integer>
    Integer take() noexcept
    {
        Integer value {};
        const auto count = std::min (sizeof (Integer), remaining);
        std::memcpy (&value, next, count);
        skip (count);
        return value;
    }

    // A value from minimum to maximum, both included.
    int takeInRange (int minimum, int maximum) noexcept
    {
        const auto span = static_cast<std::uint32_t> (maximum - minimum) + 1;
        return minimum + static_cast<int> (take<std::uint32_t>() % span);
    }

    // Up to `maximum` bytes (fewer when fewer are left); `count` tells how many.
    const std::uint8_t* takeBytes (std::size_t maximum, std::size_t& count) noexcept
    {
        const auto* start = next;
        count = std::min (maximum, remaining);
        skip (count);
        return start;
    }

private:
    void skip (std::size_t count) noexcept
    {
        next += count;
        remaining -= count;
    }

    const std::uint8_t* next;
    std::size_t remaining;
};
