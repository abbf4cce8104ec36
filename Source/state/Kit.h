#pragma once

#include "Params.h"
#include "seq/PatternSet.h"

#include <array>
#include <optional>

// A kit: a sound under a name (every parameter's value), and optionally the
// patterns that show it off, with the one selected among them.
struct Kit
{
    juce::String name;
    std::array<float, Params::numParameters> values {};   // plain values, in the order of Params::ids()
    std::optional<PatternSet> patterns;
    int pattern = 0;                                        // 0 to 7, with the patterns

    // The selected pattern counts only with the patterns.
    bool operator== (const Kit& other) const noexcept
    {
        return name == other.name && values == other.values && patterns == other.patterns
            && (! patterns.has_value() || pattern == other.pattern);
    }
};
