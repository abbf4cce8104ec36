#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The numbers of a saved state's trees: a tree read from XML holds them as
// text, one read from binary as numbers.
namespace TreeNumbers
{
    // A whole number from minimum to maximum, given as a number or as its
    // text (up to 9 digits); none for anything else.
    std::optional<int> wholeNumber (const juce::var& value, int minimum, int maximum);
}
