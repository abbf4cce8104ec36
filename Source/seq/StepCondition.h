#pragma once

// When a step plays, apart from its chance: always, in the A-th of every B
// cycles of its row (A:B), only while fill is on (FILL), or only while it is
// off (!FILL).
struct StepCondition
{
    enum class Kind : unsigned char { always, cycle, fill, withoutFill };

    static constexpr int minimumCycles = 2, maximumCycles = 8;

    Kind kind = Kind::always;
    int a = 0, b = 0;     // A and B of A:B; 0 for the other kinds

    static constexpr StepCondition always() noexcept { return {}; }
    static constexpr StepCondition fill() noexcept { return { Kind::fill, 0, 0 }; }
    static constexpr StepCondition withoutFill() noexcept { return { Kind::withoutFill, 0, 0 }; }

    // A:B, which plays in cycle C when C mod B = A - 1; always for a pair out
    // of range (2 <= B <= 8, 1 <= A <= B).
    static constexpr StepCondition cycle (int a, int b) noexcept
    {
        return isCycle (a, b) ? StepCondition { Kind::cycle, a, b } : StepCondition {};
    }

    static constexpr bool isCycle (int a, int b) noexcept
    {
        return b >= minimumCycles && b <= maximumCycles && a >= 1 && a <= b;
    }

    // Whether a row's cycle lets the step play (fill is decided elsewhere).
    constexpr bool allowsCycle (long long cycleNumber) const noexcept
    {
        return kind != Kind::cycle || cycleNumber % b == a - 1;
    }

    // Whether fill being on or off lets the step play.
    constexpr bool allowsFill (bool fillOn) const noexcept
    {
        return kind == Kind::fill ? fillOn : kind == Kind::withoutFill ? ! fillOn : true;
    }

    constexpr bool dependsOnFill() const noexcept { return kind == Kind::fill || kind == Kind::withoutFill; }

    constexpr bool operator== (const StepCondition& other) const noexcept
    {
        return kind == other.kind && a == other.a && b == other.b;
    }
    constexpr bool operator!= (const StepCondition& other) const noexcept { return ! (*this == other); }
};
