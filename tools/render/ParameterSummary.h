#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A parameter as zabro-render's --help and its manual page list it: the ID,
// and the range and default in the parameter's own units, as text.
struct ParameterSummary
{
    juce::String id, minimum, maximum, defaultValue;
};

// Every parameter of the processor, in its order.
std::vector<ParameterSummary> summariseParameters();
