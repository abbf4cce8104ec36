#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace Presets
{
    struct Preset
    {
        juce::String name;
        std::vector<std::pair<juce::String, float>> values;  // (parameter ID, value in the parameter's own units), in order
    };

    // The four factory presets, built on first use and never changed afterwards.
    // A preset sets tune and decay of every voice and the drive; it leaves the
    // levels and the volume to the user.
    const std::vector<Preset>& getFactoryPresets();
}
